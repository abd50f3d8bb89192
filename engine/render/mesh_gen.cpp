/*
 * Turns a shape description, and optionally a list of posed parts, into a triangle mesh. build
 * runs check first and then hands the shape to one of the generators here or to the older
 * primitives, and the generators rely on check having ruled out degenerate and self-crossing
 * input. check prices a shape with vertexCount, which has to stay in step with the vertices the
 * generators write. Profiles go through shared 2D helpers (winding, outline normals, inset,
 * triangulation) before they become 3D, and a Builder gathers the result. With parts, the meshes
 * are merged into one vertex and index list, while key turns the same input into a text.
 */
#include "engine/render/mesh_gen.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/render/mesh_builder.hpp"

namespace engine::meshgen {

namespace {

constexpr float kTau = 6.283185307179586f;
// Points closer than this count as the same point. check and latheProfile share it, so both agree
// on when two profile points coincide.
constexpr float kEps = 1e-5f;

// The cosine of the largest turn still shaded smooth. Unit normals are compared by dot product, so
// a value at or above this means a gentle enough corner and no angle has to be computed.
const float kSmoothCos = std::cos(kSmoothTurnDegrees * kTau / 360.0f);

// The generator's shapes leave out the slivers where a ring meets the axis.
struct Builder : detail::MeshBuilder {
    // Only the triangles are left out. Their vertices stay in the mesh, so the counts in
    // vertexCount hold with or without slivers.
    Builder() { dropSlivers = true; }
};

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace formula, positive for a counter-clockwise polygon and negative for a clockwise one. The
// unit square (0,0), (1,0), (1,1), (0,1) gives terms 0, 1, 1, 0 and so an area of 1. The sum runs
// in double because the terms can be large and nearly cancel when the polygon lies far from the
// origin.
float signedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 &u = p[i], &w = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * w.y - static_cast<double>(w.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

// A proper crossing needs a and b strictly on opposite sides of line cd, and c and d strictly on
// opposite sides of line ab. An end point lying on the other segment has a side value near 0 and
// falls to the touching test below.
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    auto side = [](Vec2 p, Vec2 q, Vec2 r) { return cross2(q - p, r - p); };
    float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // Touching counts: a polygon whose outline meets itself is no simple polygon.
    auto on = [](Vec2 p, Vec2 q, Vec2 r) {
        // The cross product grows with the segment's length, so its tolerance grows with the
        // squared length, and the 1 keeps it from vanishing for short segments. This finds points
        // on the endless line; the box test after it keeps those within the segment.
        return std::abs(cross2(q - p, r - p)) <= 1e-7f * (1 + glm::dot(q - p, q - p)) &&
               std::min(p.x, q.x) - 1e-6f <= r.x && r.x <= std::max(p.x, q.x) + 1e-6f &&
               std::min(p.y, q.y) - 1e-6f <= r.y && r.y <= std::max(p.y, q.y) + 1e-6f;
    };
    return on(c, d, a) || on(c, d, b) || on(a, b, c) || on(a, b, d);
}

// Why a closed polygon is not a simple one of some area, or empty.
std::string polygonFault(const std::vector<Vec2>& p) {
    // The order of the tests matters: the later ones index modulo the size and need at least three
    // points, and the crossing test would report zero-length edges as touching their surroundings.
    if (p.size() < 3) return fmt::format("a polygon needs at least 3 points, not {}", p.size());
    // A zero-length edge has no direction, and outline and inset would normalize it into NaN.
    for (size_t i = 0; i < p.size(); ++i)
        if (glm::length(p[(i + 1) % p.size()] - p[i]) < kEps)
            return fmt::format("points {} and {} are the same point", i, (i + 1) % p.size());
    if (std::abs(signedArea(p)) < 1e-6f) return "the polygon encloses no area";
    const size_t n = p.size();
    // Compares each pair of edges once, so the cost grows with the square of the point count. In a
    // triangle all edges are neighbours, and nothing is left to compare.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
            if (segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
                return fmt::format("the outline crosses itself (edges {} and {})", i, j);
        }
    return {};
}

// Reversing also reverses the indices, so point i of the result need not be point i of the
// caller's polygon. Code that pairs two outlines by index has to derive both from the same
// returned copy.
std::vector<Vec2> counterClockwise(std::vector<Vec2> p) {
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

// A closed outline's corners with the normals their two edges meet them with: outward for a
// counter-clockwise outline; shared (smooth) where the outline turns gently.
struct OutlineEdge {
    // A corner is stored twice, as the end of one edge and the start of the next, so a hard corner
    // can carry two different normals.
    Vec2 a, b;     // from, to
    Vec2 na, nb;   // normals at a and at b
    float s0, s1;  // distance along the outline
};

std::vector<OutlineEdge> outline(const std::vector<Vec2>& p, bool smoothAll = false) {
    const size_t n = p.size();
    std::vector<Vec2> face(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 e = glm::normalize(p[(i + 1) % n] - p[i]);
        // The edge direction turned a quarter to the right. The bottom edge of a counter-clockwise
        // square runs along (1, 0) and gets (0, -1), which points out of it.
        face[i] = Vec2(e.y, -e.x);
    }
    auto corner = [&](size_t prev, size_t cur) {
        // The normal edge `cur` has at its first point, where edge `prev` ends.
        if (smoothAll || glm::dot(face[prev], face[cur]) >= kSmoothCos)
            return glm::normalize(face[prev] + face[cur]);
        return face[cur];
    };
    // Weighs the same two faces as corner does for the following edge, so both edges at a corner
    // agree on whether it is smooth and, if so, on the normal. The threshold must stay the same in
    // both.
    auto cornerEnd = [&](size_t cur, size_t next) {
        if (smoothAll || glm::dot(face[cur], face[next]) >= kSmoothCos)
            return glm::normalize(face[cur] + face[next]);
        return face[cur];
    };
    std::vector<OutlineEdge> out(n);
    float s = 0;
    for (size_t i = 0; i < n; ++i) {
        OutlineEdge& e = out[i];
        e.a = p[i];
        e.b = p[(i + 1) % n];
        e.na = corner((i + n - 1) % n, i);
        e.nb = cornerEnd(i, (i + 1) % n);
        // The distance is not wrapped on the closing edge: it ends at the full perimeter instead
        // of 0, so the texture does not run backwards across that edge.
        e.s0 = s;
        s += glm::length(e.b - e.a);
        e.s1 = s;
    }
    return out;
}

// ---- the shapes ----

MeshPtr chamferBox(Vec3 size, float chamfer) {
    Builder b;
    const Vec3 h = size * 0.5f;
    // A chamfer beyond the smallest half side would make the inner half extents below negative and
    // turn the faces inside out.
    const float c = std::clamp(chamfer, 0.0f, std::min({h.x, h.y, h.z}));
    // Half extents of the flat faces after the bevels take their share. A size of (2, 1, 1) with
    // chamfer 0.1 gives h = (1, 0.5, 0.5) and in = (0.9, 0.4, 0.4). When the chamfer uses up a
    // half side, that extent is 0, the affected faces collapse and the builder drops their
    // triangles.
    const Vec3 in = h - Vec3(c);
    // uv: the facet's points seen along its normal's largest axis, in metres.
    auto uvOf = [](Vec3 p, Vec3 nrm) {
        Vec3 a = glm::abs(nrm);
        // Ties go to x first and then y. Bevel normals have equal components, so this order
        // decides their projection: a bevel between x and y is seen along x.
        if (a.x >= a.y && a.x >= a.z) return Vec2(p.z, p.y);
        if (a.y >= a.z) return Vec2(p.x, p.z);
        return Vec2(p.x, p.y);
    };
    auto facet = [&](std::initializer_list<Vec3> pts, Vec3 nrm) {
        std::vector<uint32_t> ids;
        for (Vec3 p : pts) ids.push_back(b.vert(p, nrm, uvOf(p, nrm)));
        if (ids.size() == 3)
            b.tri(ids[0], ids[1], ids[2]);
        else
            b.quad(ids[0], ids[1], ids[2], ids[3]);
    };
    for (int a = 0; a < 3; ++a) {
        // The other two axes in cyclic order. Visiting only the bevels towards u, not those
        // towards w, makes each of the 12 box edges once: 3 axes times 2 signs of a times 2 signs
        // of u.
        const int u = (a + 1) % 3, w = (a + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            // The face across axis a.
            Vec3 nrm(0.0f);
            nrm[a] = s;
            auto at = [&](float su, float sw) {
                Vec3 p;
                p[a] = s * h[a];
                p[u] = su * in[u];
                p[w] = sw * in[w];
                return p;
            };
            facet({at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)}, nrm);
            if (c <= 0) continue;
            // The bevel along the edge where this face meets the faces across axis u.
            for (float su : {-1.0f, 1.0f}) {
                // With onFace the point lies on the border of this face, full extent on a and
                // inner extent on u; without it the roles swap and the point lies on the border of
                // the neighbouring face. The bevel spans these two lines.
                auto edge = [&](bool onFace, float sw) {
                    Vec3 p;
                    p[a] = s * (onFace ? h[a] : in[a]);
                    p[u] = su * (onFace ? in[u] : h[u]);
                    p[w] = sw * in[w];
                    return p;
                };
                Vec3 en(0.0f);
                en[a] = s;
                en[u] = su;
                facet({edge(true, -1), edge(true, 1), edge(false, 1), edge(false, -1)}, glm::normalize(en));
            }
        }
    }
    if (c > 0)
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    const Vec3 s(sx, sy, sz);
                    // Starts from the inner corner and pushes one axis out to the full half
                    // extent, which gives the corner where the face across that axis ends. The
                    // three such points close the gap the bevels leave.
                    auto cornerPoint = [&](int a) {
                        Vec3 p = s * in;
                        p[a] = s[a] * h[a];
                        return p;
                    };
                    facet({cornerPoint(0), cornerPoint(1), cornerPoint(2)}, glm::normalize(s));
                }
    return b.done("ChamferBox");
}

MeshPtr taper(Vec3 size, Vec2 top, Vec2 offset) {
    Builder b;
    const float hy = size.y * 0.5f;
    const Vec2 lo(size.x * 0.5f, size.z * 0.5f), hi = top * 0.5f;
    Vec3 bottom[4], upper[4];
    // The signs walk round the rectangle, so neighbouring indices share an edge. The side loop
    // below, which joins corner i to i + 1, depends on this order.
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        bottom[i] = Vec3(sx[i] * lo.x, -hy, sz[i] * lo.y);
        upper[i] = Vec3(offset.x + sx[i] * hi.x, hy, offset.y + sz[i] * hi.y);
    }
    // Halfway between the middle of the bottom and the middle of the shifted top. It serves as an
    // inside point to tell outward from inward.
    const Vec3 centre(offset.x * 0.5f, 0, offset.y * 0.5f);
    auto face = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
        Vec3 nrm = glm::cross(p1 - p0, p3 - p0);
        if (glm::dot(nrm, nrm) < 1e-12f) nrm = glm::cross(p2 - p1, p0 - p1);
        if (glm::dot(nrm, nrm) < 1e-12f) return;  // a side drawn to a line (a top of no width)
        nrm = glm::normalize(nrm);
        // The corners are passed without care for winding, so the normal's sign is settled here:
        // it must point from the inside point towards the middle of the face. The builder then
        // winds the triangles to match.
        if (glm::dot(nrm, (p0 + p1 + p2 + p3) * 0.25f - centre) < 0) nrm = -nrm;
        // uv: across the face along its first edge, and up it, in metres.
        const Vec3 e = glm::normalize(p1 - p0), up = glm::cross(nrm, e);
        auto uvOf = [&](Vec3 p) { return Vec2(glm::dot(p - p0, e), glm::dot(p - p0, up)); };
        uint32_t i0 = b.vert(p0, nrm, uvOf(p0)), i1 = b.vert(p1, nrm, uvOf(p1)),
                 i2 = b.vert(p2, nrm, uvOf(p2)), i3 = b.vert(p3, nrm, uvOf(p3));
        b.quad(i0, i1, i2, i3);
    };
    face(bottom[0], bottom[1], bottom[2], bottom[3]);
    face(upper[0], upper[1], upper[2], upper[3]);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        face(bottom[i], bottom[j], upper[j], upper[i]);
    }
    return b.done("Taper");
}

// A polygon moved inward by `d` along its corners' mitres (counter-clockwise input).
std::vector<Vec2> inset(const std::vector<Vec2>& p, float d) {
    const size_t n = p.size();
    std::vector<Vec2> out(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 e0 = glm::normalize(p[i] - p[(i + n - 1) % n]), e1 = glm::normalize(p[(i + 1) % n] - p[i]);
        Vec2 n0(e0.y, -e0.x), n1(e1.y, -e1.x);
        // Scaled so that both edges move by exactly d, not just the corner. At a right angle with
        // normals (0, -1) and (1, 0) the dot product is 0 and the mitre is (1, -1), one d along
        // each axis. On a straight run it is the normal itself. The limit takes hold below a dot
        // product of -0.9375, where the mitre would otherwise shoot far off.
        Vec2 m = (n0 + n1) / std::max(1.0f + glm::dot(n0, n1), 0.0625f);  // mitre, limited at sharp corners
        out[i] = p[i] - m * d;
    }
    return out;
}

MeshPtr extrude(const std::vector<Vec2>& profile, float depth, float chamfer) {
    Builder b;
    const std::vector<Vec2> p = counterClockwise(profile);
    // The chamfer eats into the depth from both ends, so it can take half of it at most.
    const float hz = depth * 0.5f, c = std::clamp(chamfer, 0.0f, hz);
    const std::vector<Vec2> capOutline = c > 0 ? inset(p, c) : p;
    std::vector<uint32_t> tris;
    triangulate(p, tris);  // the same corners in the same order: the inset cap keeps the triangulation
    // Both caps use the same triangle list. It winds correctly for the +z cap only, and the
    // builder's tri swaps the corners of the other one because its normals point to -z.
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 nrm(0, 0, s);
        const uint32_t base = static_cast<uint32_t>(b.v.size());
        for (Vec2 q : capOutline) b.vert({q.x, q.y, s * hz}, nrm, q);
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            b.tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
    }
    const std::vector<OutlineEdge> edges = outline(p);
    // inset keeps the number and order of corners, so edge i here is the moved copy of edge i of
    // the wall outline, and the two can be joined by index.
    const std::vector<OutlineEdge> capEdges = outline(capOutline);
    // Half the height of the straight wall. It reaches 0 when the chamfer takes half the depth,
    // and the two bevels then meet without a wall.
    const float wall = hz - c;
    for (size_t i = 0; i < edges.size(); ++i) {
        const OutlineEdge& e = edges[i];
        if (wall > 0) {
            uint32_t a0 = b.vert({e.a.x, e.a.y, -wall}, {e.na, 0}, {e.s0, -wall}),
                     b0 = b.vert({e.b.x, e.b.y, -wall}, {e.nb, 0}, {e.s1, -wall}),
                     b1 = b.vert({e.b.x, e.b.y, wall}, {e.nb, 0}, {e.s1, wall}),
                     a1 = b.vert({e.a.x, e.a.y, wall}, {e.na, 0}, {e.s0, wall});
            b.quad(a0, b0, b1, a1);
        }
        if (c <= 0) continue;
        const OutlineEdge& q = capEdges[i];
        for (float s : {-1.0f, 1.0f}) {
            // The outline normal and the cap direction are both of length 1, so their sum leans 45
            // degrees, which suits a bevel as deep as it is wide. Rim and cap edge share it, so
            // the bevel shades flat from top to bottom.
            const Vec3 na = glm::normalize(Vec3(e.na, s)), nb = glm::normalize(Vec3(e.nb, s));
            // Along the slope the bevel is c times the square root of 2 long, and v carries on
            // from the wall by that length. A depth of 1 with chamfer 0.1 has its wall up to 0.4
            // and the bevel from 0.4 to about 0.541.
            uint32_t a0 = b.vert({e.a.x, e.a.y, s * wall}, na, {e.s0, s * wall}),
                     b0 = b.vert({e.b.x, e.b.y, s * wall}, nb, {e.s1, s * wall}),
                     b1 = b.vert({q.b.x, q.b.y, s * hz}, nb, {e.s1, s * (wall + c * 1.4142f)}),
                     a1 = b.vert({q.a.x, q.a.y, s * hz}, na, {e.s0, s * (wall + c * 1.4142f)});
            b.quad(a0, b0, b1, a1);
        }
    }
    return b.done("Extrude");
}

// A lathe profile as an outline in (radius, y): its normals point away from what it encloses with the
// axis (or with itself, when it closes), so a revolved solid faces out however the profile was written.
struct LatheProfile {
    std::vector<Vec2> points;
    bool loop = false;
    bool flip = false;
};

LatheProfile latheProfile(const std::vector<Vec2>& profile) {
    LatheProfile lp;
    lp.points = profile;
    // A loop needs three distinct points plus the repeated first one, hence more than 3. The
    // repeat is then removed, because the edge back to the start comes from wrapping the index.
    lp.loop = profile.size() > 3 && glm::length(profile.front() - profile.back()) < kEps;
    if (lp.loop) lp.points.pop_back();
    std::vector<Vec2> closedBy = lp.points;
    if (!lp.loop) {
        // Closes an open profile through the axis so that it has a signed area. A wall from (1, 0)
        // to (1, 2) gets (0, 2) and (0, 0) added, its area is +2, and the normal to the right of
        // its upward edge is (1, 0), away from the axis. Written downwards it has area -2 and flip
        // is set.
        closedBy.push_back({0, lp.points.back().y});
        closedBy.push_back({0, lp.points.front().y});
    }
    // Normals are taken to the right of the way the profile runs; that is outward when it runs
    // counter-clockwise (radius to the right, y up) round what it encloses.
    lp.flip = signedArea(closedBy) < 0;
    return lp;
}

MeshPtr lathe(const std::vector<Vec2>& profile, int segments) {
    Builder b;
    const LatheProfile lp = latheProfile(profile);
    const std::vector<Vec2>& p = lp.points;
    const int n = std::max(segments, 3);
    // An open profile has one edge fewer than points; a loop has an extra edge from the last point
    // back to the first.
    const size_t count = lp.loop ? p.size() : p.size() - 1;
    std::vector<Vec2> face(count);
    for (size_t i = 0; i < count; ++i) {
        Vec2 e = glm::normalize(p[(i + 1) % p.size()] - p[i]);
        face[i] = lp.flip ? Vec2(-e.y, e.x) : Vec2(e.y, -e.x);
    }
    auto smooth = [&](size_t i, size_t j) { return glm::dot(face[i], face[j]) >= kSmoothCos; };
    float along = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vec2 a = p[i], c = p[(i + 1) % p.size()];
        Vec2 na = face[i], nc = face[i];
        // The ends of an open profile have no neighbour to blend with and keep their own face
        // normal. In a loop the first and last edges are neighbours.
        if (i > 0 || lp.loop) {
            size_t prev = (i + count - 1) % count;
            if (smooth(prev, i)) na = glm::normalize(face[prev] + face[i]);
        }
        if (i + 1 < count || lp.loop) {
            size_t next = (i + 1) % count;
            if (smooth(i, next)) nc = glm::normalize(face[i] + face[next]);
        }
        // u is measured at the wider end of the band, so the texture is true to scale there and
        // squeezed towards the narrower end. Taking each end's own radius would shear it.
        const float len = glm::length(c - a), rMax = std::max(a.x, c.x);
        const uint32_t base = static_cast<uint32_t>(b.v.size());
        // One column more than there are segments: the last lies on the first but carries the full
        // circumference as u. Sharing the first column would run the texture backwards over the
        // last segment.
        for (int k = 0; k <= n; ++k) {
            const float th = kTau * static_cast<float>(k) / static_cast<float>(n);
            const float sn = std::sin(th), cs = std::cos(th);
            const float u = th * rMax;
            b.vert({a.x * sn, a.y, a.x * cs}, glm::normalize(Vec3(na.x * sn, na.y, na.x * cs)), {u, along});
            b.vert({c.x * sn, c.y, c.x * cs}, glm::normalize(Vec3(nc.x * sn, nc.y, nc.x * cs)),
                   {u, along + len});
        }
        for (int k = 0; k < n; ++k) {
            // Each column adds two vertices, the a end and then the c end, so the next column
            // starts two further on. Where an end lies on the axis, one triangle of the quad has
            // no area and the builder drops it.
            uint32_t a0 = base + static_cast<uint32_t>(2 * k), c0 = a0 + 1, a1 = a0 + 2, c1 = a0 + 3;
            b.quad(a0, a1, c1, c0);
        }
        along += len;
    }
    return b.done("Lathe");
}

// The cross-section of a tube: its outline, counter-clockwise, and whether every corner is smooth.
std::vector<OutlineEdge> tubeSection(const ShapeSpec& s) {
    if (!s.profile.empty()) return outline(counterClockwise(s.profile));
    const int n = std::max(s.segments, 3);
    std::vector<Vec2> circle;
    for (int i = 0; i < n; ++i) {
        const float th = kTau * static_cast<float>(i) / static_cast<float>(n);
        circle.push_back(Vec2(std::cos(th), std::sin(th)) * s.radius);
    }
    // Called for the edge lengths and pairing; the normals it gives are replaced just below.
    std::vector<OutlineEdge> e = outline(circle, true);
    // A round tube's normals are the circle's, not its facets'.
    for (OutlineEdge& o : e) {
        // The circle is centred on the origin, so a corner's position is also its outward
        // direction.
        o.na = glm::normalize(o.a);
        o.nb = glm::normalize(o.b);
    }
    return e;
}

Vec3 rotateTowards(Vec3 v, Vec3 from, Vec3 to) {
    // Turns v by the smallest rotation that takes direction `from` to `to` (Rodrigues).
    Vec3 axis = glm::cross(from, to);
    // Sine and cosine of the angle, which holds only when both directions have length 1.
    float sn = glm::length(axis), cs = glm::dot(from, to);
    // With nearly parallel directions there is no axis to divide out, and v needs no turn.
    // Opposite directions land here as well, but check refuses paths that turn back that far.
    if (sn < 1e-7f) return v;
    axis /= sn;
    return v * cs + glm::cross(axis, v) * sn + axis * glm::dot(axis, v) * (1 - cs);
}

MeshPtr tube(const ShapeSpec& s) {
    Builder b;
    const std::vector<Vec3>& P = s.path;
    // A closed path has an extra segment from its last point to its first, and the index wraps
    // modulo k for it.
    const size_t k = P.size(), segs = s.closed ? k : k - 1;
    std::vector<Vec3> d(segs);
    for (size_t i = 0; i < segs; ++i) d[i] = glm::normalize(P[(i + 1) % k] - P[i]);
    // The mitre plane at each path point: square to the path at an open end, halfway between the two
    // segments at a joint.
    std::vector<Vec3> mitre(k);
    for (size_t i = 0; i < k; ++i) {
        const bool first = i == 0, last = i == k - 1;
        if (!s.closed && first)
            mitre[i] = d[0];
        else if (!s.closed && last)
            mitre[i] = d[segs - 1];
        else
            mitre[i] = glm::normalize(d[(i + segs - 1) % segs] + d[i % segs]);
    }
    const std::vector<OutlineEdge> section = tubeSection(s);
    // Frames carried along the path without twisting.
    Vec3 ref = std::abs(d[0].y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    // Any direction square to the first segment will do. The helper axis switches from y to z for
    // a nearly vertical start, where the cross product with y would shrink to nothing.
    Vec3 u = glm::normalize(glm::cross(ref, d[0]));
    float along = 0;
    std::vector<Vec3> startU(segs);
    for (size_t i = 0; i < segs; ++i) {
        // Turns the previous frame by just the bend of the joint, so the section does not spin
        // about the path as it would if each segment picked its own frame.
        if (i > 0) u = glm::normalize(rotateTowards(u, d[i - 1], d[i]));
        // Kept for the end caps, which are made after the loop has moved u on to the last segment.
        startU[i] = u;
        const Vec3 v = glm::cross(d[i], u);
        const Vec3 a = P[i], c = P[(i + 1) % k];
        const Vec3 ma = mitre[i], mc = mitre[(i + 1) % k];
        const float len = glm::length(c - a);
        // Slides a section point along the segment until it lies in the plane through origin with
        // normal m. Both segments at a joint are cut by the same plane. The division is sound
        // because check limits the turn: with the directions' dot product at -0.7 or above,
        // dot(d[i], m) stays above about 0.38.
        auto place = [&](Vec3 origin, Vec3 m, Vec2 q) {
            Vec3 o = u * q.x + v * q.y;
            return origin + o - d[i] * (glm::dot(o, m) / glm::dot(d[i], m));
        };
        for (const OutlineEdge& e : section) {
            // Taken from the segment's own frame and not from the mitre. Segments do not share
            // vertices, so joints along the path show as creases.
            const Vec3 na = glm::normalize(u * e.na.x + v * e.na.y),
                       nb = glm::normalize(u * e.nb.x + v * e.nb.y);
            uint32_t a0 = b.vert(place(a, ma, e.a), na, {e.s0, along}),
                     b0 = b.vert(place(a, ma, e.b), nb, {e.s1, along}),
                     b1 = b.vert(place(c, mc, e.b), nb, {e.s1, along + len}),
                     a1 = b.vert(place(c, mc, e.a), na, {e.s0, along + len});
            b.quad(a0, b0, b1, a1);
        }
        along += len;
    }
    if (!s.closed) {
        std::vector<Vec2> pts;
        // Taking just the start of each edge yields each corner once, in outline order.
        for (const OutlineEdge& e : section) pts.push_back(e.a);
        std::vector<uint32_t> tris;
        triangulate(pts, tris);
        for (int end = 0; end < 2; ++end) {
            const size_t seg = end == 0 ? 0 : segs - 1;
            const Vec3 at = end == 0 ? P[0] : P[k - 1];
            const Vec3 fu = end == 0 ? startU[0] : startU[seg];
            const Vec3 fv = glm::cross(d[seg], fu);
            const Vec3 nrm = end == 0 ? -d[0] : d[seg];
            const uint32_t base = static_cast<uint32_t>(b.v.size());
            // At an open end the mitre is the segment's direction, so place does not shift
            // anything there and these points fall on the rim of the tube wall.
            for (Vec2 q : pts) b.vert(at + fu * q.x + fv * q.y, nrm, q);
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
                b.tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
        }
    }
    return b.done("Tube");
}

// The detail values derived from segments here are worked out again in olderVertexCount, so a
// change to one needs the same change in the other.
MeshPtr older(const ShapeSpec& f) {
    const std::string& p = f.primitive;
    if (p == "box") return primitives::box(f.size);
    if (p == "cylinder") return primitives::cylinder(f.radius, f.height, f.segments);
    if (p == "sphere") return primitives::sphere(f.radius, f.segments, std::max(f.segments * 2 / 3, 2));
    if (p == "cone") return primitives::cone(f.radius, f.height, f.segments);
    if (p == "plane") return primitives::plane({f.size.x, f.size.z}, f.divisions);
    if (p == "wedge") return primitives::wedge(f.size);
    if (p == "roundedBox") return primitives::roundedBox(f.size, f.radius, std::max(f.segments / 6, 1));
    if (p == "heap") return primitives::heap(f.radius, f.height, f.segments);
    return nullptr;
}

// Lists what check accepts. A name added here without a branch in older would pass check and come
// back null from build, and the overload with parts uses that result without testing it.
constexpr std::string_view kOlder[] = {"box",   "cylinder", "sphere",     "cone",
                                       "plane", "wedge",    "roundedBox", "heap"};
constexpr std::string_view kGenerated[] = {"chamferBox", "taper", "extrude", "lathe", "tube"};

// Sizes follow from the same derived detail as in older. A sphere of 24 segments has 16 rings and
// counts 17 * 25 = 425 vertices. These feed the total over parts; alone, an older shape is not
// held to kMaxVertices.
size_t olderVertexCount(const ShapeSpec& f) {
    const std::string& p = f.primitive;
    const size_t n = static_cast<size_t>(std::max(f.segments, 3));
    if (p == "box" || p == "wedge") return 24;
    if (p == "cylinder") return n * 10;
    if (p == "cone") return n * 6;
    if (p == "sphere") return (static_cast<size_t>(std::max(f.segments * 2 / 3, 2)) + 1) * (n + 1);
    if (p == "plane") return static_cast<size_t>(f.divisions + 1) * static_cast<size_t>(f.divisions + 1);
    if (p == "roundedBox") {
        const size_t div = static_cast<size_t>(std::max(f.segments / 6, 1) * 2 + 1) + 1;
        return 6 * div * div;
    }
    if (p == "heap") return (n / 3 + 1) * (n + 1) + 1 + 2 * n;
    return 0;
}

}  // namespace

bool generated(std::string_view primitive) {
    return std::find(std::begin(kGenerated), std::end(kGenerated), primitive) != std::end(kGenerated);
}

bool known(std::string_view primitive) {
    return generated(primitive) ||
           std::find(std::begin(kOlder), std::end(kOlder), primitive) != std::end(kOlder);
}

// Lets check refuse an oversized shape before anything is allocated. It has to follow the
// generators' loops; for a taper whose top is drawn to a line it is an upper bound, as collapsed
// faces add no vertices.
size_t vertexCount(const ShapeSpec& s) {
    const std::string& p = s.primitive;
    if (p == "chamferBox") return s.chamfer > 0 ? 6 * 4 + 12 * 4 + 8 * 3 : 24;
    if (p == "taper") return 24;
    if (p == "extrude") {
        const size_t n = s.profile.size();
        // Two caps of n, four vertices for each wall edge when a wall remains, and two bevels of
        // four for each edge. A square counts 8 + 16 = 24 without a chamfer and 8 + 16 + 32 = 56
        // with one.
        return 2 * n + (s.chamfer < s.depth * 0.5f ? 4 * n : 0) + (s.chamfer > 0 ? 8 * n : 0);
    }
    if (p == "lathe") {
        // Subtracting 1 from an empty profile's unsigned size would wrap round to a huge number.
        if (s.profile.size() < 2) return 0;
        // A profile closing on itself drops its repeated last point and spans back to the first.
        return (s.profile.size() - 1) * 2 * static_cast<size_t>(std::max(s.segments, 3) + 1);
    }
    if (p == "tube") {
        if (s.path.size() < 2) return 0;
        const size_t section =
            s.profile.empty() ? static_cast<size_t>(std::max(s.segments, 3)) : s.profile.size();
        const size_t segs = s.closed ? s.path.size() : s.path.size() - 1;
        // Four vertices for each section edge on each segment, plus two caps when open. Three path
        // points with an 8-sided section give 2 * 4 * 8 + 16 = 80.
        return segs * 4 * section + (s.closed ? 0 : 2 * section);
    }
    return olderVertexCount(s);
}

// Returns the first fault found, naming the field it belongs to, or nothing when the shape can be
// built. The tests are ordered so that later ones may rely on earlier ones, such as a sound
// profile before it is inset.
std::optional<Fault> check(const ShapeSpec& s) {
    const std::string& p = s.primitive;
    auto fault = [](std::string field, std::string reason) {
        return std::optional<Fault>(Fault{std::move(field), std::move(reason)});
    };
    if (!known(p)) return fault("primitive", "unknown primitive '" + p + "'");
    auto positive = [](Vec3 v) { return v.x > 0 && v.y > 0 && v.z > 0; };
    if (p == "chamferBox") {
        if (!positive(s.size)) return fault("size", "a chamfered box needs a size above 0 on every axis");
        const float most = 0.5f * std::min({s.size.x, s.size.y, s.size.z});
        if (s.chamfer > most)
            return fault("chamfer", fmt::format("chamfer {} is more than half the box's smallest side ({})",
                                                s.chamfer, most));
    } else if (p == "taper") {
        if (!positive(s.size)) return fault("size", "a taper needs a size above 0 on every axis");
        // Both have to be missing to be refused. With just one at 0 the top becomes a ridge, and
        // taper leaves out the face that collapses.
        if (s.topSize.x <= 0 && s.topSize.y <= 0)
            return fault("topSize", "a taper's top needs a width or a depth above 0 (a cone is a \"cone\")");
    } else if (p == "extrude") {
        if (std::string why = polygonFault(s.profile); !why.empty()) return fault("profile", why);
        if (s.depth <= 0) return fault("depth", "an extrusion needs a depth above 0");
        if (s.chamfer > 0.5f * s.depth)
            return fault("chamfer",
                         fmt::format("chamfer {} is more than half the depth ({})", s.chamfer, s.depth));
        if (s.chamfer > 0) {
            // The chamfered caps are the outline moved in: it must stay the same simple polygon.
            std::vector<Vec2> ccw = counterClockwise(s.profile), in = inset(ccw, s.chamfer);
            if (!polygonFault(in).empty() || signedArea(in) <= 0)
                return fault("chamfer", fmt::format("chamfer {} is too wide for the profile's narrowest part",
                                                    s.chamfer));
            for (size_t i = 0; i < ccw.size(); ++i) {
                Vec2 e0 = ccw[(i + 1) % ccw.size()] - ccw[i], e1 = in[(i + 1) % in.size()] - in[i];
                // An inset pushed past the middle can come out as a simple polygon again. A unit
                // square inset by 0.6 becomes a 0.2 square, still counter-clockwise with area
                // 0.04, and passes the tests above; its edges now run the opposite way, which
                // shows here.
                if (glm::dot(e0, e1) <= 0)
                    return fault("chamfer",
                                 fmt::format("chamfer {} is wider than the profile's edge {}", s.chamfer, i));
            }
        }
    } else if (p == "lathe") {
        if (s.profile.size() < 2)
            return fault("profile",
                         fmt::format("a lathe needs at least 2 profile points, not {}", s.profile.size()));
        for (size_t i = 0; i < s.profile.size(); ++i) {
            if (s.profile[i].x < 0)
                return fault(fmt::format("profile/{}", i),
                             "a lathe profile's radius (its x) cannot be below 0");
            // Compares with the point before only, so a last point equal to the first is allowed:
            // that is how a closed loop is written.
            if (i > 0 && glm::length(s.profile[i] - s.profile[i - 1]) < kEps)
                return fault(fmt::format("profile/{}", i), "repeats the point before it");
        }
        std::vector<Vec2> r = s.profile;
        bool allAxis = std::all_of(r.begin(), r.end(), [](Vec2 q) { return q.x < kEps; });
        if (allAxis) return fault("profile", "a lathe profile on the axis sweeps no surface");
    } else if (p == "tube") {
        const size_t k = s.path.size();
        if (k < 2 || (s.closed && k < 3))
            return fault("path", fmt::format("a {}tube needs at least {} path points, not {}",
                                             s.closed ? "closed " : "", s.closed ? 3 : 2, k));
        for (size_t i = 0; i < k; ++i)
            if ((i > 0 || s.closed) && glm::length(s.path[i] - s.path[(i + k - 1) % k]) < kEps)
                return fault(fmt::format("path/{}", i), "repeats the point before it");
        const size_t segs = s.closed ? k : k - 1;
        // Visits the joints, not the segments. Four points have joints 0 and 1 when open; when
        // closed all four are checked, including those that wrap past the end.
        for (size_t i = 0; i + 1 < segs + (s.closed ? 1 : 0); ++i) {
            Vec3 a = glm::normalize(s.path[(i + 1) % k] - s.path[i]);
            Vec3 b = glm::normalize(s.path[(i + 2) % k] - s.path[(i + 1) % k]);
            if (glm::dot(a, b) < -0.7f)
                return fault(fmt::format("path/{}", (i + 1) % k),
                             "the path turns back on itself here (more than 135 degrees)");
        }
        // A custom profile replaces the circle, so the radius matters only without one.
        // tubeSection chooses in the same way.
        if (s.profile.empty()) {
            if (s.radius <= 0) return fault("radius", "a round tube needs a radius above 0");
        } else if (std::string why = polygonFault(s.profile); !why.empty()) {
            return fault("profile", why);
        }
    }
    // The older shapes keep to their fields' own ranges (a plane of 256 divisions a side is fine).
    if (size_t n = vertexCount(s); generated(p) && n > kMaxVertices)
        return fault("primitive", fmt::format("makes {} vertices, more than {}", n, kMaxVertices));
    return std::nullopt;
}

std::optional<Fault> check(const ShapeSpec& main, const std::vector<MeshPart>& parts) {
    size_t total = 0;
    if (!main.primitive.empty()) {
        if (auto f = check(main)) return f;
        total += vertexCount(main);
    }
    if (parts.size() > kMaxParts)
        return Fault{"parts", fmt::format("{} parts; a mesh holds at most {}", parts.size(), kMaxParts)};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].primitive.empty()) continue;
        if (auto f = check(parts[i])) {
            // Puts the part's place in front of the inner field, so a bad radius in the third part
            // is reported as parts/2/radius.
            f->field = fmt::format("parts/{}/{}", i, f->field);
            return f;
        }
        total += vertexCount(parts[i]);
        // Tested after each part, so the fault names the part with which the running total passed
        // the limit.
        if (total > kMaxVertices)
            return Fault{fmt::format("parts/{}", i),
                         fmt::format("the parts so far make {} vertices, more than {}", total, kMaxVertices)};
    }
    return std::nullopt;
}

MeshPtr build(const ShapeSpec& s) {
    // Checked again here, whatever the caller did, because the generators divide, normalize and
    // index on the strength of it.
    if (check(s)) return nullptr;
    const std::string& p = s.primitive;
    if (p == "chamferBox") return chamferBox(s.size, s.chamfer);
    if (p == "taper") return taper(s.size, s.topSize, s.topOffset);
    if (p == "extrude") return extrude(s.profile, s.depth, s.chamfer);
    if (p == "lathe") return lathe(s.profile, s.segments);
    if (p == "tube") return tube(s);
    return older(s);
}

MeshPtr build(const ShapeSpec& main, const std::vector<MeshPart>& parts) {
    // Without parts the main shape's own mesh is returned, keeping its own name, and nothing is
    // copied.
    if (parts.empty()) return main.primitive.empty() ? nullptr : build(main);
    // This also makes the dereferences below valid: a shape that passed here passes the same check
    // inside build and does not come back null from it.
    if (check(main, parts)) return nullptr;
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    auto append = [&](const Mesh& m, const Mat4& pose) {
        // Each mesh numbers its vertices from 0, so its indices shift by what has been gathered so
        // far. This must be read before the vertices are appended.
        const uint32_t base = static_cast<uint32_t>(v.size());
        // Under an uneven scale, normals moved like points would no longer stand square to the
        // surface; the inverse transpose keeps them so. With a scale of (2, 1, 1) the direction
        // (1, 1, 0) becomes (0.5, 1, 0) before it is normalized.
        const glm::mat3 normalPose = glm::transpose(glm::inverse(glm::mat3(pose)));
        for (const Vec3& p : m.vertices()) v.push_back(Vec3(pose * Vec4(p, 1)));
        for (const Vec3& q : m.normals()) n.push_back(glm::normalize(normalPose * q));
        uv.insert(uv.end(), m.uv().begin(), m.uv().end());
        // A mirroring scale turns the faces inside out: wind them the other way.
        const bool mirrored = glm::determinant(glm::mat3(pose)) < 0;
        const std::vector<uint32_t>& tris = m.triangles(0);
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            t.push_back(base + tris[i]);
            t.push_back(base + tris[mirrored ? i + 2 : i + 1]);
            t.push_back(base + tris[mirrored ? i + 1 : i + 2]);
        }
    };
    if (!main.primitive.empty()) append(*build(main), Mat4(1.0f));
    for (const MeshPart& part : parts) {
        if (part.primitive.empty()) continue;
        MeshPtr m = build(static_cast<const ShapeSpec&>(part));
        // Read from right to left: the part is scaled in its own axes, then turned, then moved, so
        // its position is not affected by its scale or rotation.
        Mat4 pose = glm::translate(Mat4(1.0f), part.position) * glm::mat4_cast(fromEuler(part.rotation)) *
                    glm::scale(Mat4(1.0f), part.scale);
        append(*m, pose);
    }
    auto m = std::make_shared<Mesh>();
    m->name = "Parts";
    m->metricUv = true;
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUv(std::move(uv));
    m->setTriangles(std::move(t), 0);
    return m;
}

// Equal input gives equal text. fmt prints a float with the fewest digits that read back to the
// same value, so differing values do not merge. The order of the parts counts.
std::string key(const ShapeSpec& main, const std::vector<MeshPart>& parts) {
    std::string k;
    auto add = [&](const ShapeSpec& s) {
        // Only what the shape reads, so equal shapes written with different unused fields still share.
        fmt::format_to(std::back_inserter(k), "{}|{},{},{}|{}|{}|{}|{}|{}|{},{},{},{}|{}|{}", s.primitive,
                       s.size.x, s.size.y, s.size.z, s.radius, s.height, s.segments, s.divisions, s.chamfer,
                       s.topSize.x, s.topSize.y, s.topOffset.x, s.topOffset.y, s.depth, s.closed);
        for (Vec2 q : s.profile) fmt::format_to(std::back_inserter(k), "|{},{}", q.x, q.y);
        // Marks where the profile ends and the path begins, so points of one list cannot be taken
        // for points of the other.
        k += '/';
        for (const Vec3& q : s.path) fmt::format_to(std::back_inserter(k), "|{},{},{}", q.x, q.y, q.z);
        k += ';';
    };
    add(main);
    for (const MeshPart& part : parts) {
        add(part);
        fmt::format_to(std::back_inserter(k), "@{},{},{}|{},{},{}|{},{},{};", part.position.x,
                       part.position.y, part.position.z, part.rotation.x, part.rotation.y, part.rotation.z,
                       part.scale.x, part.scale.y, part.scale.z);
    }
    return k;
}

// Fills out with indices into polygon, three to a triangle and wound as the polygon is. out is
// cleared first, and when the clipping gets stuck it returns false with the triangles found so far
// still in it.
bool triangulate(const std::vector<Vec2>& polygon, std::vector<uint32_t>& out) {
    out.clear();
    const size_t n = polygon.size();
    if (n < 3) return false;
    const float area = signedArea(polygon);
    if (std::abs(area) < 1e-9f) return false;
    // Ear clipping over the polygon taken counter-clockwise; the triangles keep the polygon's own order.
    std::vector<uint32_t> left(n);
    // Lists the corners counter-clockwise by walking a clockwise polygon backwards, so the tests
    // below need to handle one winding only.
    for (size_t i = 0; i < n; ++i) left[i] = static_cast<uint32_t>(area > 0 ? i : n - 1 - i);
    auto at = [&](uint32_t i) { return polygon[i]; };
    // Points on the triangle's border count as inside, so an ear is not cut along a line that
    // another corner touches.
    auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        return cross2(b - a, p - a) >= 0 && cross2(c - b, p - b) >= 0 && cross2(a - c, p - c) >= 0;
    };
    // Undoes the reversal above: for a clockwise polygon two corners swap, so the triangles follow
    // the input's winding.
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (area > 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {a, c, b});
    };
    // Each pass removes one corner or gives up, so the loop ends. A counter-clockwise square gives
    // the ear (3, 0, 1) first, and the remaining corners make (1, 2, 3).
    while (left.size() > 3) {
        const size_t m = left.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            uint32_t a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
            if (cross2(at(b) - at(a), at(c) - at(b)) <= 0) continue;  // reflex, or straight
            bool ear = true;
            // Corners at the same position as one of the triangle's own are passed over too; they
            // would lie on its border and block the ear.
            for (uint32_t q : left)
                if (q != a && q != b && q != c && at(q) != at(a) && at(q) != at(b) && at(q) != at(c) &&
                    inside(at(q), at(a), at(b), at(c))) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            emit(a, b, c);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // No ear left but corners on straight runs: drop one (its triangle would have no area).
        for (size_t i = 0; i < m && !clipped; ++i) {
            uint32_t a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
            // Removing such a corner leaves the shape unchanged but may free an ear for the next
            // pass. No triangle uses it from then on, so fewer than n - 2 triangles can come out.
            if (std::abs(cross2(at(b) - at(a), at(c) - at(b))) < 1e-12f) {
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
            }
        }
        if (!clipped) return false;
    }
    if (left.size() == 3) emit(left[0], left[1], left[2]);
    return true;
}

}  // namespace engine::meshgen
