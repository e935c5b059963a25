#pragma once

#include <QString>
#include <QStringList>

// Where product data (templates, frames, illustrations and the like) may be.
struct TProductSearch {
    // Searched first, in order: the shipped data folder and the executable's
    // folder (in a build tree the generated data sits beside the programs).
    QStringList installedFolders;
    // The folder where the product disc was last found (the CDPath setting).
    QString cdPath;
    // Marker files, one of which identifies a product disc's folder.
    QStringList markerNames;
    // Folders whose sub-folders are mounted media: /media, /media/USER,
    // /run/media/USER, /mnt.
    QStringList mediaRoots;
};

// The search as the running program does it (frame, settings and mounts).
TProductSearch DefaultProductSearch();

// One pass of the search; empty when nothing is found. A relative path with
// "*" or "?" is a pattern whose first matching file is the hit. A disc folder
// found on mounted media is remembered for later searches in this run.
QString FindProductFile(const QString& relativePath, const TProductSearch& search);

// The search with the user's help: when nothing is found and a prompt name is
// given, asks to insert the disc ("@" stands for "必要なファイル") and searches
// again on OK; Cancel gives an empty result.
QString LocateProductFile(const QString& relativePath, const QString& promptName);

// Forgets the disc folder remembered from earlier searches.
void ForgetRememberedProductFolder();
