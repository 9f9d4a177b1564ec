/// @file Round-trip sampling and the clock's lag offset.
#pragma once

/// Once per main-loop pass: keeps the round-trip samples and the lag offset.
void updateLag();
