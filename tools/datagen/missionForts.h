/// @file The forts the missions begin on: one fort file for every mission whose fort is
/// not the player's own.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/dataset.h"
#include "world/ChunkMap.h"

namespace datagen {

/// The fort a mission file names ("loadFort", else the mission's own name); empty when
/// it is a reference such as the player's own fort ("{newFort}").
std::string missionFortName(const std::string& missionName, const std::string& fileText);
/// The home territory of a mission's fort: a new player's kind, with an island tag of
/// its own taken from the name, so that the data set is the same each run.
Terr missionHomeTerritory(const std::string& fortName);
/// Writes "<fort>.fort" for every mission file of data/d/missions, each the fort the
/// game saves once it has entered it as a new player's.
void writeMissionForts(DataContext& ctx);

} // namespace datagen
