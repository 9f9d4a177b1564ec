/// @file The sound effect names of the data set and the recipe of each.
#include "tools/datagen/media.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/datagen/soundRecipes.h"

namespace datagen {
namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool nameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

/// The listed names and recipes, in file order.
std::vector<std::pair<std::string, std::string>> listedSounds(const std::string& sourceDir)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(sourceDir + "/media/sounds.txt");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, recipe;
        if (fields >> name >> recipe) out.emplace_back(name, recipe);
    }
    return out;
}

/// Every "<word>.wav" in the text of a file.
void scanNames(const std::filesystem::path& path, std::vector<std::string>& out)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string folded = lower(text);
    for (size_t at = folded.find(".wav"); at != std::string::npos; at = folded.find(".wav", at + 4))
    {
        size_t start = at;
        while (start > 0 && nameChar(text[start - 1])) --start;
        // A name starts with a letter ("-1000.wav" is a volume suffix, not a name).
        while (start < at && !std::isalpha(static_cast<unsigned char>(text[start]))) ++start;
        if (start < at && (at + 4 >= text.size() || !nameChar(text[at + 4])))
            out.push_back(text.substr(start, at + 4 - start));
    }
}

} // namespace

std::vector<std::string> soundNames(const std::string& sourceDir, std::vector<std::string>& errors)
{
    std::vector<std::string> found;
    for (const auto& [name, recipe] : listedSounds(sourceDir))
    {
        found.push_back(name);
        if (!isRecipe(recipe)) errors.push_back("sounds.txt: " + name + " has no recipe " + recipe);
    }
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDir, ec))
        if (entry.is_regular_file() && entry.path().extension() != ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) scanNames(f, found);

    // One spelling per name: the program looks names up without regard to case.
    std::map<std::string, std::string> byLower;
    for (const std::string& n : found)
        byLower.emplace(lower(n), n);
    std::vector<std::string> names;
    for (const auto& [key, name] : byLower)
    {
        if (key == lower(SILENT_SOUND)) continue;
        names.push_back(name);
    }
    return names;
}

std::string soundRecipe(const std::string& sourceDir, const std::string& name)
{
    for (const auto& [listed, recipe] : listedSounds(sourceDir))
        if (lower(listed) == lower(name)) return recipe;
    return recipeByWords(name);
}

} // namespace datagen
