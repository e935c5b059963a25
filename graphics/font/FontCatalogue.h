#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The installed fonts, read once from fontconfig. Only scalable outline fonts
// are usable for labels: documents are laid out in label units at any size
// and printed at printer resolution, which bitmap fonts cannot do.
struct FontFileFace {
    QString file;         // canonical path
    int index = 0;        // face index inside a collection (.ttc)
    QStringList families; // every family name the font declares (Latin and Japanese)
    QString style;
    int weight = 80;      // fontconfig weight (80 regular, 200 bold)
    int slant = 0;        // fontconfig slant (0 roman, 100 italic, 110 oblique)

    bool bold() const { return weight >= 180; }
    bool italic() const { return slant > 0; }
};

class FontCatalogue {
public:
    // The catalogue of this machine, built on first use.
    static FontCatalogue& instance();

    // Builds a catalogue from given faces (tests); `bitmapFamilies` are
    // families that exist only as bitmap fonts.
    FontCatalogue(QList<FontFileFace> faces, QStringList bitmapFamilies);

    const QList<FontFileFace>& faces() const { return faces_; }

    // Family names of usable fonts, sorted, each once.
    QStringList families() const;

    // True when a scalable face of that family (any of its names, case
    // insensitive) is installed.
    bool hasFamily(const QString& family) const;

    // True when the family is installed only as bitmap fonts: such a name is
    // known but never used.
    bool isBitmapOnly(const QString& family) const;

    // The face of the family that best fits the style: exact weight and
    // slant first; a regular face otherwise (bold and italic are then
    // synthesized). Null when the family is not installed.
    const FontFileFace* find(const QString& family, bool bold, bool italic) const;

    // True when the face carries vertical glyph substitutes, i.e. it has a
    // vertical form "@" + family. Opens the face (kept for later use).
    bool hasVerticalForms(const FontFileFace& face) const;

private:
    FontCatalogue() = default;
    void index();

    QList<FontFileFace> faces_;
    QHash<QString, QList<int>> byFamily_;  // case-folded family -> indexes into faces_
    QHash<QString, bool> bitmapOnly_;
};
