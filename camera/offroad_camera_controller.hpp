#pragma once
// The gameplay camera. After each frame's updates it either orbits the follow point (turned by one-finger
// swipes or the secondary mouse button, swinging back behind the vehicle once it has turned more than 90
// degrees away and the player has not turned the camera for 8 s, pulled in to MinDistance while a wall
// stands behind it), or sits at one of five viewpoints the scene hangs under the "cameraPoint" object.
#include <vector>

#include "camera/work_framing.hpp"
#include "camera/work_target.hpp"

#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_types.hpp"

namespace engine {
class Collider;
class MeshFilter;
}  // namespace engine

enum class Swipe1 : int {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
    UpRight = 5,
    UpLeft = 6,
    DownRight = 7,
    DownLeft = 8
};

// The eight swipe directions every classifier compares against; the diagonals are not normalised.
struct CardinalDirections {
    static inline const engine::Vec2 Up{0, 1};
    static inline const engine::Vec2 Down{0, -1};
    static inline const engine::Vec2 Right{1, 0};
    static inline const engine::Vec2 Left{-1, 0};
    static inline const engine::Vec2 UpRight{1, 1};
    static inline const engine::Vec2 UpLeft{-1, 1};
    static inline const engine::Vec2 DownRight{1, -1};
    static inline const engine::Vec2 DownLeft{-1, -1};
};

class OffroadCameraController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<OffroadCameraController>& b);
    enum class CamType : int {
        Free = 0,
        Rotating = 1,
        Point1 = 2,
        Point2 = 3,
        Point3 = 4,
        Point4 = 5,
        Point5 = 6
    };
    using GetCardinalDirections = CardinalDirections;

    bool isShaking = false;
    CamType camType = CamType::Free;
    engine::Ref<engine::SceneObject> Target;
    engine::Ref<engine::SceneObject> Point1, Point2, Point3, Point4, Point5;
    engine::Ref<engine::SceneObject> player;
    float DistanceCam1 = 0;
    float DistanceCam = 5;
    float rotX = -90;
    float rotY = 15;
    // Zoom input, taken off DistanceCam every frame; the HUD's zoom handle writes it through ZoomIn/ZoomOut.
    float scrollValue = 0;
    float MouseSpeed = 4;
    float MouseScrollSpeed = 2;
    float MinDistance = 3;
    float MaxDistance = 5;
    float RotatingSpeed = 10;
    bool canRotate = false;
    engine::Vec3 HitOffset{0};
    engine::Vec3 OriginalOffset{0};
    bool ishitting = false;
    float smoothSpeed = 0.125f;
    float MinSwipeLength = 5;
    static inline Swipe1 SwipeDirection = Swipe1::None;
    float smooth = 4;
    int CamOcclusion = ~0;
    // What the driven machine tows (set by the hitch). Like anything else it keeps the camera out (the
    // camera rises over it), but it never counts as hiding the hitch it hangs on.
    engine::Ref<engine::SceneObject> Towed;

    void SetFreeCamera() { camType = CamType::Free; }
    void SetRotatingCamera() { camType = CamType::Rotating; }
    void SetPoint1Camera() { setPoint(CamType::Point1); }
    void SetPoint2Camera() { setPoint(CamType::Point2); }
    void SetPoint3Camera() { setPoint(CamType::Point3); }
    void SetPoint4Camera() { setPoint(CamType::Point4); }
    void SetPoint5Camera();
    void ZoomIn() { scrollValue = 0.5f; }
    void ZoomOut() { scrollValue = -0.5f; }
    void ZoomStop() { scrollValue = 0; }
    void FixRotateTo(float value) { rotX = value; }
    // The HUD's camera button writes the view directly.
    void setCamType(CamType t) { camType = t; }

    void awake() override;
    void start() override;
    void lateUpdate() override;
    void onDisable() override;

    // Read by tests and the HUD: the turn input the last classified swipe left, and the two states.
    engine::Vec2 turnInput() const { return swipeInput; }
    bool rotationWindowOpen() const { return isrotating; }
    bool wallBlocked() const { return isforward; }
    engine::SceneObject* lastPosition() const { return LastPosition.get(); }
    static void resetStatics() { SwipeDirection = Swipe1::None; }

  private:
    void setPoint(CamType t);
    void SetRotatePoint();
    void MobileCamera();
    void DoFreeCam(bool Rotating);
    void DoPointCam(engine::SceneObject& point);
    bool zoomifHitWall();
    // The distance clamp: a MinDistance above MaxDistance (a trailer's 13 over a short rig) wins.
    float clampDistance(float d) const;
    void updateDistance(float factor);
    // Every free-orbit frame asks for a detach step a second later; one routine serves them all.
    void requestDetach();
    engine::Routine Detach();
    void detachNow();
    engine::Routine RotatingNow();
    // The framing pass over the placement: the camera stands back far enough to show the whole machine
    // with its working end, rises over whatever hides that end, and pulls in before anything behind it.
    struct Framing {
        engine::Bounds box;         // the machine
        engine::Bounds machineBox;  // the machine alone
        engine::Vec3 work{0};
        engine::Bounds workBox;  // the working end's drawn box; `work` is its centre
        engine::SceneObject* workObject = nullptr;
        engine::SceneObject* target = nullptr;  // what the level's task points at, if framed
        engine::Vec3 targetAt{0};
    };
    bool framing(Framing& f, engine::Vec3 pivot, bool withTarget);
    void placeFree(engine::Quat orbit, float d);
    void placePoint(engine::SceneObject& point);
    // The camera at `offset` from `pivot`, turned by `rot`, framed, moved and pulled in as needed;
    // `overTheMachine`: also rise until the working end shows over the machine's own body; `withTarget`:
    // turn round the pivot until the task's current target shows as well.
    void placeAround(engine::Vec3 pivot, engine::Quat rot, engine::Vec3 offset, bool overTheMachine,
                     bool withTarget);
    // Distance along `dir` to the first collider that is not the machine's, at most `maxDistance`.
    float clearDistance(engine::Vec3 from, engine::Vec3 dir, float maxDistance);
    // Whether the line from `from` to the working end meets nothing but the working end, the material and,
    // unless `machineBlocks`, the rest of the machine: no collider, and no drawn-only surface (a canopy, a
    // shelf board) short of what the working end is in or on.
    bool sightClear(engine::Vec3 from, const Framing& f, bool machineBlocks);
    void setPose(engine::Vec3 position, engine::Quat rotation);
    // Whether a camera at `at` would touch no collider.
    bool spotFree(engine::Vec3 at);
    // Logs an error about a missing object once per kind, then stays quiet.
    void reportMissing(unsigned bit, const std::string& what);

    engine::Ref<engine::SceneObject> LastPosition;
    bool maxRotation = false;
    bool once = false;
    engine::Vec2 _firstPressPos{0};
    engine::Vec2 _secondPressPos{0};
    engine::Vec2 _currentSwipe{0};
    engine::Rect area;
    engine::Ref<engine::SceneObject> SwipeObject;
    engine::Vec2 swipeInput{0};
    float MouseZoomSpeed = 15;
    float TouchZoomSpeed = 0.5f;
    float ZoomMinBound = 0.1f, ZoomMaxBound = 179.9f;
    engine::Vec3 camMask{0};
    engine::RaycastHit hit;
    bool isrotating = false;
    engine::RaycastHit rayhit;
    bool isforward = false;

    // The slewing body the orbit turns with, and its heading last frame.
    engine::Ref<engine::SceneObject> slewBody_;
    float slewYaw_ = 0;
    bool detachRunning_ = false;
    double detachUntil_ = 0;
    unsigned reported_ = 0;

    // The orbit's own rotation: the camera's, less the rise the framing added on top of it.
    engine::Quat orbitRot_{1, 0, 0, 0};
    engine::Quat placedRot_{1, 0, 0, 0};
    bool orbitValid_ = false;
    float lift_ = 0, swing_ = 0;
    float aim_ = 0;
    bool followsSlew_ = false;  // this frame's orbit turns with a slewing upper body  // degrees the view is
                                // turned round the pivot towards the target
    std::vector<engine::MeshFilter*> framingScratch_;
    std::vector<engine::RaycastHit> hits_;
    std::vector<engine::Collider*> overlaps_;
    work_framing::TargetFinder targets_;
    work_framing::SceneBoxes boxes_;
    std::vector<const work_framing::SceneBoxes::Entry*> near_;   // this frame's surfaces round the pivot
    std::vector<const work_framing::SceneBoxes::Entry*> drawn_;  // of those, the drawn-only ones
    std::vector<const work_framing::SceneBoxes::Entry*> crowd_;  // and those that may crowd the view
};
