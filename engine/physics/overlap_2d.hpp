#pragma once
// Internal to engine/physics: the 2D colliders the system has seen and the pairs overlapping after the
// last step. Plain geometry, no Bullet.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Collider2D;

class Overlap2D {
  public:
    // Colliders join with an id from the system's sequence; they are tested in id order.
    void add(Collider2D& c, uint32_t id);
    // Forgets the collider and its pairs (no exit is sent).
    void remove(Collider2D& c);
    // Tests the active colliders against each other and sends enter, stay and exit.
    void step();

  private:
    std::vector<Collider2D*> colliders_;        // in id order
    std::unordered_map<uint64_t, bool> pairs_;  // overlapping after the last step
};

}  // namespace engine
