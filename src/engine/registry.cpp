/*
 * Looks up behaviour types by name, and fields and actions within a type, and gives the words that
 * name a field kind in an error line. Each lookup answers null for an unknown name and reports
 * nothing itself, so the caller must test the result and word the error. The pointers handed out
 * lead into storage the registry keeps, so they hold only while that entry stays in place.
 */
#include "platform/registry.h"

namespace pb {

const char* field_kind_name(FieldKind kind) {
    switch (kind) {
        case FieldKind::boolean: return "a boolean";
        case FieldKind::integer: return "an integer";
        case FieldKind::number: return "a number";
        case FieldKind::string: return "a string";
        case FieldKind::vec3: return "an [x, y, z] array";
        case FieldKind::object: return "an object name";
        case FieldKind::button: return "the name of an object with a button";
        case FieldKind::image: return "the name of an object with an image";
        case FieldKind::text: return "the name of an object with a text";
        case FieldKind::audio_source: return "the name of an object with an audio source";
        case FieldKind::animator: return "the name of an object with an animator";
        case FieldKind::camera: return "the name of an object with a camera";
        case FieldKind::rigidbody: return "the name of an object with a rigid body";
        case FieldKind::effect: return "the name of an object with an effect";
        case FieldKind::object_list: return "an array of object names";
        case FieldKind::effect_list: return "an array of names of objects with an effect";
        case FieldKind::record_list: return "an array of records";
    }
    // Reached only by a value that no case covers. Without a default label, a compiler's switch
    // warning can point out a kind added without words.
    return "?";
}

const FieldInfo* BehaviourType::field(std::string_view n) const {
    // An exact, case-sensitive match in declaration order; if a name were listed twice, the first
    // would win.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const ActionInfo* BehaviourType::action(std::string_view n) const {
    for (const auto& a : actions)
        if (a.name == n) return &a;
    return nullptr;
}

const BehaviourType* Registry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, t] : types_) out.push_back(n);
    return out;
}

}  // namespace pb
