#pragma once

#include "canvas/UChangeNotify.h"
#include "core/Persistent.h"
#include "core/PersistentTypes.h"
#include "graphics/URectGrad.h"

#include <QList>

// The colours of a gradient: a list (white then black when new) repeated
// RepeatCount times across the fill. Stored as the published RepeatCount
// and the binary "Colors" (a 32-bit count, then the colours), which is left
// out while the list is the default one.
class TGradationColors : public TPersistent {
    VELMORA_PERSISTENT(TGradationColors)
public:
    TGradationColors();
    TGradationColors(const TGradationColors& other);
    TGradationColors& operator=(const TGradationColors& other);

    int Count() const { return int(colors_.size()); }
    // Resizes the list; new entries are black.
    void SetCount(int count);
    // Raises ERangeError for an index outside the list.
    TColor Color(int index) const;
    // An index outside the list is ignored.
    void SetColor(int index, TColor colour);
    const QList<TColor>& Colors() const { return colors_; }
    void SetColors(const QList<TColor>& colours);
    void Reverse();

    int RepeatCount() const { return repeatCount_; }
    void SetRepeatCount(int count);

    // The list as drawn: Count × RepeatCount stops.
    TGradientStops Expanded() const { return {colors_, repeatCount_}; }

    // Copies RepeatCount and the colours in one update.
    void Assign(const TGradationColors& other);

    bool IsDefault() const;
    bool operator==(const TGradationColors& other) const
    {
        return repeatCount_ == other.repeatCount_ && colors_ == other.colors_;
    }

    TChangeNotify& Notify() { return notify_; }

private:
    void loadColors(const QByteArray& bytes);
    void saveColors(QByteArray& bytes) const;

    QList<TColor> colors_;
    int repeatCount_ = 1;
    TChangeNotify notify_{this};
};
