// What the local services put on screen: banners, the full-screen house advert with its close
// button, and the games service's leaderboard and achievement screens. The description is plain
// data (rectangles, labels, whether the close button works) so it can be checked without a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "platform/components.h"
#include "services/local_services.h"

namespace pb_frontend {

class Canvas;

enum class OverlayAction { none, absorb, close_fullscreen, close_games };

struct OverlayButton {
    pb::Rect rect;
    bool enabled = false;
    OverlayAction action = OverlayAction::none;
};

struct BannerView {
    pb::Rect rect;
    bool is_test = false;
};

struct FullscreenView {
    pb_services::AdKind kind = pb_services::AdKind::interstitial;
    bool is_test = false;
    double seconds_up = 0;
    double closable_after = 0;
    double reward_length = 0;
    pb::Rect card;
    OverlayButton close;
};

// Names and words are catalogue entries: draw_overlay shows them through the player's catalogue.
struct GamesRow {
    std::string name;
    std::string description;  // an achievement's one line; empty for scores
    std::string value;
    double progress = -1;  // 0..100 for achievements, -1 for a score row
    bool completed = false;
    int rank = 0;          // a score's place on its leaderboard, from 1; 0 for achievements
};

// Scores listed per leaderboard on its screen.
inline constexpr std::size_t games_scores_per_board = 8;

struct GamesView {
    bool achievements = false;
    std::string title;
    std::vector<GamesRow> rows;
    pb::Rect panel;
    OverlayButton close;
};

struct OverlayView {
    std::vector<BannerView> banners;
    std::optional<FullscreenView> fullscreen;
    std::optional<GamesView> games;
    // The game's frame loop waits while either screen covers it, as on a phone.
    [[nodiscard]] bool suspends_game() const { return fullscreen.has_value() || games.has_value(); }
};

// Where a banner at that position stands on a screen of that size.
[[nodiscard]] pb::Rect banner_rect(pb::BannerPosition position, float width, float height);

[[nodiscard]] OverlayView describe_overlay(const pb_services::LocalServices& services, float width, float height);

// What a pointer at (x, y) does: a full-screen layer takes every pointer (its close button when it
// works), a banner absorbs one; none leaves it to the game.
[[nodiscard]] OverlayAction overlay_hit(const OverlayView& view, float x, float y);

// Carries out a close; false when the service refused it (too early).
bool apply_overlay_action(pb_services::LocalServices& services, OverlayAction action);

// The texts through `catalogue` when there is one.
void draw_overlay(Canvas& canvas, const OverlayView& view, float width, float height,
                  const pb_engine::Catalogue* catalogue = nullptr);

}  // namespace pb_frontend
