// The player's best completed run of each level, as the program that runs the game keeps it (on a
// desktop: a replay in the data directory). Runs with the assist are kept apart from the others.
// The game says when the run now played has become a level's best; it asks whether a level has
// one, and asks to see it: the program plays it back after the current frame and hands the
// controls back where it ends.
#pragma once

namespace pb {

class BestRuns {
public:
    virtual ~BestRuns() = default;
    // The run of this scene so far is the level's new best: keep it as it stands.
    virtual void keep_current(int build_index, bool assisted) = 0;
    [[nodiscard]] virtual bool has(int build_index, bool assisted) const = 0;
    virtual void watch(int build_index, bool assisted) = 0;
};

// Where nothing is kept: there is no best run to watch.
class NoBestRuns final : public BestRuns {
public:
    void keep_current(int, bool) override {}
    [[nodiscard]] bool has(int, bool) const override { return false; }
    void watch(int, bool) override {}
};

}  // namespace pb
