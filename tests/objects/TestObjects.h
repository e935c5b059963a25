/*
 * Declares two small persistent kinds for exercising the object base. One is a box that rotates
 * about its centre and forwards blending to the label base; the other is a non-drawing component
 * with one text field. The box derives its bounds, hit test, outline and fill from the same four
 * rotated corners, so all of them agree at any angle.
 */
#pragma once

// Small object kinds for testing the object base until the real kinds exist.

#include "objects/URotator.h"
#include "objects/UDrawObject.h"

#include <QPainter>
#include <stdexcept>

// A filled, rotatable, blendable box.
class TTestBox : public TLORectBase, public IDORotate, public IDOBlend {
    VELMORA_PERSISTENT(TTestBox)
public:
    int GetAngle() const override { return angle_; }
    void SetAngle(int angle) override
    {
        // Returning early on an equal angle means Changed fires only on a real change.
        if (angle == angle_)
            return;
        angle_ = angle;
        Changed();
    }
    void SetBlendShade(bool on) override { TLabelObject::SetBlendShade(on); }
    bool GetBlendShade() const override { return BlendShade(); }
    void SetBlendRatio(int ratio) override { TLabelObject::SetBlendRatio(ratio); }
    int GetBlendRatio() const override { return BlendRatio(); }

    QColor Color = Qt::black;
    // When set, Paint throws after counting the call.
    bool FailPaint = false;
    // Counts every Paint call, including the ones that throw.
    int Paints = 0;

    // The corners run top-left, top-right, bottom-right, bottom-left, and each is turned by the
    // angle about the rectangle's centre.
    QPolygon Corners() const
    {
        const TRect r = ObjectRect();
        const TRotator rot(angle_, r.Center());
        QPolygon poly;
        for (QPoint p : {QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom), QPoint(r.Left, r.Bottom)})
            poly.append(rot.Rotated(p));
        return poly;
    }
    TRect GetBounds() const override { return RotatedBounds(ObjectRect(), angle_); }
    bool HitTest(QPoint p) const override { return Corners().containsPoint(p, Qt::WindingFill); }
    void SetBoundsSize(int w, int h) override
    {
        // Resizing keeps the top-left corner of the unrotated rectangle fixed.
        SetObjectRect(TRect::FromSize(ObjectRect().Left, ObjectRect().Top, w, h));
    }
    void DrawOutline(TRenderContext& c) override { c.painter->drawPolygon(Corners()); }
    void Paint(TRenderContext& c) override
    {
        ++Paints;
        if (FailPaint)
            throw std::runtime_error("broken");
        c.painter->setPen(Qt::NoPen);
        c.painter->setBrush(Color);
        c.painter->drawPolygon(Corners());
    }

private:
    int angle_ = 0;
};

// A component that is not a draw object.
class TTestNote : public TComponent {
    VELMORA_PERSISTENT(TTestNote)
public:
    QString Text;
};
