#pragma once

#include "canvas/UChangeNotify.h"
#include "core/Geometry.h"
#include "core/PersistentTypes.h"
#include "graphics/font/LabelFont.h"
#include "objects/UStroke.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QPainter;
class TRotator;
struct TRenderContext;

// A font whose persisted size is the point size: Size (points) is stored and
// Height (label units at 254 pixels per inch, negative for a character
// height) is not. It is the platform font description underneath, so the
// capability interfaces that hand out a TFont hand out this one; changes made
// through its own setters are announced to the owner.
class TPointBasedFont : public TFont {
    VELMORA_PERSISTENT(TPointBasedFont)
public:
    enum StyleFlag { fsBold = ::fsBold, fsItalic = ::fsItalic, fsUnderline = ::fsUnderline, fsStrikeOut = ::fsStrikeOut };

    TPointBasedFont();
    TPointBasedFont(const TPointBasedFont&) = delete;
    TPointBasedFont& operator=(const TPointBasedFont&) = delete;

    // Points, from the height: a whole point size survives the round trip.
    int32_t Size() const;
    bool HasStyle(StyleFlag f) const { return (Style() & f) != 0; }

    void SetCharset(int32_t v);
    void SetColor(TColor v);
    void SetHeight(int32_t v);
    void SetName(const QString& v);
    void SetPitch(TFontPitch v);
    void SetSize(int32_t v);
    void SetStyle(int32_t v);
    // Takes every setting of another font, with one change notice.
    void Assign(const TFont& other);

    // Fired after every change.
    std::function<void()> OnChange;

private:
    void changed();
};

// One laid-out line. Widths and positions are per character (a surrogate
// pair is one character); positions are pen positions along the line.
struct TCharLayout {
    QList<TABC> widths;
    QList<int32_t> positions;
    int32_t inkStart = 0;
    int32_t inkEnd = 0;
    int32_t height = 0;
    QString text;
    std::u32string chars;
};

enum TTextAlign : int32_t { taStart = 0, taCentre = 1, taEnd = 2, taJustify = 3 };

// Lays out one line's widths: pen positions, ink start and ink end for the
// given extent, spacing (added after every character, ignored when
// justifying) and alignment.
void LayoutLine(TCharLayout& line, int32_t extent, int32_t spacing, int32_t align);

// The feed offsets of n lines (stagger of line starts); all 0 unless the
// feed angle is not 0 and the alignment is start or end.
QList<int32_t> FeedOffsets(int32_t feedAngle, int32_t align, int32_t lineHeight, int32_t lineSpacing, int n);

// A character placed by the layout: its cell origin and the direction of its
// line (degrees, clockwise on screen). `vertical` marks the vertical font.
struct TGlyphPlacement {
    char32_t ch = 0;
    QPointF origin;
    double direction = 0;
    bool vertical = false;
};

struct TTextPlacement {
    QList<TGlyphPlacement> glyphs;
    QList<QPolygonF> lines;  // underline and strike-out areas
};

// Text lines laid out and drawn in label units: horizontal or vertical
// (columns right to left), spacing, alignment with justification, the
// staggered feed, rotation and text on an arc. Measurements never depend on
// the device, so outlines and drawings agree at every resolution.
class TSimpleText {
public:
    TSimpleText();
    ~TSimpleText();
    TSimpleText(const TSimpleText&) = delete;
    TSimpleText& operator=(const TSimpleText&) = delete;

    static QString Placeholder();  // laid out when there are no lines

    const QStringList& Text() const { return text_; }
    void SetText(const QStringList& v);
    TPointBasedFont& Font() { return font_; }
    const TPointBasedFont& Font() const { return font_; }
    int32_t Align() const { return align_; }
    void SetAlign(int32_t v);
    bool Vertical() const { return vertical_; }
    void SetVertical(bool v);
    int32_t CharSpacing() const { return charSpacing_; }
    void SetCharSpacing(int32_t v);
    int32_t LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(int32_t v);
    int32_t Bulge() const { return bulge_; }
    void SetBulge(int32_t v);
    int32_t Angle() const { return angle_; }
    void SetAngle(int32_t v);
    bool HanToZen() const { return hanToZen_; }
    void SetHanToZen(bool v);
    bool NumToKnj() const { return numToKnj_; }
    void SetNumToKnj(bool v);
    bool MinusExc() const { return minusExc_; }
    void SetMinusExc(bool v);
    int32_t FeedAngle() const { return feedAngle_; }
    void SetFeedAngle(int32_t v);
    QColor TextColor() const { return textColor_; }
    void SetTextColor(const QColor& v);

    // Fired once after a completed change (outermost update bracket).
    std::function<void()> OnChange;
    void BeginUpdate() { notify_.BeginUpdate(); }
    void EndUpdate() { notify_.EndUpdate(); }
    void Assign(const TSimpleText& other);

    // The lines after the character conversions.
    QStringList DisplayLines() const;
    // The font's cell height in label units.
    int32_t LineHeight() const;
    // The box the laid-out lines occupy in rect (right and bottom exclusive);
    // with `sizing`, justification is measured as start alignment.
    TRect TextBounds(const TRect& rect, bool sizing);

    // Where every character goes when the text is laid out in rect.
    TTextPlacement Place(const TRect& rect, bool withLines);
    // The glyph outlines (and underline/strike-out with `withLines`) as one
    // winding path in label units.
    QPainterPath OutlinePath(const TRect& rect, bool withLines);
    // The same outline appended to a point list.
    void BuildOutline(TStroke& points, const TRect& rect, bool withLines);
    // Draws the text in the text colour onto a painter whose transform maps
    // label units to the device, anti-aliased.
    void Draw(QPainter& painter, const TRect& rect);
    void Draw(const TRenderContext& context, const TRect& rect);

    // The resolved font the layout measures with.
    const LabelFont& CanvasFont() const;
    // The cached line layouts (after the last TextBounds).
    const QList<TCharLayout>& Layouts() const { return layouts_; }

private:
    void changed();
    void dropLayouts();
    void dropLines();
    void ensureLayouts();
    TCharLayout measureLine(const QString& line) const;
    void placeStraight(TTextPlacement& out, const TRect& rect, bool withLines);
    void placeRotated(TTextPlacement& out, const TRect& rect, bool withLines);
    void placeArc(TTextPlacement& out, const TRect& rect);
    void placeChars(TTextPlacement& out, const TCharLayout& line, double direction, QPointF centre) const;
    void addLinePolygons(TTextPlacement& out, const TRect& box, const TRotator* rotator) const;

    QStringList text_;
    TPointBasedFont font_;
    int32_t align_ = taStart;
    bool vertical_ = false;
    int32_t charSpacing_ = 0;
    int32_t lineSpacing_ = 0;
    int32_t bulge_ = 0;
    int32_t angle_ = 0;
    bool hanToZen_ = false;
    bool numToKnj_ = false;
    bool minusExc_ = false;
    int32_t feedAngle_ = 0;
    QColor textColor_ = Qt::black;

    TChangeNotify notify_{this, [this] {
        if (OnChange)
            OnChange();
    }};
    mutable bool linesValid_ = false;
    mutable QStringList displayLines_;
    QList<TCharLayout> layouts_;
    mutable std::unique_ptr<LabelFont> canvasFont_;

    // The last outline built, reused while nothing changes (repaints).
    struct OutlineCache {
        bool valid = false;
        TRect rect;
        bool withLines = false;
        QPainterPath path;
    } outline_;
};
