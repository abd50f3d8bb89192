#pragma once
// A small number per C++ type, handed out on first use: the key of the engine's lookup caches.
#include <cstddef>

namespace engine {

size_t nextTypeKey();
template <class T>
size_t typeKey() {
    static const size_t key = nextTypeKey();
    return key;
}

}  // namespace engine
