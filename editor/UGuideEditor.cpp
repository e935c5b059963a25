/*
 * Drags a sheet's guide lines, in tenths of a millimetre: BeginFromRuler or Press picks the
 * guide's slot and saves its old position, Move snaps and stores the dragged coordinate and
 * reports a hint, Release applies the last move and calls finish, and Cancel restores the saved
 * point. slot_ is -1 whenever no drag is running. finish drops guides that lie outside the page
 * and switches the guides off once none are left.
 */
#include "editor/UGuideEditor.h"

#include "canvas/UGrid.h"
#include "core/Format.h"
#include "core/UAppFrame.h"

#include <cstdlib>

int32_t TGuideEditor::DragPosition(int32_t v, bool shift)
{
    if (shift)
        return v;
    // Rounds to the nearest whole millimetre: 123 gives 128 / 10 * 10 = 120 and 125 gives 130; the
    // sum is taken in 64 bits so it cannot overflow.
    return int32_t((int64_t(v) + 5) / 10 * 10);
}

QString TGuideEditor::Millimetres(int64_t tenths)
{
    // The sign is written apart from the magnitude: -125 gives "-", 12 and 5, which format to
    // -12.5mm.
    const int64_t magnitude = std::llabs(tenths);
    return Format(QStringLiteral("%s%d.%dmm"), {tenths < 0 ? QStringLiteral("-") : QString(),
                                               int(magnitude / 10), int(magnitude % 10)});
}

QString TGuideEditor::HintText(QPoint guide, QSize page)
{
    // A vertical guide keeps only its x and a horizontal one only its y, so a non-zero x selects
    // the vertical case; for example x = 125 on a page 1200 wide reads 12.5mm from the left and
    // 107.5mm from the right.
    if (guide.x() != 0) {
        if (guide.x() < 0 || guide.x() > page.width())
            return QStringLiteral("ｶﾞｲﾄﾞ削除");
        return Format(QStringLiteral("左から%s 右から%s"),
                      {Millimetres(guide.x()), Millimetres(int64_t(page.width()) - guide.x())});
    }
    if (guide.y() < 0 || guide.y() > page.height())
        return QStringLiteral("ｶﾞｲﾄﾞ削除");
    return Format(QStringLiteral("上から%s 下から%s"),
                  {Millimetres(guide.y()), Millimetres(int64_t(page.height()) - guide.y())});
}

void TGuideEditor::SwitchOn(TGuide& guide, QSize page)
{
    // Slot 0 becomes a horizontal guide at half the page height and slot 1 a vertical one at half
    // the width.
    if (guide.IsEmpty()) {
        guide.Set(0, QPoint(0, page.height() / 2));
        guide.Set(1, QPoint(page.width() / 2, 0));
    }
    guide.Enabled = true;
    guide.Visible = true;
}

bool TGuideEditor::BeginFromRuler(bool horizontal)
{
    if (!Guide)
        return false;
    const int slot = Guide->FirstFree();
    if (slot < 0) {
        ShowError(QStringLiteral("ガイドは%d本までです"), {TGuide::kCount});
        return false;
    }
    slot_ = slot;
    previous_ = QPoint();
    vertical_ = !horizontal;
    // The new guide starts one unit before the page edge; previous_ stays (0,0), which Cancel
    // writes back into the slot.
    Guide->Set(slot, horizontal ? QPoint(0, -1) : QPoint(-1, 0));
    return true;
}

bool TGuideEditor::Press(QPoint logical, TShiftState)
{
    if (!Guide)
        return false;
    // Two device pixels are converted into logical units, with a floor of 1 so that a zoomed-out
    // view still gets a hit zone.
    const int32_t tolerance = std::max(1, site_.Scaler().DevToLog(site_.DeviceDpi(), 2));
    const int slot = Guide->HitTest(logical, tolerance);
    if (slot < 0)
        return false;
    slot_ = slot;
    previous_ = Guide->Get(slot);
    vertical_ = previous_.x() != 0;
    return true;
}

void TGuideEditor::Move(QPoint logical, TShiftState shift)
{
    if (!Guide || slot_ < 0)
        return;
    const bool fine = shift & ssShift;
    // Only the coordinate across the guide moves: a vertical guide follows the pointer's x and a
    // horizontal one its y; holding Shift skips the snapping.
    const QPoint now = vertical_ ? QPoint(DragPosition(logical.x(), fine), 0) : QPoint(0, DragPosition(logical.y(), fine));
    Guide->Set(slot_, now);
    if (OnChanged)
        OnChanged();
    if (OnHint)
        OnHint(HintText(now, site_.LogicalSize()), logical);
}

void TGuideEditor::Release(QPoint logical, TShiftState shift)
{
    if (slot_ < 0)
        return;
    // Applies the release point first, so a release away from the last Move still counts.
    Move(logical, shift);
    finish();
}

void TGuideEditor::finish()
{
    slot_ = -1;
    if (Guide) {
        Guide->Enabled = true;
        // A guide dragged off the page is removed here, and if no guide remains the guides are
        // switched off and hidden.
        Guide->RemoveOutside(TRect(0, 0, site_.LogWidth(), site_.LogHeight()));
        if (Guide->IsEmpty())
            Guide->Enabled = false;
        Guide->Visible = Guide->Enabled;
    }
    if (OnHint)
        OnHint(QString(), QPoint());
    if (OnChanged)
        OnChanged();
}

void TGuideEditor::Cancel()
{
    if (slot_ < 0 || !Guide)
        return;
    // Unlike finish, nothing is removed or switched off; the hint is hidden and a repaint is
    // requested.
    Guide->Set(slot_, previous_);
    slot_ = -1;
    if (OnHint)
        OnHint(QString(), QPoint());
    if (OnChanged)
        OnChanged();
}
