#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TColorSpec;
class TPictureEx;

// The colour specifications used last, newest first, in a small compound
// file: the keys in the name list "ColorSpec\NameList", each entry's
// specification in "ColorSpec\<key>" and a 48 × 48 PNG swatch in
// "Preview\<key>". A missing or unreadable file is an empty history; every
// change writes the whole file aside and puts it in place.
class TColorSpecHistory {
public:
    static constexpr int kPreviewSize = 48;

    int Limit = 10;
    QString Filename;

    // The user's history file, "$(ColorSpecHistory)", which the colour
    // buttons of the layout editor fill.
    static QString DefaultFilename();

    // Puts the specification at the front (moving it there when it is
    // already listed) and drops the oldest entries beyond Limit.
    void Add(const TColorSpec& colourSpec);
    int Count() const;
    // Raises the stream reader's error for a damaged entry and a range
    // error for an index outside the list.
    void Load(int index, TColorSpec& colourSpec) const;
    // Leaves the picture empty when the swatch cannot be read.
    void LoadPreview(int index, TPictureEx& picture) const;
    void Delete(int index);
    // Deletes the file.
    void Clear();

    // The entry keys, newest first.
    QStringList Keys() const;

    // The bytes a specification is known by: its stored form without the
    // picture, then the picture's data and four zero bytes.
    static QByteArray KeyBytes(const TColorSpec& colourSpec);
    // Those bytes folded into 64 bits, 32-bit little-endian words at a time
    // (X := X << 1 xor the word sign-extended), as a signed decimal.
    static QString FoldKey(const QByteArray& bytes);
    // The entry's stored form: the specification as a component resource of
    // its wrapper.
    static QByteArray EntryBytes(const TColorSpec& colourSpec);
    // A 48 × 48 swatch as PNG.
    static QByteArray PreviewBytes(const TColorSpec& colourSpec);

private:
    struct Entry {
        QString key;
        QByteArray colourSpec;
        QByteArray preview;
    };
    std::vector<Entry> read() const;
    void write(const std::vector<Entry>& entries) const;
};
