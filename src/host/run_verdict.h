// How a headless run ended, in the player's words: reached the goal, ran out of health, fell off the
// course, ran out of time, the goalkeeper saved the shot... The watch looks at the game's own
// components after every frame, since the failure panels alone do not tell the causes apart.
#pragma once

#include <map>
#include <string>

namespace pb_engine {
class Engine;
}

namespace pb_host {

class RunWatch {
public:
    void after_frame(const pb_engine::Engine& engine);
    [[nodiscard]] std::string verdict(const pb_engine::Engine& engine, int start_scene) const;

private:
    bool saved_ = false;
    bool timed_out_ = false;
    std::map<const void*, float> countdowns_;  // each countdown's value after the frame before
};

}  // namespace pb_host
