/// @file Vortexes: the temples that bind an island to their owner, and the list of them.
#pragma once

#include "core/IntList.h"

/// The vortexes in the world.
inline constexpr int VORTEX_LIST_CAPACITY = 20;
extern IntList vortexList;
