/// @file Territory shapes: the puzzle-piece canon of a territory record and the home
/// territory of a template's list.
#pragma once

struct Terr;

/// Index of the first home record (byte 1 bit 2) of the 20 territory records; -1
/// (reported) when none is marked.
int findHomeTerr(const Terr* territories);
