// The game's sounds, made at start-up so that the repository carries no audio files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frontend/audio_mixer.h"

namespace pb_frontend {

// "whistle", "kick", "goal", "hit", "warning", "timeup", "miss" and "music" (a seamless loop).
[[nodiscard]] std::vector<std::pair<std::string, AudioClip>> synthesize_clips(int sample_rate);

}  // namespace pb_frontend
