/// @file The forts the missions begin on: one fort file for every mission whose fort is
/// not the player's own.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/dataset.h"

namespace datagen {

/// The fort a mission file names ("loadFort", else the mission's own name); empty when
/// it is a reference such as the player's own fort ("{newFort}").
std::string missionFortName(const std::string& missionName, const std::string& fileText);
/// The bytes of a fort file for a mission: its home territory only, with an island
/// tag of its own taken from the name, so that the data set is the same each run.
std::vector<uint8_t> missionFortBytes(const std::string& fortName);
/// Writes "<fort>.fort" for every mission file of data/d/missions.
void writeMissionForts(DataContext& ctx);

} // namespace datagen
