// Where a mover turns: shared by the tests of the sliders and the keeper.
#pragma once

#include <vector>

namespace pb_test {

// Follows one object along one world axis and notes where its motion changes direction.
struct Track {
    std::vector<float> reversals;
    float last_step = 0;
    float previous = 0;
    bool first = true;

    void sample(float x) {
        if (!first) {
            const float step = x - previous;
            if (last_step != 0 && step != 0 && (step > 0) != (last_step > 0)) reversals.push_back(previous);
            if (step != 0) last_step = step;
        }
        previous = x;
        first = false;
    }
};

}  // namespace pb_test
