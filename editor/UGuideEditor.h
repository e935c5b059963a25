#pragma once

#include "editor/UDrawSite.h"

#include <QSize>
#include <QString>

#include <functional>

class TGuide;

// Placing and moving the guide lines of a sheet by dragging: a new one out
// of a ruler, an existing one on the site. While a guide is dragged it sits
// on whole millimetres (Shift: on any unit); dropped outside the page it is
// removed.
class TGuideEditor : public ISiteDragHandler {
public:
    explicit TGuideEditor(TDrawSite& site) : site_(site) {}

    // The guides edited (the current sheet's), or none.
    TGuide* Guide = nullptr;
    // After a guide was placed or removed: repaint, mark the document.
    std::function<void()> OnChanged;
    // The hint to show near the pointer while dragging; empty hides it.
    std::function<void(const QString& hint, QPoint logical)> OnHint;

    // A press on a ruler: a new horizontal guide (from the horizontal ruler)
    // or vertical one starts to be dragged. With all slots taken the user is
    // told and nothing starts.
    bool BeginFromRuler(bool horizontal);
    bool Dragging() const { return slot_ >= 0; }
    int Slot() const { return slot_; }

    // A press on the site where a rubber band would start: takes it when a
    // guide lies within two pixels.
    bool Press(QPoint logical, TShiftState shift) override;
    void Move(QPoint logical, TShiftState shift) override;
    void Release(QPoint logical, TShiftState shift) override;
    // Puts the guide back where it was (a new one goes).
    void Cancel() override;

    // Where a guide dragged to a coordinate goes.
    static int32_t DragPosition(int32_t v, bool shift);
    // "左から12.5mm 右から107.5mm", or "ｶﾞｲﾄﾞ削除" outside the page.
    static QString HintText(QPoint guide, QSize page);
    // "%s%d.%dmm" of a length in tenths of a millimetre.
    static QString Millimetres(int64_t tenths);
    // Switching the guides on with no guide at all gives a horizontal and a
    // vertical one through the middle of the page.
    static void SwitchOn(TGuide& guide, QSize page);

private:
    void finish();

    TDrawSite& site_;
    int slot_ = -1;
    bool vertical_ = false;
    QPoint previous_;
};
