// Which stick works which handle: an excavator's sticks follow ISO or SAE, other machines bind by role.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "ui/gamepad_play.hpp"

namespace {

using engine::PadAxis;

TEST(GamepadPlay, SticksFollowTheOperatorsPatternAndTheMachinesRoles) {
    struct Case {
        const char* role;
        bool excavator;
        StickPattern pattern;
        PadAxis axis;
        float sense;
    } cases[] = {
        // ISO: left stick swing and stick (arm), right stick boom and bucket.
        {"swing", true, StickPattern::ISO, PadAxis::LeftX, -1},
        {"stick", true, StickPattern::ISO, PadAxis::LeftY, -1},
        {"boom", true, StickPattern::ISO, PadAxis::RightY, -1},
        {"bucket", true, StickPattern::ISO, PadAxis::RightX, 1},
        // SAE swaps boom and stick between the sticks.
        {"swing", true, StickPattern::SAE, PadAxis::LeftX, -1},
        {"stick", true, StickPattern::SAE, PadAxis::RightY, -1},
        {"boom", true, StickPattern::SAE, PadAxis::LeftY, -1},
        {"bucket", true, StickPattern::SAE, PadAxis::RightX, 1},
        // Other machines: the pattern does not matter.
        {"lift", false, StickPattern::SAE, PadAxis::RightY, -1},
        {"blade", false, StickPattern::ISO, PadAxis::RightY, -1},
        {"tilt", false, StickPattern::ISO, PadAxis::RightX, 1},
        {"bucket", false, StickPattern::ISO, PadAxis::RightX, 1},
        {"hoist", false, StickPattern::ISO, PadAxis::LeftY, -1},
        {"horn", false, StickPattern::ISO, PadAxis::Count, 0},
        {"lift", true, StickPattern::ISO, PadAxis::Count, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.role << (c.excavator ? " excavator " : " other ")
                                          << (c.pattern == StickPattern::ISO ? "ISO" : "SAE"));
        const GamepadPlay::Binding b = GamepadPlay::bindingFor(c.role, c.excavator, c.pattern);
        EXPECT_EQ(b.axis, static_cast<int>(c.axis));
        if (c.axis != PadAxis::Count) {
            EXPECT_EQ(b.sense, c.sense);
        }
    }
}

}  // namespace
