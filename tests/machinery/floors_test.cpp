// Mud floors: dents from the machines push the floor's counter down; the push after the last one counts
// the task step and closes the floor. Dents land only where there are vertices to move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.hpp"
#include "engine/ui/image.hpp"
#include "machinery/floor_clear.hpp"
#include "machinery/impact_deformable.hpp"
#include "machinery/ui_input_controls.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

struct Floor : ::testing::Test {
    work_test::WorkWorld s;
    engine::SceneObject* floor = nullptr;
    FloorClear* clear = nullptr;
    ImpactDeformable* ground = nullptr;

    void SetUp() override {
        floor = s.place("work/mud_floor");
        ASSERT_TRUE(floor);
        clear = floor->getComponent<FloorClear>();
        ground = floor->getComponent<ImpactDeformable>();
        ASSERT_TRUE(clear && ground);
    }
    // A floor of n pushes, as the scene would enable it.
    void pushes(float n) {
        clear->TotalClearValue = n;
        clear->setEnabled(false);
        clear->setEnabled(true);
    }
    float lowest() { return floor->getComponent<engine::MeshFilter>()->sharedMesh()->bounds().min.y; }
    // Dents at distinct spots, as a machine working across the floor makes them.
    void dent(int i) { ground->EscavatorHitdeform({-4.0f + 2.0f * static_cast<float>(i), 0, 0}); }
};

TEST_F(Floor, ThreePushesFillItAndTheFourthCountsTheTaskOnce) {
    pushes(3);
    EXPECT_FLOAT_EQ(clear->defauultValue(), 3);
    for (int i = 0; i < 3; ++i) {
        dent(i);
        EXPECT_FLOAT_EQ(clear->TotalClearValue, static_cast<float>(2 - i));
        EXPECT_EQ(s.tasksLeft(), 3) << "push " << i + 1;
    }
    EXPECT_TRUE(clear->CanClear);
    dent(3);
    EXPECT_EQ(s.tasksLeft(), 2);
    EXPECT_TRUE(clear->cleared());
    EXPECT_FALSE(clear->CanClear);
    // A cleared floor takes no more dents and counts nothing more.
    const float before = lowest();
    const size_t moved = ground->deformedVertices().size();
    dent(4);
    clear->DescreaseFloorValue();
    EXPECT_EQ(s.tasksLeft(), 2);
    EXPECT_EQ(ground->deformedVertices().size(), moved);
    EXPECT_FLOAT_EQ(lowest(), before);
}

TEST_F(Floor, TheTaskBarShowsAThirdTwoThirdsThenHides) {
    engine::SceneObject* controls = s.rt().createObject("Controls");
    auto* ui = controls->addComponent<UIInputControls>();
    engine::SceneObject* bar = s.rt().createObject("TaskBar", &controls->transform());
    auto* fill = bar->addComponent<engine::Image>();
    ui->TaskBar = bar;
    ui->FillImage = fill;
    bar->setActive(false);
    s.refs->_UIController = controls;
    pushes(3);
    const struct {
        float fill;
        bool shown;
    } expected[] = {{1.0f / 3.0f, true}, {2.0f / 3.0f, true}};
    for (int i = 0; i < 2; ++i) {
        dent(i);
        EXPECT_NEAR(fill->fillAmount, expected[i].fill, 1e-5f) << i;
        EXPECT_EQ(bar->activeSelf(), expected[i].shown) << i;
    }
    dent(2);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_EQ(s.tasksLeft(), 3);
    dent(3);
    EXPECT_EQ(s.tasksLeft(), 2);

    // A floor enabled with nothing to clear and given pushes later shows a full bar, never NaN.
    clear->CanClear = true;
    pushes(0);
    clear->TotalClearValue = 2;
    dent(4);
    EXPECT_FALSE(std::isnan(fill->fillAmount));
    EXPECT_FALSE(bar->activeSelf());
}

TEST_F(Floor, PushesWhileItMayNotCountAreLost) {
    pushes(3);
    clear->canUpdate = false;
    dent(0);
    dent(1);
    EXPECT_FLOAT_EQ(clear->TotalClearValue, 3);
    clear->canUpdate = true;
    for (int i = 2; i < 5; ++i) dent(i);
    EXPECT_FLOAT_EQ(clear->TotalClearValue, 0);
    EXPECT_EQ(s.tasksLeft(), 3);  // the two lost pushes did not bring the task forward
    dent(5);
    EXPECT_EQ(s.tasksLeft(), 2);
}

TEST_F(Floor, ADentSinksTheGroundUnderThePointAndNowhereElse) {
    const auto& rest = floor->getComponent<engine::MeshFilter>()->sharedMesh()->vertices();
    std::vector<Vec3> before(rest.begin(), rest.end());
    ground->EscavatorHitdeform({1.0f, 0.3f, 2.0f});
    const auto& after = floor->getComponent<engine::MeshFilter>()->sharedMesh()->vertices();
    ASSERT_EQ(after.size(), before.size());
    int sunk = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        float d = glm::length(Vec3(before[i].x - 1.0f, before[i].y - 0.3f, before[i].z - 2.0f));
        if (d > 1.0f) {
            EXPECT_EQ(after[i], before[i]) << i;  // outside the radius of a unit push
        } else if (after[i] != before[i]) {
            ++sunk;
            EXPECT_LT(after[i].y, before[i].y);
            EXPECT_EQ(after[i].x, before[i].x);  // straight down
        }
    }
    EXPECT_GT(sunk, 4);
    EXPECT_NEAR(lowest(), -0.3f * (1.0f - 0.09f), 0.05f);  // force x depth scale, near the centre
    EXPECT_FLOAT_EQ(clear->TotalClearValue, 5);
    // Dents on one spot stop at the vertex movement cap.
    for (int i = 0; i < 4; ++i) ground->EscavatorHitdeform({1.0f, 0.3f, 2.0f});
    EXPECT_GE(lowest(), -0.45f - 1e-4f);
}

TEST_F(Floor, DentsThatMoveNothingCountNothing) {
    struct Case {
        const char* what;
        Vec3 point;
        float hardness;
    };
    const Case cases[] = {
        {"off the mesh", {40, 0, 40}, 1},
        {"too hard to dent", {0, 0, 0}, 100},
        {"high above the ground", {0, 3, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ground->Hardness = c.hardness;
        ground->EscavatorHitdeform(c.point);
        EXPECT_FLOAT_EQ(clear->TotalClearValue, 6);
        EXPECT_TRUE(ground->deformedVertices().empty());
    }
}

TEST_F(Floor, WithoutALinkedFloorADentIsRefusedAndNamed) {
    ground->floorclear.reset();
    ground->EscavatorHitdeform({0, 0, 0});
    EXPECT_TRUE(ground->deformedVertices().empty());
    EXPECT_TRUE(s.logged("ImpactDeformable on MudFloor: no floorclear"));
}

TEST_F(Floor, ItsMeshColliderFollowsTheDentWhenAskedTo) {
    auto* mc = floor->addComponent<engine::MeshCollider>();
    ground->DeformMeshCollider = true;
    ground->EscavatorHitdeform({0, 0, 0});
    float low = 0;
    for (Vec3 v : mc->vertices()) low = std::min(low, v.y);
    EXPECT_NEAR(low, -0.3f, 1e-4f);
    EXPECT_EQ(mc->indices().size(),
              floor->getComponent<engine::MeshFilter>()->sharedMesh()->allTriangles().size());
}

}  // namespace
