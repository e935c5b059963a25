/*
 * Quarter turns and mirrors a picture into a 24-bit bitmap. The graphic is first drawn onto a
 * white image of its own size. Each pixel of the turned image is then copied from the source pixel
 * it maps from. Mirroring is applied to the turned result before it is stored.
 */
#include "graphics/UBitmapTransform.h"

#include "graphics/UPictureEx.h"

#include <QPainter>

#include <cstring>

void TransformPicture(TSafetyBitmap& dest, const TPictureEx& picture, int rotation, int mirror)
{
    if (!picture.HasGraphic())
        return;
    const TGraphic& graphic = *picture.Graphic();
    const int w = graphic.Width();
    const int h = graphic.Height();
    if (w <= 0 || h <= 0)
        return;
    // The picture drawn on white, so that transparent parts read as paper.
    QImage s(w, h, QImage::Format_BGR888);
    s.fill(Qt::white);
    {
        QPainter painter(&s);
        graphic.Draw(painter, QRect(0, 0, w, h));
    }
    // Only the low two bits count, so 5 acts as 1 and −1 as 3.
    rotation &= 3;
    const bool turned = rotation == 1 || rotation == 3;
    const int dw = turned ? h : w;
    const int dh = turned ? w : h;
    QImage d(dw, dh, QImage::Format_BGR888);
    for (int y = 0; y < dh; ++y) {
        uchar* out = d.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            int sx = x, sy = y;
            switch (rotation) {
            // Clockwise turn: destination (x, y) reads source (y, h − 1 − x); destination (h − 1,
            // 0) takes the source's corner (0, 0).
            case 1: sx = y; sy = h - 1 - x; break;
            case 2: sx = w - 1 - x; sy = h - 1 - y; break;
            case 3: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            std::memcpy(out + 3 * x, s.constScanLine(sy) + 3 * sx, 3);
        }
    }
    if (mirror & 1)
        d = d.mirrored(true, false);
    if (mirror & 2)
        d = d.mirrored(false, true);
    dest.SetImage(d);
}
