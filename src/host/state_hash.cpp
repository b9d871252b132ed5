/*
 * Folds a game's objects and saved values into one 64-bit number and writes it as hex. All feeds
 * go through a single Fnv whose state carries over from byte to byte, so the order of objects,
 * fields and preferences is part of the result. Changing what is fed, or when, changes the hash of
 * an unchanged run.
 */
#include "host/state_hash.h"

#include <cstdio>
#include <cstring>

namespace pb_host {

namespace {

// FNV-1a over the bytes fed, floats by their bits so that no difference rounds away.
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    // The closing zero byte marks where the text ends; without it "ab" then "c" would feed the
    // same bytes as "a" then "bc".
    void text(const std::string& s) {
        bytes(s.data(), s.size());
        bytes("", 1);
    }
    void number(float f) {
        if (f == 0) f = 0;  // -0 and 0 are the same place
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void vec(pb::Vec3 v) {
        number(v.x);
        number(v.y);
        number(v.z);
    }
};

}  // namespace

std::uint64_t state_hash(const Game& game) {
    Fnv f;
    for (const auto& o : game.engine->objects()) {
        if (o->destroyed() || o->scenery()) continue;  // a stadium is seen, not played
        const pb::Transform& t = o->transform();
        f.text(o->name());
        const unsigned char active = o->active_self() ? 1 : 0;
        f.bytes(&active, 1);
        f.vec(t.local_position());
        const pb::Quat q = t.local_rotation();
        f.number(q.x);
        f.number(q.y);
        f.number(q.z);
        f.number(q.w);
        f.vec(t.local_scale());
    }
    for (const auto& [key, value] : game.prefs->all()) {
        f.text(key);
        f.bytes(&value, sizeof value);
    }
    return f.h;
}

std::string state_hash_text(std::uint64_t hash) {
    // Sixteen digits, padded with leading zeros, and the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

}  // namespace pb_host
