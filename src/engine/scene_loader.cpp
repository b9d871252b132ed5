#include "engine/scene_loader.h"

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/engine.h"
#include "base/json_file.h"
#include "platform/registry.h"

namespace pb_engine {
namespace {

using nlohmann::json;

struct LoadError {
    std::string where;
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& message) { throw LoadError{where, message}; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Every number reaches a float or an int only through these, so a huge value is an error with a
// path rather than a conversion with undefined behaviour.
float to_float(const json& v, const std::string& where, const std::string& key) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        fail(where, quoted(key) + " is out of range: " + v.dump());
    return static_cast<float>(d);
}

int to_int(const json& v, const std::string& where, const std::string& key, int min, int max) {
    const double d = v.get<double>();
    if (!(d >= min && d <= max))
        fail(where, quoted(key) + " expects a number from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", found " + v.dump());
    return static_cast<int>(d);
}

const char* type_name_of(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

// Reads the keys of one JSON object, and at the end reports any key nobody asked for.
class Reader {
public:
    Reader(const json& j, std::string where) : j_(j), where_(std::move(where)) {
        if (!j_.is_object()) fail(where_, std::string("expected an object, found ") + type_name_of(j_));
    }
    [[nodiscard]] const std::string& where() const { return where_; }
    const json* get(const std::string& key) {
        used_.insert(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    bool boolean(const std::string& key, bool fallback) {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_boolean()) wrong(key, "a boolean", *v);
        return v->get<bool>();
    }
    float number(const std::string& key, float fallback) {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_number()) wrong(key, "a number", *v);
        return to_float(*v, where_, key);
    }
    int whole(const std::string& key, int fallback, int min, int max) {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_number()) wrong(key, "a number", *v);
        return to_int(*v, where_, key, min, max);
    }
    std::string string(const std::string& key, const std::string& fallback) {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_string()) wrong(key, "a string", *v);
        return v->get<std::string>();
    }
    pb::Vec3 vec3(const std::string& key, pb::Vec3 fallback) {
        const json* v = get(key);
        if (!v) return fallback;
        return to_vec3(*v, key);
    }
    std::pair<float, float> pair(const std::string& key, std::pair<float, float> fallback) {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
            wrong(key, "an [x, y] array", *v);
        return {to_float((*v)[0], where_, key), to_float((*v)[1], where_, key)};
    }
    pb::Color color(const std::string& key, pb::Color fallback) {
        const json* v = get(key);
        if (!v) return fallback;
        return to_color(*v, key);
    }
    pb::Vec3 to_vec3(const json& v, const std::string& key) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            wrong(key, "an [x, y, z] array", v);
        return {to_float(v[0], where_, key), to_float(v[1], where_, key), to_float(v[2], where_, key)};
    }
    pb::Color to_color(const json& v, const std::string& key) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                auto byte = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
                return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            }
        } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            bool ok = true;
            for (const auto& e : v) ok = ok && e.is_number();
            if (ok)
                return {to_float(v[0], where_, key), to_float(v[1], where_, key), to_float(v[2], where_, key),
                        v.size() == 4 ? to_float(v[3], where_, key) : 1.0f};
        }
        wrong(key, "a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])", v);
    }
    template <class E>
    E choice(const std::string& key, E fallback, std::initializer_list<std::pair<const char*, E>> options) {
        const json* v = get(key);
        if (!v) return fallback;
        if (v->is_string())
            for (const auto& [n, e] : options)
                if (v->get<std::string>() == n) return e;
        std::string names;
        for (const auto& [n, e] : options) names += (names.empty() ? "" : ", ") + quoted(n);
        wrong(key, "one of " + names, *v);
    }
    void finish() const {
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!used_.count(it.key()) && it.key() != "$path" && it.key() != "$instance")
                fail(where_, "unknown key " + quoted(it.key()));
    }
    [[noreturn]] void wrong(const std::string& key, const std::string& expected, const json& found) const {
        fail(where_, quoted(key) + " expects " + expected + ", found " + type_name_of(found));
    }

private:
    const json& j_;
    std::string where_;
    std::set<std::string> used_;
};

pb::ShapeKind shape_of(Reader& r, pb::ShapeKind fallback) {
    return r.choice<pb::ShapeKind>("shape", fallback,
                                   {{"box", pb::ShapeKind::box}, {"sphere", pb::ShapeKind::sphere},
                                    {"capsule", pb::ShapeKind::capsule}, {"cylinder", pb::ShapeKind::cylinder},
                                    {"plane", pb::ShapeKind::plane}});
}

bool pattern_known(const std::string& name) {
    for (const char* n : pb::render_patterns)
        if (name == n) return true;
    return false;
}

pb::Vec3 size_of(Reader& r, pb::Vec3 fallback) {
    const json* v = r.get("size");
    if (!v) return fallback;
    if (v->is_number()) {
        const float d = to_float(*v, r.where(), "size");
        return {d, d, d};
    }
    return r.to_vec3(*v, "size");
}

struct PendingBehaviour {
    pb::Behaviour* behaviour;
    const pb::GameObject* owner;
    const pb::BehaviourType* type;
    const json* fields;
    std::string where;
};
struct PendingBinding {
    std::vector<std::function<void()>>* list;
    const pb::GameObject* owner;
    std::string binding;
    std::string where;
};

struct Build {
    std::vector<std::unique_ptr<json>> documents;  // the expanded trees that pending fields point into
    std::vector<std::unique_ptr<pb::GameObject>> objects;
    std::unordered_map<std::string, std::vector<pb::GameObject*>> by_name;
    std::vector<PendingBehaviour> behaviours;
    std::vector<PendingBinding> bindings;
    std::set<const pb::GameObject*> instance_roots;  // the root object of every prefab use
};

void read_builtins(Reader& r, pb::GameObject& o, Build& build) {
    if (const json* c = r.get("collider")) {
        Reader cr(*c, r.where() + ".collider");
        auto& col = o.add<pb::Collider>();
        col.shape = shape_of(cr, pb::ShapeKind::box);
        col.size = size_of(cr, {1, 1, 1});
        col.center = cr.vec3("center", {});
        col.trigger = cr.boolean("trigger", false);
        col.friction = cr.number("friction", col.friction);
        col.restitution = cr.number("restitution", col.restitution);
        col.set_enabled(cr.boolean("enabled", true));
        cr.finish();
    }
    if (const json* c = r.get("body")) {
        Reader br(*c, r.where() + ".body");
        auto& rb = o.add<pb::Rigidbody>();
        rb.kind = br.choice<pb::BodyKind>("kind", pb::BodyKind::dynamic,
                                          {{"dynamic", pb::BodyKind::dynamic}, {"kinematic", pb::BodyKind::kinematic}});
        rb.mass = br.number("mass", 1);
        if (rb.mass <= 0) fail(br.where(), "\"mass\" must be above 0");
        rb.linear_damping = br.number("linear_damping", rb.linear_damping);
        rb.angular_damping = br.number("angular_damping", rb.angular_damping);
        rb.use_gravity = br.boolean("gravity", true);
        rb.freeze_rotation = br.boolean("freeze_rotation", false);
        const pb::Vec3 v = br.vec3("velocity", {});
        if (v != pb::Vec3{}) rb.set_velocity(v);
        br.finish();
    }
    if (const json* c = r.get("render")) {
        Reader rr(*c, r.where() + ".render");
        auto& ren = o.add<pb::Renderer>();
        ren.shape = shape_of(rr, pb::ShapeKind::box);
        ren.size = size_of(rr, {1, 1, 1});
        ren.color = rr.color("color", ren.color);
        ren.casts_shadow = rr.boolean("shadow", true);
        ren.pattern = rr.string("pattern", "");
        if (!ren.pattern.empty() && !pattern_known(ren.pattern)) {
            std::string names;
            for (const char* n : pb::render_patterns) names += (names.empty() ? "" : ", ") + quoted(n);
            fail(rr.where(), "unknown pattern \"" + ren.pattern + "\", expected one of " + names);
        }
        ren.accent = rr.color("accent", ren.accent);
        ren.set_enabled(rr.boolean("enabled", true));
        rr.finish();
    }
    if (const json* c = r.get("camera")) {
        Reader cr(*c, r.where() + ".camera");
        auto& cam = o.add<pb::Camera>();
        cam.set_enabled(cr.boolean("enabled", true));
        cam.depth = cr.whole("depth", 0, -1000000, 1000000);
        cam.field_of_view = cr.number("fov", cam.field_of_view);
        cam.near_plane = cr.number("near", cam.near_plane);
        cam.far_plane = cr.number("far", cam.far_plane);
        cam.background = cr.color("background", cam.background);
        cr.finish();
    }
    if (const json* c = r.get("audio")) {
        Reader ar(*c, r.where() + ".audio");
        auto& a = o.add<pb::AudioSource>();
        a.clip = ar.string("clip", "");
        a.loop = ar.boolean("loop", false);
        a.play_on_enable = ar.boolean("play_on_enable", false);
        a.volume = ar.number("volume", 1);
        // Set directly: a source disabled in the scene must not count as switched off by the game.
        const bool enabled = ar.boolean("enabled", true);
        if (!enabled) a.set_enabled(false);
        ar.finish();
    }
    if (const json* c = r.get("animator")) {
        Reader ar(*c, r.where() + ".animator");
        auto& anim = o.add<pb::Animator>();
        anim.set_enabled(ar.boolean("enabled", true));
        anim.shows_children = ar.boolean("shows_children", false);
        if (const json* sway = ar.get("sway")) {
            Reader sr(*sway, ar.where() + ".sway");
            anim.sway_axis = sr.vec3("axis", anim.sway_axis);
            anim.sway_distance = sr.number("distance", 1);
            anim.sway_period = sr.number("period", anim.sway_period);
            if (anim.sway_period <= 0) fail(sr.where(), "\"period\" must be above 0");
            sr.finish();
        }
        ar.finish();
    }
    if (const json* c = r.get("effect")) {
        Reader er(*c, r.where() + ".effect");
        auto& e = o.add<pb::Effect>();
        e.color = er.color("color", e.color);
        e.play_on_start = er.boolean("play_on_start", true);
        e.set_enabled(er.boolean("enabled", true));
        er.finish();
    }
    if (const json* c = r.get("ui")) {
        Reader ur(*c, r.where() + ".ui");
        auto& ui = o.add<pb::UIElement>();
        std::tie(ui.anchor_x, ui.anchor_y) = ur.pair("anchor", {0.5f, 0.5f});
        std::tie(ui.offset_x, ui.offset_y) = ur.pair("offset", {0, 0});
        std::tie(ui.width, ui.height) = ur.pair("size", {100, 100});
        ui.stretch = ur.boolean("stretch", false);
        ui.order = ur.whole("order", 0, -1000000, 1000000);
        ur.finish();
    }
    if (const json* c = r.get("image")) {
        Reader ir(*c, r.where() + ".image");
        auto& img = o.add<pb::Image>();
        img.color = ir.color("color", img.color);
        img.fill_amount = ir.number("fill", 1);
        img.set_enabled(ir.boolean("enabled", true));
        ir.finish();
    }
    if (const json* c = r.get("text")) {
        Reader tr(*c, r.where() + ".text");
        auto& t = o.add<pb::Text>();
        t.text = tr.string("text", "");
        t.font_size = tr.number("size", t.font_size);
        t.color = tr.color("color", t.color);
        t.align = tr.choice<pb::Text::Align>("align", pb::Text::Align::center,
                                             {{"left", pb::Text::Align::left}, {"center", pb::Text::Align::center},
                                              {"right", pb::Text::Align::right}});
        tr.finish();
    }
    if (const json* c = r.get("button")) {
        Reader br(*c, r.where() + ".button");
        auto& b = o.add<pb::Button>();
        b.interactable = br.boolean("interactable", true);
        if (const json* keys = br.get("keys")) {
            if (!keys->is_array()) br.wrong("keys", "an array of key names", *keys);
            for (std::size_t i = 0; i < keys->size(); ++i) {
                const json& k = (*keys)[i];
                auto key = k.is_string() ? pb::key_from_name(k.get<std::string>()) : std::nullopt;
                if (!key) fail(br.where() + ".keys[" + std::to_string(i) + "]", "unknown key name " + k.dump());
                b.shortcuts.push_back(*key);
            }
        }
        for (auto [key, list] : {std::pair{"on_press", &b.on_press}, std::pair{"on_release", &b.on_release},
                                 std::pair{"on_click", &b.on_click}}) {
            const json* v = br.get(key);
            if (!v) continue;
            if (!v->is_array()) br.wrong(key, "an array of \"object.component.action\" bindings", *v);
            for (std::size_t i = 0; i < v->size(); ++i) {
                const std::string where = br.where() + "." + key + "[" + std::to_string(i) + "]";
                if (!(*v)[i].is_string()) fail(where, "expected an \"object.component.action\" binding");
                build.bindings.push_back({list, &o, (*v)[i].get<std::string>(), where});
            }
        }
        br.finish();
    }
}

void build_object(const json& node, pb::GameObject* parent, Engine& engine, Build& build) {
    const std::string where = node.value("$path", std::string("?"));
    Reader r(node, where);
    const json* name = r.get("name");
    if (!name || !name->is_string() || name->get<std::string>().empty()) fail(where, "every object needs a \"name\"");
    auto obj = std::make_unique<pb::GameObject>(engine, name->get<std::string>());
    pb::GameObject& o = *obj;
    build.by_name[o.name()].push_back(&o);
    if (node.contains("$instance")) build.instance_roots.insert(&o);
    build.objects.push_back(std::move(obj));
    if (parent) o.transform().set_parent(&parent->transform());

    o.set_tag(r.string("tag", "Untagged"));
    const bool active = r.boolean("active", true);
    o.transform().set_local_position(r.vec3("position", {}));
    o.transform().set_local_euler(r.vec3("rotation", {}));
    o.transform().set_local_scale(r.vec3("scale", {1, 1, 1}));
    read_builtins(r, o, build);

    if (const json* comps = r.get("components")) {
        if (!comps->is_array()) r.wrong("components", "an array", *comps);
        for (std::size_t i = 0; i < comps->size(); ++i) {
            const std::string cw = where + ".components[" + std::to_string(i) + "]";
            Reader cr((*comps)[i], cw);
            const std::string type_name = cr.string("type", "");
            const pb::BehaviourType* type = engine.registry().find(type_name);
            if (!type) fail(cw, "unknown component " + quoted(type_name));
            const json* fields = cr.get("fields");
            if (fields && !fields->is_object()) cr.wrong("fields", "an object", *fields);
            const bool enabled = cr.boolean("enabled", true);
            cr.finish();
            pb::Behaviour& b = o.add_behaviour(type->create(), type->name);
            b.set_enabled(enabled);
            build.behaviours.push_back({&b, &o, type, fields, cw});
        }
    }
    if (const json* children = r.get("children")) {
        if (!children->is_array()) r.wrong("children", "an array", *children);
        for (const json& child : *children) build_object(child, &o, engine, build);
    }
    r.get("prefab");
    r.get("overrides");
    r.finish();
    // Set last so that children are built under an inactive parent without side effects.
    if (!active) o.set_active(false);
}

bool within(const pb::GameObject& o, const pb::GameObject& root) {
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &root) return true;
    return false;
}

// A name several objects share still means one object from inside a prefab use that holds exactly one
// of them: the innermost use around the referring object decides, so a prefab placed twice keeps its
// own references.
pb::GameObject* resolve(const Build& build, const Engine& engine, const std::string& name, const std::string& where,
                        const std::string& what, const pb::GameObject* from) {
    auto it = build.by_name.find(name);
    if (it != build.by_name.end()) {
        const std::vector<pb::GameObject*>& all = it->second;
        if (all.size() == 1) return all.front();
        for (const pb::Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
            const pb::GameObject& scope = t->object();
            if (!build.instance_roots.count(&scope)) continue;
            std::vector<pb::GameObject*> inside;
            for (pb::GameObject* o : all)
                if (within(*o, scope)) inside.push_back(o);
            if (inside.size() == 1) return inside.front();
            if (inside.size() > 1) break;
        }
        fail(where, what + ": the name " + quoted(name) + " is used by " + std::to_string(all.size()) + " objects");
    }
    for (const auto& o : engine.objects())
        if (o->name() == name && !o->destroyed()) return o.get();  // a survivor of an earlier scene
    fail(where, what + ": no object named " + quoted(name));
}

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

pb::FieldValue convert(const pb::FieldInfo& f, const json& v, const Build& build, const Engine& engine,
                       const std::string& where, const pb::GameObject* from) {
    const std::string what = "field " + quoted(f.name);
    auto expects = [&]() -> pb::FieldValue {
        fail(where, what + " expects " + pb::field_kind_name(f.kind) + ", found " + type_name_of(v));
    };
    auto object_ref = [&](const json& e, pb::FieldKind kind) -> pb::GameObject* {
        if (e.is_null()) return nullptr;
        if (!e.is_string()) expects();
        pb::GameObject* o = resolve(build, engine, e.get<std::string>(), where, what, from);
        if (!has_component(*o, kind)) fail(where, what + ": object " + quoted(o->name()) + " has no " + component_noun(kind));
        return o;
    };
    switch (f.kind) {
        case pb::FieldKind::boolean:
            if (!v.is_boolean()) return expects();
            return v.get<bool>();
        case pb::FieldKind::integer:
            if (!v.is_number_integer()) return expects();
            // Integer members are int; an unsigned beyond 63 bits is no int64 either.
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > INT32_MAX
                                       : v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX)
                fail(where, what + " expects an integer from -2147483648 to 2147483647, found " + v.dump());
            return v.get<std::int64_t>();
        case pb::FieldKind::number:
            if (!v.is_number()) return expects();
            return static_cast<double>(to_float(v, where, f.name));
        case pb::FieldKind::string:
            if (!v.is_string()) return expects();
            return v.get<std::string>();
        case pb::FieldKind::vec3:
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
                const std::string rw = where + ".fields." + f.name + "[" + std::to_string(i) + "]";
                if (!v[i].is_object()) fail(rw, "expected an object");
                pb::RecordValue rec;
                for (auto it = v[i].begin(); it != v[i].end(); ++it) {
                    const pb::FieldInfo* rf = nullptr;
                    for (const auto& candidate : f.record_fields)
                        if (candidate.name == it.key()) rf = &candidate;
                    if (!rf) fail(rw, "unknown field " + quoted(it.key()));
                    rec.fields[rf->name] = convert(*rf, it.value(), build, engine, rw, from);
                }
                records.push_back(std::move(rec));
            }
            return records;
        }
        default: return object_ref(v, f.kind);
    }
}

void bind(PendingBinding& p, const Build& build, const Engine& engine) {
    const std::string& s = p.binding;
    const auto last = s.rfind('.');
    const auto first = last == std::string::npos ? std::string::npos : s.rfind('.', last - 1);
    if (first == std::string::npos || first == 0 || last == first + 1 || last + 1 == s.size())
        fail(p.where, "binding " + quoted(s) + " is not of the form \"object.component.action\"");
    const std::string object_name = s.substr(0, first);
    const std::string type_name = s.substr(first + 1, last - first - 1);
    const std::string action_name = s.substr(last + 1);
    pb::GameObject* o = resolve(build, engine, object_name, p.where, "binding " + quoted(s), p.owner);
    const pb::BehaviourType* type = engine.registry().find(type_name);
    if (!type) fail(p.where, "binding " + quoted(s) + ": unknown component " + quoted(type_name));
    pb::Behaviour* target = nullptr;
    for (const auto& b : o->behaviours())
        if (b->type_name() == type_name) target = b.get();
    if (!target) fail(p.where, "binding " + quoted(s) + ": object " + quoted(object_name) + " has no " + quoted(type_name));
    const pb::ActionInfo* action = type->action(action_name);
    if (!action) fail(p.where, "binding " + quoted(s) + ": " + quoted(type_name) + " has no action " + quoted(action_name));
    p.list->push_back([target, call = action->call] { call(*target); });
}

// Merges a patch onto a base object (see the header for the rules). The patch is used up.
void merge(json& base, json&& patch) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const std::string& key = it.key();
        json& value = it.value();
        if (key == "$path" || key == "$instance") continue;
        if (key == "components" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (json& c : value) {
                json* match = nullptr;
                for (json& b : base[key])
                    if (b.is_object() && c.is_object() && b.value("type", "") == c.value("type", "~")) match = &b;
                if (match) merge(*match, std::move(c));
                else base[key].push_back(std::move(c));
            }
        } else if (key == "children" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (json& c : value) {
                json* match = nullptr;
                for (json& b : base[key])
                    if (b.is_object() && c.is_object() && c.contains("name") && b.value("name", "") == c.value("name", "~"))
                        match = &b;
                if (match) merge(*match, std::move(c));
                else base[key].push_back(std::move(c));
            }
        } else if (value.is_object() && base.contains(key) && base[key].is_object()) {
            merge(base[key], std::move(value));
        } else {
            base[key] = std::move(value);
        }
    }
}

// Gives each use of a prefab its own object names: "@" in a string of the prefab stands for the name
// of the use, so that a section placed twice has no shared names and its references stay inside.
void name_the_use(json& node, const std::string& use) {
    if (node.is_string()) {
        std::string s = node.get<std::string>();
        if (s.find('@') == std::string::npos) return;
        for (auto at = s.find('@'); at != std::string::npos; at = s.find('@', at + use.size())) s.replace(at, 1, use);
        node = s;
    } else if (node.is_array() || node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!node.is_object() || it.key() != "$path") name_the_use(*it, use);
    }
}

json* find_descendant(json& node, const std::string& name) {
    if (!node.contains("children") || !node["children"].is_array()) return nullptr;
    for (json& c : node["children"]) {
        if (c.is_object() && c.value("name", "") == name) return &c;
        if (json* d = find_descendant(c, name)) return d;
    }
    return nullptr;
}

std::string chain_text(const std::vector<std::string>& chain, const std::string& last) {
    std::string out;
    for (const std::string& name : chain) out += quoted(name) + " -> ";
    return out + quoted(last);
}

}  // namespace

SceneLoader::SceneLoader(Engine& engine, std::filesystem::path scene_dir)
    : engine_(engine), scene_dir_(std::move(scene_dir)) {}

const json& SceneLoader::prefab(const std::string& name, const std::string& path) {
    auto it = prefabs_.find(name);
    if (it != prefabs_.end()) return it->second;
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        fail(path, "prefab name " + quoted(name) + " may hold only a-z, 0-9 and _");
    const auto file = scene_dir_ / "prefabs" / (name + ".json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) fail(path, "no prefab " + quoted(name) + " (looked for prefabs/" + name + ".json)");
    std::string why;
    std::optional<json> doc = pb_base::read_json_file(file, pb_base::JsonLimits{}, &why);
    if (!doc) fail(path, "prefab " + quoted(name) + ": prefabs/" + name + ".json: " + why);
    if (!doc->is_object()) fail(path, "prefab " + quoted(name) + " is not a JSON object");
    return prefabs_.emplace(name, std::move(*doc)).first->second;
}

// Works in place: each node of the file is visited once and a prefab is copied once per use, so
// the cost follows the size of the expanded scene, which `max_objects` bounds.
void SceneLoader::expand(json& node, const std::string& path, Expansion& x) {
    if (!node.is_object()) fail(path, std::string("expected an object, found ") + type_name_of(node));
    if (x.depth >= max_object_depth) fail(path, "objects nest more than " + std::to_string(max_object_depth) + " deep");
    if (++x.objects > max_objects) fail(path, "the scene expands to more than " + std::to_string(max_objects) + " objects");
    ++x.depth;
    auto expand_children = [&](json& owner, const std::string& at) {
        const auto kids = owner.find("children");
        if (kids == owner.end()) return;
        if (!kids->is_array()) fail(at, std::string("\"children\" expects an array, found ") + type_name_of(*kids));
        for (std::size_t i = 0; i < kids->size(); ++i) expand((*kids)[i], at + ".children[" + std::to_string(i) + "]", x);
    };
    const auto use = node.find("prefab");
    if (use == node.end()) {
        node["$path"] = path;
        expand_children(node, path);
        --x.depth;
        return;
    }
    if (!use->is_string()) fail(path, "\"prefab\" expects a prefab name");
    const std::string name = use->get<std::string>();
    for (const std::string& outer : x.prefabs)
        if (outer == name) fail(path, "prefab " + quoted(name) + " uses itself: " + chain_text(x.prefabs, name));
    if (x.prefabs.size() >= max_prefab_depth)
        fail(path, "prefabs nest more than " + std::to_string(max_prefab_depth) + " deep: " + chain_text(x.prefabs, name));
    json out = prefab(name, path);
    x.prefabs.push_back(name);
    --x.depth;  // the prefab's root stands in for this node
    --x.objects;
    expand(out, path + " (prefab " + quoted(name) + ")", x);
    ++x.depth;
    x.prefabs.pop_back();

    json overrides;
    if (const auto ov = node.find("overrides"); ov != node.end()) overrides = std::move(*ov);
    node.erase("prefab");
    node.erase("overrides");
    expand_children(node, path);
    merge(out, std::move(node));
    if (!overrides.is_null()) {
        if (!overrides.is_object()) fail(path, "\"overrides\" expects an object of object names");
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            json* target = find_descendant(out, it.key());
            if (!target) fail(path + ".overrides", "prefab " + quoted(name) + " has no object " + quoted(it.key()));
            if (!it.value().is_object()) fail(path + ".overrides." + it.key(), "expected an object");
            merge(*target, std::move(it.value()));
        }
    }
    if (out.contains("name") && out["name"].is_string()) {
        const std::string use_name = out["name"].get<std::string>();
        name_the_use(out, use_name);
        out["name"] = use_name;  // a use named "@Inner" inside another prefab keeps its "@" for the outer use
    }
    out["$path"] = path;
    out["$instance"] = true;
    node = std::move(out);
    --x.depth;
}

std::unique_ptr<LoadedScene> SceneLoader::load(const std::filesystem::path& file, std::string* error) {
    const std::string label = pb_base::escape_controls(file.filename().string());
    std::string why;
    std::optional<json> doc = pb_base::read_json_file(file, pb_base::JsonLimits{}, &why);
    if (!doc) {
        if (error) *error = label + ": " + pb_base::escape_controls(why);
        return nullptr;
    }
    return load_json(std::move(*doc), label, error);
}

std::unique_ptr<LoadedScene> SceneLoader::load_json(const json& doc, const std::string& label, std::string* error) {
    return load_json(json(doc), label, error);
}

std::unique_ptr<LoadedScene> SceneLoader::load_json(json&& doc, const std::string& label, std::string* error) {
    Build build;
    auto scene = std::make_unique<LoadedScene>();
    try {
        Reader top(doc, "top level");
        scene->name = top.string("name", label);
        const json* objects = top.get("objects");
        if (!objects || !objects->is_array()) fail("top level", "\"objects\" must be an array");
        top.finish();
        Expansion x;
        for (std::size_t i = 0; i < objects->size(); ++i) {
            // The document is ours: each top-level object moves out of it, is expanded in place and
            // then stays alive for the fields that point into it.
            build.documents.push_back(std::make_unique<json>(std::move(doc["objects"][i])));
            expand(*build.documents.back(), "objects[" + std::to_string(i) + "]", x);
            build_object(*build.documents.back(), nullptr, engine_, build);
        }
        for (PendingBehaviour& p : build.behaviours) {
            if (!p.fields) continue;
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                const pb::FieldInfo* f = p.type->field(it.key());
                if (!f) fail(p.where, "unknown field " + quoted(it.key()));
                f->set(p.behaviour, convert(*f, it.value(), build, engine_, p.where, p.owner));
            }
        }
        for (PendingBinding& b : build.bindings) bind(b, build, engine_);
    } catch (const LoadError& e) {
        if (error) *error = label + ": " + pb_base::escape_controls(e.where + ": " + e.message);
        return nullptr;
    } catch (const std::exception& e) {
        // Every case has its own message above; this keeps a missed one an error, not a crash.
        if (error) *error = label + ": " + pb_base::escape_controls(e.what());
        return nullptr;
    }
    scene->objects = std::move(build.objects);
    return scene;
}

bool check_scenes(Engine& engine, const std::filesystem::path& dir, std::string* first_error, const SceneCheck& check) {
    engine.set_scene_dir(dir);
    if (engine.catalogue().empty()) {
        if (first_error) *first_error = dir.string() + ": no scene files";
        return false;
    }
    SceneLoader loader(engine, dir);
    for (const auto& [index, file] : engine.catalogue()) {
        std::string err;
        const auto scene = loader.load(file, &err);
        if (scene && check) {
            const std::string problem = check(*scene);
            if (!problem.empty()) err = file.filename().string() + ": " + problem;
        }
        if (!scene || !err.empty()) {
            if (first_error) *first_error = err;
            return false;
        }
    }
    return true;
}

}  // namespace pb_engine
