/// @file Writes one parsed type definition into its type record.
#pragma once

#include "world/RiftType.h"
#include "world/typeParser.h"

/// The draw depth named by a zorder text ("zoFLYERS - 2"): its first word picks the
/// first depth name containing it, and an optional "+ n" or "- n" moves it. False
/// when no name contains the word.
bool zOrderFromText(const char* text, int& depth);

/// Interprets `definition` into `record`, whose name is `listName`; errors are
/// reported and the offending item is skipped.
void interpretTypeDefinition(const TypeDefinition& definition, RiftType& record, const char* listName);

/// The number truncated toward zero, saturated to the int range (0 for NaN).
int truncateToInt(float value);
