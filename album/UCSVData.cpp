/*
 * Reads and writes comma-separated text in two layers. The CSV functions turn one line into fields
 * and back, and read a whole device or file into lines. TCSVDataBase keeps a table as those raw
 * lines and parses a line only when a record is asked for, searched or sorted. The single record_
 * it hands out is tied back to its line through OnChange and recordIndex_, so edits rewrite that
 * line, and every call that moves or replaces lines resets recordIndex_ to -1. modified_ is set by
 * each change and cleared only by loading or by a completed SaveToStream.
 */
#include "album/UCSVData.h"

#include "core/AtomicFile.h"
#include "core/CodePage.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

// Codes 1 to 31 only; NUL needs no test because ReadLine has already cut the line at the first
// NUL.
bool isControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 31;
}

QString readFailed()
{
    return QStringLiteral("ファイルの読み込みに失敗しました");
}

}  // namespace

// ---------------------------------------------------------------- lines

QString CSV::WriteLine(const QStringList& fields)
{
    // Without this case one empty field would become an empty line, which ReadLine reads back as
    // no fields at all; two quotes read back as one empty field.
    if (fields.size() == 1 && fields.front().isEmpty())
        return QStringLiteral("\"\"");
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        const QString& field = fields[i];
        // Example: the fields a and b"c give the line a,"b""c"; the fields 1 and x y give 1,"x y".
        const bool quote = std::any_of(field.begin(), field.end(), [](QChar c) {
            return c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(',');
        });
        if (!quote) {
            line += field;
            continue;
        }
        line += QLatin1Char('"');
        for (QChar c : field) {
            if (c == QLatin1Char('"'))
                line += QLatin1Char('"');
            line += c;
        }
        line += QLatin1Char('"');
    }
    return line;
}

QStringList CSV::ReadLine(const QString& text)
{
    // A NUL ends the line, as it ends the text it was read into.
    const qsizetype nul = text.indexOf(QChar(0));
    const QStringView line = nul < 0 ? QStringView(text) : QStringView(text).left(nul);
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipControls = [&] {
        while (i < n && isControl(line[i]))
            ++i;
    };
    QStringList fields;
    // Controls before the first field are skipped, so a line holding only controls gives no
    // fields.
    skipControls();
    while (i < n) {
        QString field;
        // An opening quote with no closing one takes the rest of the line as the field.
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            const qsizetype start = i;
            // Stops at a comma or at any code below 32; spaces stay in the field.
            while (i < n && line[i].unicode() >= 32 && line[i] != QLatin1Char(','))
                ++i;
            field = line.mid(start, i - start).toString();
        }
        fields.append(field);
        // After a closing quote, anything other than a comma starts a new field: "a"b reads as a
        // and b. A comma at the very end is consumed with nothing after it, so a, gives only a,
        // while a,,b gives a, an empty field and b.
        skipControls();
        if (i < n && line[i] == QLatin1Char(',')) {
            ++i;
            skipControls();
        }
    }
    return fields;
}

QString CSV::DecodeFile(const QByteArray& bytes)
{
    // The three bytes of the UTF-8 byte-order mark are dropped; text without them goes through
    // CodePage's conversion.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return CodePage::toUnicode(bytes);
}

QStringList CSV::ReadLines(QIODevice& device)
{
    // The size is checked before anything is read where the device knows
    // it; otherwise the bytes are taken as they come, up to the limit.
    if (!device.isSequential() && device.size() - device.pos() > MaxFileBytes)
        throw ECSVDataBase(readFailed());
    QByteArray bytes;
    while (true) {
        // Reading in chunks of 1 MiB lets a sequential device, whose size is unknown, be refused
        // as soon as the total passes MaxFileBytes.
        const QByteArray chunk = device.read(1 << 20);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > MaxFileBytes)
            throw ECSVDataBase(readFailed());
    }
    const QString text = DecodeFile(bytes);
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    // Each CR LF, lone LF or lone CR ends one line, and an end at the very end of the text adds no
    // empty line. Empty text gives no lines. Example: "a\r\n\r\nb\n" gives a, an empty line and b;
    // "a\n\rb" also gives three lines, because LF followed by CR counts as two ends.
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines.append(text.mid(pos, end - pos));
        pos = end;
        if (pos < n && text[pos] == QLatin1Char('\r'))
            ++pos;
        if (pos < n && text[pos] == QLatin1Char('\n'))
            ++pos;
    }
    return lines;
}

QStringList CSV::ReadFileLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECSVDataBase(readFailed());
    return ReadLines(file);
}

// ---------------------------------------------------------------- record

QString TCSVStringList::Strings(int index) const
{
    // An index outside the record, negative included, reads as an empty field instead of raising.
    return index >= 0 && index < Count() ? fields_[index] : QString();
}

void TCSVStringList::SetStrings(int index, const QString& value)
{
    if (index < 0)
        throw ECSVDataBase(QStringLiteral("Out Of Index"));
    // Example: setting index 3 of a two-field record appends two empty fields and then writes the
    // value; OnChange is told once.
    while (Count() <= index)
        fields_.append(QString());
    fields_[index] = value;
    changed();
}

void TCSVStringList::Add(const QString& value)
{
    fields_.append(value);
    changed();
}

void TCSVStringList::Clear()
{
    fields_.clear();
    changed();
}

void TCSVStringList::SetFields(const QStringList& fields)
{
    fields_ = fields;
    changed();
}

void TCSVStringList::changed()
{
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------- table

TCSVDataBase::TCSVDataBase(bool hasHeader) : hasHeader_(hasHeader)
{
    // Only a record obtained from Records writes back. The range check stops edits once Assign or
    // a load has shrunk the table or reset recordIndex_ to -1.
    record_.OnChange = [this] {
        if (recordIndex_ >= 0 && recordIndex_ < Count()) {
            lines_[recordIndex_] = record_.CommaText();
            modified_ = true;
        }
    };
    header_.OnChange = [this] { modified_ = true; };
}

void TCSVDataBase::Assign(const QStringList& lines)
{
    lines_ = lines;
    // The shared record no longer matches any line, so its later edits must write nothing.
    recordIndex_ = -1;
    modified_ = true;
}

TCSVStringList& TCSVDataBase::Records(int index)
{
    if (index < 0 || index >= Count())
        throw ECSVDataBase(QStringLiteral("Out Of Index"));
    // Parse without telling: reading a record changes nothing.
    auto onChange = std::move(record_.OnChange);
    // If the handler stayed attached, SetCSVLine would fire it, rewriting the line in WriteLine's
    // form and setting modified_ without any edit. The handler is restored before the caller gets
    // the record, so the caller's edits are written back.
    record_.OnChange = nullptr;
    record_.SetCSVLine(lines_[index]);
    record_.OnChange = std::move(onChange);
    // The record is shared, so a record obtained earlier now shows this line.
    recordIndex_ = index;
    return record_;
}

void TCSVDataBase::SetRecord(int index, const QStringList& fields)
{
    if (index < 0 || index >= Count())
        throw ECSVDataBase(QStringLiteral("Out Of Index"));
    lines_[index] = CSV::WriteLine(fields);
    // The shared record still holds the old fields; detaching it keeps a later edit from
    // overwriting the line just set.
    if (index == recordIndex_)
        recordIndex_ = -1;
    modified_ = true;
}

void TCSVDataBase::AddRecord(const QStringList& fields)
{
    lines_.append(CSV::WriteLine(fields));
    modified_ = true;
}

void TCSVDataBase::SaveToStream(QIODevice& device)
{
    QString text;
    if (hasHeader_)
        text += header_.CommaText() + QStringLiteral("\r\n");
    for (const QString& line : lines_)
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = CodePage::fromUnicode(text);
    // A short write raises and leaves modified_ set.
    if (device.write(bytes) != bytes.size())
        throw ECSVDataBase(QStringLiteral("ファイルの作成に失敗しました"));
    modified_ = false;
}

void TCSVDataBase::SaveToFile(const QString& fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    AtomicFile::WriteAll(fileName, buffer.data());
}

void TCSVDataBase::loadLines(QStringList lines)
{
    // A file of exactly one line keeps that line as a record and leaves the header as it was. The
    // header is filled with its handler detached, so loading does not mark the table modified.
    if (hasHeader_ && lines.size() > 1) {
        auto onChange = std::move(header_.OnChange);
        header_.OnChange = nullptr;
        header_.SetCSVLine(lines.takeFirst());
        header_.OnChange = std::move(onChange);
    }
    lines_ = std::move(lines);
    recordIndex_ = -1;
    modified_ = false;
}

void TCSVDataBase::LoadFromStream(QIODevice& device)
{
    loadLines(CSV::ReadLines(device));
}

void TCSVDataBase::LoadFromFile(const QString& fileName)
{
    loadLines(CSV::ReadFileLines(fileName));
}

int TCSVDataBase::Compare(const QString& a, const QString& b) const
{
    // A subclass can replace this whole choice by overriding Compare.
    if (OnCompare)
        return OnCompare(a, b);
    return a.compare(b, Qt::CaseSensitive);
}

int TCSVDataBase::Find(int column, const QString& value) const
{
    if (column < 0)
        throw ECSVDataBase(QStringLiteral("Out Of Index in Find"));
    for (int i = 0; i < Count(); ++i) {
        // Every line is parsed again on each call. A record shorter than the column compares as an
        // empty field, so searching for an empty value also finds records that lack the column.
        const QStringList fields = CSV::ReadLine(lines_[i]);
        const QString field = column < fields.size() ? fields[column] : QString();
        if (Compare(field, value) == 0)
            return i;
    }
    return -1;
}

void TCSVDataBase::Sort(int column)
{
    // With zero or one line this returns before the column is checked, so a negative column raises
    // only when there is something to sort.
    if (Count() <= 1)
        return;
    if (column < 0)
        throw ECSVDataBase(QStringLiteral("Out Of Index"));
    // Keys are parsed once and swapped in step with lines_, so the two lists stay aligned index by
    // index.
    QStringList keys;
    keys.reserve(Count());
    for (const QString& line : lines_) {
        const QStringList fields = CSV::ReadLine(line);
        keys.append(column < fields.size() ? fields[column] : QString());
    }
    // A partition sort of its own rather than the library's: a comparison
    // handler need not be a consistent order, and the library's sort may
    // then run off the end of the list.
    std::function<void(int, int)> quickSort = [&](int lo, int hi) {
        while (lo < hi) {
            int i = lo;
            int j = hi;
            const QString pivot = keys[(lo + hi) / 2];
            do {
                // The bounds keep i and j inside lo..hi even when Compare never reports a key
                // equal to the pivot.
                while (i <= hi && Compare(keys[i], pivot) < 0)
                    ++i;
                while (j >= lo && Compare(keys[j], pivot) > 0)
                    --j;
                if (i <= j) {
                    if (i != j) {
                        keys.swapItemsAt(i, j);
                        lines_.swapItemsAt(i, j);
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The left part is sorted by recursion; the right part is sorted by looping again with
            // lo moved to i.
            if (lo < j)
                quickSort(lo, j);
            lo = i;
        }
    };
    quickSort(0, Count() - 1);
    // The lines have moved, so the shared record no longer matches recordIndex_.
    recordIndex_ = -1;
    modified_ = true;
}
