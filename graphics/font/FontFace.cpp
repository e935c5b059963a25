/*
 * Loads one face of a font file through two libraries. FreeType supplies the metrics and unhinted
 * outlines in design units. HarfBuzz maps characters to glyphs, gives advances and shapes vertical
 * forms, at a scale of units per em so both agree. open shares one instance per file and index
 * through a process-wide registry, and hands out null when load fails, which the other members
 * rely on. Outlines and vertical glyphs are cached under each face's own mutex.
 */
#include "graphics/font/FontFace.h"

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <unordered_map>

namespace {

// FreeType's library object is not thread-safe for creating faces; faces are
// created under this lock and each face guards its own state.
QMutex& libraryMutex()
{
    static QMutex m;
    return m;
}

FT_Library library()
{
    // This is initialized once and stays null if FreeType fails to start, in which case load
    // refuses every face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

// Outline decomposition straight into a path, in design units, y flipped so
// that it points down like the label's coordinates.
int moveTo(const FT_Vector* to, void* user)
{
    auto* path = static_cast<QPainterPath*>(user);
    // Each move first closes the previous contour, because FreeType contours are closed
    // implicitly.
    path->closeSubpath();
    path->moveTo(to->x, -to->y);
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    static_cast<QPainterPath*>(user)->lineTo(to->x, -to->y);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    // FreeType's conic segments are quadratic Béziers.
    static_cast<QPainterPath*>(user)->quadTo(control->x, -control->y, to->x, -to->y);
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<QPainterPath*>(user)->cubicTo(c1->x, -c1->y, c2->x, -c2->y, to->x, -to->y);
    return 0;
}

// Whether the face's GSUB table has vertical substitutes (vert or vrt2).
bool hasVerticalFeatures(hb_face_t* face)
{
    unsigned offset = 0;
    for (;;) {
        hb_tag_t tags[64];
        unsigned count = 64;
        // count goes in as the room left in tags and comes back as the number written. With 70
        // tags there are pages of 64 and 6, and then offset 70 reaches total.
        const unsigned total = hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, offset, &count, tags);
        for (unsigned i = 0; i < count; ++i)
            if (tags[i] == HB_TAG('v', 'e', 'r', 't') || tags[i] == HB_TAG('v', 'r', 't', '2'))
                return true;
        offset += count;
        if (count == 0 || offset >= total)
            return false;
    }
}

}  // namespace

struct FontFace::Private {
    FT_Face ft = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    mutable QMutex mutex;
    // std::map keeps elements at fixed addresses, so references from outline() survive later
    // inserts until clearCaches empties it.
    mutable std::map<std::pair<uint32_t, int>, Outline> outlines;
    mutable std::unordered_map<char32_t, VerticalGlyph> vertical;
    // This counts cache misses in outline(), failed loads included.
    mutable int extracted = 0;
};

std::shared_ptr<FontFace> FontFace::open(const FontFileFace& entry)
{
    static QMutex registryMutex;
    static QHash<QString, std::shared_ptr<FontFace>> registry;
    // The key has the same form as the catalogue's face key.
    const QString key = entry.file + QLatin1Char('#') + QString::number(entry.index);
    QMutexLocker lock(&registryMutex);
    const auto it = registry.constFind(key);
    if (it != registry.constEnd())
        return *it;
    std::shared_ptr<FontFace> face(new FontFace(entry));
    if (!face->load())
        face.reset();
    registry.insert(key, face);  // a file that failed is not retried on every paint
    return face;
}

FontFace::FontFace(const FontFileFace& entry) : d(std::make_unique<Private>()), entry_(entry) {}

FontFace::~FontFace()
{
    if (d->hbFont)
        hb_font_destroy(d->hbFont);
    if (d->hbFace)
        hb_face_destroy(d->hbFace);
    if (d->ft) {
        // Releasing a face takes the same lock as creating one.
        QMutexLocker lock(&libraryMutex());
        FT_Done_Face(d->ft);
    }
}

bool FontFace::load()
{
    const QByteArray path = QFile::encodeName(entry_.file);
    {
        QMutexLocker lock(&libraryMutex());
        if (!library() || FT_New_Face(library(), path.constData(), entry_.index, &d->ft) != 0) {
            d->ft = nullptr;
            return false;
        }
    }
    // Bitmap faces and faces with no em size are refused, since the metrics below are measured
    // against units_per_EM.
    if (!FT_IS_SCALABLE(d->ft) || d->ft->units_per_EM == 0)
        return false;
    unitsPerEm_ = d->ft->units_per_EM;
    hheaAscender_ = d->ft->ascender;
    hheaDescender_ = d->ft->descender;
    underlinePosition_ = d->ft->underline_position;
    underlineThickness_ = d->ft->underline_thickness;
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(d->ft, FT_SFNT_HHEA));
    lineGap_ = hhea ? hhea->Line_Gap : 0;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(d->ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent + os2->usWinDescent) > 0) {
        winAscent_ = os2->usWinAscent;
        winDescent_ = os2->usWinDescent;
        strikeoutPosition_ = os2->yStrikeoutPosition;
        strikeoutSize_ = os2->yStrikeoutSize;
    } else {
        winAscent_ = hheaAscender_;
        // hhea's descender is negative while winDescent is positive, hence the sign change.
        winDescent_ = -hheaDescender_;
    }
    if (strikeoutSize_ <= 0) {  // fonts without OS/2 strike-out data: a quarter em up, as thick as the underline
        // With 1000 units per em, the strike-out is placed at 250 and is 50 thick when the
        // underline has no thickness either.
        strikeoutPosition_ = unitsPerEm_ / 4;
        strikeoutSize_ = underlineThickness_ > 0 ? underlineThickness_ : unitsPerEm_ / 20;
    }
    if (underlineThickness_ <= 0)
        underlineThickness_ = unitsPerEm_ / 20;

    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.constData());
    if (!blob)
        return false;
    // hb_face_create holds its own reference to the blob, so releasing ours keeps the data alive.
    d->hbFace = hb_face_create(blob, static_cast<unsigned>(entry_.index));
    hb_blob_destroy(blob);
    d->hbFont = hb_font_create(d->hbFace);
    // This scale makes HarfBuzz advances and offsets design units, matching FreeType's unscaled
    // outlines.
    hb_font_set_scale(d->hbFont, unitsPerEm_, unitsPerEm_);
    hasVertical_ = hasVerticalFeatures(d->hbFace);
    return true;
}

uint32_t FontFace::glyphFor(char32_t ch) const
{
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(d->hbFont, ch, &glyph))
        return 0;
    return glyph;
}

double FontFace::advance(uint32_t glyph) const
{
    return hb_font_get_glyph_h_advance(d->hbFont, glyph);
}

FontFace::VerticalGlyph FontFace::vertical(char32_t ch) const
{
    QMutexLocker lock(&d->mutex);
    const auto it = d->vertical.find(ch);
    if (it != d->vertical.end())
        return it->second;
    // Shaping top to bottom applies the face's vert/vrt2 substitutes (long
    // vowel mark, brackets, small kana, punctuation) and yields the vertical
    // origin of the result.
    hb_buffer_t* buffer = hb_buffer_create();
    const uint32_t text = ch;
    hb_buffer_add_utf32(buffer, &text, 1, 0, 1);
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_shape(d->hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    VerticalGlyph v;
    if (count >= 1) {
        v.glyph = info[0].codepoint;
        // The offsets are negated to turn HarfBuzz's displacement into an origin. y_advance is
        // negative top to bottom, so negating it gives a positive height.
        v.originX = -pos[0].x_offset;
        v.originY = -pos[0].y_offset;
        v.advance = -pos[0].y_advance;
    }
    hb_buffer_destroy(buffer);
    d->vertical.emplace(ch, v);
    return v;
}

const FontFace::Outline& FontFace::outline(uint32_t glyph, int embolden) const
{
    QMutexLocker lock(&d->mutex);
    const auto key = std::make_pair(glyph, embolden);
    const auto it = d->outlines.find(key);
    if (it != d->outlines.end())
        return it->second;
    Outline out;
    // Loading unscaled gives design units, so the embolden strength is in those units too.
    if (FT_Load_Glyph(d->ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0
        && d->ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* ftOutline = &d->ft->glyph->outline;
        if (embolden != 0)
            FT_Outline_Embolden(ftOutline, embolden);
        FT_Outline_Funcs funcs{};
        funcs.move_to = moveTo;
        funcs.line_to = lineTo;
        funcs.conic_to = conicTo;
        funcs.cubic_to = cubicTo;
        FT_Outline_Decompose(ftOutline, &funcs, &out.path);
        out.path.closeSubpath();
        // Glyph contours are drawn with the non-zero rule, as text is.
        out.path.setFillRule(Qt::WindingFill);
        if (!out.path.isEmpty())
            out.ink = out.path.boundingRect();
    }
    // Glyphs that fail to load or are not outlines are cached empty and not retried.
    ++d->extracted;
    return d->outlines.emplace(key, std::move(out)).first->second;
}

void FontFace::clearCaches() const
{
    QMutexLocker lock(&d->mutex);
    // This invalidates every reference that outline() has handed out; the extracted count is kept.
    d->outlines.clear();
    d->vertical.clear();
}

int FontFace::extractedOutlines() const
{
    QMutexLocker lock(&d->mutex);
    return d->extracted;
}
