// The ball lists of a scene against the catalogue. One position must mean one ball everywhere, so
// every `shop_sistem` and `top_secimi` holds the catalogue's balls, in its order, no more, no fewer.
// A ball model is the object named after its ball.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/object.h"

namespace pb_game {

struct BallCatalogue {
    std::vector<std::string> names;
    std::vector<std::int32_t> prices;
};

using SceneObjects = std::vector<std::unique_ptr<pb::GameObject>>;

// The entries of the one `shop_sistem` among the objects (the shop prefab on its own); none when
// there is not exactly one.
[[nodiscard]] std::optional<BallCatalogue> read_ball_catalogue(const SceneObjects& objects);

// Empty when the names are distinct and none is empty (each is a key of its own) and no price is
// below 0 (a purchase would pay the player); else the fault.
[[nodiscard]] std::string check_catalogue(const BallCatalogue& catalogue);

// Empty when every ball list of the scene matches; else the first difference, naming the object.
// Without a catalogue, any ball list is a difference.
[[nodiscard]] std::string check_ball_lists(const SceneObjects& objects, const BallCatalogue* catalogue);

}  // namespace pb_game
