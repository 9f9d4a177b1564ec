/// @file The forts the missions begin on, written through the game's own fort template:
/// a home territory of the kind a new player gets, its island grown from a tag that the
/// fort's name gives.
#include "tools/datagen/missionForts.h"

#include "core/MemStream.h"
#include "world/ChunkMap.h"
#include "world/template.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace datagen {

namespace {

/// The home territory's kind and chunk, as a new player's fort has them.
constexpr int HOME_KIND = 7;
constexpr int HOME_CHUNK = 1;

/// A tag 1..254 from the name (FNV-1a), the same on every run.
uint8_t tagOf(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<uint8_t>(h % 254 + 1);
}

} // namespace

std::string missionFortName(const std::string& missionName, const std::string& fileText)
{
    static const std::regex line(R"re((^|\n)[ \t]*loadFort[ \t]*=[ \t]*"([^"\n]*)")re", std::regex::icase);
    std::smatch m;
    if (!std::regex_search(fileText, m, line) || m[2].str().empty()) return missionName;
    const std::string fort = m[2].str();
    return fort.find('{') != std::string::npos ? std::string() : fort;
}

std::vector<uint8_t> missionFortBytes(const std::string& fortName)
{
    // A template that is never saved on its own: only its image is taken.
    Template fort;
    fort.create(("mission fort " + fortName).c_str(), true);
    Terr list[NUM_TERRITORIES];
    Terr& home = list[0];
    home.setShape(HOME_KIND, 0);
    home.flags = TERR_IN_USE | TERR_OWN;
    home.tag[0] = tagOf(fortName);
    home.setChunkCoords(HOME_CHUNK, HOME_CHUNK);
    fort.writeTerrList(list);
    fort.getState()[17] = 0;
    MemStream image;
    fort.serialize(image);
    fort.close();
    return std::vector<uint8_t>(image.buffer, image.buffer + image.end);
}

void writeMissionForts(DataContext& ctx)
{
    const std::filesystem::path dir = std::filesystem::path(ctx.sourceDir) / "d" / "missions";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".cfg" && entry.path().stem() != "tell")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string fort = missionFortName(path.stem().string(), text);
        if (!fort.empty()) ctx.writeData(fort + ".fort", missionFortBytes(fort));
    }
}

} // namespace datagen
