#include "host/sim_summary.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "engine/shown_text.h"
#include "platform/log.h"

namespace pb_host {
namespace {

std::string fixed3(float v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << (std::fabs(v) < 0.0005f ? 0.0f : v);
    return s.str();
}

}  // namespace

void print_objects(const pb_engine::Engine& engine, std::ostream& out, const pb_engine::Catalogue* catalogue) {
    for (const auto& o : engine.objects()) {
        if (o->destroyed()) continue;
        const pb::Vec3 p = o->transform().position();
        out << "object " << o->name() << " active=" << (o->active_in_hierarchy() ? 1 : 0) << " position=("
            << fixed3(p.x) << ", " << fixed3(p.y) << ", " << fixed3(p.z) << ")";
        if (o->camera()) out << " camera=" << (o->camera()->enabled() ? "on" : "off");
        if (o->button()) out << " interactable=" << (o->button()->interactable ? 1 : 0);
        if (const pb::Text* label = o->button() ? o->text_in_children() : nullptr)
            out << " label=\"" << pb::escape_log_line(pb_engine::shown_text(catalogue, label->text)) << "\"";
        else if (const pb::Text* own = o->text(); own && !own->text.empty())
            out << " text=\"" << pb::escape_log_line(pb_engine::shown_text(catalogue, own->text)) << "\"";
        out << "\n";
    }
}

}  // namespace pb_host
