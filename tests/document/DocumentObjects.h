/*
 * Minimal drawable objects for document tests. TDocBox is a filled rectangle over TLORectBase, and
 * the other kinds add the interfaces the document looks for: one keeps a date with its update
 * flag, and the background kinds keep a face shape and a blank flag.
 */
#pragma once

// Object kinds with the capabilities the document treats specially: plain
// boxes, a date field and the two background classes.

#include "objects/UDOInterfaces.h"
#include "objects/UDrawObject.h"
#include "paper/UFaceInfo.h"

#include <QPainter>

class TDocBox : public TLORectBase {
    VELMORA_PERSISTENT(TDocBox)
public:
    QColor Color = Qt::black;
    bool HitTest(QPoint p) const override { return ObjectRect().Contains(p); }
    // Resizes in place: the top-left corner stays and only the width and height change.
    void SetBoundsSize(int w, int h) override
    {
        SetObjectRect(TRect::FromSize(ObjectRect().Left, ObjectRect().Top, w, h));
    }
    void DrawOutline(TRenderContext& c) override { c.painter->drawRect(ObjectRect().ToQRect()); }
    void Paint(TRenderContext& c) override
    {
        // With no pen, the fill covers the rectangle without an outline.
        c.painter->setPen(Qt::NoPen);
        c.painter->setBrush(Color);
        c.painter->drawRect(ObjectRect().ToQRect());
    }
};

class TDocDate : public TDocBox, public IDODocumentDate {
    VELMORA_PERSISTENT(TDocDate)
public:
    double Date = 0;
    TDateUpdateFlag UpdateFlag = TDateUpdateFlag::dufNo;
    TDateUpdateFlag GetUpdateFlag() const override { return UpdateFlag; }
    void SetDate(double date) override { Date = date; }
};

class TDocBackImage : public TDocBox, public IDOBackground {
    VELMORA_PERSISTENT(TDocBackImage)
public:
    bool Blank = false;
    bool IsBlankBackground() const override { return Blank; }
    // The face shape is held as a member, so GetFaceShape assigns back whatever was last set.
    void SetFaceShape(const TFaceInfo& face) override { shape_ = face; }
    void GetFaceShape(TFaceInfo& face) const override { face = shape_; }
    void assignProperties(const TDrawObject& source) override;

private:
    TFaceInfo shape_;
};

class TDocBackImage2004 : public TDocBackImage {
    VELMORA_PERSISTENT(TDocBackImage2004)
};

// Registers the kinds above for reading by class name.
void RegisterDocumentObjects();
