// The game's behaviours of a few classes, told apart among all of a scene's by the headless
// watchers that read them after every frame. Casting every behaviour every frame took about half of
// a headless run's instructions; the answer depends on the behaviour's class alone, so it is asked
// once per class.
#pragma once

#include <typeinfo>
#include <unordered_map>

#include "platform/object.h"

namespace pb_host {

// The index in Ts of the first class the behaviour is (or derives from), or -1.
template <class... Ts>
int kind_of(const pb::Behaviour& b) {
    static thread_local std::unordered_map<const std::type_info*, int> known;
    const std::type_info* type = &typeid(b);
    auto it = known.find(type);
    if (it == known.end()) {
        int kind = -1, i = 0;
        ((kind < 0 && dynamic_cast<const Ts*>(&b) ? (kind = i) : 0, ++i), ...);
        it = known.emplace(type, kind).first;
    }
    return it->second;
}

// The behaviour as T, or null.
template <class T>
const T* as(const pb::Behaviour& b) {
    return kind_of<T>(b) == 0 ? static_cast<const T*>(&b) : nullptr;
}

}  // namespace pb_host
