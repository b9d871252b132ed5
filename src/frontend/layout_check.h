// The layout check: what the player sees of a scene's UI on one screen, judged as the window draws
// it. No two visible buttons overlap, none runs off the screen, no banner covers one, no button or
// other text lies over a text (a button's own texts keep apart too), and every text fits its box (the canvas cuts what does not; a word
// wider than its box cannot wrap and is cut too). Plain geometry and the font's metrics: no window.
#pragma once

#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "frontend/font.h"
#include "frontend/ui_layout.h"
#include "host/key_prompts.h"

namespace pb_frontend {

struct LayoutScreen {
    float width = 0, height = 0;
    const pb_engine::Catalogue* catalogue = nullptr;
    const pb_host::KeyPrompts* prompts = nullptr;
    std::vector<pb::Rect> banners;  // the services' banners on that screen
};

// One line per fault, naming the objects; empty when the screen reads.
[[nodiscard]] std::vector<std::string> check_layout(Font& font, const std::vector<UiItem>& items,
                                                    const LayoutScreen& screen);

}  // namespace pb_frontend
