/// @file The data generator's run: the steps that make the data set, each writing files
/// into the data directory; a later step list adds pictures, sounds and music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct DataContext
{
    std::string sourceDir; ///< the repository's "data" directory
    std::string outDir;    ///< the data directory "d" being made
    std::string sheetDir;  ///< contact sheets; empty for none
    std::vector<std::string> errors;
    std::vector<std::string> written; ///< names (relative to outDir) of every file made

    /// Writes a data file (name relative to outDir; directories made as needed): a new
    /// file renamed over the old one, or nothing when the bytes are unchanged, so that
    /// an unchanged data set keeps its times.
    void writeData(const std::string& name, const std::vector<uint8_t>& bytes);
    void writeSheet(const std::string& name, const std::vector<uint8_t>& bytes);
};

struct DataStep
{
    const char* name;
    void (*run)(DataContext&);
};

/// The steps in order.
const std::vector<DataStep>& dataSteps();

/// Writes bytes to path unless the file already holds exactly them; answers false when
/// the file could not be written.
bool writeFileIfChanged(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace datagen
