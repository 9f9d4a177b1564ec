/// @file The names of the sound recipes and the choice of one by the words of a name.
#pragma once

#include <string>

#include "tools/datagen/synth.h"

namespace datagen {

bool isRecipe(const std::string& recipe);
/// The recipe that words in a sound's name suggest ("magic" when none does).
std::string recipeByWords(const std::string& name);

} // namespace datagen
