// Size-class pools behind Component's operator new. Memory goes back to the pool, not to the system.
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(GW_ASAN)
constexpr bool kPooled = false;  // let the sanitizer see every block
#else
constexpr bool kPooled = true;
#endif

// Also the alignment requested for each chunk, so blocks cut in multiples of it stay 16-byte
// aligned and have room for a FreeBlock link.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mu;
    // Indexed by size in granules: 1024 / 16 is 64, hence 65 slots for the largest class to have
    // an index.
    FreeBlock* free[kMaxPooled / kGranule + 1] = {};
    std::vector<std::byte*> chunks;
    std::byte* cursor = nullptr;
    std::size_t left = 0;

    void* take(std::size_t size) {
        // Rounds up, so a 40-byte component gets class 3 and a 48-byte block, shared with all
        // sizes from 33 to 48.
        std::size_t cls = (size + kGranule - 1) / kGranule;
        std::size_t rounded = cls * kGranule;
        std::lock_guard lock(mu);
        if (FreeBlock* b = free[cls]) {
            free[cls] = b->next;
            return b;
        }
        // A tail too short for this request is abandoned when the cursor moves to a new chunk.
        if (left < rounded) {
            cursor = static_cast<std::byte*>(::operator new(kChunk, std::align_val_t(kGranule)));
            chunks.push_back(cursor);
            left = kChunk;
        }
        void* p = cursor;
        cursor += rounded;
        left -= rounded;
        return p;
    }

    // The size must be the one given to take, since it alone selects the list; Component's virtual
    // destructor makes delete through a base pointer pass the full object's size.
    void give(void* p, std::size_t size) {
        std::size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(mu);
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free[cls];
        free[cls] = b;
    }
};

Pools& pools() {
    static Pools* p = new Pools();  // never destroyed: components may outlive static destruction order
    return *p;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    if (!kPooled || size > kMaxPooled) return ::operator new(size);
    return pools().take(size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    // Must stay the same test as in operator new, or a block would return to the wrong allocator.
    if (!kPooled || size > kMaxPooled) {
        ::operator delete(p);
        return;
    }
    pools().give(p, size);
}

}  // namespace engine
