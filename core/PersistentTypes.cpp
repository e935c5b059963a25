/*
 * Registers the persisted properties of TFont, TStringList and TPicture through the descriptor d,
 * and implements the hooks those properties call. Font properties map onto getter and setter
 * pairs. The string list streams its lines as one custom list property. The picture streams one
 * binary payload, which SaveData builds and LoadData parses back through SetGraphic.
 */
#include "core/PersistentTypes.h"

#include "core/CodePage.h"
#include "core/ComponentStream.h"
#include "core/TextLines.h"

VELMORA_PROPERTIES(TFont, TPersistent)
{
    d.Charset("Charset", &TFont::Charset, &TFont::SetCharset);
    d.Color("Color", &TFont::Color, &TFont::SetColor);
    d.Integer("Height", &TFont::Height, &TFont::SetHeight);
    d.String("Name", &TFont::Name, &TFont::SetName);
    d.Enum("Pitch", &TFont::Pitch, &TFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"})
        .Default(TFontPitch::fpDefault);
    d.Set("Style", &TFont::Style, &TFont::SetStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
}

int TFont::CodePage() const
{
    // The default charset means "the system's", which is Japanese here.
    if (charset_ == DEFAULT_CHARSET)
        return CodePage::Japanese;
    return CodePage::forCharset(charset_);
}

VELMORA_PROPERTIES(TStringList, TPersistent)
{
    // An empty list stores no Strings property at all.
    d.Defined(
        "Strings", [](const TStringList& s) { return !s.lines_.isEmpty(); }, &TStringList::readStrings,
        &TStringList::writeStrings);
}

QString TStringList::Text() const
{
    return TextLines::Join(lines_);
}

void TStringList::SetText(const QString& text)
{
    lines_ = TextLines::Split(text);
}

void TStringList::readStrings(TReader& reader)
{
    reader.ReadListBegin();
    // Cleared first, so the loaded lines replace any present ones rather than being added to them.
    lines_.clear();
    while (!reader.EndOfList())
        lines_.append(reader.ReadString());
    reader.ReadListEnd();
}

void TStringList::writeStrings(TWriter& writer) const
{
    writer.WriteListBegin();
    for (const QString& line : lines_)
        writer.WriteString(line);
    writer.WriteListEnd();
}

VELMORA_PROPERTIES(TPicture, TPersistent)
{
    d.Binary(
        "Data", [](const TPicture& p) { return !p.IsEmpty(); },
        [](TPicture& p, const QByteArray& payload) { p.LoadData(payload); },
        [](const TPicture& p, QByteArray& out) { out = p.SaveData(); });
}

void TPicture::SetGraphic(const QByteArray& className, const QByteArray& data)
{
    graphicClass_ = className;
    // Data given with an empty class name is dropped, so an empty picture carries no bytes.
    graphicData_ = className.isEmpty() ? QByteArray() : data;
}

QByteArray TPicture::SaveData() const
{
    // The name length travels in one lead byte; a name over 63 bytes raises a write error rather
    // than being cut short.
    if (graphicClass_.size() > 63)
        throw EWriteError(StreamMessages::WriteError());
    QByteArray out;
    out.append(char(graphicClass_.size()));
    out.append(graphicClass_);
    out.append(graphicData_);
    return out;
}

void TPicture::LoadData(const QByteArray& payload)
{
    if (payload.isEmpty())
        throw EReadError(StreamMessages::ReadError());
    // Byte 0 is the name length n, then come n name bytes, then the graphic data: a 10-byte
    // payload with n = 3 yields a 3-byte name and 6 data bytes.
    const int n = uchar(payload[0]);
    if (payload.size() < 1 + n)
        throw EReadError(StreamMessages::ReadError());
    const QByteArray name = payload.mid(1, n);
    // A zero length is refused rather than loading an empty picture.
    if (name.isEmpty())
        throw EReadError(StreamMessages::InvalidPropertyValue());
    SetGraphic(name, payload.mid(1 + n));
}
