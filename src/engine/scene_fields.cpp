/*
 * Turns one JSON value into the typed value a behaviour field takes, or fails with the place and
 * what was expected. convert() chooses by the field's declared kind; names of objects are resolved
 * and then checked for the component the kind asks for, and records call convert() again for each
 * member. Since names are resolved on the spot, the objects they refer to must be built before
 * convert() runs.
 */
#include <climits>
#include <cstdint>

#include "engine/scene_parts.h"

namespace pb_engine::scene_parts {
namespace {

// Kinds that ask for no component, such as object and object_list, accept any object. effect_list
// is listed with effect because convert() passes the list's own kind along for each entry.
bool has_component(const pb::GameObject& o, pb::FieldKind kind) {
    switch (kind) {
        case pb::FieldKind::button: return o.button();
        case pb::FieldKind::image: return o.image();
        case pb::FieldKind::text: return o.text();
        case pb::FieldKind::audio_source: return o.audio();
        case pb::FieldKind::animator: return o.animator();
        case pb::FieldKind::camera: return o.camera();
        case pb::FieldKind::rigidbody: return o.rigidbody();
        case pb::FieldKind::effect:
        case pb::FieldKind::effect_list: return o.effect();
        default: return true;
    }
}

// The default serves effect and effect_list. Other unlisted kinds do not get here, as
// has_component() is true for them.
const char* component_noun(pb::FieldKind kind) {
    switch (kind) {
        case pb::FieldKind::button: return "button";
        case pb::FieldKind::image: return "image";
        case pb::FieldKind::text: return "text";
        case pb::FieldKind::audio_source: return "audio source";
        case pb::FieldKind::animator: return "animator";
        case pb::FieldKind::camera: return "camera";
        case pb::FieldKind::rigidbody: return "rigid body";
        default: return "effect";
    }
}

}  // namespace

pb::FieldValue convert(const pb::FieldInfo& f, const json& v, const FieldSite& at) {
    const std::string& where = at.where;
    const std::string what = "field " + quoted(f.name);
    // fail() does not return; the FieldValue return type is there so that the cases can write
    // `return expects()`.
    auto expects = [&]() -> pb::FieldValue {
        fail(where, what + " expects " + pb::field_kind_name(f.kind) + ", found " + described(v));
    };
    // A JSON null is a valid reference to nothing, also inside a list: ["A", null] gives two
    // entries, the second null. Anything else must be a string naming an object.
    auto object_ref = [&](const json& e, pb::FieldKind kind) -> pb::GameObject* {
        if (e.is_null()) return nullptr;
        if (!e.is_string()) expects();
        pb::GameObject* o = resolve(at.build, at.engine, e.get<std::string>(), {what, where, at.owner});
        if (!has_component(*o, kind)) fail(where, what + ": object " + quoted(o->name()) + " has no " + component_noun(kind));
        return o;
    };
    switch (f.kind) {
        case pb::FieldKind::boolean:
            if (!v.is_boolean()) return expects();
            return v.get<bool>();
        case pb::FieldKind::integer:
            // A number written as 3.0 is parsed as floating point and refused here, even though
            // its value is whole. For the range test below, 2147483647 passes and 2147483648
            // fails.
            if (!v.is_number_integer()) return expects();
            // Integer members are int; an unsigned beyond 63 bits is no int64 either.
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > INT32_MAX
                                       : v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX)
                fail(where, what + " expects an integer from -2147483648 to 2147483647, found " + v.dump());
            return v.get<std::int64_t>();
        case pb::FieldKind::number:
            if (!v.is_number()) return expects();
            // The value passes through float first, so the double has only float precision: 0.1 is
            // stored as about 0.10000000149.
            return static_cast<double>(to_float(v, where, f.name));
        case pb::FieldKind::string:
            if (!v.is_string()) return expects();
            return v.get<std::string>();
        case pb::FieldKind::vec3:
            // The size is tested before the elements, so v[0] to v[2] exist when they are read.
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                return expects();
            return pb::Vec3{to_float(v[0], where, f.name), to_float(v[1], where, f.name), to_float(v[2], where, f.name)};
        case pb::FieldKind::object_list:
        case pb::FieldKind::effect_list: {
            if (!v.is_array()) return expects();
            std::vector<pb::GameObject*> list;
            for (const json& e : v) list.push_back(object_ref(e, f.kind));
            return list;
        }
        case pb::FieldKind::record_list: {
            if (!v.is_array()) return expects();
            std::vector<pb::RecordValue> records;
            for (std::size_t i = 0; i < v.size(); ++i) {
                // Errors within a record name the record too: the second one of a field "goals"
                // might be at objects[12].components[0].fields.goals[1].
                const std::string rw = where + ".fields." + f.name + "[" + std::to_string(i) + "]";
                if (!v[i].is_object()) fail(rw, "expected an object");
                pb::RecordValue rec;
                for (auto it = v[i].begin(); it != v[i].end(); ++it) {
                    // Only members present in the JSON end up in the record; one that is left out
                    // has no entry in rec.fields, and the code that takes the record must cope
                    // with that.
                    const pb::FieldInfo* rf = nullptr;
                    for (const auto& candidate : f.record_fields)
                        if (candidate.name == it.key()) rf = &candidate;
                    if (!rf) fail(rw, "unknown field " + quoted(it.key()));
                    // Recursion lets a member be of any kind convert() knows, including another
                    // list of records. The owner stays the same, so names are resolved from the
                    // same object throughout.
                    rec.fields[rf->name] = convert(*rf, it.value(), {at.build, at.engine, rw, at.owner});
                }
                records.push_back(std::move(rec));
            }
            return records;
        }
        // The kinds left over are object and the single component kinds. All are written as one
        // object name or null, and f.kind decides which component the object must have.
        default: return object_ref(v, f.kind);
    }
}

}  // namespace pb_engine::scene_parts
