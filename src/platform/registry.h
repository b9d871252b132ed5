// The component registry: the one piece of reflection the engine has. Each behaviour class registers
// its type name as scenes spell it, its scene fields and its button actions. The scene loader and
// button bindings use nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/object.h"

namespace pb {

// Binds scene names to members and methods of C++ classes, with the member types erased.
// Registry::add stores a BehaviourType and returns a TypeBuilder that appends fields and actions
// to that stored entry. Each field pairs a kind, deduced at compile time from the member's type,
// with a setter that takes a FieldValue and writes the member through assign. Record lists go
// through the same setters, one record at a time, using the fields a RecordBuilder collected.
enum class FieldKind {
    boolean, integer, number, string, vec3,
    object, button, image, text, audio_source, animator, camera, rigidbody, effect,
    object_list, effect_list, record_list
};

[[nodiscard]] const char* field_kind_name(FieldKind kind);

struct FieldInfo;
// A record is one entry of a record list: its fields by name, already converted.
struct RecordValue;
using FieldValue = std::variant<bool, std::int64_t, double, std::string, Vec3, GameObject*,
                                std::vector<GameObject*>, std::vector<RecordValue>>;
// Declared ahead of FieldValue because the two refer to each other: a value can hold a vector of
// records, and a record holds values.
struct RecordValue {
    std::map<std::string, FieldValue> fields;
};

struct FieldInfo {
    std::string name;
    FieldKind kind;
    // The target must be a Behaviour pointer for a behaviour's field but a pointer to the record
    // itself for a record's field. The void pointer hides the difference, so passing the wrong one
    // compiles.
    std::function<void(void* target, const FieldValue&)> set;
    std::vector<FieldInfo> record_fields;  // for record_list
};

struct ActionInfo {
    std::string name;
    // Downcasts without a check, so the behaviour passed in must be of the class that registered
    // the action.
    std::function<void(Behaviour&)> call;
};

struct BehaviourType {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;

    [[nodiscard]] const FieldInfo* field(std::string_view n) const;
    [[nodiscard]] const ActionInfo* action(std::string_view n) const;
};

namespace detail {
// bool is tested first because it also counts as an integral type. An int32 member gives integer
// and a float gives number. The final assertion depends on M, so it stops compilation only when an
// unsupported member type is actually used.
template <class M>
constexpr FieldKind kind_of() {
    if constexpr (std::is_same_v<M, bool>) return FieldKind::boolean;
    else if constexpr (std::is_integral_v<M>) return FieldKind::integer;
    else if constexpr (std::is_floating_point_v<M>) return FieldKind::number;
    else if constexpr (std::is_same_v<M, std::string>) return FieldKind::string;
    else if constexpr (std::is_same_v<M, Vec3>) return FieldKind::vec3;
    else if constexpr (std::is_same_v<M, GameObject*>) return FieldKind::object;
    else if constexpr (std::is_same_v<M, Button*>) return FieldKind::button;
    else if constexpr (std::is_same_v<M, Image*>) return FieldKind::image;
    else if constexpr (std::is_same_v<M, Text*>) return FieldKind::text;
    else if constexpr (std::is_same_v<M, AudioSource*>) return FieldKind::audio_source;
    else if constexpr (std::is_same_v<M, Animator*>) return FieldKind::animator;
    else if constexpr (std::is_same_v<M, Camera*>) return FieldKind::camera;
    else if constexpr (std::is_same_v<M, Rigidbody*>) return FieldKind::rigidbody;
    else if constexpr (std::is_same_v<M, Effect*>) return FieldKind::effect;
    else if constexpr (std::is_same_v<M, std::vector<GameObject*>>) return FieldKind::object_list;
    else if constexpr (std::is_same_v<M, std::vector<Effect*>>) return FieldKind::effect_list;
    else static_assert(sizeof(M) == 0, "unsupported scene field type");
}

// Reads the one alternative that matches the member's type and converts nothing between
// alternatives: a float member needs a double, and an int64 given to it makes std::get throw
// std::bad_variant_access. A type added to kind_of needs a matching branch here.
template <class M>
void assign(M& member, const FieldValue& v) {
    if constexpr (std::is_same_v<M, bool>) member = std::get<bool>(v);
    else if constexpr (std::is_integral_v<M>) member = static_cast<M>(std::get<std::int64_t>(v));
    else if constexpr (std::is_floating_point_v<M>) member = static_cast<M>(std::get<double>(v));
    else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, Vec3> ||
                       std::is_same_v<M, std::vector<GameObject*>>)
        member = std::get<M>(v);
    else if constexpr (std::is_same_v<M, GameObject*>) member = std::get<GameObject*>(v);
    else if constexpr (std::is_same_v<M, std::vector<Effect*>>) {
        member.clear();
        // Keeps one entry per object, so indexes match the source list: an object with an effect,
        // a null and an object without one give three entries, the last two null.
        for (GameObject* o : std::get<std::vector<GameObject*>>(v)) member.push_back(o ? o->effect() : nullptr);
    } else {
        // Component members arrive as the object that owns the component. The slot is read now, so
        // the component must be added before the field is set; an empty slot gives null.
        GameObject* o = std::get<GameObject*>(v);
        if (!o) {
            member = nullptr;
            return;
        }
        if constexpr (std::is_same_v<M, Button*>) member = o->button();
        else if constexpr (std::is_same_v<M, Image*>) member = o->image();
        else if constexpr (std::is_same_v<M, Text*>) member = o->text();
        else if constexpr (std::is_same_v<M, AudioSource*>) member = o->audio();
        else if constexpr (std::is_same_v<M, Animator*>) member = o->animator();
        else if constexpr (std::is_same_v<M, Camera*>) member = o->camera();
        else if constexpr (std::is_same_v<M, Rigidbody*>) member = o->rigidbody();
        else if constexpr (std::is_same_v<M, Effect*>) member = o->effect();
    }
}
}  // namespace detail

// Describes the fields of a plain record type used in record lists (for example a shop entry).
template <class R>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& field(std::string name, M R::*member) {
        // The setter casts the target straight to R, with no step through Behaviour, since records
        // are plain types.
        fields_.push_back({std::move(name), detail::kind_of<M>(),
                           [member](void* t, const FieldValue& v) { detail::assign(static_cast<R*>(t)->*member, v); },
                           {}});
        return *this;
    }
    [[nodiscard]] const std::vector<FieldInfo>& fields() const { return fields_; }

private:
    std::vector<FieldInfo> fields_;
};

template <class T>
class TypeBuilder {
public:
    // Keeps a reference, so the type must outlive the builder.
    explicit TypeBuilder(BehaviourType& type) : type_(type) {}

    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        type_.fields.push_back({std::move(name), detail::kind_of<M>(),
                                [member](void* t, const FieldValue& v) {
                                    // Goes through Behaviour first because that is the pointer
                                    // type the caller erased. Casting void straight to T would
                                    // skip the address adjustment needed when Behaviour is not at
                                    // the start of T.
                                    detail::assign(static_cast<T*>(static_cast<Behaviour*>(t))->*member, v);
                                },
                                {}});
        return *this;
    }

    // A list of records, each described by the builder.
    template <class R>
    TypeBuilder& records(std::string name, std::vector<R> T::*member, const RecordBuilder<R>& desc) {
        // Copied into both the setter and the field description, so the RecordBuilder may be a
        // temporary.
        std::vector<FieldInfo> rf = desc.fields();
        type_.fields.push_back({std::move(name), FieldKind::record_list,
                                [member, rf](void* t, const FieldValue& v) {
                                    auto& list = static_cast<T*>(static_cast<Behaviour*>(t))->*member;
                                    // Setting the field replaces the earlier list instead of
                                    // adding to it.
                                    list.clear();
                                    for (const RecordValue& rec : std::get<std::vector<RecordValue>>(v)) {
                                        // Value-initialised so that fields the scene leaves out
                                        // keep the defaults of R. If R has a price of 10 and a
                                        // count of 1 and the record names only price 50, the entry
                                        // holds 50 and 1.
                                        R r{};
                                        for (const FieldInfo& f : rf) {
                                            // Looks up by described name, so names in the record
                                            // that the builder never described are ignored.
                                            auto it = rec.fields.find(f.name);
                                            if (it != rec.fields.end()) f.set(&r, it->second);
                                        }
                                        list.push_back(std::move(r));
                                    }
                                },
                                rf});
        return *this;
    }

    TypeBuilder& action(std::string name, void (T::*method)()) {
        type_.actions.push_back({std::move(name), [method](Behaviour& b) { (static_cast<T&>(b).*method)(); }});
        return *this;
    }

private:
    BehaviourType& type_;
};

class Registry {
public:
    // Throws std::logic_error for a name already registered: two classes cannot share a scene name.
    template <class T>
    TypeBuilder<T> add(std::string type_name) {
        // Requires T to be default-constructible; other classes pass their own make function.
        return add<T>(std::move(type_name), [] { return std::make_unique<T>(); });
    }
    // The same, for a class that several type names share: `make` builds the one of this name.
    template <class T>
    TypeBuilder<T> add(std::string type_name, std::function<std::unique_ptr<T>()> make) {
        // Checked before anything is built, so a refused name leaves the existing entry as it was.
        if (types_.count(type_name)) throw std::logic_error("behaviour type registered twice: " + type_name);
        auto type = std::make_unique<BehaviourType>();
        type->name = type_name;
        // Wraps make so that the caller receives ownership as a Behaviour, whatever T is.
        type->create = [make = std::move(make)] { return std::unique_ptr<Behaviour>(make()); };
        // Taken before the pointer moves into the map; the object itself stays where it is, so the
        // builder can go on filling it.
        BehaviourType& ref = *type;
        types_[std::move(type_name)] = std::move(type);
        return TypeBuilder<T>(ref);
    }
    [[nodiscard]] const BehaviourType* find(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> names() const;

private:
    // The transparent comparator allows lookup by string_view without building a string. Each type
    // has its own allocation, so its address holds while others are added.
    std::map<std::string, std::unique_ptr<BehaviourType>, std::less<>> types_;
};

}  // namespace pb
