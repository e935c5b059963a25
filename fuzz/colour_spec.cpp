// Colour specifications as documents and the colour history carry them,
// and the envelope data of distorted text. The first byte picks which:
// even, a colour specification's component data, read, drawn as a fill
// and a swatch on screen and for print, and written again; odd, an
// envelope's stored data, read, used and written again.
#include "canvas/UCanvas.h"
#include "core/ComponentStream.h"
#include "graphics/UCoonsDistortion.h"
#include "graphics/UColorSpec.h"

#include <cstddef>
#include <cstdint>

namespace {

// Pictures this large are drawn in documents too, only slowly; the fuzzer
// is after damaged data, not after big pictures.
bool SmallEnough(const TColorSpec& colourSpec)
{
    const TPictureEx& picture = colourSpec.ImageData().Picture();
    return qint64(picture.Width()) * picture.Height() <= 512 * 512;
}

void ColourSpec(const QByteArray& bytes)
{
    TColorSpecWrapper wrapper;
    ReadComponentData(bytes, &wrapper);
    TColorSpec& colourSpec = wrapper.ColorSpec();
    if (SmallEnough(colourSpec)) {
        for (TRenderTarget target : {TRenderTarget::Screen, TRenderTarget::Print}) {
            TMemoryCanvas canvas(QSize(24, 16), 96, target);
            colourSpec.Fill(canvas.Context(), TRect(-3, 2, 21, 15));
            colourSpec.Fill(canvas.Context(), TRect(0, 0, 24, 16), true);
            colourSpec.FillPreview(canvas.Context(), TRect(0, 0, 16, 16));
        }
    }
    WriteComponentData(wrapper);
}

void Envelope(const QByteArray& bytes)
{
    TCoonsDistortion envelope;
    envelope.LoadData(bytes);
    envelope.SetSourceRect(TRect(0, 0, 1000, 500));
    envelope.SetTargetRect(TRect(-20, 10, 980, 510));
    for (int y = -100; y <= 600; y += 70)
        for (int x = -100; x <= 1100; x += 90)
            envelope.Transform(QPoint(x, y));
    envelope.SetStrength(50);
    envelope.SaveData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    try {
        if (data[0] & 1)
            Envelope(bytes);
        else
            ColourSpec(bytes);
    } catch (const Exception&) {
    }
    return 0;
}
