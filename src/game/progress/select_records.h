// What the select screens add around their buttons: each level button shows the level's name and
// its records (stars and best time), and a locked button says, when pressed, what opens it.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

// On a level select: the names and records of its six levels, filled when the screen starts. The
// records shown are those of the mode the player plays in: with the assist on, the assisted ones.
class secim_rekorlari : public pb::Behaviour {
public:
    int ilk_bolum = 0;                     // build index of the screen's level 1
    std::vector<pb::GameObject*> adlar;    // six labels, level 1 first
    std::vector<pb::GameObject*> rekorlar;  // six labels
    std::string rekor_yazi = pb::player_text("{0}  {1} sn");
    std::string destekli_rekor_yazi = pb::player_text("{0}  {1} sn (yardımla)");

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// The note that a locked button puts up, for two seconds of the player's time (it counts on a
// frozen screen too). A later press puts its own text up for two seconds more.
class kilit_notu : public pb::Behaviour {
public:
    pb::GameObject* etiket = nullptr;  // the note's box; its text, or its first child's, says it
    float sure = 2;

    void on_update() override;
    void goster(const std::string& text);  // a text the player reads (platform/text.h)
    [[nodiscard]] float kalan() const { return kalan_; }

    static void register_type(pb::Registry& registry);

private:
    float kalan_ = 0;
};

// On a button that `level_buttons` unlocks: a press while it is locked puts up what opens it,
// reckoned from the button's own `needlevels` ("Finish level 3 to open level 4", or the league).
class kilit_ipucu : public pb::Behaviour {
public:
    pb::GameObject* notu = nullptr;  // the object with the screen's `kilit_notu`

    void goster();

    static void register_type(pb::Registry& registry);
};
