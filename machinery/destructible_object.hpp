#pragma once
// Shatters its object's mesh on the object's first frame: every triangle becomes a small two-sided
// piece ("Triangle 0", "Triangle 1", ... per sub-mesh) with a box collider and a body, blown apart from
// near the centre and removed 5 to 10 s later. The object itself is hidden and, when asked, destroyed.
// Removed pieces are kept, hidden, and the next shatter takes them again, so a site that keeps breaking
// things builds no new objects once it has as many pieces as it ever had in the air at once.
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/runtime.hpp"

class DestructibleObject : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<DestructibleObject>& b);

    void start() override;
    void SplitMesh(bool destroy);

  private:
    engine::Routine splitMesh(bool destroy);
    bool split_ = false;
};

// One piece of a shatter: hides itself when its time is up and waits to be taken again.
class ShatterPiece : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<ShatterPiece>&) {}
    void update() override;
    double due = 0;  // the run time at which it goes

    // A hidden piece of this runtime's, or null when none is left.
    static engine::SceneObject* take(engine::Runtime& rt);
    // A new piece with what a shatter fills in (mesh, renderer, box, body), shown.
    static engine::SceneObject* make(engine::Runtime& rt);
    // Adds `count` hidden pieces to this runtime's, so a level that will break things builds them as
    // it loads rather than in the frame they fly.
    static void keep(engine::Runtime& rt, int count);
    // The triangles of every shattering mesh under `root` (hidden ones too): the pieces it will need.
    static int piecesFor(const engine::SceneObject& root);
    static void resetStatics();

  private:
    static std::vector<engine::Ref<engine::SceneObject>> spares_;
};
