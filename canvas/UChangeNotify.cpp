/*
 * Batches change notifications with a nesting counter. Changed is itself a one-step update, so
 * outside any update it broadcasts at once. Inside one, it only marks the batch as dirty until the
 * outermost EndUpdate.
 */
#include "canvas/UChangeNotify.h"

void TChangeNotify::BeginUpdate()
{
    if (updateCount_++ == 0)
        changed_ = false;
}

void TChangeNotify::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the counter never goes negative.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0 && changed_) {
        changed_ = false;
        Broadcast(Owner(), Notification::GUID_Modified);
        if (onChange_)
            onChange_();
    }
}

void TChangeNotify::Changed()
{
    BeginUpdate();
    changed_ = true;
    EndUpdate();
}
