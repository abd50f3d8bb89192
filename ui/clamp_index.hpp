#pragma once
// The garage's tables are indexed by numbers from content and saves; one out of range is kept inside
// the table with a warning rather than read past its end.
#include "engine/core/runtime.hpp"

// An index read from content or a save, kept inside its table.
int clampIndex(engine::Runtime& rt, int value, int size, const char* what);
