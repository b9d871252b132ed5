#include "engine/engine.h"
#include "engine/scene_parts.h"

namespace pb_engine::scene_parts {
namespace {

bool within(const pb::GameObject& o, const pb::GameObject& root) {
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &root) return true;
    return false;
}

}  // namespace

// A name several objects share still means one object from inside a prefab use that holds exactly one
// of them: the innermost use around the referring object decides, so a prefab placed twice keeps its
// own references.
pb::GameObject* resolve(const Build& build, const Engine& engine, const std::string& name, const Referrer& by) {
    auto it = build.by_name.find(name);
    if (it != build.by_name.end()) {
        const std::vector<pb::GameObject*>& all = it->second;
        if (all.size() == 1) return all.front();
        for (const pb::Transform* t = by.from ? &by.from->transform() : nullptr; t; t = t->parent()) {
            const pb::GameObject& scope = t->object();
            if (!build.instance_roots.count(&scope)) continue;
            std::vector<pb::GameObject*> inside;
            for (pb::GameObject* o : all)
                if (within(*o, scope)) inside.push_back(o);
            if (inside.size() == 1) return inside.front();
            if (inside.size() > 1) break;
        }
        fail(by.where, by.what + ": the name " + quoted(name) + " is used by " + std::to_string(all.size()) + " objects");
    }
    for (const auto& o : engine.objects())
        if (o->name() == name && !o->destroyed()) return o.get();  // a survivor of an earlier scene
    fail(by.where, by.what + ": no object named " + quoted(name));
}

void bind(const PendingBinding& p, const Build& build, const Engine& engine, SceneWiring& wiring) {
    const std::string& s = p.binding;
    const auto last = s.rfind('.');
    const auto first = last == std::string::npos ? std::string::npos : s.rfind('.', last - 1);
    if (first == std::string::npos || first == 0 || last == first + 1 || last + 1 == s.size())
        fail(p.where, "binding " + quoted(s) + " is not of the form \"object.component.action\"");
    const std::string object_name = s.substr(0, first);
    const std::string type_name = s.substr(first + 1, last - first - 1);
    const std::string action_name = s.substr(last + 1);
    const std::string what = "binding " + quoted(s);
    pb::GameObject* o = resolve(build, engine, object_name, {what, p.where, p.owner});
    const pb::BehaviourType* type = engine.registry().find(type_name);
    if (!type) fail(p.where, "binding " + quoted(s) + ": unknown component " + quoted(type_name));
    pb::Behaviour* target = nullptr;
    for (const auto& b : o->behaviours())
        if (b->type_name() == type_name) target = b.get();
    if (!target) fail(p.where, "binding " + quoted(s) + ": object " + quoted(object_name) + " has no " + quoted(type_name));
    const pb::ActionInfo* action = type->action(action_name);
    if (!action) fail(p.where, "binding " + quoted(s) + ": " + quoted(type_name) + " has no action " + quoted(action_name));
    p.list->push_back([target, call = action->call] { call(*target); });
    const pb::Button& button = *p.owner->button();
    const auto list = p.list == &button.on_press     ? SceneWiring::ButtonList::press
                      : p.list == &button.on_release ? SceneWiring::ButtonList::release
                                                     : SceneWiring::ButtonList::click;
    wiring.bindings.push_back({const_cast<pb::GameObject*>(p.owner), list, target, action});
}

}  // namespace pb_engine::scene_parts
