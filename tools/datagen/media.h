/// @file The second half of the data set: pictures, pointer pictures, sounds and music,
/// made by code; the steps that write them and the pieces the tests check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/dataset.h"
#include "tools/datagen/synth.h"

namespace datagen {

/// The steps that follow those of dataSteps().
const std::vector<DataStep>& mediaSteps();

/// Directories inside the data directory (the settings name them too).
constexpr const char* SOUND_DIR = "sound";
constexpr const char* MUSIC_DIR = "music";
constexpr const char* PICTURE_DIR = "pictures";
constexpr const char* MOVIE_DIR = "movies";

/// The name the sound effects never have a file for: it stands for a silent sound.
constexpr const char* SILENT_SOUND = "nonexistant.wav";

/// Every sound name the data set has a file for: the list in data/media/sounds.txt and
/// every ".wav" name in the text files of data, one spelling per name without regard
/// to case, sorted.
std::vector<std::string> soundNames(const std::string& sourceDir, std::vector<std::string>& errors);
/// The recipe a name gets: the one listed for it, else one chosen by words in the name.
std::string soundRecipe(const std::string& sourceDir, const std::string& name);
/// The mono samples of a sound made by a recipe (seeded by the name).
Wave makeSound(const std::string& recipe, const std::string& name);

/// The music tracks: file name and interleaved stereo samples.
struct MusicTrack
{
    std::string name;
    std::vector<int16_t> stereo;
};
std::vector<MusicTrack> makeMusic();

/// The intro movie, a Smacker file of 640 x 480 frames with sound (empty, with a line
/// in errors, when it cannot be written).
std::vector<uint8_t> introMovie(std::vector<std::string>& errors);

} // namespace datagen
