#include "graphics/font/LabelFont.h"

#include "core/CodePage.h"
#include "core/Rounding.h"
#include "graphics/font/FontCatalogue.h"
#include "graphics/font/FontSubstitutes.h"

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Far beyond any label (100 m), yet small enough that every metric derived
// from it fits 32 bits.
constexpr int32_t kMaxEmHeight = 1000000;

// Slant of a synthesized italic: about 12 degrees, the usual oblique.
constexpr double kItalicShear = 0.2126;

int32_t floorToInt(double v)
{
    return Rounding::Truncate(std::floor(v));
}

int32_t ceilToInt(double v)
{
    return Rounding::Truncate(std::ceil(v));
}

}  // namespace

LabelFont::LabelFont(const QString& name, int32_t emHeight, bool bold, bool italic)
    : LabelFont(name, emHeight, bold, italic, FontCatalogue::instance())
{
}

LabelFont::LabelFont(const QString& name, int32_t emHeight, bool bold, bool italic, const FontCatalogue& catalogue)
    : requested_(name), emHeight_(std::min(emHeight == INT32_MIN ? kMaxEmHeight : std::abs(emHeight), kMaxEmHeight))
{
    resolve(name, bold, italic, catalogue);
}

void LabelFont::resolve(const QString& name, bool bold, bool italic, const FontCatalogue& catalogue)
{
    catalogue_ = &catalogue;
    bold_ = bold;
    italic_ = italic;
    QString plain = name;
    if (plain.startsWith(QLatin1Char('@')))
        plain.remove(0, 1);
    usedName_ = FontSubstitutes::UsableName(plain, catalogue);
    family_ = FontSubstitutes::InstalledFamily(usedName_, catalogue);
    const FontFileFace* entry = family_.isEmpty() ? nullptr : catalogue.find(family_, bold, italic);
    // Nothing of the fallback order is installed: any scalable face still
    // beats drawing nothing.
    if (!entry && !catalogue.faces().isEmpty()) {
        entry = &catalogue.faces().first();
        family_ = entry->families.value(0);
    }
    if (!entry)
        return;
    face_ = FontFace::open(*entry);
    if (!face_)
        return;
    syntheticBold_ = bold && !entry->bold();
    syntheticItalic_ = italic && !entry->italic();

    const double upem = face_->unitsPerEm();
    scale_ = emHeight_ / upem;
    ascent_ = Rounding::RoundHalfAway(face_->winAscent() * scale_);
    descent_ = Rounding::RoundHalfAway(face_->winDescent() * scale_);
    const int hheaHeight = face_->hheaAscender() - face_->hheaDescender();
    const int winHeight = face_->winAscent() + face_->winDescent();
    externalLeading_ = std::max(0, Rounding::RoundHalfAway((face_->lineGap() - (winHeight - hheaHeight)) * scale_));
    // The underline position is the centre of the stroke above the baseline;
    // the offsets here are the stroke's top below the cell's top.
    underlineThickness_ = std::max(1, Rounding::RoundHalfAway(face_->underlineThickness() * scale_));
    underlineOffset_ = ascent_ - Rounding::RoundHalfAway(face_->underlinePosition() * scale_);
    strikeOutThickness_ = std::max(1, Rounding::RoundHalfAway(face_->strikeoutSize() * scale_));
    strikeOutOffset_ = ascent_ - Rounding::RoundHalfAway(face_->strikeoutPosition() * scale_);
}

int LabelFont::emboldenFor(const FontFace& face) const
{
    // The usual synthetic emboldening: the outline grows by 1/24 em.
    return syntheticBold_ ? std::max(1, face.unitsPerEm() / 24) : 0;
}

const std::vector<std::shared_ptr<FontFace>>& LabelFont::linkedFaces() const
{
    if (!linkedResolved_) {
        linkedResolved_ = true;
        QStringList families;
        for (const FontSubstitutes::Entry& e : FontSubstitutes::Current())
            if (e.name == QLatin1String("System"))
                families = e.candidates;
        for (const QString& family : families) {
            const FontFileFace* entry = catalogue_->find(family, bold_, italic_);
            if (!entry)
                continue;
            std::shared_ptr<FontFace> face = FontFace::open(*entry);
            if (face && face.get() != face_.get())
                linked_.push_back(std::move(face));
        }
    }
    return linked_;
}

const LabelFont::Source& LabelFont::source(char32_t ch) const
{
    const auto it = sources_.find(ch);
    if (it != sources_.end())
        return it->second;
    Source src{face_.get(), face_->glyphFor(ch), scale_, emboldenFor(*face_)};
    // Controls and spaces never need another face.
    if (src.glyph == 0 && ch > 0x20) {
        for (const std::shared_ptr<FontFace>& linked : linkedFaces()) {
            if (const uint32_t g = linked->glyphFor(ch)) {
                src = {linked.get(), g, double(emHeight_) / linked->unitsPerEm(), emboldenFor(*linked)};
                break;
            }
        }
    }
    return sources_.emplace(ch, src).first->second;
}

const FontFace* LabelFont::faceFor(char32_t ch) const
{
    return face_ ? source(ch).face : nullptr;
}

bool LabelFont::upright(char32_t ch) const
{
    if (!hasVerticalForms())
        return false;
    const auto it = upright_.find(ch);
    if (it != upright_.end())
        return it->second;
    const bool up = CodePage::isDoubleByte932(ch);
    upright_.emplace(ch, up);
    return up;
}

int32_t LabelFont::advance(char32_t ch) const
{
    if (!face_)
        return 0;
    const Source& src = source(ch);
    return Rounding::RoundHalfAway((src.face->advance(src.glyph) + src.embolden) * src.scale);
}

TABC LabelFont::abc(char32_t ch, bool vertical) const
{
    if (!face_)
        return {};
    const bool up = vertical && upright(ch);
    auto& cache = up ? abcV_ : abcH_;
    const auto it = cache.find(ch);
    if (it != cache.end())
        return it->second;

    const Source& src = source(ch);
    const double s = src.scale;
    TABC w;
    if (up) {
        const FontFace::VerticalGlyph v = src.face->vertical(ch);
        const FontFace::Outline& o = src.face->outline(v.glyph, src.embolden);
        const int32_t adv = Rounding::RoundHalfAway((v.advance + src.embolden) * s);
        if (o.ink.isEmpty()) {
            w = {0, adv, 0};
        } else {
            // Along the column the pen sits on the vertical origin; the ink
            // runs from the glyph's top to its bottom.
            w.A = floorToInt((o.ink.top() + v.originY) * s);
            w.B = ceilToInt((o.ink.bottom() + v.originY) * s) - w.A;
            w.C = adv - w.A - w.B;
        }
    } else {
        const int32_t adv = Rounding::RoundHalfAway((src.face->advance(src.glyph) + src.embolden) * s);
        const FontFace::Outline& o = src.face->outline(src.glyph, src.embolden);
        if (src.glyph == 0 || o.ink.isEmpty()) {
            // No ink (a space) or no glyph: the advance is all there is.
            w = {0, adv, 0};
        } else {
            w.A = floorToInt(o.ink.left() * s);
            w.B = ceilToInt(o.ink.right() * s) - w.A;
            w.C = adv - w.A - w.B;
        }
    }
    cache.emplace(ch, w);
    return w;
}

std::pair<double, double> DirectionCosSin(double degrees)
{
    // Tenths from -360 to 720 degrees: every direction straight, rotated or
    // arc text takes. Each entry is computed from the same double the layout
    // produced (k / 10.0), so a hit equals the direct computation.
    constexpr int kFirst = -3600;
    constexpr int kLast = 7200;
    static const auto table = [] {
        std::vector<std::pair<double, double>> t(size_t(kLast - kFirst));
        for (int k = kFirst; k < kLast; ++k) {
            const double rad = (k / 10.0) * M_PI / 180.0;
            t[size_t(k - kFirst)] = {std::cos(rad), std::sin(rad)};
        }
        return t;
    }();
    const double tenths = std::nearbyint(degrees * 10.0);
    if (tenths >= kFirst && tenths < kLast) {
        const int k = int(tenths);
        if (k / 10.0 == degrees)
            return table[size_t(k - kFirst)];
    }
    const double rad = degrees * M_PI / 180.0;
    return {std::cos(rad), std::sin(rad)};
}

void LabelFont::addGlyph(QPainterPath& out, char32_t ch, QPointF origin, double angle, bool vertical) const
{
    if (!face_)
        return;
    const auto [c, sn] = DirectionCosSin(angle);
    // The line's own frame: x along the line, y across the cell (down from
    // the cell's top), placed at the origin and turned by the angle.
    const QTransform toScreen(c, sn, -sn, c, origin.x(), origin.y());
    const Source& src = source(ch);
    const double s = src.scale;
    const double k = syntheticItalic_ ? kItalicShear : 0.0;
    QTransform toLine;
    uint32_t g;
    if (vertical && upright(ch)) {
        const FontFace::VerticalGlyph v = src.face->vertical(ch);
        g = v.glyph;
        // Turned back against the column so it stands upright, centred across
        // the column, its vertical origin on the pen.
        toLine = QTransform(0, -s, s, s * k, s * v.originY, cellHeight() / 2.0 + s * v.originX);
    } else {
        g = src.glyph;
        // Baseline at the ascent below the cell's top.
        toLine = QTransform(s, 0, -s * k, s, 0, ascent_);
    }
    const FontFace::Outline& o = src.face->outline(g, src.embolden);
    if (o.path.isEmpty())
        return;
    out.addPath((toLine * toScreen).map(o.path));
}
