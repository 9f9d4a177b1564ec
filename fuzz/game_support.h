/// @file What the fuzz targets over the whole game share: the start-up of a target
/// (its own scratch directory as the file layer's base path, the trace formatted into
/// nothing, no display or sound device) and the input written there as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzgame
{

/// Once per process, before the first input.
void start();

/// The native path of a program path under the base path.
std::string scratchPath(const char* name);

/// Writes the input as the file name (a program path relative to the base path, in
/// "d" or not) and answers that name.
const char* writeInput(const char* name, const uint8_t* data, size_t size);

/// Loads the game's own type files from the source tree (the type table every squid
/// reader needs).
void loadSourceTypes();

/// A fresh board for the game server in fort mode: an empty squid table and indexes,
/// and territory i of player 1 an island on chunk cell (i mod 16, i / 16).
void freshFortBoard();

} // namespace fuzzgame
