#pragma once

// Comma-separated text: one record as a list of fields, and a table of
// records kept as lines. Album lists are exchanged and template indexes
// stored in this form.

#include "core/Exception.h"

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

VELMORA_DECLARE_EXCEPTION(ECSVDataBase, Exception);

namespace CSV {

// The largest CSV file the program reads; a larger one is refused rather
// than held in memory.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// One record as one line: fields with a control character, a space, a
// double quote or a comma are enclosed in double quotes (doubling those
// inside), the rest are written as they are; a record of exactly one empty
// field is written as two double quotes.
QString WriteLine(const QStringList& fields);

// The fields of one line. Leading control characters are skipped; a field
// that starts with a double quote runs to the closing quote ("" inside is
// one quote); any other field runs to the next comma or control character,
// spaces included. A comma at the end of the line adds no empty field.
QStringList ReadLine(const QString& line);

// The text of a CSV file: UTF-8 when it starts with the byte-order mark,
// otherwise code page 932.
QString DecodeFile(const QByteArray& bytes);
// Reads a whole CSV file as lines (CR LF, LF or CR end a line). Raises
// ECSVDataBase "ファイルの読み込みに失敗しました" when it cannot be read
// or is larger than MaxFileBytes.
QStringList ReadFileLines(const QString& fileName);
QStringList ReadLines(QIODevice& device);

}  // namespace CSV

// One CSV record as a list of fields. Reading past the end gives an empty
// field; writing past the end first pads the record with empty fields.
class TCSVStringList {
public:
    TCSVStringList() = default;
    explicit TCSVStringList(QStringList fields) : fields_(std::move(fields)) {}

    int Count() const { return int(fields_.size()); }
    QString Strings(int index) const;
    void SetStrings(int index, const QString& value);
    void Add(const QString& value);
    void Clear();
    const QStringList& Fields() const { return fields_; }
    void SetFields(const QStringList& fields);

    // The record as one CSV line, and back.
    QString CommaText() const { return CSV::WriteLine(fields_); }
    void SetCSVLine(const QString& line) { SetFields(CSV::ReadLine(line)); }

    // Told after every change.
    std::function<void()> OnChange;

private:
    void changed();
    QStringList fields_;
};

// A CSV table: one record per line, an optional header record and a flag
// telling whether anything changed since it was loaded or saved.
class TCSVDataBase {
public:
    // Compares two field values: negative, zero or positive.
    using TCompare = std::function<int(const QString& a, const QString& b)>;

    explicit TCSVDataBase(bool hasHeader = false);
    virtual ~TCSVDataBase() = default;
    TCSVDataBase(const TCSVDataBase&) = delete;
    TCSVDataBase& operator=(const TCSVDataBase&) = delete;

    const QStringList& Lines() const { return lines_; }
    int Count() const { return int(lines_.size()); }
    void Assign(const QStringList& lines);

    // The record of a line. Changing it writes the line again at once and
    // marks the table modified. Raises "Out Of Index" for a line outside
    // the table. The record stays valid until the next call.
    TCSVStringList& Records(int index);
    void SetRecord(int index, const QStringList& fields);
    void AddRecord(const QStringList& fields);

    TCSVStringList& Header() { return header_; }
    bool HasHeader() const { return hasHeader_; }
    void SetHasHeader(bool value) { hasHeader_ = value; }
    bool Modified() const { return modified_; }

    // The header's line (when there is a header) and then every line, each
    // ending with CR LF, in code page 932.
    void SaveToStream(QIODevice& device);
    void SaveToFile(const QString& fileName);
    // Reads every line; with a header and more than one line the first line
    // becomes the header.
    void LoadFromStream(QIODevice& device);
    void LoadFromFile(const QString& fileName);

    // The first record whose field in the column equals the value, or -1.
    // Raises "Out Of Index in Find" for a negative column.
    int Find(int column, const QString& value) const;
    // Orders the lines by the column's field.
    void Sort(int column);

    // Replaces the exact, case-sensitive comparison of Find and Sort.
    TCompare OnCompare;

protected:
    virtual int Compare(const QString& a, const QString& b) const;

private:
    void loadLines(QStringList lines);

    QStringList lines_;
    TCSVStringList record_;
    int recordIndex_ = -1;
    TCSVStringList header_;
    bool hasHeader_ = false;
    bool modified_ = false;
};

class TCSVData : public TCSVDataBase {
public:
    using TCSVDataBase::TCSVDataBase;
};
