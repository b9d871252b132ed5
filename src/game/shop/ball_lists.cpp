/*
 * Reads the ball catalogue out of the one shop among a set of objects and compares a scene's ball
 * lists with it, position by position. read_ball_catalogue produces the names and prices,
 * check_catalogue looks at those on their own, and check_ball_lists holds the shops and selections
 * of a scene against them. Both checks stop at the first difference and return it as text, an
 * empty string meaning there is none.
 */
#include "game/shop/ball_lists.h"

#include "game/shop/shop.h"

namespace pb_game {
namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// `names` against the catalogue; `what` says whose list it is.
std::string compare(const std::vector<std::string>& names, const BallCatalogue& catalogue, const std::string& what) {
    // The lengths are settled first, so the loop below can index both lists with one i.
    if (names.size() != catalogue.names.size())
        return what + " holds " + std::to_string(names.size()) + " balls, the catalogue " +
               std::to_string(catalogue.names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] != catalogue.names[i])
            return what + "[" + std::to_string(i) + "] is " + quoted(names[i]) + " where the catalogue has " +
                   quoted(catalogue.names[i]);
    return {};
}

std::vector<std::string> model_names(const std::vector<pb::GameObject*>& models) {
    std::vector<std::string> names;
    // An empty slot still gets an entry, so the later models keep their positions and the message
    // names the right index.
    for (const pb::GameObject* m : models) names.push_back(m ? m->name() : std::string("(none)"));
    return names;
}

}  // namespace

std::optional<BallCatalogue> read_ball_catalogue(const SceneObjects& objects) {
    std::optional<BallCatalogue> found;
    for (const auto& o : objects) {
        for (const auto& b : o->behaviours()) {
            const auto* shop = dynamic_cast<const shop_sistem*>(b.get());
            if (!shop) continue;
            // A second shop makes the source ambiguous, so the result is none rather than either
            // list.
            if (found) return std::nullopt;
            found.emplace();
            for (const top_blueprint& top : shop->toplar) {
                found->names.push_back(top.name);
                found->prices.push_back(top.price);
            }
        }
    }
    return found;
}

std::string check_catalogue(const BallCatalogue& catalogue) {
    for (std::size_t i = 0; i < catalogue.names.size(); ++i) {
        if (catalogue.names[i].empty()) return "ball " + std::to_string(i) + " has no name";
        if (catalogue.prices[i] < 0) return "ball " + std::to_string(i) + " has a price below 0";
        // Only earlier entries are compared, so a pair is met once: equal names at 1 and 3 are
        // reported when i is 3, as balls 1 and 3.
        for (std::size_t k = 0; k < i; ++k)
            if (catalogue.names[k] == catalogue.names[i])
                return "balls " + std::to_string(k) + " and " + std::to_string(i) + " share the name " +
                       quoted(catalogue.names[i]);
    }
    return {};
}

std::string check_ball_lists(const SceneObjects& objects, const BallCatalogue* catalogue) {
    for (const auto& o : objects) {
        for (const auto& b : o->behaviours()) {
            const auto* shop = dynamic_cast<const shop_sistem*>(b.get());
            const auto* selection = dynamic_cast<const top_secimi*>(b.get());
            if (!shop && !selection) continue;
            const std::string owner = "object " + quoted(o->name()) + ": ";
            if (!catalogue) return owner + "a ball list, but there is no ball catalogue";
            std::string problem;
            if (selection) problem = compare(model_names(selection->toplar), *catalogue, owner + "top_secimi.toplar");
            if (shop) {
                std::vector<std::string> names;
                for (const top_blueprint& top : shop->toplar) names.push_back(top.name);
                problem = compare(names, *catalogue, owner + "shop_sistem.toplar");
                // Runs only once the names have matched, which proves toplar is as long as the
                // catalogue and keeps prices[i] in range.
                for (std::size_t i = 0; problem.empty() && i < shop->toplar.size(); ++i)
                    if (shop->toplar[i].price != catalogue->prices[i])
                        problem = owner + "shop_sistem.toplar[" + std::to_string(i) + "] costs " +
                                  std::to_string(shop->toplar[i].price) + " where the catalogue asks " +
                                  std::to_string(catalogue->prices[i]);
                // The models are compared last, so a fault in the names or prices is the one
                // reported.
                if (problem.empty())
                    problem = compare(model_names(shop->topmodels), *catalogue, owner + "shop_sistem.topmodels");
            }
            if (!problem.empty()) return problem;
        }
    }
    return {};
}

}  // namespace pb_game
