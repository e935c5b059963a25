/*
 * Keeps nested phases as a stack. Step advances the innermost phase, and EndPhase pops it and
 * steps its parent. Position folds the whole stack into one value on 0..kScale, and Changed passes
 * on only values that differ from the last one reported.
 */
#include "graphics/UPhasedProgress.h"

#include <algorithm>

void TPhasedProgressBase::BeginPhase(int minimum, int maximum)
{
    // A new outermost phase starts a fresh run, so an earlier finish no longer pins the position
    // at kScale.
    if (phases_.empty())
        finished_ = false;
    // A maximum below the minimum becomes an empty range.
    phases_.push_back({minimum, std::max(minimum, maximum), minimum});
}

void TPhasedProgressBase::Step()
{
    if (phases_.empty())
        return;
    Phase& p = phases_.back();
    if (p.position < p.maximum)
        ++p.position;
    Changed(Position());
}

void TPhasedProgressBase::EndPhase()
{
    if (phases_.empty())
        return;
    phases_.pop_back();
    // The phase filled its parent's current step; the outermost one, everything.
    if (phases_.empty()) {
        finished_ = true;
        Changed(Position());
    } else {
        Step();
    }
}

int TPhasedProgressBase::Position() const
{
    if (phases_.empty())
        return finished_ ? kScale : 0;
    // Each level splits its parent's share into equal steps. Outer 0..4 at 1 and inner 0..10 at 5:
    // share 2500, low 2500; then share 250, low 2500 + 1250 = 3750. An empty range ends the walk.
    double low = 0.0, span = kScale;
    for (const Phase& p : phases_) {
        const int range = p.maximum - p.minimum;
        if (range <= 0)
            break;
        const double share = span / range;
        low += share * (p.position - p.minimum);
        span = share;
    }
    return std::clamp(int(low + 0.5), 0, int(kScale));
}

void TPhasedProgressBase::Changed(int position)
{
    // last_ starts at -1, so the first report always goes out.
    if (position == last_)
        return;
    last_ = position;
    if (OnProgress)
        OnProgress(position);
}
