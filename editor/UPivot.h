#pragma once

#include <QRect>

#include <cstdint>

class TDrawObject;

// One selection handle of an object on a draw site. Its position is in the
// site's device pixels; what its index means depends on the object's kind
// (0-7 the corners and sides of a rectangle, 8 its rotation, ...).
class TPivot {
public:
    // A handle of a locked object shows the arrow: it cannot be dragged.
    TPivot(TDrawObject* owner, int cursor, int32_t index, int32_t size = 5);
    virtual ~TPivot() = default;

    TDrawObject* Owner() const { return owner_; }
    int32_t Index() const { return index_; }
    int32_t Size() const { return size_; }
    int Cursor() const { return cursor_; }
    void SetCursor(int cursor) { cursor_ = cursor; }
    // Device pixels of the site.
    const QRect& Bounds() const { return bounds_; }
    void SetBounds(const QRect& bounds) { bounds_ = bounds; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }

    // Painted by inverting the pixels under it: a handle of a movable
    // object (or of none). Locked objects get a white square with a black
    // frame instead.
    virtual bool IsInverting() const;

private:
    TDrawObject* owner_;
    int cursor_;
    int32_t index_;
    int32_t size_;
    QRect bounds_;
    bool visible_ = true;
};
