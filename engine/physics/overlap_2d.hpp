#pragma once
// Internal to engine/physics: the 2D colliders the system has seen and the pairs overlapping after the
// last step. Plain geometry, no Bullet.
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Collider2D;
class Rigidbody2D;

class Overlap2D {
  public:
    // Colliders join with an id from the system's sequence; they are tested in id order.
    void add(Collider2D& c, uint32_t id);
    // Forgets the collider and its pairs (no exit is sent).
    void remove(Collider2D& c);
    // Tests the active colliders against each other and sends enter, stay and exit.
    void step();
    // Off, every pair goes to the exact test: the reference the broad phase must agree with.
    void setBroadPhase(bool on) { broadPhase_ = on; }
    bool broadPhase() const { return broadPhase_; }
    int pairCount() const { return int(pairs_.size()); }

    struct Shape {
        bool circle = false;
        Vec2 centre{0.0f};
        Vec2 axisX{1, 0}, axisY{0, 1};
        Vec2 half{0.0f};
        float radius = 0;
    };
    enum class Phase : uint8_t { Enter, Stay, Exit };

  private:
    struct Live {
        Collider2D* c;
        Rigidbody2D* body;
        Shape shape;
        Vec2 lo, hi;  // bounds
        bool finite;
    };
    struct Event {
        Phase phase;
        Ref<Collider2D> a, b;
    };
    static void bounds(Live& l);
    void candidates();
    void test(uint32_t i, uint32_t j);

    std::vector<Collider2D*> colliders_;  // in id order
    std::vector<uint64_t> pairs_;         // overlapping after the last step, sorted
    bool broadPhase_ = true;
    // Kept between steps so a step allocates nothing once they have grown.
    std::vector<Live> live_;  // in id order
    struct Span {
        float left, right, bottom, top;
        uint32_t index;  // into live_
    };
    std::vector<Span> byLeft_;     // bounds of the finite live_ entries, by left edge
    std::vector<uint64_t> found_;  // (i << 32 | j) of overlapping live_ pairs, i < j
    std::vector<uint64_t> now_;    // pair keys overlapping this step, sorted
    std::vector<Event> events_;
};

}  // namespace engine
