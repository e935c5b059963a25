/*
 * Blends a source bitmap into a destination with per-pixel weights from an alpha map. CanBlend
 * checks formats and the alpha rectangle; Execute clips the destination rectangle against all
 * three bitmaps and moves each destination byte toward the source byte by its weight. The one
 * multiplication per byte is looked up in a shared table built on first use. Subclasses only
 * change how a coverage value becomes a weight, through alphaOf.
 */
#include "graphics/UGRBlend.h"

#include "core/Rounding.h"
#include "graphics/UPhasedProgress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Only 24- and 32-bit formats blend; 0 marks every other format.
int BytesPerPixel(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
        return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 4;
    default:
        return 0;
    }
}

// Any one-byte-per-pixel format serves as coverage and is read as raw bytes; an Indexed8 map's
// colour table is not consulted.
bool IsAlphaMap(const QImage& image)
{
    return image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Indexed8 ||
           image.format() == QImage::Format_Alpha8;
}

// α × d / 255 for every α and every difference d = −255..255, truncated
// toward zero: the blend's one multiplication, looked up.
struct BlendTable {
    // Columns are indexed by d + 255. For α = 128 and d = −100 the entry is −12800 / 255 = −50.2,
    // stored as −50.
    std::array<std::array<int16_t, 511>, 256> products{};
    BlendTable()
    {
        for (int a = 0; a < 256; ++a)
            for (int d = -255; d <= 255; ++d)
                products[size_t(a)][size_t(d + 255)] = int16_t(a * d / 255);
    }
};

const BlendTable& Products()
{
    // Built on the first call and kept on the heap; it holds 256 × 511 two-byte entries.
    static const std::unique_ptr<BlendTable> table = std::make_unique<BlendTable>();
    return *table;
}

}  // namespace

bool TGRBlender::CanBlend() const
{
    if (!Dest || Dest->isNull() || Source.isNull() || AlphaMap.isNull())
        return false;
    const int bpp = BytesPerPixel(*Dest);
    if (bpp == 0 || Dest->format() != Source.format() || !IsAlphaMap(AlphaMap))
        return false;
    // Only the alpha rectangle must lie wholly inside its map; destination and source are clipped
    // in Execute.
    return AlphaMap.rect().contains(AlphaRect.normalized());
}

void TGRBlendAlphaMap::Execute()
{
    if (!CanBlend())
        return;
    QImage& dest = *Dest;
    const int bpp = BytesPerPixel(dest);
    // Offsets into the destination rectangle that all three bitmaps hold.
    const QPoint d = DestRect.topLeft(), s = SourceRect.topLeft(), a = AlphaRect.topLeft();
    const int width = DestRect.width(), height = DestRect.height();
    // x0..x1 is the span of offsets where all three bitmaps have pixels: with d.x() = −3 the first
    // three columns are skipped.
    const int x0 = std::max({0, -d.x(), -s.x(), -a.x()});
    const int y0 = std::max({0, -d.y(), -s.y(), -a.y()});
    const int x1 = std::min({width, dest.width() - d.x(), Source.width() - s.x(), AlphaMap.width() - a.x()});
    const int y1 = std::min({height, dest.height() - d.y(), Source.height() - s.y(), AlphaMap.height() - a.y()});
    if (x1 <= x0 || y1 <= y0)
        return;

    // The weights for all 256 coverage values are computed once per call and clamped to 0..255, so
    // alphaOf can never index outside the table.
    std::array<uint8_t, 256> alpha{};
    for (int c = 0; c < 256; ++c)
        alpha[size_t(c)] = uint8_t(std::clamp(alphaOf(c), 0, 255));
    const BlendTable& table = Products();

    // One progress step per 64 rows.
    if (Progress)
        Progress->BeginPhase(0, (y1 - y0) / 64 + 1);
    for (int y = y0; y < y1; ++y) {
        uchar* dp = dest.scanLine(d.y() + y) + qsizetype(d.x() + x0) * bpp;
        const uchar* sp = Source.constScanLine(s.y() + y) + qsizetype(s.x() + x0) * bpp;
        const uchar* ap = AlphaMap.constScanLine(a.y() + y) + (a.x() + x0);
        for (int x = x0; x < x1; ++x, dp += bpp, sp += bpp) {
            const int k = alpha[*ap++];
            if (k == 0)
                continue;
            if (k == 255) {
                std::memcpy(dp, sp, size_t(bpp));
                continue;
            }
            // product points at the d = 0 column, so it is indexed by the signed difference
            // directly, and d + α(s − d) / 255 stays within 0..255.
            const int16_t* product = table.products[size_t(k)].data() + 255;
            for (int c = 0; c < bpp; ++c)
                dp[c] = uint8_t(dp[c] + product[sp[c] - dp[c]]);
        }
        if (Progress && (y - y0 + 1) % 64 == 0)
            Progress->Step();
    }
    if (Progress)
        Progress->EndPhase();
}

// Ratio is clamped to 0..100 before scaling: coverage 200 at a ratio of 50 gives 100.
int TGRBlendAlphaMapRatio::alphaOf(int coverage) const
{
    return std::min(255, Rounding::MulDiv(coverage, std::clamp(Ratio, 0, 100), 100));
}
