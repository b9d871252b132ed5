#include "game/failure/health_gauge.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace pb_game {

pb::Color health_colour(float fill) {
    // Deep enough that the white number over them keeps 3:1 and more.
    constexpr pb::Color red{0.776f, 0.157f, 0.157f, 1}, amber{0.902f, 0.318f, 0.0f, 1}, green{0.18f, 0.49f, 0.196f, 1};
    const float f = std::clamp(fill, 0.0f, 1.0f);
    const pb::Color& from = f < 0.5f ? red : amber;
    const pb::Color& to = f < 0.5f ? amber : green;
    const float k = f < 0.5f ? f * 2 : (f - 0.5f) * 2;
    return {from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k, 1};
}

}  // namespace pb_game

void can_gostergesi::on_update() {
    if (!bar) return;
    bar->color = pb_game::health_colour(bar->fill_amount);
    // Out of a hundred, rounded up: a sliver of health left reads 1, never 0.
    const int left = static_cast<int>(std::ceil(std::clamp(bar->fill_amount, 0.0f, 1.0f) * 100.0f - 1e-3f));
    if (yazi) yazi->text = pb::player_text_with("Can {0}", {std::to_string(left)});
}

void can_gostergesi::register_type(pb::Registry& registry) {
    registry.add<can_gostergesi>("can_gostergesi")
        .field<pb::Image*>("bar", &can_gostergesi::bar)
        .field<pb::Text*>("yazi", &can_gostergesi::yazi);
}
