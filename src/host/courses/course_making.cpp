/*
 * Walks upward from the asked seed until one yields a course that passes its checks, and hands
 * that course back as text with its hash. make_course and make_course_from share one path:
 * make_seeds loops over the seeds, and try_seed generates, measures and checks a single one,
 * returning the course or a reason for refusing it. A cancel arrives in two ways, as a flag polled
 * around each attempt and as a Cancelled exception thrown out of a run; both end in the same
 * "cancelled" answer.
 */
#include "host/courses/course_making.h"

#include "host/courses/course_checks.h"
#include "host/courses/course_generator.h"
#include "host/courses/course_run.h"
#include "host/courses/course_tools.h"
#include "host/courses/section_catalogue.h"

namespace pb_courses {

namespace {

bool cancelled(const MakeOptions& options) { return options.cancel && options.cancel->load(); }

// The seed's own course and its proof; empty `why` when it passes.
using PlanOf = std::function<LevelPlan(std::uint64_t)>;

// An empty return comes with `why` set to the first refusal alone, which make_seeds then puts in
// its list of skipped seeds.
std::optional<MadeCourse> try_seed(std::uint64_t seed, const MakeOptions& options, const PlanOf& plan_of,
                                   std::string& why) {
    const LevelPlan plan = plan_of(seed);
    Generated g = generate(plan, SectionCatalogue::shipped(), GenerateOptions{options.threads});
    if (!g.level) {
        why = g.refusals.empty() ? "no course" : g.refusals.front();
        return std::nullopt;
    }
    // The generator measured this very scene and script with the checks' options: only the naive
    // sweep and the shot zone are new, and the sweep, the slow part, only for a course the rest
    // of the checks let through.
    for (const bool sweep : {false, true}) {
        const LevelFacts facts =
            level_facts(plan, *g.level->scene, g.level->script(), sweep, options.threads, &g.level->measure);
        const std::vector<std::string> refusals = check_level(facts);
        if (!refusals.empty()) {
            why = refusals.front();
            return std::nullopt;
        }
    }
    MadeCourse made;
    made.seed = seed;
    made.look = plan.look;
    made.scene_text = g.level->scene_file_text();
    made.script_text = g.level->script().to_text();
    made.hash = course_hash(made.scene_text, made.script_text);
    return made;
}

std::optional<MadeCourse> make_seeds(std::uint64_t seed, const MakeOptions& options, const PlanOf& plan_of,
                                     std::string* why) {
    std::vector<std::string> skipped;
    for (int i = 0; i < options.tries; ++i) {
        if (cancelled(options)) {
            if (why) *why = "cancelled";
            return std::nullopt;
        }
        // Unsigned arithmetic, so counting past the largest seed wraps to 0 and stays well
        // defined.
        const std::uint64_t s = seed + static_cast<std::uint64_t>(i);
        std::string refused;
        std::optional<MadeCourse> made = try_seed(s, options, plan_of, refused);
        if (made) {
            made->asked = seed;
            made->skipped = std::move(skipped);
            return made;
        }
        // The flag may have gone up during the attempt, so its refusal is reported as a cancel and
        // not held against the seed.
        if (cancelled(options)) {
            if (why) *why = "cancelled";
            return std::nullopt;
        }
        skipped.push_back("seed " + std::to_string(s) + ": " + refused);
    }
    if (why) *why = std::to_string(options.tries) + " seeds in a row refused, the last: " + skipped.back();
    return std::nullopt;
}

}  // namespace

// Taking the bytes as unsigned char keeps the hash the same where plain char is signed; the
// product wraps modulo 2^64. With the separator, "ab" and "c" feed a, b, 0xff, c, while "a" and
// "bc" feed a, 0xff, b, c.
std::uint64_t course_hash(const std::string& scene_text, const std::string& script_text) {
    std::uint64_t h = 14695981039346656037ull;
    auto feed = [&h](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    feed(scene_text);
    h ^= 0xff;  // so that bytes cannot move from one file to the other unseen
    h *= 1099511628211ull;
    feed(script_text);
    return h;
}

std::optional<MadeCourse> make_course(std::uint64_t seed, const MakeOptions& options, std::string* why) {
    return make_course_from(seed, options, plan_for_seed, why);
}

std::optional<MadeCourse> make_course_from(std::uint64_t seed, const MakeOptions& options, const PlanOf& plan_of,
                                           std::string* why) {
    // Has to stand before make_seeds runs: run_jobs takes the flag from CancelScope::current() and
    // passes it to its workers.
    const CancelScope scope(options.cancel);
    try {
        return make_seeds(seed, options, plan_of, why);
    } catch (const Cancelled&) {
        if (why) *why = "cancelled";
        return std::nullopt;
    }
}

}  // namespace pb_courses
