/*
 * Lays out and draws multi-line text in label units. It combines a point-based font that announces
 * only real changes, per-line glyph measurement and alignment, and placement along straight,
 * rotated or arc baselines. TSimpleText keeps three caches that its setters invalidate in layers:
 * the converted display lines, the measured per-line layouts and the last outline path. Place
 * always runs TextBounds first so the cached layouts carry the current alignment and feed offsets,
 * then picks arc, rotated or straight placement. OutlinePath turns the placed glyphs and the
 * underline and strike-out polygons into one winding-filled path, which Draw fills with the text
 * colour.
 */
#include "objects/USimpleText.h"

#include "canvas/UCanvas.h"
#include "core/CodePage.h"
#include "core/Rounding.h"
#include "objects/UArcBulge.h"
#include "objects/URotator.h"
#include "objects/UTextConv.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// The text is split into whole code points, so a surrogate pair counts as one character in layouts
// and tab stops.
std::u32string toChars(const QString& s)
{
    const QList<uint> ucs4 = s.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// TPointBasedFont

// The stored order puts Size between Pitch and Style, so the table is the
// class's own rather than the platform font's with Size appended.
VELMORA_PROPERTIES(TPointBasedFont, TPersistent)
{
    d.Charset("Charset", &TPointBasedFont::Charset, &TPointBasedFont::SetCharset);
    d.Color("Color", &TPointBasedFont::Color, &TPointBasedFont::SetColor);
    // Height is listed but not streamed, because Size carries the same value in points.
    d.Integer("Height", &TPointBasedFont::Height, &TPointBasedFont::SetHeight).Stored(false);
    d.String("Name", &TPointBasedFont::Name, &TPointBasedFont::SetName);
    d.Enum("Pitch", &TPointBasedFont::Pitch, &TPointBasedFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"})
        .Default(TFontPitch::fpDefault);
    d.Integer("Size", &TPointBasedFont::Size, &TPointBasedFont::SetSize);
    d.Set("Style", &TPointBasedFont::Style, &TPointBasedFont::SetStyle,
          {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
}

TPointBasedFont::TPointBasedFont()
{
    // The default is 9 points converted to label units, stored negative; Size negates it back.
    TFont::SetHeight(-Rounding::MulDiv(9, kLabelUnitsPerInch, 72));
}

int32_t TPointBasedFont::Size() const
{
    // Converts back to points, so a size set through SetSize reads back the same up to MulDiv
    // rounding.
    return -Rounding::MulDiv(Height(), 72, kLabelUnitsPerInch);
}

void TPointBasedFont::changed()
{
    if (OnChange)
        OnChange();
}

void TPointBasedFont::SetCharset(int32_t v)
{
    if (v == Charset())
        return;
    TFont::SetCharset(v);
    changed();
}

void TPointBasedFont::SetColor(TColor v)
{
    if (v == Color())
        return;
    TFont::SetColor(v);
    changed();
}

void TPointBasedFont::SetHeight(int32_t v)
{
    if (v == Height())
        return;
    TFont::SetHeight(v);
    changed();
}

void TPointBasedFont::SetName(const QString& v)
{
    if (v == Name())
        return;
    TFont::SetName(v);
    changed();
}

void TPointBasedFont::SetPitch(TFontPitch v)
{
    if (v == Pitch())
        return;
    TFont::SetPitch(v);
    changed();
}

void TPointBasedFont::SetSize(int32_t v)
{
    // MulDiv reports a size beyond 32 bits as -1, which stays harmless.
    SetHeight(-Rounding::MulDiv(v, kLabelUnitsPerInch, 72));
}

void TPointBasedFont::SetStyle(int32_t v)
{
    // Bits outside the four styles are masked off before the comparison, so stray bits neither get
    // stored nor fire a change.
    v &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
    if (v == Style())
        return;
    TFont::SetStyle(v);
    changed();
}

void TPointBasedFont::Assign(const TFont& other)
{
    // Uses the base setters so a single change is announced at the end instead of one per field,
    // and equal fonts announce nothing.
    if (TFont::operator==(other))
        return;
    TFont::SetCharset(other.Charset());
    TFont::SetColor(other.Color());
    TFont::SetHeight(other.Height());
    TFont::SetName(other.Name());
    TFont::SetPitch(other.Pitch());
    TFont::SetStyle(other.Style());
    changed();
}

// ---------------------------------------------------------------------------
// Line layout

void LayoutLine(TCharLayout& line, int32_t extent, int32_t spacing, int32_t align)
{
    // Pen positions come from each glyph's A, B and C widths: A advances to the ink, B is the ink,
    // then C plus spacing follow. inkMin and inkMax track the ink extent, and alignment then
    // shifts that extent into the given extent.
    const qsizetype n = line.widths.size();
    line.positions.resize(n);
    const bool justify = align == taJustify;
    // A justified line ignores the caller's spacing, because its gaps come from the spare room
    // instead.
    if (justify)
        spacing = 0;
    int64_t pos = 0;
    // An empty line ends with ink 0..0 rather than the sentinel extremes.
    int64_t inkMin = n ? INT64_MAX : 0;
    int64_t inkMax = n ? INT64_MIN : 0;
    for (qsizetype i = 0; i < n; ++i) {
        const TABC& w = line.widths[i];
        line.positions[i] = Rounding::Saturate32(pos);
        pos += w.A;
        inkMin = std::min(inkMin, pos);
        const int64_t end = pos + w.B;
        inkMax = std::max(inkMax, end);
        pos = end + w.C + spacing;
    }
    if (justify) {
        line.inkStart = 0;
        line.inkEnd = extent;
        // The spare room (negative when the line is too long) goes into the
        // gaps, so the last glyph ends exactly at the extent.
        const int64_t spare = int64_t(extent) + inkMin - inkMax;
        // Restarting at -inkMin puts the leftmost ink at 0 when the first glyph's ink is the
        // leftmost.
        pos = -inkMin;
        int64_t previousShare = 0;
        for (qsizetype k = 1; k <= n; ++k) {
            const TABC& w = line.widths[k - 1];
            line.positions[k - 1] = Rounding::Saturate32(pos);
            pos += int64_t(w.A) + w.B + w.C;
            if (n > 1) {
                // Example: with 3 glyphs and spare 10, the shares are 5, 10 and 15, so each of the
                // two gaps gains 5. The last increment moves no glyph, and a single glyph gets no
                // spreading.
                const int64_t share = spare * k / (n - 1);
                pos += share - previousShare;
                previousShare = share;
            }
        }
        return;
    }
    int64_t shift = 0;
    switch (align) {
    // Example: extent 100 with ink 10..50 gives shift (100-50-10)/2 = 20, so the ink lands at
    // 30..70.
    case taCentre: shift = (int64_t(extent) - inkMax - inkMin) / 2; break;
    case taEnd: shift = int64_t(extent) - inkMax; break;
    // Start alignment, and any unlisted value, moves the ink to begin at 0.
    default: shift = -inkMin; break;
    }
    for (qsizetype i = 0; i < n; ++i)
        line.positions[i] = Rounding::Saturate32(line.positions[i] + shift);
    line.inkStart = Rounding::Saturate32(inkMin + shift);
    line.inkEnd = Rounding::Saturate32(inkMax + shift);
}

QList<int32_t> FeedOffsets(int32_t feedAngle, int32_t align, int32_t lineHeight, int32_t lineSpacing, int n)
{
    QList<int32_t> out(n, 0);
    // Only start- and end-aligned lines are fed. A zero angle, any other alignment or no lines
    // leaves every offset 0.
    if (feedAngle == 0 || (align != taStart && align != taEnd) || n <= 0)
        return out;
    // A stored angle may be any 32-bit value; a true modulo keeps it in
    // 0..359 before it is negated.
    const int32_t angle = int32_t(Rounding::FloorMod(feedAngle, 360));
    const double s = std::sin(-angle * M_PI / 180.0);
    const double pitch = double(lineHeight) + lineSpacing;
    const double step = s * pitch;
    // Lines step by sin(-angle) times the pitch, and fromZero picks which end stays at 0 so the
    // lines lean away from the aligned edge. Example: angle 90, pitch 20, 3 lines, start alignment
    // gives s = -1, first = 40 and offsets 40, 20, 0.
    const bool fromZero = (align == taStart && s >= 0) || (align == taEnd && s < 0);
    const double first = fromZero ? 0.0 : -s * pitch * (n - 1);
    for (int j = 0; j < n; ++j)
        out[j] = Rounding::RoundHalfEven(first + j * step);
    return out;
}

// ---------------------------------------------------------------------------
// TSimpleText

TSimpleText::TSimpleText()
{
    // A font change drops the canvas font and every measured layout, then announces the change.
    // Display lines are kept because the text conversions do not use the font.
    font_.OnChange = [this] {
        canvasFont_.reset();
        dropLayouts();
        changed();
    };
}

TSimpleText::~TSimpleText() = default;

QString TSimpleText::Placeholder()
{
    return QString::fromUtf16(u"未入力項目");
}

void TSimpleText::changed()
{
    // Every change clears the outline cache, which otherwise matches only on the rectangle and the
    // line flag.
    outline_.valid = false;
    notify_.Changed();
}

void TSimpleText::dropLayouts()
{
    layouts_.clear();
}

void TSimpleText::dropLines()
{
    linesValid_ = false;
    displayLines_.clear();
    dropLayouts();
}

// Each setter returns early on an equal value, stores the new value, drops only the caches that
// property feeds, then announces the change. Align, line spacing, bulge, angle, feed and colour
// drop nothing, because TextBounds and the placement methods read them on every call.
#define VELMORA_SETTER(Name, member, Type, drop) \
    void TSimpleText::Set##Name(Type v)          \
    {                                            \
        if (member == v)                         \
            return;                              \
        member = v;                              \
        drop;                                    \
        changed();                               \
    }

VELMORA_SETTER(Text, text_, const QStringList&, dropLines())
VELMORA_SETTER(Align, align_, int32_t, (void)0)
VELMORA_SETTER(Vertical, vertical_, bool, dropLayouts())
VELMORA_SETTER(CharSpacing, charSpacing_, int32_t, dropLayouts())
VELMORA_SETTER(LineSpacing, lineSpacing_, int32_t, (void)0)
VELMORA_SETTER(Bulge, bulge_, int32_t, (void)0)
VELMORA_SETTER(Angle, angle_, int32_t, (void)0)
VELMORA_SETTER(HanToZen, hanToZen_, bool, dropLines())
VELMORA_SETTER(NumToKnj, numToKnj_, bool, dropLines())
VELMORA_SETTER(MinusExc, minusExc_, bool, dropLines())
VELMORA_SETTER(FeedAngle, feedAngle_, int32_t, (void)0)
VELMORA_SETTER(TextColor, textColor_, const QColor&, (void)0)

#undef VELMORA_SETTER

void TSimpleText::Assign(const TSimpleText& other)
{
    if (&other == this)
        return;
    BeginUpdate();
    SetText(other.text_);
    // The font assigns through its own path, which fires its OnChange at most once and drops the
    // cached layouts.
    font_.Assign(other.font_);
    SetAlign(other.align_);
    SetVertical(other.vertical_);
    SetCharSpacing(other.charSpacing_);
    SetLineSpacing(other.lineSpacing_);
    SetBulge(other.bulge_);
    SetAngle(other.angle_);
    SetHanToZen(other.hanToZen_);
    SetNumToKnj(other.numToKnj_);
    SetMinusExc(other.minusExc_);
    SetFeedAngle(other.feedAngle_);
    SetTextColor(other.textColor_);
    EndUpdate();
}

QStringList TSimpleText::DisplayLines() const
{
    // Empty text yields a single placeholder line, so the object still has something to lay out.
    if (text_.isEmpty())
        return {Placeholder()};
    // With no conversion switched on, the stored text is returned as it is and the cache is left
    // untouched.
    if (!hanToZen_ && !numToKnj_)
        return text_;
    if (!linesValid_) {
        displayLines_.clear();
        for (QString line : text_) {
            if (hanToZen_)
                line = TextConv::HanToZen(line, minusExc_ ? QChar(u'-') : QChar());
            if (numToKnj_)
                line = TextConv::NumToKanji(line);
            displayLines_.append(line);
        }
        // dropLines clears this flag whenever the text or a conversion switch changes.
        linesValid_ = true;
    }
    return displayLines_;
}

const LabelFont& TSimpleText::CanvasFont() const
{
    if (!canvasFont_) {
        // Underline and strike-out are drawn by the layout itself, never by
        // the font.
        // A stored height may be any 32-bit value; the lowest has no
        // negative, and the font clamps the size anyway.
        const int height = font_.Height();
        // Example: a height of -40 gives an em height of 40.
        const int32_t emHeight = height == std::numeric_limits<int>::min() ? std::numeric_limits<int32_t>::max() : -height;
        canvasFont_ = std::make_unique<LabelFont>(font_.Name(), emHeight,
                                                  font_.HasStyle(TPointBasedFont::fsBold),
                                                  font_.HasStyle(TPointBasedFont::fsItalic));
    }
    return *canvasFont_;
}

int32_t TSimpleText::LineHeight() const
{
    return CanvasFont().cellHeight();
}

TCharLayout TSimpleText::measureLine(const QString& text) const
{
    const LabelFont& font = CanvasFont();
    TCharLayout line;
    line.text = text;
    line.chars = toChars(text);
    line.height = font.cellHeight();
    line.widths.reserve(static_cast<qsizetype>(line.chars.size()));
    const int32_t zero = font.advance(U'0');
    for (size_t i = 0; i < line.chars.size(); ++i) {
        const char32_t ch = line.chars[i];
        // A tab is pure advance up to the next multiple of eight character indices, measured in
        // widths of the digit zero; at index 3 it spans 5 zero-widths. The count goes by index,
        // not by accumulated width.
        if (ch == U'\t')
            line.widths.append(TABC{0, zero * static_cast<int32_t>(8 - i % 8), 0});
        else
            line.widths.append(font.abc(ch, vertical_));
    }
    // The line is measured once, start-aligned with no extent; TextBounds lays it out again for
    // the real alignment and extent.
    LayoutLine(line, 0, charSpacing_, taStart);
    return line;
}

void TSimpleText::ensureLayouts()
{
    const QStringList lines = DisplayLines();
    // Setters that affect measurement clear this cache, so only its size is checked here.
    if (layouts_.size() == lines.size())
        return;
    layouts_.clear();
    layouts_.reserve(lines.size());
    for (const QString& line : lines)
        layouts_.append(measureLine(line));
}

TRect TSimpleText::TextBounds(const TRect& rect, bool sizing)
{
    ensureLayouts();
    // While sizing, justified text behaves as start-aligned, so the bounds wrap the natural line
    // width rather than the whole extent.
    const int32_t align = (sizing && align_ == taJustify) ? int32_t(taStart) : align_;
    const int32_t h = LineHeight();
    const int n = static_cast<int>(layouts_.size());
    const int32_t left = rect.Left, top = rect.Top, right = rect.Right, bottom = rect.Bottom;
    const QList<int32_t> feed = FeedOffsets(feedAngle_, align, h, lineSpacing_, n);
    // With a feed angle, empty lines also count toward the ink range, because their offsets can
    // move them.
    const bool countAll = feedAngle_ != 0;
    // Example: 3 lines of height 20 with spacing 5 are 3*25-5 = 70 thick, since spacing follows
    // every line but the last.
    const int32_t thickness = Rounding::Saturate32(int64_t(n) * (int64_t(h) + lineSpacing_) - lineSpacing_);
    const int32_t extent = Rounding::Saturate32(vertical_ ? int64_t(bottom) - top : int64_t(right) - left);
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int j = 0; j < n; ++j) {
        TCharLayout& line = layouts_[j];
        if (line.chars.empty() && !countAll)
            continue;
        LayoutLine(line, extent, charSpacing_, align);
        const int32_t off = feed[j];
        if (off != 0) {
            for (int32_t& p : line.positions)
                p = Rounding::Saturate32(int64_t(p) + off);
            line.inkStart = Rounding::Saturate32(int64_t(line.inkStart) + off);
            line.inkEnd = Rounding::Saturate32(int64_t(line.inkEnd) + off);
        }
        lo = std::min<int64_t>(lo, line.inkStart);
        hi = std::max<int64_t>(hi, line.inkEnd);
    }
    // When no line was counted, lo stays above hi, and the bounds keep the rectangle's own extent
    // along the lines.
    const bool any = lo <= hi;
    if (!vertical_) {
        return TRect(any ? Rounding::Saturate32(left + lo) : left, top, any ? Rounding::Saturate32(left + hi) : right,
                     Rounding::Saturate32(int64_t(top) + thickness));
    }
    // Vertical columns stack leftwards from the right edge, so the thickness is measured back from
    // Right.
    return TRect(Rounding::Saturate32(int64_t(right) - thickness), any ? Rounding::Saturate32(top + lo) : top, right,
                 any ? Rounding::Saturate32(top + hi) : bottom);
}

// The line's characters spread over exactly the width the cached layout
// found for them; the measurements here do not depend on the device, so the
// spread reproduces the cached spacing.
static TCharLayout justifiedCopy(const TCharLayout& cached)
{
    TCharLayout line = cached;
    LayoutLine(line, Rounding::Saturate32(int64_t(cached.inkEnd) - cached.inkStart), 0, taJustify);
    return line;
}

void TSimpleText::addLinePolygons(TTextPlacement& out, const TRect& box, const TRotator* rotator) const
{
    // An empty line box gets no underline or strike-out.
    if (box.IsEmpty())
        return;
    const LabelFont& font = CanvasFont();
    struct Stroke {
        bool on;
        int32_t offset, thickness;
    };
    const Stroke strokes[] = {
        {font_.HasStyle(TPointBasedFont::fsUnderline), font.underlineOffset(), font.underlineThickness()},
        {font_.HasStyle(TPointBasedFont::fsStrikeOut), font.strikeOutOffset(), font.strikeOutThickness()},
    };
    const int32_t left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;
    for (const Stroke& s : strokes) {
        if (!s.on)
            continue;
        // The stroke covers whole units from its offset for its thickness,
        // across the line's full length.
        const int64_t near = (vertical_ ? int64_t(right) - s.offset : int64_t(top) + s.offset);
        // For vertical text the offset is measured leftwards from the right edge, so the far side
        // lies at a smaller x.
        const int64_t far = vertical_ ? near - s.thickness : near + s.thickness;
        const TRect area = vertical_ ? TRect(Rounding::Saturate32(far), top, Rounding::Saturate32(near), bottom)
                                     : TRect(left, Rounding::Saturate32(near), right, Rounding::Saturate32(far));
        QPolygon poly;
        poly << QPoint(area.Left, area.Top) << QPoint(area.Right, area.Top) << QPoint(area.Right, area.Bottom)
             << QPoint(area.Left, area.Bottom);
        // In rotated placement the stroke's corners turn about the text rectangle's centre, which
        // makes the stroke a turned quadrilateral.
        if (rotator)
            for (QPoint& p : poly)
                rotator->TransformPoint(p);
        out.lines.append(QPolygonF(poly));
    }
}

// The box of one line: horizontal lines stack downwards from the cursor (a
// top edge), vertical columns leftwards from it (a right edge). Sums are
// taken wide, so extreme spacings from a document cannot overflow.
static TRect lineBox(const TRect& rect, int64_t cursor, const TCharLayout& cached, bool vertical)
{
    if (!vertical)
        return TRect(Rounding::Saturate32(int64_t(rect.Left) + cached.inkStart), Rounding::Saturate32(cursor),
                     Rounding::Saturate32(int64_t(rect.Left) + cached.inkEnd), Rounding::Saturate32(cursor + cached.height));
    return TRect(Rounding::Saturate32(cursor - cached.height), Rounding::Saturate32(int64_t(rect.Top) + cached.inkStart), Rounding::Saturate32(cursor),
                 Rounding::Saturate32(int64_t(rect.Top) + cached.inkEnd));
}

void TSimpleText::placeStraight(TTextPlacement& out, const TRect& rect, bool withLines)
{
    int64_t cursor = vertical_ ? rect.Right : rect.Top;
    for (const TCharLayout& cached : layouts_) {
        const TCharLayout line = justifiedCopy(cached);
        const TRect box = lineBox(rect, cursor, cached, vertical_);
        for (size_t i = 0; i < line.chars.size(); ++i) {
            // A tab contributes only advance and places no glyph.
            if (line.chars[i] == U'\t')
                continue;
            const QPointF origin = vertical_ ? QPointF(box.Right, double(box.Top) + line.positions[qsizetype(i)])
                                             : QPointF(double(box.Left) + line.positions[qsizetype(i)], box.Top);
            // A vertical glyph turns 90 degrees, with its origin on the box's right edge at its
            // position down the column.
            out.glyphs.append({line.chars[i], origin, vertical_ ? 90.0 : 0.0, vertical_});
        }
        if (withLines && !line.chars.empty())
            addLinePolygons(out, box, nullptr);
        const int64_t step = int64_t(cached.height) + lineSpacing_;
        cursor += vertical_ ? -step : step;
    }
}

// The cell origin of a character whose pen position lies m along a line of
// height h centred on `centre` and running in `direction`; rounded down.
static QPointF cellOrigin(double direction, QPointF centre, double m, double h)
{
    const auto [c, s] = DirectionCosSin(direction);
    // The origin lies m along the direction from the centre and half the height across it, so the
    // cell straddles the line, and it is floored to whole units.
    return QPointF(std::floor(centre.x() + c * m + s * h / 2.0), std::floor(centre.y() + s * m - c * h / 2.0));
}

void TSimpleText::placeChars(TTextPlacement& out, const TCharLayout& line, double direction, QPointF centre) const
{
    // Positions are measured from the middle of the line's ink, so each line centres on its turned
    // box centre.
    const double middle = (double(line.inkStart) + line.inkEnd) / 2.0;
    for (size_t i = 0; i < line.chars.size(); ++i) {
        if (line.chars[i] == U'\t')
            continue;
        const double m = line.positions[qsizetype(i)] - middle;
        out.glyphs.append({line.chars[i], cellOrigin(direction, centre, m, line.height), direction, vertical_});
    }
}

void TSimpleText::placeRotated(TTextPlacement& out, const TRect& rect, bool withLines)
{
    const TRotator rotator(angle_, rect.Center());
    // Vertical columns run a quarter turn beyond the text angle.
    const double direction = vertical_ ? angle_ + 90.0 : double(angle_);
    int64_t cursor = vertical_ ? rect.Right : rect.Top;
    for (const TCharLayout& cached : layouts_) {
        const TCharLayout line = justifiedCopy(cached);
        const TRect box = lineBox(rect, cursor, cached, vertical_);
        const int64_t step = int64_t(cached.height) + lineSpacing_;
        cursor += vertical_ ? -step : step;
        // The centre of each line's unrotated box is turned about the text rectangle's centre, and
        // the characters are placed around that point.
        placeChars(out, line, direction, rotator.Rotated(box.Center()));
        if (withLines && !line.chars.empty())
            addLinePolygons(out, box, &rotator);
    }
}

void TSimpleText::placeArc(TTextPlacement& out, const TRect& rect)
{
    const QPoint centre = rect.Center();
    const TRotator rotator(angle_, centre);
    // The chord runs across the middle of the rectangle, or from top to bottom for vertical text,
    // and is turned by the angle before the arc is fitted through its ends.
    QPoint p1, p2;
    if (!vertical_) {
        p1 = QPoint(rect.Left, centre.y());
        p2 = QPoint(rect.Right, centre.y());
    } else {
        p1 = QPoint(centre.x(), rect.Top);
        p2 = QPoint(centre.x(), rect.Bottom);
    }
    p1 = rotator.Rotated(p1);
    p2 = rotator.Rotated(p2);
    const int32_t h = LineHeight();
    const TArcGeometry arc = ArcFromBulge(p1, p2, bulge_);
    // Adding half a line puts the middle of the first line, at radius minus h/2, exactly on the
    // fitted arc.
    int64_t radius = int64_t(arc.radius) + h / 2;
    // A positive bulge runs clockwise from the arc's start angle; any other bulge runs backwards
    // from its end angle.
    const double base = bulge_ > 0 ? arc.startAngle : arc.endAngle;
    double sweep = arc.endAngle - arc.startAngle;
    // The sweep is brought into 0..2π, so an arc crossing angle zero keeps its real length.
    if (sweep < 0)
        sweep += kTwoPi;
    const bool clockwise = bulge_ > 0;

    for (const TCharLayout& cached : layouts_) {
        if (radius <= 0)  // inner lines have run out of circle
            break;
        TCharLayout line = cached;
        LayoutLine(line, 0, charSpacing_, taStart);
        const double w = double(line.inkEnd) - line.inkStart;
        // The line's angular width is measured on its inner radius. When radius equals h that
        // radius is zero, so the raw width is used as the angle to avoid dividing by zero.
        double a = (radius == h) ? w : w / double(radius - h);
        double start = base;
        switch (align_) {
        // Example: sweep 2.0 and angle 1.0 clockwise start the line at base + 0.5, centring it on
        // the arc.
        case taCentre: start = clockwise ? base + (sweep - a) / 2 : base - (sweep - a) / 2; break;
        case taEnd: start = clockwise ? base + sweep - a : base - sweep + a; break;
        // Justify stretches the line over the whole sweep, and extra below spreads the surplus
        // over the gaps.
        case taJustify: a = sweep; break;
        default: break;
        }

        // The line on the circle of this radius.
        const double lineHeight = line.height;
        if (w > 0 && lineHeight > 0) {
            const double half = double(radius);
            const double rMid = half - lineHeight / 2.0;
            double rInner = half - lineHeight;
            // An inner radius of exactly zero is taken as one, so the divisions below stay finite.
            if (rInner == 0)
                rInner = 1;
            const size_t n = line.chars.size();
            // This is the extra angle per gap. Example: a = 1.2 and w/rInner = 1.0 over 5
            // characters give 0.05 radians per gap. It is zero for unjustified lines unless rInner
            // was raised to one.
            const double extra = n > 1 ? (a - w / rInner) / double(n - 1) : 0.0;
            for (size_t j = 0; j < n; ++j) {
                if (line.chars[j] == U'\t')
                    continue;
                const TABC& abc = line.widths[qsizetype(j)];
                const double x = double(abc.A) + line.positions[qsizetype(j)] + abc.B / 2.0;
                const double along = j * extra + x / rInner;
                const double theta = clockwise ? start + along : start - along;
                // theta points from the circle's centre to the glyph, so a quarter turn lays the
                // glyph along the tangent, clockwise or against it.
                const double turn = theta * 180.0 / M_PI + (clockwise ? 90.0 : -90.0);
                const QPointF point(arc.centre.x() + rMid * std::cos(theta), arc.centre.y() + rMid * std::sin(theta));
                // Fonts turn in tenths of a degree.
                const double direction = Rounding::RoundHalfAway(10.0 * turn) / 10.0;
                // The character on its own, start-aligned: its ink runs from
                // 0 to B with the pen at -A, so its ink centres on the point.
                const double m = -abc.A - abc.B / 2.0;
                out.glyphs.append({line.chars[j], cellOrigin(direction, point, m, lineHeight), direction, vertical_});
            }
        }
        // Each further line moves inward by a line height plus spacing, and the check at the
        // loop's top stops once the radius reaches zero.
        radius -= int64_t(h) + lineSpacing_;
    }
}

TTextPlacement TSimpleText::Place(const TRect& rect, bool withLines)
{
    TTextPlacement out;
    // TextBounds is run only to lay out the cached lines for this rectangle; its result is not
    // used.
    TextBounds(rect, false);
    // Bulge takes precedence over angle, and the arc path adds no underline or strike-out
    // polygons.
    if (bulge_ != 0)
        placeArc(out, rect);
    else if (angle_ != 0)
        placeRotated(out, rect, withLines);
    else
        placeStraight(out, rect, withLines);
    return out;
}

QPainterPath TSimpleText::OutlinePath(const TRect& rect, bool withLines)
{
    // The cached path is reused only for the same rectangle and line flag, and every change clears
    // it.
    if (outline_.valid && outline_.rect == rect && outline_.withLines == withLines)
        return outline_.path;
    const TTextPlacement placement = Place(rect, withLines);
    const LabelFont& font = CanvasFont();
    QPainterPath path;
    // Winding fill lets overlapping glyphs and stroke polygons fill as one area instead of
    // cancelling where they overlap.
    path.setFillRule(Qt::WindingFill);
    for (const TGlyphPlacement& g : placement.glyphs)
        font.addGlyph(path, g.ch, g.origin, g.direction, g.vertical);
    for (const QPolygonF& poly : placement.lines) {
        path.addPolygon(poly);
        path.closeSubpath();
    }
    outline_ = {true, rect, withLines, path};
    return path;
}

void TSimpleText::BuildOutline(TStroke& points, const TRect& rect, bool withLines)
{
    points.AppendPath(OutlinePath(rect, withLines));
}

void TSimpleText::Draw(QPainter& painter, const TRect& rect)
{
    const QPainterPath path = OutlinePath(rect, true);
    // The saver restores the painter's state, including the antialias hint, after filling.
    TCanvasSaver saver(&painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, textColor_);
}

void TSimpleText::Draw(const TRenderContext& context, const TRect& rect)
{
    // A context without a painter draws nothing.
    if (context.painter)
        Draw(*context.painter, rect);
}
