/*
 * Creates selection handles; a locked owner forces cursor 0 and a framed, non-inverted square.
 */
#include "editor/UPivot.h"

#include "objects/UDrawObject.h"

TPivot::TPivot(TDrawObject* owner, int cursor, int32_t index, int32_t size)
    : owner_(owner), cursor_(owner && !owner->Movable() ? 0 : cursor), index_(index), size_(size)
{
}

bool TPivot::IsInverting() const
{
    return !owner_ || owner_->Movable();
}
