/*
 * Advances particles and trail points over time and turns them into geometry that faces the
 * camera. Updates change only the stored points; collect then rebuilds the component's own mesh
 * from them for the camera of the given sink. Particle and trail vertices are already in world
 * space, so they are submitted with an identity matrix. Billboards instead share the scene
 * renderer's quad, and lens flares only register with that renderer here.
 */
#include "engine/render/effects.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/scene_renderer.hpp"

namespace engine {

namespace {
// The glow material used by effects that name none.
const MaterialPtr& effectMaterial(SceneRenderer* s, Runtime& rt) {
    // A lasting empty pointer, since the function returns a reference even when there is no
    // renderer.
    static const MaterialPtr kNone;
    return s ? s->effectMaterial(rt) : kNone;
}

// Appends a camera-facing quad to a mesh being rebuilt.
void pushQuad(Mesh& m, Vec3 c, Vec3 right, Vec3 up, Color col) {
    // `right` and `up` are half extents, so the quad is twice as wide and high as their lengths.
    auto& v = m.editVertices();
    auto& n = m.editNormals();
    auto& uv = m.editUv();
    auto& cl = m.editColors();
    auto& t = m.editTriangles(0);
    // Taken before the corners are added, so the indices point at this quad: the second quad of a
    // mesh starts at 4.
    uint32_t b = static_cast<uint32_t>(v.size());
    v.push_back(c - right - up);
    v.push_back(c - right + up);
    v.push_back(c + right + up);
    v.push_back(c + right - up);
    // With right +X and up +Y this gives -Z, back towards a camera looking along +Z.
    Vec3 nrm = glm::normalize(glm::cross(up, right));
    for (int i = 0; i < 4; ++i) {
        n.push_back(nrm);
        cl.push_back(col);
    }
    // Follows the corner order above, with v running downwards: the lower corners get 1 and the
    // upper ones 0.
    uv.push_back({0, 1});
    uv.push_back({0, 0});
    uv.push_back({1, 0});
    uv.push_back({1, 1});
    t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// Room for `vertices` and `indices` in a mesh rebuilt every frame, taken once as the effect wakes so
// its first busy frames do not grow the lists.
void reserveRebuild(Mesh& m, size_t vertices, size_t indices) {
    m.editVertices().reserve(vertices);
    m.editNormals().reserve(vertices);
    m.editUv().reserve(vertices);
    m.editColors().reserve(vertices);
    m.editTriangles(0).reserve(indices);
}

void beginRebuild(Mesh& m) {
    // All the lists are emptied together because the indices count from the start of the vertex
    // list; stale entries would shift them.
    m.editVertices().clear();
    m.editNormals().clear();
    m.editUv().clear();
    m.editColors().clear();
    m.editTriangles(0).clear();
}

// Renderers drawing their own rebuilt geometry use the default effect material unless one is set.
const MaterialPtr& materialFor(Renderer& r, SceneRenderer* s, Runtime& rt) {
    // A material named on the component wins. The default is used only when none is named, and
    // sharedMaterial() is the fallback when there is no default either.
    if (!r.materialRef.empty() || !r.materialRefs.empty()) return r.sharedMaterial();
    const MaterialPtr& m = effectMaterial(s, rt);
    return m ? m : r.sharedMaterial();
}
}  // namespace

// ---- ParticleSystem ----

void ParticleSystem::awake() {
    // A negative limit must become 0 before the cast, or it would turn into a huge size. Each
    // particle needs 4 vertices and 6 indices. The room is taken before play(), whose burst
    // already fills the list.
    const size_t most = static_cast<size_t>(std::max(maxParticles, 0));
    particles_.reserve(most);
    reserveRebuild(mesh_, most * 4, most * 6);
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    playing_ = true;
    emitting_ = true;
    // Restarts the emission clock and drops any fraction of a particle still owed. Live particles
    // stay, and the burst is added to them.
    elapsed_ = 0;
    emitDebt_ = 0;
    emit(burst);
}

void ParticleSystem::stop(bool clearParticles) {
    emitting_ = false;
    if (clearParticles) clear();
    // While particles remain, playing_ stays true so that simulate() goes on ageing them; it
    // clears the flag once the last is gone.
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
    // At the limit the new particle is dropped and the live ones are kept.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Random& rnd = runtime().random();
    // A direction within the spread cone around forward.
    float yaw = rnd.range(0, 360), tilt = rnd.range(0, spread);
    // Read from the right: tilt leans +Z away from the axis, yaw swings it around that axis, then
    // the object's rotation is applied. Spread 0 gives straight forward.
    Quat q = transform().rotation() * angleAxis(yaw, {0, 0, 1}) * angleAxis(tilt, {1, 0, 0});
    Vec3 dir = rotateVector(q, {0, 0, 1});
    Particle p;
    p.position = worldSpace ? transform().position() : Vec3(0.0f);
    // In local space the object's rotation is left out, because collect() applies the whole
    // transform later.
    p.velocity =
        (worldSpace ? dir : rotateVector(angleAxis(yaw, {0, 0, 1}) * angleAxis(tilt, {1, 0, 0}), {0, 0, 1})) *
        startSpeed;
    p.age = 0;
    // The floor keeps age / lifetime in collect() from dividing by zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = {startSizeX, startSizeY};
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (!playing_) return;
    // Live particles move and expire before new ones are spawned, so a newcomer first moves on the
    // next call and expired ones free their room. Velocity changes before position: from rest,
    // force -10 over 0.1 s gives speed -1 and a shift of -0.1.
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += force * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (emitting_) {
        elapsed_ += dt;
        // Carries fractions between frames: 10 a second at 0.016 s adds 0.16, so the seventh frame
        // reaches 1.12, spawns one and keeps 0.12. The debt is paid even when spawn() is at its
        // limit, so no backlog bursts out later.
        emitDebt_ += emissionRate * dt;
        while (emitDebt_ >= 1) {
            emitDebt_ -= 1;
            spawn();
        }
        if (!looping && elapsed_ >= duration) emitting_ = false;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::update() { simulate(runtime().time().delta()); }

void ParticleSystem::collect(DrawSink& sink) {
    if (particles_.empty()) return;
    beginRebuild(mesh_);
    Quat cr = sink.cameraRotation();
    Vec3 right = rotateVector(cr, {1, 0, 0}), up = rotateVector(cr, {0, 1, 0});
    const Mat4& local = transform().localToWorld();
    for (const Particle& p : particles_) {
        float t = p.age / p.lifetime;
        // Halved because pushQuad takes half extents: size 0.5 with an end multiplier of 3 is
        // doubled at mid-life, giving a half extent of 0.5.
        Vec2 s = p.size * lerp(1.0f, sizeOverLifetime, t) * 0.5f;
        Color c = p.color;
        c.a *= 1 - t;  // fade out over the life
        Vec3 at = worldSpace ? p.position : Vec3(local * Vec4(p.position, 1));
        pushQuad(mesh_, at, right * s.x, up * s.y, c);
    }
    mesh_.finishEdit();
    sink.add(mesh_, 0, materialFor(*this, sceneRendererOf(runtime()), runtime()), Mat4(1.0f), false, false);
}

// ---- TrailRenderer ----

void TrailRenderer::awake() {
    const size_t most = static_cast<size_t>(std::max(maxPoints, 2));
    points_.reserve(most);
    reserveRebuild(mesh_, most * 2, most * 6);
}

void TrailRenderer::lateUpdate() {
    clock_ += runtime().time().delta();
    // Runs before the emitting check, so a trail that has stopped emitting still shrinks away.
    std::erase_if(points_, [&](const Point& p) { return clock_ - p.born > time; });
    if (!emitting) return;
    Vec3 at = transform().position();
    if (points_.empty() || glm::distance(points_.back().position, at) >= minVertexDistance) {
        if (static_cast<int>(points_.size()) >= maxPoints) points_.erase(points_.begin());
        points_.push_back({at, clock_});
    }
}

void TrailRenderer::collect(DrawSink& sink) {
    // One point makes no segment, and the division by count - 1 below needs at least two.
    if (points_.size() < 2) return;
    beginRebuild(mesh_);
    Vec3 eye = sink.cameraPosition();
    auto& v = mesh_.editVertices();
    auto& n = mesh_.editNormals();
    auto& uv = mesh_.editUv();
    auto& cl = mesh_.editColors();
    auto& tr = mesh_.editTriangles(0);
    const size_t count = points_.size();
    for (size_t i = 0; i < count; ++i) {
        Vec3 p = points_[i].position;
        // Uses the neighbours on both sides, so the ribbon bends smoothly at a point; the two ends
        // use their single segment.
        Vec3 along = points_[std::min(i + 1, count - 1)].position - points_[i > 0 ? i - 1 : 0].position;
        Vec3 toEye = eye - p;
        // Perpendicular to both the path and the line to the eye, which turns the ribbon's flat
        // side to the camera. It vanishes when the path points straight at the eye, hence the
        // fixed fallback.
        Vec3 side = glm::cross(along, toEye);
        float l = glm::length(side);
        side = l > 1e-6f ? side / l : Vec3(1, 0, 0);
        // Index 0 is the oldest point: the tail.
        float age = clamp01((clock_ - points_[i].born) / std::max(time, 1e-3f));
        // Width follows age and not the index: from 0.5 to 0, a point at half its time lies 0.125
        // to each side.
        float w = lerp(startWidth, endWidth, age) * 0.5f;
        Color c = color;
        c.a *= 1 - age;
        Vec3 nrm = l > 1e-6f ? glm::normalize(toEye) : Vec3(0, 1, 0);
        float u = static_cast<float>(i) / static_cast<float>(count - 1);
        v.push_back(p - side * w);
        v.push_back(p + side * w);
        n.push_back(nrm);
        n.push_back(nrm);
        uv.push_back({u, 0});
        uv.push_back({u, 1});
        cl.push_back(c);
        cl.push_back(c);
        if (i > 0) {
            // Joins this pair of vertices to the previous one: at i = 1, b is 0 and the triangles
            // are 0, 1, 3 and 0, 3, 2.
            uint32_t b = static_cast<uint32_t>(2 * (i - 1));
            tr.insert(tr.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
        }
    }
    mesh_.finishEdit();
    sink.add(mesh_, 0, materialFor(*this, sceneRendererOf(runtime()), runtime()), Mat4(1.0f), false, false);
}

// ---- Billboard ----

void Billboard::collect(DrawSink& sink) {
    SceneRenderer* s = sceneRendererOf(runtime());
    if (!s) return;
    const Mesh& quad = s->quadMesh();
    // The camera's rotation replaces the object's own; only the object's position and its x and y
    // scale count.
    Mat4 model = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(sink.cameraRotation()) *
                 glm::scale(Mat4(1.0f), Vec3(size * Vec2(transform().lossyScale()), 1));
    sink.add(quad, 0, materialFor(*this, s, runtime()), model, castShadows, receiveShadows);
}

// ---- LensFlare ----

void LensFlare::onEnable() {
    if (auto* s = sceneRendererOf(runtime())) s->add(this);
}

void LensFlare::onDisable() {
    // Reset here so that visible() does not keep its last answer while the flare is disabled.
    visible_ = false;
    if (auto* s = sceneRendererOf(runtime())) s->remove(this);
}

void Billboard::describe(TypeBuilder<Billboard>& b) {
    b.inherit<Renderer>();
    GW_FIELD(b, size).range(0, 1e4);
}

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& b) {
    b.inherit<Renderer>();
    GW_FIELD(b, playOnAwake);
    GW_FIELD(b, looping);
    GW_FIELD(b, duration).range(0, 3600);
    GW_FIELD(b, emissionRate).range(0, 1000);
    GW_FIELD(b, burst).range(0, 10000);
    GW_FIELD(b, startLifetime).range(0, 3600);
    GW_FIELD(b, startSpeed);
    GW_FIELD(b, startSizeX).range(0, 1e4);
    GW_FIELD(b, startSizeY).range(0, 1e4);
    GW_FIELD(b, startColor);
    GW_FIELD(b, force);
    GW_FIELD(b, spread).range(0, 180);
    GW_FIELD(b, sizeOverLifetime).range(0, 1000);
    GW_FIELD(b, maxParticles).range(0, 10000);
    GW_FIELD(b, worldSpace);
    b.op("Play", &ParticleSystem::play);
    // A member pointer carries no default argument, so the operation binds the version without
    // parameters, which lets live particles finish.
    b.op("Stop", &ParticleSystem::stopEmitting);
    b.op("Clear", &ParticleSystem::clear);
    b.op("Emit", &ParticleSystem::emit);
}

void TrailRenderer::describe(TypeBuilder<TrailRenderer>& b) {
    b.inherit<Renderer>();
    GW_FIELD(b, emitting);
    GW_FIELD(b, time).range(0, 3600);
    GW_FIELD(b, startWidth).range(0, 1e4);
    GW_FIELD(b, endWidth).range(0, 1e4);
    GW_FIELD(b, minVertexDistance).range(0, 1e4);
    GW_FIELD(b, color);
    GW_FIELD(b, maxPoints).range(0, 4096);
    // Drops the points only; while emitting, the next lateUpdate() starts a new trail at the
    // object.
    b.op("Clear", &TrailRenderer::clear);
}

void LensFlare::describe(TypeBuilder<LensFlare>& b) {
    GW_FIELD(b, brightness).range(0, 100);
    GW_FIELD(b, color);
    GW_FIELD(b, size).range(0, 4096);
}

}  // namespace engine
