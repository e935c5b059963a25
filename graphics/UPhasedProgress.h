#pragma once

#include <functional>
#include <vector>

// Progress of work done in nested phases. Each phase counts its own steps
// from its minimum to its maximum; together they make one position on a
// scale of 0..10 000, each phase filling the share of its parent that the
// parent's current step stands for.
class TPhasedProgressBase {
public:
    static constexpr int kScale = 10000;

    virtual ~TPhasedProgressBase() = default;

    void BeginPhase(int minimum, int maximum);
    // One step further in the innermost phase.
    void Step();
    // Ends the innermost phase, which completes its parent's current step.
    void EndPhase();

    int Depth() const { return int(phases_.size()); }
    // The overall position, 0..10 000.
    int Position() const;

    // Called whenever the position changed (a progress bar follows it).
    std::function<void(int position)> OnProgress;

protected:
    virtual void Changed(int position);

private:
    struct Phase {
        int minimum, maximum, position;
    };
    std::vector<Phase> phases_;
    int last_ = -1;
    bool finished_ = false;
};
