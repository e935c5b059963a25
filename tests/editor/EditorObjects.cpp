/*
 * Implements the test kinds: property tables that store a box's angle, vertical flag and colour
 * and a note's text, a box whose four corners turn about its centre for hit testing, outlines and
 * painting, and factories for boxes and a disc paper. The box setters return early when nothing
 * changes and otherwise end with Changed(), and assignment copies the box fields through those
 * same setters.
 */
#include "tests/editor/EditorObjects.h"

#include "core/Persistent.h"

VELMORA_PROPERTIES(TEdBox, TLORectBase)
{
    // Colour is stored as a 24-bit integer through ColorValue and SetColorValue rather than as a
    // QColor.
    d.Integer("Angle", &TEdBox::GetAngle, &TEdBox::SetAngle).Default(0);
    d.Bool("Vertical", &TEdBox::GetVertical, &TEdBox::SetVertical).Default(false);
    d.Integer("Color", &TEdBox::ColorValue, &TEdBox::SetColorValue).Default(0);
}

VELMORA_PROPERTIES(TEdNote, TComponent)
{
    d.String("Text", &TEdNote::Text);
}

void TEdBox::SetAngle(int angle)
{
    if (angle == angle_)
        return;
    angle_ = angle;
    // A new angle changes the rotated bounds that GetBounds reports, so a box on a site is placed
    // again before the change is announced.
    if (Site())
        Site()->PlaceObject(*this);
    Changed();
}

void TEdBox::SetVertical(bool on)
{
    if (on == vertical_)
        return;
    vertical_ = on;
    Changed();
}

void TEdBox::SetColorValue(int32_t v)
{
    // The alpha byte is forced to opaque: 0x0000FF becomes 0xFF0000FF, so a stored value compares
    // equal to the colour it came from, and ColorValue gives back the same 24 bits.
    const QColor c = QColor::fromRgb(QRgb(v) | 0xFF000000u);
    if (c == Color)
        return;
    Color = c;
    Changed();
}

QPolygon TEdBox::corners() const
{
    const TRect r = ObjectRect();
    // Corners turn about the rectangle's centre, so the winding test in HitTest matches the
    // painted shape at any angle.
    const TRotator rot(angle_, r.Center());
    QPolygon poly;
    for (QPoint p : {QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom), QPoint(r.Left, r.Bottom)})
        poly.append(rot.Rotated(p));
    return poly;
}

bool TEdBox::HitTest(QPoint p) const
{
    return corners().containsPoint(p, Qt::WindingFill);
}

void TEdBox::Paint(TRenderContext& c)
{
    // The throw comes before any painter state is set.
    if (FailPaint)
        throw std::runtime_error("broken");
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(Color);
    c.painter->drawPolygon(corners());
}

void TEdBox::assignProperties(const TDrawObject& source)
{
    TLORectBase::assignProperties(source);
    // A source of another kind copies only the base properties.
    if (const auto* s = dynamic_cast<const TEdBox*>(&source)) {
        SetAngle(s->angle_);
        SetVertical(s->vertical_);
        SetColorValue(s->ColorValue());
    }
}

void RegisterEditorObjects()
{
    RegisterClass(TEdBox::StaticClass());
    RegisterClass(TEdNote::StaticClass());
    EnsureCreatorRegistered();
}

std::unique_ptr<TEdBox> MakeBox(const QString& name, const TRect& rect, int layer, QColor colour)
{
    auto box = std::make_unique<TEdBox>();
    box->SetName(name);
    box->SetObjectRect(rect);
    box->SetLayerGroup(layer);
    box->Color = colour;
    return box;
}

std::unique_ptr<TMatrixPaperInfo> DiscPaper()
{
    auto p = std::make_unique<TMatrixPaperInfo>();
    p->PaperName = QStringLiteral("Disc");
    p->GroupName = QStringLiteral("Tray");
    p->SetPortraitSize(1400, 1400);
    // The offsets of 110 on each side of the 1180 unit face add up to the 1400 unit page, so the
    // face sits in its middle.
    p->LeftOffset = 110;
    p->TopOffset = 110;
    p->FaceWidth = 1180;
    p->FaceHeight = 1180;
    p->FaceCountX = 1;
    p->FaceCountY = 1;
    p->FaceShape = TFaceShape::fsDoughnut;
    p->CutCenterWidth = 150;
    p->CutCenterHeight = 150;
    return p;
}
