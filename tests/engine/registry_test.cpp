// The component registry: lookups by the type name scenes spell, field conversion, actions, and a
// type name registered once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/test_support.h"

namespace {

// Tries the component registry on a small behaviour with members of several kinds.
// registry_with_kicker registers it with its fields and one action. The tests look the type up,
// create an instance, set fields or call the action through the type's description, and then read
// the members directly to see what arrived. The last test turns to the registry of the whole game
// and creates one instance for each name in it.
struct Kicker : pb::Behaviour {
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string label;
    pb::Vec3 aim{};
    pb::Button* button = nullptr;
    pb::Text* text = nullptr;
    std::vector<pb::Effect*> effects;
    void kick() { ++count; }
};

// Returned by value, so each test works on a registry of its own and the duplicate registration
// tried below reaches no other test.
pb::Registry registry_with_kicker() {
    pb::Registry r;
    r.add<Kicker>("Kicker")
        .field("count", &Kicker::count)
        .field("speed", &Kicker::speed)
        .field("on", &Kicker::on)
        .field("label", &Kicker::label)
        .field("aim", &Kicker::aim)
        .field("button", &Kicker::button)
        .field("text", &Kicker::text)
        .field("effects", &Kicker::effects)
        .action("kick", &Kicker::kick);
    return r;
}

TEST(RegistryTest, FieldsAreDescribedByKindAndConvertIntoTheirMembers) {
    const pb::Registry r = registry_with_kicker();
    const pb::BehaviourType* type = r.find("Kicker");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(r.find("kicker"), nullptr);  // names are exact
    EXPECT_EQ(type->field("Count"), nullptr);

    pb_test::TestWorld w(false);
    pb::GameObject& target = w.engine->create("Target");
    target.add<pb::Button>();
    target.add<pb::Text>();
    target.add<pb::Effect>();
    pb::GameObject& plain = w.engine->create("Plain");

    // create() hands back the base type. The cast down holds because "Kicker" was registered with
    // this very struct.
    auto made = type->create();
    auto& k = static_cast<Kicker&>(*made);
    struct Case {
        const char* field;
        pb::FieldKind kind;
        pb::FieldValue value;
    };
    // Numbers are given wide and land in narrower members: a 64-bit 7 in an int, a double 2.5 in a
    // float. A float holds 2.5 exactly, so plain equality is enough further down. Component fields
    // are given the object that carries the component.
    const std::vector<Case> cases{
        {"count", pb::FieldKind::integer, std::int64_t{7}},
        {"speed", pb::FieldKind::number, 2.5},
        {"on", pb::FieldKind::boolean, true},
        {"label", pb::FieldKind::string, std::string("go")},
        {"aim", pb::FieldKind::vec3, pb::Vec3{1, 2, 3}},
        {"button", pb::FieldKind::button, &target},
        {"text", pb::FieldKind::text, &plain},  // an object without the component gives none
        {"effects", pb::FieldKind::effect_list, std::vector<pb::GameObject*>{&target, &plain}},
    };
    pb::Text stale;
    k.text = &stale;  // to see it cleared
    for (const Case& c : cases) {
        const pb::FieldInfo* f = type->field(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->kind, c.kind) << c.field;
        f->set(static_cast<pb::Behaviour*>(&k), c.value);
    }
    EXPECT_EQ(k.count, 7);
    EXPECT_EQ(k.speed, 2.5f);
    EXPECT_TRUE(k.on);
    EXPECT_EQ(k.label, "go");
    EXPECT_EQ(k.aim, (pb::Vec3{1, 2, 3}));
    EXPECT_EQ(k.button, target.button());
    EXPECT_EQ(k.text, nullptr);
    // The list keeps its length: the object without an effect leaves a null in its place, so
    // positions still match the input.
    EXPECT_EQ(k.effects, (std::vector<pb::Effect*>{target.effect(), nullptr}));
}

TEST(RegistryTest, AnActionCallsItsMethodOnTheGivenBehaviour) {
    const pb::Registry r = registry_with_kicker();
    const pb::BehaviourType& type = *r.find("Kicker");
    EXPECT_EQ(type.action("punt"), nullptr);
    auto made = type.create();
    type.action("kick")->call(*made);
    type.action("kick")->call(*made);
    EXPECT_EQ(static_cast<Kicker&>(*made).count, 2);
}

TEST(RegistryTest, ATypeNameRegisteredTwiceIsRefused) {
    pb::Registry r = registry_with_kicker();
    EXPECT_THROW(r.add<Kicker>("Kicker"), std::logic_error);
    // Asking for a field, and not just for the type, shows that the refused call did not leave an
    // empty entry behind.
    EXPECT_NE(r.find("Kicker")->field("count"), nullptr);  // the first registration stands
}

TEST(RegistryTest, TheGameRegistersEachTypeOnceAndEveryTypeCanBeMade) {
    pb_test::TestWorld w;  // registers the whole game; a second registration of a name would throw
    const std::vector<std::string> names = w.registry.names();
    // A lower bound, so that adding a type needs no edit here.
    EXPECT_GT(names.size(), 60u);
    for (const std::string& n : names) {
        auto made = w.registry.find(n)->create();
        ASSERT_NE(made, nullptr) << n;
    }
}

}  // namespace
