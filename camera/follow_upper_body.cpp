/*
 * Registers UpperBody, which OffroadCameraController reads to turn its orbit.
 */
#include "camera/follow_upper_body.hpp"

#include "engine/core/registration.hpp"

void FollowUpperBody::describe(engine::TypeBuilder<FollowUpperBody>& b) { GW_FIELD(b, UpperBody); }
