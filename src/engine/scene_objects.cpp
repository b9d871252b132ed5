/*
 * Builds one scene node and its descendants into game objects with their components.
 * build_object() makes the object, places it, lets read_builtins() add the platform's components,
 * adds the behaviours and then calls itself for the children. Whatever may name an object that
 * does not exist yet (behaviour fields, button bindings, camera sights) is only noted in Build,
 * and the loader settles it once the tree is complete. Each JSON object has its own Reader, which
 * carries the path for errors; its keys must all be asked for before finish() is called.
 */
#include <optional>
#include <tuple>

#include "engine/engine.h"
#include "engine/scene_parts.h"

namespace pb_engine::scene_parts {
namespace {

// Shared by "collider" and "render", so both accept the same shape names.
pb::ShapeKind shape_of(Reader& r, pb::ShapeKind fallback) {
    return r.choice<pb::ShapeKind>("shape", fallback,
                                   {{"box", pb::ShapeKind::box}, {"sphere", pb::ShapeKind::sphere},
                                    {"capsule", pb::ShapeKind::capsule}, {"cylinder", pb::ShapeKind::cylinder},
                                    {"plane", pb::ShapeKind::plane}});
}

// Reads one of a fixed set of names from a platform table, whose length N is deduced from the
// array. A missing key gives the fallback; a value that is no string or not in the table is an
// error that lists the accepted names.
template <class E, std::size_t N>
E named(Reader& r, const std::string& key, E fallback, const std::pair<const char*, E> (&names)[N], const char* what) {
    const json* v = r.get(key);
    if (!v) return fallback;
    // A value that is not a string skips the search and falls through to the error, where it is
    // printed as JSON instead of quoted.
    if (v->is_string())
        for (const auto& [n, e] : names)
            if (v->get<std::string>() == n) return e;
    // Built only on the way to an error, in table order, with the separator put before each name
    // but the first.
    std::string list;
    for (const auto& [n, e] : names) list += (list.empty() ? "" : ", ") + quoted(n);
    fail(r.where(), std::string("unknown ") + what + " " + (v->is_string() ? quoted(v->get<std::string>()) : v->dump()) +
                        ", expected one of " + list);
}

bool pattern_known(const std::string& name) {
    for (const char* n : pb::render_patterns)
        if (name == n) return true;
    return false;
}

// One number stands for all three sides: "size": 2 gives {2, 2, 2}. Anything else must be a
// vector.
pb::Vec3 size_of(Reader& r, pb::Vec3 fallback) {
    const json* v = r.get("size");
    if (!v) return fallback;
    if (v->is_number()) {
        const float d = to_float(*v, r.where(), "size");
        return {d, d, d};
    }
    return r.to_vec3(*v, "size");
}

// Each key present adds one component, and an absent key adds none. Where a fallback is the member
// itself, as for friction, the component type's own default stays; a literal fallback sets the
// default of the scene format here. Nested readers extend the path, so a bad collider in the
// fourth object is reported at objects[3].collider.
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
        // A body at rest gets no set_velocity() call at all; only a velocity other than zero is
        // handed over.
        const pb::Vec3 v = br.vec3("velocity", {});
        if (v != pb::Vec3{}) rb.set_velocity(v);
        br.finish();
    }
    if (const json* c = r.get("render")) {
        Reader rr(*c, r.where() + ".render");
        auto& ren = o.add<pb::Renderer>();
        ren.shape = shape_of(rr, pb::ShapeKind::box);
        // Must be read before "pivot", whose default is worked out from size.y.
        ren.size = size_of(rr, {1, 1, 1});
        ren.color = rr.color("color", ren.color);
        ren.casts_shadow = rr.boolean("shadow", true);
        ren.pattern = rr.string("pattern", "");
        // The name is checked here so that a misspelt pattern stops the load with the list of
        // known ones.
        if (!ren.pattern.empty() && !pattern_known(ren.pattern)) {
            std::string names;
            for (const char* n : pb::render_patterns) names += (names.empty() ? "" : ", ") + quoted(n);
            fail(rr.where(), "unknown pattern \"" + ren.pattern + "\", expected one of " + names);
        }
        ren.accent = rr.color("accent", ren.accent);
        ren.material = named(rr, "material", pb::Material::plain, pb::render_materials, "material");
        ren.limb = named(rr, "limb", pb::Limb::none, pb::render_limbs, "limb");
        // A limb swings from its top unless the scene says where.
        ren.pivot = rr.vec3("pivot", o.transform().local_position() + pb::Vec3{0, ren.size.y / 2, 0});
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
        // The target may be built after this camera, so only its name is kept, along with the
        // camera, its owner and the path for errors. The loader fills in the pointer later, which
        // requires the camera to stay at this address until then.
        if (const json* sight = cr.get("sight")) {
            if (!sight->is_string()) cr.wrong("sight", "an object name", *sight);
            build.sights.push_back({&cam, &o, sight->get<std::string>(), cr.where() + ".sight"});
        }
        if (const json* g = cr.get("glide")) {
            Reader gr(*g, cr.where() + ".glide");
            cam.glide_from = gr.vec3("from", cam.glide_from);
            // The 6 seconds apply only when "glide" is given; without that key the camera keeps
            // its own glide_seconds.
            cam.glide_seconds = gr.number("seconds", 6);
            if (!(cam.glide_seconds > 0)) fail(gr.where(), "\"seconds\" must be above 0");
            gr.finish();
        }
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
            // As with "glide", the default distance of 1 counts only when "sway" is present.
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
        e.confetti = er.boolean("confetti", false);
        e.set_enabled(er.boolean("enabled", true));
        er.finish();
    }
    if (const json* c = r.get("figure")) {
        Reader fr(*c, r.where() + ".figure");
        o.add<pb::Figure>().role = fr.choice<pb::Figure::Role>(
            "role", pb::Figure::Role::outfield, {{"outfield", pb::Figure::Role::outfield}, {"keeper", pb::Figure::Role::keeper}});
        fr.finish();
    }
    if (const json* c = r.get("light")) {
        Reader lr(*c, r.where() + ".light");
        auto& l = o.add<pb::Lighting>();
        l.towards_sun = lr.vec3("towards_sun", l.towards_sun);
        // Compared with a small length instead of exact zero, so {0.00001, 0, 0} is refused too:
        // it is too short to serve as a direction.
        if (l.towards_sun.length() < 1e-4f) fail(lr.where(), "\"towards_sun\" must not be zero");
        l.sun = lr.color("sun", l.sun);
        l.ambient = lr.color("ambient", l.ambient);
        l.sky_top = lr.color("sky_top", l.sky_top);
        l.sky_horizon = lr.color("sky_horizon", l.sky_horizon);
        l.sky_deep = lr.color("sky_deep", l.sky_deep);
        l.fog = lr.number("fog", l.fog);
        if (l.fog < 0) fail(lr.where(), "\"fog\" must not be below 0");
        if (const json* team = lr.get("team")) {
            // Exactly two colours are required, because the loop below reads both. Without the
            // key, the component's own team colours stay.
            if (!team->is_array() || team->size() != 2) lr.wrong("team", "two colours", *team);
            for (std::size_t i = 0; i < 2; ++i) l.team[i] = lr.to_color((*team)[i], "team");
        }
        lr.finish();
    }
    if (const json* c = r.get("ui")) {
        Reader ur(*c, r.where() + ".ui");
        auto& ui = o.add<pb::UIElement>();
        // std::tie assigns both members from one pair, the first value to x and the second to y.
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
        t.face = tr.choice<pb::Text::Face>("font", pb::Text::Face::body,
                                           {{"body", pb::Text::Face::body}, {"display", pb::Text::Face::display}});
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
                // A value that is not a string and a name that is not known both end as an empty
                // optional and so share one error; dump() can print either.
                auto key = k.is_string() ? pb::key_from_name(k.get<std::string>()) : std::nullopt;
                if (!key) fail(br.where() + ".keys[" + std::to_string(i) + "]", "unknown key name " + k.dump());
                b.shortcuts.push_back(*key);
            }
        }
        // One loop gives the four lists the same syntax and the same errors. It walks pointers to
        // the lists, and each pending binding keeps such a pointer, so the button must stay where
        // it is until the loader has bound it.
        for (auto [key, list] : {std::pair{"on_press", &b.on_press}, std::pair{"on_release", &b.on_release},
                                 std::pair{"on_click", &b.on_click}, std::pair{"on_refused", &b.on_refused}}) {
            const json* v = br.get(key);
            if (!v) continue;
            if (!v->is_array()) br.wrong(key, "an array of \"object.component.action\" bindings", *v);
            for (std::size_t i = 0; i < v->size(); ++i) {
                const std::string where = br.where() + "." + key + "[" + std::to_string(i) + "]";
                if (!(*v)[i].is_string()) fail(where, "expected an \"object.component.action\" binding");
                // Only the text is stored. It is taken apart and looked up after the whole scene
                // is built, so a button can call a component of an object further down the file.
                build.bindings.push_back({list, &o, (*v)[i].get<std::string>(), where});
            }
        }
        br.finish();
    }
}

}  // namespace

void build_object(const json& node, const std::string& path, pb::GameObject* parent, Engine& engine, Build& build) {
    // The expansion marks each object with where it stands in its file; a node it did not reach
    // has the place it was found at in the tree.
    const auto mark = node.is_object() ? node.find("$path") : node.end();
    // Components and children below extend `where`, not `path`, so their errors follow the marked
    // place too.
    const std::string where = mark != node.end() && mark->is_string() ? mark->get<std::string>() : path;
    Reader r(node, where);
    // Fetched raw because there is no default to fall back on: a name that is missing, empty or
    // not a string gives the same error.
    const json* name = r.get("name");
    if (!name || !name->is_string() || name->get<std::string>().empty()) fail(where, "every object needs a \"name\"");
    auto obj = std::make_unique<pb::GameObject>(engine, name->get<std::string>());
    pb::GameObject& o = *obj;
    // Holds a list for each name, since several objects may share one; resolving a reference has
    // to choose among them.
    build.by_name[o.name()].push_back(&o);
    // Notes the root of a prefab use, so that a shared name can be looked up within that use
    // first. Only the presence of the key matters, not its value.
    if (node.contains("$instance")) build.instance_roots.insert(&o);
    // Moving the unique_ptr does not move the object, so `o` and the pointers stored above stay
    // valid.
    build.objects.push_back(std::move(obj));
    // The parent is set before position, rotation and scale, so these local values are written
    // last and hold relative to it.
    if (parent) o.transform().set_parent(&parent->transform());

    o.set_tag(r.string("tag", "Untagged"));
    const bool active = r.boolean("active", true);
    o.transform().set_local_position(r.vec3("position", {}));
    o.transform().set_local_euler(r.vec3("rotation", {}));
    o.transform().set_local_scale(r.vec3("scale", {1, 1, 1}));
    // Passed down by default: a child of a scenery object is scenery unless it says otherwise, and
    // a top-level object is not unless it says so.
    o.set_scenery(r.boolean("scenery", parent && parent->scenery()));
    // Comes after the transform because the default pivot of "render" uses the local position: at
    // height 1 with a size.y of 0.5, the pivot lies at 1 + 0.25 = 1.25.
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
            // The loader later walks this value key by key, so its type is settled here, while the
            // reader can still name the place.
            if (fields && !fields->is_object()) cr.wrong("fields", "an object", *fields);
            const bool enabled = cr.boolean("enabled", true);
            // Finishing the entry first means that one with an unknown key fails before its
            // behaviour is made.
            cr.finish();
            pb::Behaviour& b = o.add_behaviour(type->create(), type->name);
            b.set_enabled(enabled);
            // `fields` points into the JSON node and is null when the key is absent, so the node
            // must outlive this entry. The type and path go along for looking up the fields and
            // naming errors later.
            build.behaviours.push_back({&b, &o, type, fields, cw});
        }
    }
    if (const json* children = r.get("children")) {
        if (!children->is_array()) r.wrong("children", "an array", *children);
        // The recursion passes this object as parent, and the child's path grows by one step, as
        // in objects[3].children[0].
        for (std::size_t i = 0; i < children->size(); ++i)
            build_object((*children)[i], where + ".children[" + std::to_string(i) + "]", &o, engine, build);
    }
    // Read and ignored: the expansion has already dealt with both keys, but finish() would take
    // them for unknown ones if nobody had asked for them.
    r.get("prefab");
    r.get("overrides");
    r.finish();
    // Set last so that children are built under an inactive parent without side effects.
    if (!active) o.set_active(false);
}

}  // namespace pb_engine::scene_parts
