/*
 * Checks once that a loaded scene refers only to its own objects, then builds copies of it by
 * translating pointers. The constructor numbers the pattern's objects and behaviours, from()
 * refuses fields and bindings that lead elsewhere, and copy() uses the numbers to find the
 * counterpart of each pointer. In copy() the order matters: objects and behaviours first, then
 * fields, bindings and camera sights, and the inactive flags last.
 */
#include "engine/scene_copy.h"

#include <variant>

namespace pb_engine {

namespace {

// Runs `f` on the objects a value refers to, going into lists and, by recursion, into records, and
// stops at the first false. Null references are skipped, and a value that holds no object gives
// true.
template <class F>
bool each_object_in(const pb::FieldValue& value, F&& f) {
    if (const auto* o = std::get_if<pb::GameObject*>(&value)) return !*o || f(*o);
    if (const auto* list = std::get_if<std::vector<pb::GameObject*>>(&value)) {
        for (pb::GameObject* o : *list)
            if (o && !f(o)) return false;
        return true;
    }
    if (const auto* records = std::get_if<std::vector<pb::RecordValue>>(&value)) {
        for (const pb::RecordValue& r : *records)
            for (const auto& [name, v] : r.fields)
                if (!each_object_in(v, f)) return false;
    }
    return true;
}

// Rebuilds a value with every object pointer swapped for the copy at the same index. Null stays
// null, so a list keeps its length: {A, null, C} with A at 0 and C at 2 becomes {to[0], null,
// to[2]}. An object missing from `index` makes at() throw, which the check in from() rules out for
// the pattern's fields.
pb::FieldValue remapped(const pb::FieldValue& value, const std::vector<pb::GameObject*>& to,
                        const std::map<const pb::GameObject*, std::size_t>& index) {
    auto one = [&](pb::GameObject* o) { return o ? to[index.at(o)] : nullptr; };
    if (const auto* o = std::get_if<pb::GameObject*>(&value)) return one(*o);
    if (const auto* list = std::get_if<std::vector<pb::GameObject*>>(&value)) {
        std::vector<pb::GameObject*> out;
        out.reserve(list->size());
        for (pb::GameObject* o : *list) out.push_back(one(o));
        return out;
    }
    if (const auto* records = std::get_if<std::vector<pb::RecordValue>>(&value)) {
        std::vector<pb::RecordValue> out;
        for (const pb::RecordValue& r : *records) {
            pb::RecordValue copy;
            for (const auto& [name, v] : r.fields) copy.fields[name] = remapped(v, to, index);
            out.push_back(std::move(copy));
        }
        return out;
    }
    // The other kinds hold no object pointer, so a plain copy will do.
    return value;
}

}  // namespace

// The keys are addresses, which stay valid because the scene owns its objects through unique_ptr
// and the pattern owns the scene. A behaviour's slot is its position on its object; copy() adds
// behaviours in the same order, so the slot means the same there.
ScenePattern::ScenePattern(std::unique_ptr<LoadedScene> scene) : scene_(std::move(scene)) {
    for (std::size_t i = 0; i < scene_->objects.size(); ++i) {
        const pb::GameObject& o = *scene_->objects[i];
        index_[&o] = i;
        for (std::size_t k = 0; k < o.behaviours().size(); ++k) behaviour_index_[o.behaviours()[k].get()] = {i, k};
    }
}

std::unique_ptr<ScenePattern> ScenePattern::from(std::unique_ptr<LoadedScene> scene, std::string* error) {
    // The pattern owns the scene from here on, so a refusal below destroys the scene as well. The
    // constructor is private, which rules out make_unique.
    std::unique_ptr<ScenePattern> pattern(new ScenePattern(std::move(scene)));
    for (const auto& set : pattern->scene_->wiring.fields) {
        const bool inside = each_object_in(set.value, [&](const pb::GameObject* o) { return pattern->index_.count(o) > 0; });
        if (!inside) {
            if (error) *error = pattern->name() + ": field \"" + set.field->name + "\" refers to an object outside the scene";
            return nullptr;
        }
    }
    for (const auto& b : pattern->scene_->wiring.bindings)
        if (!pattern->behaviour_index_.count(b.target)) {
            if (error) *error = pattern->name() + ": a binding of " + b.button->name() + " leads outside the scene";
            return nullptr;
        }
    return pattern;
}

std::vector<std::unique_ptr<pb::GameObject>> ScenePattern::copy(pb::World& world, const pb::Registry& registry) const {
    const auto& from = scene_->objects;
    std::vector<std::unique_ptr<pb::GameObject>> out;
    std::vector<pb::GameObject*> to;
    out.reserve(from.size());
    to.reserve(from.size());
    for (const auto& source : from) {
        auto o = std::make_unique<pb::GameObject>(world, source->name());
        copy_object(*o, *source);
        // Parents stand before their children in the list, so the parent's copy is already in `to`
        // when a child asks for it.
        if (const pb::Transform* parent = source->transform().parent())
            o->transform().set_parent(&to[index_.at(&parent->object())]->transform());
        for (const auto& b : source->behaviours()) {
            const pb::BehaviourType* type = registry.find(b->type_name());
            pb::Behaviour& made = o->add_behaviour(type->create(), type->name);
            made.set_enabled(b->enabled());
        }
        to.push_back(o.get());
        out.push_back(std::move(o));
    }
    // Finds the counterpart by numbers: a behaviour noted as {3, 1} is to[3]->behaviours()[1].
    auto behaviour = [&](const pb::Behaviour* b) {
        const auto [object, slot] = behaviour_index_.at(b);
        return to[object]->behaviours()[slot].get();
    };
    // Waits until all objects exist, since a field may refer to one that comes later in the list.
    for (const auto& set : scene_->wiring.fields) set.field->set(behaviour(set.behaviour), remapped(set.value, to, index_));
    for (const auto& b : scene_->wiring.bindings) {
        pb::Button& button = *to[index_.at(b.button)]->button();
        auto& list = b.list == SceneWiring::ButtonList::press     ? button.on_press
                     : b.list == SceneWiring::ButtonList::release ? button.on_release
                                                                  : button.on_click;
        // Both captures are held by value: the copied behaviour's address and the action's
        // function. The binding therefore works for as long as the target behaviour lives.
        list.push_back([target = behaviour(b.target), call = b.action->call] { call(*target); });
    }
    // from() checks fields and bindings but not sights, so this looks up with find() instead of
    // at(): a sight inside the pattern moves to its copy, and one outside it becomes null.
    for (std::size_t i = 0; i < from.size(); ++i)
        if (pb::Camera* camera = to[i]->camera(); camera && camera->sight) {
            const auto it = index_.find(camera->sight);
            camera->sight = it == index_.end() ? nullptr : to[it->second];
        }
    // Last, as the loader does: children are wired under an active parent.
    for (std::size_t i = 0; i < from.size(); ++i)
        if (!from[i]->active_self()) to[i]->set_active(false);
    return out;
}

}  // namespace pb_engine
