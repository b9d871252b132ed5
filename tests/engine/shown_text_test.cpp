// A text made in code with values reaches the player translated by its template and filled in;
// without a catalogue (the log, the runner) it is filled in as written.
#include <gtest/gtest.h>

#include "engine/shown_text.h"
#include "platform/text.h"

#include <string>
#include <vector>

namespace {

TEST(ShownText, TemplatesAreTranslatedAloneAndFilledInAfter) {
    std::vector<std::string> problems;
    const pb_engine::Catalogue en = pb_engine::Catalogue::parse(
        "msgid \"{0} jeton daha gerek\"\nmsgstr \"{0} more coins needed\"\n"
        "msgid \"{1} / {0}\"\nmsgstr \"{0} of {1}\"\n"
        "msgid \"Oyna\"\nmsgstr \"Play\"\n",
        &problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    struct Case {
        std::string text;
        const pb_engine::Catalogue* catalogue;
        const char* shown;
    };
    const Case cases[] = {
        {pb::player_text_with("{0} jeton daha gerek", {"35"}), &en, "35 more coins needed"},
        {pb::player_text_with("{0} jeton daha gerek", {"35"}), nullptr, "35 jeton daha gerek"},
        {pb::player_text_with("{1} / {0}", {"a", "b"}), &en, "a of b"},  // a translation may reorder the values
        {pb::player_text_with("{1} / {0}", {"a", "b"}), nullptr, "b / a"},
        {"Oyna", &en, "Play"},
        {"Oyna", nullptr, "Oyna"},
        {pb::player_text_with("Yok: {0} {1} {x}", {"1"}), &en, "Yok: 1 {1} {x}"},  // no such value: left as it is
        // A value cannot carry the mark and so cannot forge another value.
        {pb::player_text_with("{0}|{1}", {std::string("a") + pb::text_value_mark + "b"}), nullptr, "a b|{1}"},
    };
    for (const Case& c : cases) EXPECT_EQ(pb_engine::shown_text(c.catalogue, c.text), c.shown) << c.shown;
}

}  // namespace
