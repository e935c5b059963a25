/*
 * Times the text object turning ten lines of Japanese text into one outline path, with the
 * benchmark argument used as an index into kModes. It is timed from emptied face caches, on
 * repeat, and after an alignment change. A hand-written HarfBuzz and FreeType loop does the same
 * shaping and glyph extraction as the bound, and a last benchmark fills the warm outlines into a
 * bitmap band. Every benchmark takes its text and font from sampleLines and configure, so all
 * measure the same lines at the same family and size. The cold benchmark clears the family's face
 * caches before each iteration, with timing paused.
 */
#include "graphics/font/FontCatalogue.h"
#include "graphics/font/FontFace.h"
#include "objects/USimpleText.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

// Layout plus outlines of 1,000 Japanese characters (10 lines of 100),
// horizontal, vertical and on an arc, cold (no cached outlines or widths) and
// warm (a repaint), against the bound of shaping the same lines with HarfBuzz
// and extracting every glyph's outline with FreeType directly.
namespace {

const QString kFamily = QStringLiteral("IPAGothic");

QStringList sampleLines()
{
    const QString pool = QString::fromUtf16(
        u"春はあけぼの。やうやう白くなりゆく山ぎは、すこしあかりて、紫だちたる雲のほそくたなびきたる。"
        u"夏は夜。月のころはさらなり、やみもなほ、ほたるの多く飛びちがひたる。"
        u"秋は夕暮れ。夕日のさして山の端いと近うなりたるに、からすの寝どころへ行くとて、");
    QStringList lines;
    for (int i = 0; i < 10; ++i) {
        QString line;
        for (int k = 0; k < 100; ++k)
            line += pool.at((i * 37 + k) % pool.size());
        lines.append(line);
    }
    return lines;
}

struct Mode {
    bool vertical;
    int bulge;
};
// Mode 0 is horizontal, mode 1 vertical, and mode 2 horizontal with bulge 1500.
constexpr Mode kModes[] = {{false, 0}, {true, 0}, {false, 1500}};

const TRect kRect(0, 0, 12000, 12000);

void configure(TSimpleText& text, const Mode& mode)
{
    text.Font().SetName(kFamily);
    text.Font().SetSize(10);
    text.SetText(sampleLines());
    text.SetVertical(mode.vertical);
    text.SetBulge(mode.bulge);
}

void clearFontCaches()
{
    // If the family is not found, nothing is cleared.
    if (const FontFileFace* entry = FontCatalogue::instance().find(kFamily, false, false))
        if (auto face = FontFace::open(*entry))
            face->clearCaches();
}

void BM_LayoutOutlinesCold(benchmark::State& state)
{
    const Mode mode = kModes[state.range(0)];
    for (auto _ : state) {
        // Clearing happens with timing paused, so only building and laying out the text is
        // measured.
        state.PauseTiming();
        clearFontCaches();
        state.ResumeTiming();
        TSimpleText text;
        configure(text, mode);
        benchmark::DoNotOptimize(text.OutlinePath(kRect, true));
    }
}

void BM_LayoutOutlinesWarm(benchmark::State& state)
{
    const Mode mode = kModes[state.range(0)];
    TSimpleText text;
    configure(text, mode);
    // One call before the loop fills the caches, so the loop measures repeats only.
    text.OutlinePath(kRect, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.OutlinePath(kRect, true));
}

// A repaint after an alignment change: lines are placed and outlines
// assembled again from the cached widths and glyph outlines.
void BM_RelayoutWarm(benchmark::State& state)
{
    const Mode mode = kModes[state.range(0)];
    TSimpleText text;
    configure(text, mode);
    text.OutlinePath(kRect, true);
    int align = 0;
    for (auto _ : state) {
        // align ^= 2 flips between 0 and 2 each iteration, so every call follows an alignment
        // change.
        text.SetAlign(align ^= 2);
        benchmark::DoNotOptimize(text.OutlinePath(kRect, true));
    }
}

// The bound: HarfBuzz shapes each line, FreeType loads and decomposes each
// glyph into a path, with nothing cached between runs.
int moveTo(const FT_Vector* to, void* user)
{
    // FreeType's y axis points up and Qt's points down, so y is negated. Returning 0 lets the
    // decomposition continue.
    static_cast<QPainterPath*>(user)->moveTo(to->x, -to->y);
    return 0;
}
int lineTo(const FT_Vector* to, void* user)
{
    static_cast<QPainterPath*>(user)->lineTo(to->x, -to->y);
    return 0;
}
int conicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    static_cast<QPainterPath*>(user)->quadTo(c->x, -c->y, to->x, -to->y);
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<QPainterPath*>(user)->cubicTo(c1->x, -c1->y, c2->x, -c2->y, to->x, -to->y);
    return 0;
}

void BM_HarfBuzzFreeTypeBound(benchmark::State& state)
{
    const Mode mode = kModes[state.range(0)];
    const FontFileFace* entry = FontCatalogue::instance().find(kFamily, false, false);
    if (!entry) {
        state.SkipWithError("IPAGothic is not installed");
        return;
    }
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, QFile::encodeName(entry->file).constData(), entry->index, &face);
    FT_Set_Char_Size(face, 0, 10 * 64, 254, 254);
    hb_blob_t* blob = hb_blob_create_from_file(QFile::encodeName(entry->file).constData());
    hb_face_t* hbFace = hb_face_create(blob, entry->index);
    hb_font_t* hbFont = hb_font_create(hbFace);
    const QStringList lines = sampleLines();
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    for (auto _ : state) {
        QPainterPath all;
        for (const QString& line : lines) {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line.utf16()), int(line.size()), 0,
                                int(line.size()));
            // Script, language and direction are guessed from the text; vertical mode then forces
            // top-to-bottom.
            hb_buffer_guess_segment_properties(buffer);
            if (mode.vertical)
                hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
            hb_shape(hbFont, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            double pen = 0;
            for (unsigned i = 0; i < count; ++i) {
                // FT_LOAD_NO_SCALE gives outlines in font units, the same units HarfBuzz positions
                // use for a font left at its default scale.
                FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
                QPainterPath glyph;
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &glyph);
                all.addPath(glyph.translated(pen + pos[i].x_offset, pos[i].y_offset));
                // The pen moves along x only. Horizontal advances come as positive x_advance and
                // vertical ones as negative y_advance, so x_advance 0 with y_advance -1000 also
                // adds 1000.
                pen += pos[i].x_advance - pos[i].y_advance;
            }
            hb_buffer_destroy(buffer);
        }
        benchmark::DoNotOptimize(all);
    }
    // Released in reverse order of creation: font, face, blob, then the FreeType face and library.
    hb_font_destroy(hbFont);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// Filling the warm outlines into one 600-dpi band (120 mm wide, 25.4 mm
// high) of a disc label.
void BM_FillDiscBand600(benchmark::State& state)
{
    const Mode mode = kModes[state.range(0)];
    TSimpleText text;
    configure(text, mode);
    // The path is built once for a 1200 × 1200 rectangle before the loop, so only filling is
    // timed.
    const TRect disc(0, 0, 1200, 1200);
    const QPainterPath path = text.OutlinePath(disc, true);
    const double scale = 600.0 / 254.0;
    // scale is about 2.362 pixels per unit, so the band is int(1200 × 2.362) = 2834 pixels wide
    // and 600 high, covering 254 units vertically.
    QImage band(int(1200 * scale), 600, QImage::Format_RGB32);
    for (auto _ : state) {
        band.fill(Qt::white);
        QPainter painter(&band);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        // Applied after scale, so the shift is in path units and the band shows path y from 300 to
        // 554.
        painter.translate(0, -300);
        painter.fillPath(path, Qt::black);
        painter.end();
        benchmark::DoNotOptimize(band.constBits());
    }
}

}  // namespace

// DenseRange(0, 2) runs each benchmark for modes 0, 1 and 2.
BENCHMARK(BM_HarfBuzzFreeTypeBound)->DenseRange(0, 2)->ArgNames({"mode"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutOutlinesCold)->DenseRange(0, 2)->ArgNames({"mode"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutOutlinesWarm)->DenseRange(0, 2)->ArgNames({"mode"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelayoutWarm)->DenseRange(0, 2)->ArgNames({"mode"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillDiscBand600)->DenseRange(0, 2)->ArgNames({"mode"})->Unit(benchmark::kMillisecond);
