/*
 * Turns OBJ text into a mesh in one pass over its lines. Positions, normals and texture
 * coordinates gather in lists, and each face corner looks its values up there by index, so a face
 * can only use what stands above it. Distinct corners become output vertices, and faces become
 * triangles in the current sub-mesh. The first bad line stops the parse with its number in err.
 */
#include "engine/render/obj_loader.hpp"

#include <charconv>
#include <map>
#include <tuple>

#include <fstream>
#include <sstream>

namespace engine {

namespace {
// A coordinate within +-1e6, as every number content gives (no NaN or infinity).
bool parseFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the whole token, so "1.5x" fails, as does the empty token of a missing
    // number. NaN fails both comparisons.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= -1e6f && out <= 1e6f;
}

// Cuts the first token off line and leaves the rest there; an empty result means the line is used
// up. Counting \r as a blank lets files with CRLF endings parse.
std::string_view nextToken(std::string_view& line) {
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) {
        line = {};
        return {};
    }
    size_t e = line.find_first_of(" \t\r", b);
    std::string_view tok = line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
    line = e == std::string_view::npos ? std::string_view{} : line.substr(e);
    return tok;
}

// 1-based or negative index into a list of n; -1 when out of range or empty.
int resolveIndex(std::string_view s, size_t n) {
    if (s.empty()) return -1;
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The two negatives differ: -1 means the index was left out, -2 that it is malformed, zero or
    // out of range.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v == 0) return -2;
    // With n = 5, "1" gives 0, "-1" gives 4, and "-6" gives -1, which is refused below.
    long i = v > 0 ? v - 1 : static_cast<long>(n) + v;
    return i >= 0 && i < static_cast<long>(n) ? static_cast<int>(i) : -2;
}
}  // namespace

MeshPtr parseObj(std::string_view text, std::string& err) {
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> tex;
    std::vector<Vec3> outV, outN;
    std::vector<Vec2> outT;
    std::vector<std::vector<uint32_t>> subs(1);
    // Maps a corner's position, texture and normal indices to its output vertex, so faces share a
    // vertex only when all three agree.
    std::map<std::tuple<int, int, int>, uint32_t> seen;
    bool anyNormal = true;
    int lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        auto fail = [&](const std::string& why) {
            err = "line " + std::to_string(lineNo) + ": " + why;
            return nullptr;
        };
        std::string_view kw = nextToken(line);
        if (kw == "v" || kw == "vn" || kw == "vt") {
            float f[3] = {0, 0, 0};
            int need = kw == "vt" ? 2 : 3;
            for (int i = 0; i < need; ++i)
                if (!parseFloat(nextToken(line), f[i]))
                    return fail("expected " + std::to_string(need) + " numbers within +-1e6");
            if (kw == "v") pos.push_back({-f[0], f[1], f[2]});
            if (kw == "vn") nrm.push_back({-f[0], f[1], f[2]});
            // v is flipped because OBJ counts it from the bottom of the image, while here 0 is the
            // top row.
            if (kw == "vt") tex.push_back({f[0], 1 - f[1]});
        } else if (kw == "usemtl") {
            // A usemtl before any face, or two in a row, reuses the sub-mesh that is still empty.
            if (!subs.back().empty()) subs.emplace_back();
        } else if (kw == "f") {
            std::vector<uint32_t> poly;
            for (std::string_view tok = nextToken(line); !tok.empty(); tok = nextToken(line)) {
                size_t s1 = tok.find('/');
                size_t s2 = s1 == std::string_view::npos ? std::string_view::npos : tok.find('/', s1 + 1);
                int vi = resolveIndex(tok.substr(0, s1), pos.size());
                // In "3/7" s2 is npos, so the length is huge and substr clamps it to the end of
                // the token.
                int ti = s1 == std::string_view::npos
                             ? -1
                             : resolveIndex(tok.substr(s1 + 1, s2 - s1 - 1), tex.size());
                int ni = s2 == std::string_view::npos ? -1 : resolveIndex(tok.substr(s2 + 1), nrm.size());
                // A position is required, so -1 fails here too; texture and normal may be absent.
                if (vi < 0 || ti == -2 || ni == -2) return fail("face index out of range");
                // One corner without a normal makes the whole mesh use recalculated normals.
                if (ni < 0) anyNormal = false;
                auto key = std::make_tuple(vi, ti, ni);
                auto it = seen.find(key);
                if (it == seen.end()) {
                    it = seen.emplace(key, static_cast<uint32_t>(outV.size())).first;
                    outV.push_back(pos[static_cast<size_t>(vi)]);
                    outT.push_back(ti >= 0 ? tex[static_cast<size_t>(ti)] : Vec2(0.0f));
                    outN.push_back(ni >= 0 ? nrm[static_cast<size_t>(ni)] : Vec3(0, 1, 0));
                }
                poly.push_back(it->second);
            }
            // The fan below makes n - 2 triangles: corners 0 1 2 3 give 0 2 1 and 0 3 2.
            if (poly.size() < 3) return fail("a face needs three corners");
            // The file's faces are counter-clockwise from the front; mirroring x keeps them so, and our
            // front faces are clockwise, so the order is reversed.
            for (size_t i = 1; i + 1 < poly.size(); ++i)
                subs.back().insert(subs.back().end(), {poly[0], poly[i + 1], poly[i]});
        }
    }
    if (outV.empty()) {
        err = "no faces";
        return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    m->setVertices(std::move(outV));
    m->setUv(std::move(outT));
    // A usemtl after the last face leaves an empty sub-mesh at the end, the only place one can
    // remain.
    if (subs.size() > 1 && subs.back().empty()) subs.pop_back();
    for (size_t i = 0; i < subs.size(); ++i) m->setTriangles(std::move(subs[i]), static_cast<int>(i));
    if (anyNormal)
        m->setNormals(std::move(outN));
    else
        m->recalculateNormals();
    return m;
}

MeshPtr loadObjFile(const std::string& path, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // The temporary string lives until parseObj returns, long enough for the view of it.
    return parseObj(ss.str(), err);
}

}  // namespace engine
