/*
 * Breaks a mesh into loose triangle pieces once per object and recycles the pieces through a
 * static list of spares. SplitMesh lets one splitMesh routine through, which takes or makes a
 * piece for each triangle, fills its mesh, throws it and then hides the source. Each piece counts
 * down by itself: its update hides it at `due` and puts it on the list. A level can stock that
 * list ahead with keep(), using the number from piecesFor(). All shattering objects share the
 * list, so take() checks every entry before handing it out.
 */
#include "machinery/destructible_object.hpp"

#include <algorithm>
#include <string>

#include "engine/core/registration.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/renderer.hpp"

using engine::Vec3;

void DestructibleObject::start() { SplitMesh(true); }

void DestructibleObject::SplitMesh(bool destroy) {
    // One shatter per object: a second call would break the already hidden mesh again.
    if (split_) return;
    // Set before the routine starts, because the routine may wait a frame and a second call in
    // that gap must already be turned away.
    split_ = true;
    startRoutine(splitMesh(destroy));
}

engine::Routine DestructibleObject::splitMesh(bool destroy) {
    auto* filter = getComponent<engine::MeshFilter>();
    auto* skinned = getComponent<engine::SkinnedMeshRenderer>();
    // Either component missing costs one frame, so an object with a plain renderer and no skinned
    // one waits here too. Both are looked up again afterwards because components may have changed
    // during the wait.
    if (!filter || !skinned) co_await engine::nextFrame();
    filter = getComponent<engine::MeshFilter>();
    skinned = getComponent<engine::SkinnedMeshRenderer>();
    if (auto* col = getComponent<engine::Collider>()) col->setEnabled(false);

    engine::MeshPtr mesh = filter ? filter->sharedMesh() : nullptr;
    engine::MeshRenderer* renderer = getComponent<engine::MeshRenderer>();
    if (!renderer) renderer = skinned;
    if (!mesh || !renderer) {
        runtime().log().error("DestructibleObject on " + name() + ": no " + (mesh ? "renderer" : "mesh") +
                              " to shatter");
        co_return;
    }
    engine::Runtime& rt = runtime();
    engine::Random& rnd = rt.random();
    // The pose is read once for all pieces: each keeps its vertices in the source's local space,
    // so giving it the source's position, rotation and scale puts its triangle exactly where it
    // was drawn.
    const Vec3 at = transform().position();
    const engine::Quat rot = transform().rotation();
    const Vec3 scale = transform().lossyScale();
    const auto& verts = mesh->vertices();
    const auto& normals = mesh->normals();
    const auto& uv = mesh->uv();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const auto& tris = mesh->triangles(s);
        engine::MaterialPtr material = renderer->sharedMaterialAt(s);
        // Only whole triangles are used: 7 indices give i = 0 and 3, and the seventh is ignored.
        // Adding 2 to i, rather than subtracting from the unsigned size, keeps an empty list from
        // wrapping round.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            // A kept piece is filled in place; buffers that already hold three vertices allocate nothing.
            engine::SceneObject* go = ShatterPiece::take(rt);
            engine::MeshPtr piece;
            if (go) {
                go->setName("Triangle " + std::to_string(i / 3));
                piece = go->getComponent<engine::MeshFilter>()->sharedMesh();
            } else {
                go = ShatterPiece::make(rt);
                go->setName("Triangle " + std::to_string(i / 3));
                piece = go->getComponent<engine::MeshFilter>()->sharedMesh();
            }
            piece->metricUv = mesh->metricUv;
            auto& v = piece->editVertices();
            auto& n = piece->editNormals();
            auto& t = piece->editUv();
            v.resize(3), n.resize(3), t.resize(3);
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t index = tris[i + k];
                v[k] = verts[index];
                // A mesh may come without normals or texture coordinates; such vertices get an
                // upward normal and a zero coordinate instead of a read past the end.
                n[k] = index < normals.size() ? normals[index] : Vec3(0, 1, 0);
                t[k] = index < uv.size() ? uv[index] : engine::Vec2(0.0f);
            }
            piece->editColors().clear();
            piece->editTriangles(0).assign({0, 1, 2, 2, 1, 0});
            piece->finishEdit();

            go->transform().setPositionAndRotation(at, rot);
            // The pieces keep the size the object was drawn at.
            go->transform().setLocalScale(scale);
            go->getComponent<engine::MeshRenderer>()->setSharedMaterial(material);
            auto* box = go->getComponent<engine::BoxCollider>();
            const engine::Bounds& b = piece->bounds();
            // A triangle lying flat along an axis has no thickness there, so each side is at least
            // 0.02: bounds of 1 x 0 x 1 give a box of 1 x 0.02 x 1.
            box->setSize(glm::max(b.size(), Vec3(0.02f)));
            box->setCenter(b.center());
            auto* body = go->getComponent<engine::RigidBody>();
            // A reused piece may still carry the speed and spin of its last flight.
            body->setVelocity(Vec3(0.0f));
            body->setAngularVelocity(Vec3(0.0f));
            go->setActive(true);
            const Vec3 centre =
                at + Vec3(rnd.range(-0.5f, 0.5f), rnd.range(0.0f, 0.5f), rnd.range(-0.5f, 0.5f));
            body->addExplosionForce(static_cast<float>(rnd.intExclusive(300, 500)), centre, 5);
            // Needed for new and reused pieces alike: a new one has `due` 0 and a reused one a
            // time already past, so either would hide at its next update.
            go->getComponent<ShatterPiece>()->due =
                rt.time().time() + 5.0 + static_cast<double>(rnd.range(0.0f, 5.0f));
        }
    }
    renderer->setEnabled(false);
    co_await engine::seconds(1);
    if (destroy) rt.destroy(&object());
}

std::vector<engine::Ref<engine::SceneObject>> ShatterPiece::spares_;

void ShatterPiece::update() {
    // The piece is hidden before it is listed, since take() rejects one that is still active.
    if (runtime().time().time() < due) return;
    object().setActive(false);
    spares_.emplace_back(&object());
}

// Pops from the back until an entry passes. Entries that fail are dropped for good, so a stale one
// is tested once; on null the caller makes a new piece.
engine::SceneObject* ShatterPiece::take(engine::Runtime& rt) {
    while (!spares_.empty()) {
        engine::SceneObject* o = spares_.back().get();
        spares_.pop_back();
        // Only a piece still hidden and whole, of this run.
        if (o && &o->runtime() == &rt && !o->activeSelf() && o->getComponent<ShatterPiece>() &&
            o->getComponent<engine::MeshFilter>() && o->getComponent<engine::MeshFilter>()->sharedMesh() &&
            o->getComponent<engine::MeshRenderer>() && o->getComponent<engine::BoxCollider>() &&
            o->getComponent<engine::RigidBody>())
            return o;
    }
    return nullptr;
}

// The piece comes back active with `due` 0, so the caller must set `due` or hide it before its
// update runs. Each piece owns its mesh, so filling one leaves the others alone.
engine::SceneObject* ShatterPiece::make(engine::Runtime& rt) {
    engine::SceneObject* go = rt.createObject("Triangle");
    auto piece = std::make_shared<engine::Mesh>();
    // Room for the triangle a shatter fills in, both faces.
    piece->editVertices().reserve(3);
    piece->editNormals().reserve(3);
    piece->editUv().reserve(3);
    piece->editTriangles(0).reserve(6);
    go->addComponent<engine::MeshFilter>()->setSharedMesh(piece);
    go->addComponent<engine::MeshRenderer>();
    go->addComponent<engine::BoxCollider>();
    // Pieces fly from one spot: as debris they do not first push each other apart.
    go->addComponent<engine::RigidBody>()->setDebris(true);
    go->addComponent<ShatterPiece>();
    return go;
}

void ShatterPiece::keep(engine::Runtime& rt, int count) {
    // A negative count is taken as 0 here, because cast to size_t it would ask for a huge reserve;
    // the loop then adds nothing.
    spares_.reserve(spares_.size() + static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* go = make(rt);
        go->setActive(false);
        spares_.emplace_back(go);
    }
}

int ShatterPiece::piecesFor(const engine::SceneObject& root) {
    std::vector<DestructibleObject*> breaking;
    root.getComponentsInChildren(breaking, true);
    int n = 0;
    // Counts as splitMesh does, by whole triangles in each sub-mesh: 7 indices count as 2 pieces.
    // An object without a filter or mesh adds none.
    for (DestructibleObject* d : breaking)
        if (auto* f = d->getComponent<engine::MeshFilter>())
            if (engine::MeshPtr m = f->sharedMesh())
                for (int s = 0; s < m->subMeshCount(); ++s) n += static_cast<int>(m->triangles(s).size() / 3);
    return n;
}

void ShatterPiece::resetStatics() { spares_.clear(); }

void DestructibleObject::describe(engine::TypeBuilder<DestructibleObject>& b) {
    b.op("SplitMesh", &DestructibleObject::SplitMesh);
}
