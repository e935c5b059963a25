#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A read-only Windows-style INI file as the product's data folders ship them:
// code page 932 text (UTF-8 when it starts with a byte-order mark), CR, LF or
// CRLF line ends, sections and keys matched without regard to case, the first
// of duplicate sections or keys wins, values kept whole (commas included) with
// one pair of enclosing quotes removed, lines starting with ";" ignored.
class TIniFile {
public:
    TIniFile() = default;
    // Reads the file; a missing or unreadable file gives an empty INI, as the
    // platform's profile functions do. Files over 64 MB are refused.
    explicit TIniFile(const QString& fileName);
    static TIniFile FromBytes(const QByteArray& bytes);

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue = false) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    // The keys of a section in file order.
    QStringList ReadSection(const QString& section) const;
    // "key=value" lines of a section in file order.
    QStringList ReadSectionValues(const QString& section) const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        // Folded key -> index into entries, so a file with many keys parses
        // and answers in linear time.
        QHash<QString, std::size_t> index;
    };

    void parse(const QByteArray& bytes);
    const Section* find(const QString& section) const;
    const Entry* find(const QString& section, const QString& key) const;

    QString fileName_;
    std::vector<Section> sections_;
    // Folded section name -> index of its first occurrence in sections_.
    QHash<QString, std::size_t> sectionIndex_;
};
