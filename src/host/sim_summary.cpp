#include "host/sim_summary.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "engine/shown_text.h"
#include "host/key_prompts.h"
#include "platform/log.h"

namespace pb_host {
namespace {

std::string fixed3(float v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << (std::fabs(v) < 0.0005f ? 0.0f : v);
    return s.str();
}

}  // namespace

void print_objects(pb_engine::Engine& engine, std::ostream& out, const pb_engine::Catalogue* catalogue) {
    // The keys a text names are the keyboard's: the runner has no pad.
    const KeyPrompts prompts = key_prompts(engine.settings().values(), InputDevice::keyboard, catalogue);
    auto shown = [&](const std::string& text) {
        return pb::escape_log_line(fill_key_prompts(pb_engine::shown_text(catalogue, text), prompts));
    };
    for (const auto& o : engine.objects()) {
        if (o->destroyed()) continue;
        const pb::Vec3 p = o->transform().position();
        out << "object " << o->name() << " active=" << (o->active_in_hierarchy() ? 1 : 0) << " position=("
            << fixed3(p.x) << ", " << fixed3(p.y) << ", " << fixed3(p.z) << ")";
        if (o->camera()) out << " camera=" << (o->camera()->enabled() ? "on" : "off");
        if (o->button()) out << " interactable=" << (o->button()->interactable ? 1 : 0);
        if (const pb::Text* label = o->button() ? o->text_in_children() : nullptr)
            out << " label=\"" << shown(label->text) << "\"";
        else if (const pb::Text* own = o->button() ? nullptr : o->text(); own && !own->text.empty())
            out << " text=\"" << shown(own->text) << "\"";
        out << "\n";
    }
}

}  // namespace pb_host
