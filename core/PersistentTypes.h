#pragma once

// Persistent value objects owned by other persisted classes: fonts, string
// lists and pictures. Their owners declare them as nested objects
// (d.Object("Font", &TX::Font)), so they are stored as Font.Charset,
// Lines.Strings, Picture.Data and so on.

#include "core/Persistent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Font character sets (the charset byte of a Windows font description).
enum : int {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    SHIFTJIS_CHARSET = 128,
    OEM_CHARSET = 255,
};

// Colours are 0x00BBGGRR; the named system colours have the top bit set.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWindowText = TColor(0x80000008);
constexpr TColor clNone = 0x1FFFFFFF;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

// Bits of TFont::Style.
enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The platform font description that text objects own. The point size is
// not stored: it follows from the height.
class TFont : public TPersistent {
    VELMORA_PERSISTENT(TFont)
public:
    int Charset() const { return charset_; }
    void SetCharset(int v) { charset_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    // Negative: character height in pixels; positive: cell height.
    int Height() const { return height_; }
    void SetHeight(int v) { height_ = v; }
    const QString& Name() const { return name_; }
    void SetName(const QString& v) { name_ = v; }
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v) { pitch_ = v; }
    int Style() const { return style_; }  // TFontStyle bits
    void SetStyle(int v) { style_ = v; }

    // The code page of text drawn in this font.
    int CodePage() const;

    bool operator==(const TFont& other) const
    {
        return charset_ == other.charset_ && color_ == other.color_ && height_ == other.height_ &&
               name_ == other.name_ && pitch_ == other.pitch_ && style_ == other.style_;
    }

private:
    int charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
    int height_ = -12;
    QString name_ = QStringLiteral("ＭＳ Ｐゴシック");
    TFontPitch pitch_ = TFontPitch::fpDefault;
    int style_ = 0;
};

// A list of text lines, stored as the defined property "Strings".
class TStringList : public TPersistent {
    VELMORA_PERSISTENT(TStringList)
public:
    const QStringList& Lines() const { return lines_; }
    void SetLines(const QStringList& lines) { lines_ = lines; }
    int Count() const { return int(lines_.size()); }
    void Add(const QString& line) { lines_.append(line); }
    void Clear() { lines_.clear(); }

    // Every line followed by CR LF.
    QString Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(const QString& text);

    bool operator==(const TStringList& other) const { return lines_ == other.lines_; }

private:
    void readStrings(TReader& reader);
    void writeStrings(TWriter& writer) const;

    QStringList lines_;
};

// A picture as stored: the class name of its graphic and the graphic's own
// data, kept byte for byte. The image classes decode the data; the picture
// only carries it, so a picture of a kind this build cannot show survives a
// load and save unchanged.
class TPicture : public TPersistent {
    VELMORA_PERSISTENT(TPicture)
public:
    bool IsEmpty() const { return graphicClass_.isEmpty(); }
    const QByteArray& GraphicClassName() const { return graphicClass_; }
    const QByteArray& GraphicData() const { return graphicData_; }
    // An empty class name empties the picture.
    void SetGraphic(const QByteArray& className, const QByteArray& data);
    void Clear() { SetGraphic({}, {}); }

    // The stored "Data" payload: the class name as a short string, then the data.
    QByteArray SaveData() const;
    // Fails with the stream's read message when the payload is cut short.
    void LoadData(const QByteArray& payload);

    bool operator==(const TPicture& other) const
    {
        return graphicClass_ == other.graphicClass_ && graphicData_ == other.graphicData_;
    }

private:
    QByteArray graphicClass_;
    QByteArray graphicData_;
};
