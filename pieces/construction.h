/// @file The construction process of a piece.
#pragma once

/// Creates a construction process on the squid; duration 0 means 10 s.
void startConstruction(int sid, float duration);
