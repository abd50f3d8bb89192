#pragma once
// Collects one generated shape (the primitives and the mesh generator's shapes) and makes it a Mesh.
// Triangles are wound so that cross(b - a, c - a) points the way their vertex normals do, whatever order
// the generator gives them in.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/mesh.hpp"

namespace engine::detail {

struct MeshBuilder {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    // Leave out triangles of no area (a sliver where a lathed ring meets the axis).
    bool dropSlivers = false;

    uint32_t vert(Vec3 p, Vec3 normal, Vec2 tc) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tc);
        return static_cast<uint32_t>(v.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (dropSlivers && glm::dot(face, face) < 1e-16f) return;
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // A flat quad from four corners in order around it; uv from 0 to `extent`.
    void flat(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, Vec2 extent = Vec2(1)) {
        uint32_t a = vert(p0, normal, {0, 0}), b = vert(p1, normal, {extent.x, 0}),
                 c = vert(p2, normal, extent), d = vert(p3, normal, {0, extent.y});
        quad(a, b, c, d);
    }
    MeshPtr done(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        m->metricUv = true;
        m->setVertices(std::move(v));
        m->setNormals(std::move(n));
        m->setUv(std::move(uv));
        m->setTriangles(std::move(t), 0);
        return m;
    }
};

}  // namespace engine::detail
