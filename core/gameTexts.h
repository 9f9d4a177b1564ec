/// @file Translated game texts (weather element names, login results) and the lobby's
/// zone table reset.
#pragma once

/// Number of weather elements (wind, rain, thunder, sun).
constexpr int NUM_ELEMENTS = 4;

/// The translated name of weather element i (0..3), "" for any other i.
const char* elementName(int i);

/// The translated text of a login result code 0..5; "Unknown error" for others.
const char* errorText(int code);

/// Kills the display squid of every lobby zone (not on the first call, when none
/// exists yet) and zeroes the whole zone table.
void clearZoneTable();
