/*
 * Hands the engine's registry the state layer's enumerations, level record and reset hooks. The
 * hooks put static state back to its defaults, so one test's leftovers don't reach the next.
 */
#include "state/registration.hpp"

#include "engine/core/registration.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/game_context.hpp"
#include "state/levels.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"

void registerStateComponents(engine::Registry& reg) {
    // The name and number pairs are written by hand and must follow the enumerators in
    // data_base.hpp.
    reg.enumeration<Quality>("Quality", {{"Low", 0}, {"Med", 1}, {"High", 2}});
    reg.enumeration<GameControls>("GameControls", {{"Steering", 0}, {"Buttons", 1}, {"Gyro", 2}});
    reg.enumeration<DifficultyLevel>("DifficultyLevel", {{"Easy", 0}, {"Hard", 1}});
    reg.add<Levels>("Levels");

    reg.addResetHook(UserPrefs::resetStatics);
    reg.addResetHook(Variables::resetStatics);
    reg.addResetHook(Constants::resetStatics);
    reg.addResetHook(VehicleChoices::resetStatics);
    // Wrapped in a lambda because resetForTests needs the shared object.
    reg.addResetHook([] { DataBase::shared().resetForTests(); });
    reg.addResetHook([] { GameContext::setRuntime(nullptr); });
}
