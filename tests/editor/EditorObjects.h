#pragma once

// Object kinds, a paper and a gesture list for testing the draw site until
// the real kinds and gestures exist.

#include "editor/UDrawSite.h"
#include "editor/UGhostList.h"
#include "objects/UDODesigner.h"
#include "objects/UDrawObject.h"
#include "objects/URotator.h"
#include "paper/UPaperInfo.h"

#include <QPainter>

#include <memory>
#include <stdexcept>

// A filled box that turns, writes vertically and copies everything it
// stores when assigned.
class TEdBox : public TLORectBase, public IDORotate, public IDOVertical {
    VELMORA_PERSISTENT(TEdBox)
public:
    int GetAngle() const override { return angle_; }
    void SetAngle(int angle) override;
    bool GetVertical() const override { return vertical_; }
    void SetVertical(bool on) override;
    QColor Color = Qt::black;
    int32_t ColorValue() const { return int32_t(Color.rgb() & 0xFFFFFF); }
    void SetColorValue(int32_t v);
    bool FailPaint = false;

    TRect GetBounds() const override { return RotatedBounds(ObjectRect(), angle_); }
    bool HitTest(QPoint p) const override;
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(GetLeft(), GetTop(), w, h)); }
    void DrawOutline(TRenderContext& c) override { c.painter->drawPolygon(corners()); }
    void Paint(TRenderContext& c) override;

protected:
    void assignProperties(const TDrawObject& source) override;

private:
    QPolygon corners() const;
    int angle_ = 0;
    bool vertical_ = false;
};

// A component that is not a draw object.
class TEdNote : public TComponent {
    VELMORA_PERSISTENT(TEdNote)
public:
    QString Text;
};

void RegisterEditorObjects();

std::unique_ptr<TEdBox> MakeBox(const QString& name, const TRect& rect, int layer = 0,
                                QColor colour = Qt::black);

// A disc face of 1180 units with a 150 hole on a 1400 unit page.
std::unique_ptr<TMatrixPaperInfo> DiscPaper();

// Records what the site asks of its gestures.
class TFakeGhosts : public IGhostList {
public:
    bool armed = false;
    bool active = false;
    bool moved = false;
    int begins = 0, ends = 0, cancels = 0, selects = 0;
    bool Busy() const override { return armed || active; }
    bool Moved() const override { return moved; }
    void ArmSelect(TDrawSite&) override
    {
        ++selects;
        armed = true;
    }
    void Begin(TDrawSite&, const TRect&, QPoint, TShiftState) override
    {
        ++begins;
        active = true;
    }
    void MoveTo(TShiftState, QPoint) override
    {
        if (active)
            moved = true;
    }
    void End() override
    {
        ++ends;
        clear();
    }
    void Cancel() override
    {
        ++cancels;
        clear();
    }
    void DrawOutlines(TRenderContext&) override {}

private:
    void clear()
    {
        armed = active = moved = false;
        if (OnCleared)
            OnCleared();
    }
};

// A designer that arms a gesture for every handle of every box.
class TFakeGhostDesigner : public TDODesigner {
public:
    explicit TFakeGhostDesigner(TFakeGhosts& ghosts) : ghosts_(ghosts) {}
    bool BeginGhost(TDrawObject&, int handle) override
    {
        lastHandle = handle;
        ghosts_.armed = true;
        return true;
    }
    int lastHandle = -100;

private:
    TFakeGhosts& ghosts_;
};
