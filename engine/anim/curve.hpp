#pragma once
// Keyframe curves. A key holds up to three numbers (a position, Euler angles, a scale, or one scalar in
// x); the segment after a key is stepped, linear or smooth. Smooth segments are cubic Hermite with
// automatic tangents: the slope between the neighbouring keys, flat at the first and last key, so a
// two-key smooth curve eases in and out.
#include <string>
#include <vector>

#include "engine/core/codec.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class KeyInterp { Linear = 0, Smooth = 1, Step = 2 };

// What a curve drives on its bound object.
enum class AnimProperty { Position = 0, Rotation = 1, Scale = 2, BlendShape = 3, Active = 4 };

// A key's value: a number in content reads as (n, 0, 0), a list of one to three numbers fills x, y, z.
struct CurveValue {
    Vec3 v{0.0f};
};
template <>
struct CodecFor<CurveValue> {
    static const FieldCodec& get();
};

struct Keyframe {
    static void describe(RecordBuilder<Keyframe>& b);
    float time = 0;  // seconds into the clip
    CurveValue value;
    KeyInterp interp = KeyInterp::Linear;  // of the segment that starts at this key
};

struct AnimCurve {
    static void describe(RecordBuilder<AnimCurve>& b);
    std::string path;  // child path from the controller's object ("Arm/Bucket"); empty for the object itself
    AnimProperty property = AnimProperty::Position;
    int index = 0;               // blend-shape index
    std::vector<Keyframe> keys;  // sorted by time

    // The value at `t` seconds; held at the ends. Active curves always step. Zero when there are no keys.
    Vec3 evaluate(float t) const;
};

}  // namespace engine
