/*
 * Reads key values from JSON and evaluates keyframe curves at a time in seconds. Evaluation holds
 * the end values outside the key range, and inside it finds the segment around the time and
 * interpolates by the mode of the key that starts it. Smooth segments take their slopes from
 * neighbouring keys on each call, so nothing is cached and edited keys take effect at once. The
 * segment search relies on keys sorted by time.
 */
#include "engine/anim/curve.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>
#include "engine/core/registration.hpp"

namespace engine {

namespace {

struct CurveValueCodec : FieldCodec {
    std::string describe() const override { return "number or [x, y, z]"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits& limits) const override {
        auto& out = static_cast<CurveValue*>(f)->v;
        // Cleared first so that a short list leaves the remaining components at zero: [1, 2] reads
        // as (1, 2, 0).
        out = Vec3(0.0f);
        if (j.is_number()) {
            if (!codecs::checkLimits(j.get<double>(), limits, ctx, ptr)) return false;
            out.x = static_cast<float>(j.get<double>());
            return true;
        }
        if (!j.is_array() || j.empty() || j.size() > 3) return ctx.fail(ptr, "expected " + describe());
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string at = ptr + "/" + std::to_string(i);
            if (!j[i].is_number()) return ctx.fail(at, "expected a number");
            if (!codecs::checkLimits(j[i].get<double>(), limits, ctx, at)) return false;
            out[static_cast<int>(i)] = static_cast<float>(j[i].get<double>());
        }
        return true;
    }
    bool numeric() const override { return true; }
};

// Slope at key i: between its neighbours, flat at the ends.
Vec3 tangent(const std::vector<Keyframe>& k, size_t i) {
    if (i == 0 || i + 1 >= k.size()) return Vec3(0.0f);
    float span = k[i + 1].time - k[i - 1].time;
    if (span <= 0) return Vec3(0.0f);
    return (k[i + 1].value.v - k[i - 1].value.v) / span;
}

}  // namespace

const FieldCodec& CodecFor<CurveValue>::get() {
    static const CurveValueCodec c;
    return c;
}

Vec3 AnimCurve::evaluate(float t) const {
    if (keys.empty()) return Vec3(0.0f);
    if (t <= keys.front().time) return keys.front().value.v;
    if (t >= keys.back().time) return keys.back().value.v;
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    // The early returns leave t strictly between the first and last times, so both i and i + 1 are
    // valid. With keys at 0, 1, 1 and 2 s, t = 1 picks the later of the two equal keys.
    size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    float span = b.time - a.time;
    if (span <= 0) return b.value.v;
    KeyInterp mode = property == AnimProperty::Active ? KeyInterp::Step : a.interp;
    float u = (t - a.time) / span;
    switch (mode) {
        case KeyInterp::Step:
            return a.value.v;
        case KeyInterp::Linear:
            return a.value.v + (b.value.v - a.value.v) * u;
        case KeyInterp::Smooth: {
            float u2 = u * u, u3 = u2 * u;
            float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
            // Tangents are per second while u runs 0..1, hence the factor span. Between two keys 0
            // and 10 both slopes are flat, so u = 0.25 gives 1.5625 where linear would give 2.5.
            return h00 * a.value.v + h10 * span * tangent(keys, i) + h01 * b.value.v +
                   h11 * span * tangent(keys, i + 1);
        }
    }
    return a.value.v;
}

void Keyframe::describe(RecordBuilder<Keyframe>& b) {
    GW_FIELD(b, time);
    GW_FIELD(b, value);
    GW_FIELD(b, interp);
}

void AnimCurve::describe(RecordBuilder<AnimCurve>& b) {
    GW_FIELD(b, path);
    GW_FIELD(b, property);
    GW_FIELD(b, index);
    GW_FIELD(b, keys);
}

}  // namespace engine
