// Clipboard payloads of objects come from any program: reading any bytes
// must either give objects or fail with the reader's message, and whatever
// was read must stay on the page, go onto a draw site and draw, whatever
// 32-bit geometry it holds.
#include "canvas/UCanvas.h"
#include "core/ComponentStream.h"
#include "editor/UDOClipboard.h"
#include "editor/UDrawSite.h"
#include "objects/UDOPlacement.h"
#include "objects/URotator.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A turning, writing box stored under the name the seed payloads use.
class TFuzzBox : public TLORectBase, public IDORotate, public IDOVertical {
    VELMORA_PERSISTENT(TFuzzBox)
public:
    int GetAngle() const override { return angle_; }
    void SetAngle(int a) override
    {
        angle_ = a;
        Changed();
    }
    bool GetVertical() const override { return vertical_; }
    void SetVertical(bool on) override { vertical_ = on; }
    int32_t Color = 0;
    TRect GetBounds() const override { return RotatedBounds(ObjectRect(), angle_); }
    bool HitTest(QPoint p) const override { return GetBounds().Contains(p); }
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(GetLeft(), GetTop(), w, h)); }
    void DrawOutline(TRenderContext&) override {}
    void Paint(TRenderContext& c) override
    {
        const TRect r = ObjectRect();
        const TRotator rot(angle_, r.Center());
        QPolygon corners;
        for (QPoint p : {QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom), QPoint(r.Left, r.Bottom)})
            corners.append(rot.Rotated(p));
        c.painter->setBrush(QColor::fromRgb(QRgb(Color) | 0xFF000000u));
        c.painter->drawPolygon(corners);
    }

private:
    int angle_ = 0;
    bool vertical_ = false;
};

}  // namespace

VELMORA_PROPERTIES_NAMED(TFuzzBox, TLORectBase, "TEdBox")
{
    d.Integer("Angle", &TFuzzBox::GetAngle, &TFuzzBox::SetAngle).Default(0);
    d.Bool("Vertical", &TFuzzBox::GetVertical, &TFuzzBox::SetVertical).Default(false);
    d.Integer("Color", &TFuzzBox::Color).Default(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_object_list";
    static char* argv[] = {name, nullptr};
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
        RegisterClass(TFuzzBox::StaticClass());
        return true;
    }();
    (void)ready;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::unique_ptr<TDrawObject>> objects;
    try {
        objects = DOClipboard::ReadPayload(bytes);
    } catch (const EFilerError&) {
        return 0;
    }
    // As a paste does: kept on the page, put on a site, drawn.
    TDrawSite site;
    site.SetLogSize(1200, 1200);
    std::vector<TDrawObject*> raw;
    for (const auto& object : objects)
        raw.push_back(object.get());
    DOPlacement::KeepInside(raw, site.GetLogRect());
    for (const TDrawObject* object : raw) {
        // Objects with an extent are moved onto the page (a rectangle of no
        // area has no region, so its bounds say nothing about where it is;
        // one spanning nearly the whole 32-bit range cannot be centred).
        const TRect bounds = object->GetBounds();
        const QPoint c = bounds.Center();
        if (Supports<IDOEncloseBounds>(object) && !bounds.IsEmpty() && bounds.Width() < 2000000000 &&
            bounds.Height() < 2000000000 && !site.GetLogRect().Inflated(-9, -9).Contains(c)) {
            std::fprintf(stderr, "an object was left off the page\n");
            std::abort();
        }
    }
    for (auto& object : objects)
        site.AddObject(std::move(object));
    site.SetAllSelected(true);
    site.RefreshPivots();
    TMemoryCanvas canvas(QSize(64, 64), 96, TRenderTarget::Bitmap);
    site.DrawTo(canvas.Context(), QPoint(0, 0), 10);
    site.ObjectAt(QPoint(600, 600));
    return 0;
}
