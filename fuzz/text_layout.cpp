// Text settings come from documents: any text, spacing, angle, bulge, feed,
// alignment and font size must lay out and build outlines without crashing,
// overflowing or hanging.
#include "objects/USimpleText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

int32_t take(const uint8_t*& data, size_t& size)
{
    int32_t v = 0;
    const size_t n = size < sizeof v ? size : sizeof v;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSimpleText text;
    const int32_t flags = take(data, size);
    text.Font().SetSize(take(data, size) % 2000);
    text.Font().SetStyle(flags & 15);
    text.Font().SetName((flags & 16) ? QStringLiteral("IPAMincho") : QStringLiteral("No Such Font"));
    text.SetAlign(take(data, size));
    text.SetVertical(flags & 32);
    text.SetHanToZen(flags & 64);
    text.SetNumToKnj(flags & 128);
    text.SetMinusExc(flags & 256);
    text.SetCharSpacing(take(data, size));
    text.SetLineSpacing(take(data, size));
    text.SetAngle(take(data, size));
    text.SetBulge(take(data, size));
    text.SetFeedAngle(take(data, size));
    // Braces: the four values are read in order.
    const TRect rect{take(data, size), take(data, size), take(data, size), take(data, size)};
    // A document's lines are short; keep each run quick.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size < 512 ? size : 512));
    text.SetText(QString::fromUtf8(bytes).split(QLatin1Char('\n')));
    (void)text.TextBounds(rect, flags & 512);
    TStroke points;
    text.BuildOutline(points, rect, flags & 1024);
    return 0;
}
