// The game's own registration: every folder's types, each once, and the folders' reset hooks.
#include <gtest/gtest.h>

#include "app/boot.hpp"
#include "engine/core/registry.hpp"
#include "state/variables.hpp"

namespace {

TEST(GameRegistration, EachTypeRegistersOnceAndTheFoldersResetTheirStatics) {
    engine::Registry reg;
    try {
        app::registerAll(reg);
    } catch (const engine::RegistryError& e) {
        FAIL() << e.what();
    }
    for (const char* name : {"Image", "BoxCollider", "MeshRenderer", "AudioSource", "Tween", "UIManager",
                             "SoundsManager", "GameManager"})
        EXPECT_NE(reg.find(name), nullptr) << name;

    Variables::selectedLevel = 7;
    reg.resetStatics();
    EXPECT_EQ(Variables::selectedLevel, 0);
}

}  // namespace
