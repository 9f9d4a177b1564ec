/// @file The forts the missions begin on, made as the game makes a new player's fort: a
/// home territory of the kind a new player gets, its island grown from a tag that the
/// fort's name gives, entered once by the game over the data set made so far, which
/// builds the island, places its residence and priest and saves their squids.
#include "tools/datagen/missionForts.h"

#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "tools/battle/battleRun.h"
#include "ui/fortSpec.h"
#include "world/ChunkMap.h"
#include "world/template.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace datagen {

namespace {

/// The home territory's kind and chunk, as a new player's fort has them.
constexpr int HOME_KIND = 7;
constexpr int HOME_CHUNK = 1;

/// The name's FNV-1a hash, the same on every run.
uint32_t hashOf(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

/// A tag 1..254 from the name.
uint8_t tagOf(const std::string& name)
{
    return static_cast<uint8_t>(hashOf(name) % 254 + 1);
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

Terr missionHomeTerritory(const std::string& fortName)
{
    Terr home;
    home.setShape(HOME_KIND, 0);
    home.flags = TERR_IN_USE | TERR_OWN;
    home.tag[0] = tagOf(fortName);
    home.setChunkCoords(HOME_CHUNK, HOME_CHUNK);
    return home;
}

namespace {

/// A clock that stands still at one calendar moment, so that whatever the game seeds
/// from it is the same on every run.
constexpr int64_t FIXED_WALL_MS = 1'800'000'000'000ll;
uint64_t fixedTicks() { return 0; }
int64_t fixedWallMs() { return FIXED_WALL_MS; }
int64_t fixedWallSeconds() { return FIXED_WALL_MS / 1000; }

/// The subscriber the mission forts are written for; a lesson is played under the
/// player's own.
constexpr int MISSION_SUB_ID = 0;

std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The saved list takes the home island's entry as the board holds it, whose flags a
/// lesson's fort keeps as they were written: in use and the player's own.
void keepHomeFlags(const std::string& fort)
{
    Template t;
    if (!t.open(fortSpecName(fort.c_str()))) return;
    Terr list[NUM_TERRITORIES];
    t.readTerrList(list);
    list[0].flags |= TERR_IN_USE | TERR_OWN;
    t.writeTerrList(list);
    t.write();
    t.close();
}

} // namespace

void writeMissionForts(DataContext& ctx)
{
    const std::filesystem::path dir = std::filesystem::path(ctx.sourceDir) / "d" / "missions";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".cfg" && entry.path().stem() != "tell")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> forts;
    for (const auto& path : files)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string fort = missionFortName(path.stem().string(), text);
        if (!fort.empty()) forts.push_back(fort);
    }
    if (forts.empty()) return;

    // The game runs in a scratch copy of the data set written so far (types, shapes), as
    // a player's home would hold it; the forts it saves there are taken back.
    const std::filesystem::path work = std::filesystem::absolute(ctx.outDir).parent_path() / "mission-forts-work";
    std::filesystem::remove_all(work, ec);
    std::filesystem::create_directories(work, ec);
    std::filesystem::copy(std::filesystem::absolute(ctx.outDir), work / "d", std::filesystem::copy_options::recursive, ec);
    if (ec)
    {
        ctx.errors.push_back("mission forts: no copy of the data set in " + work.string() + ": " + ec.message());
        return;
    }
    // No sound device is wanted for making data.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setClockSources(fixedTicks, fixedWallSeconds);
    setWallMsSource(fixedWallMs);
    battle::startServices(work.c_str(), {});
    inSingle = 0;
    setMyPlayerId(1, 1);
    for (const std::string& fort : forts)
    {
        // The fort's own tag, which the game would draw from the time.
        coreDataTag = static_cast<int>(hashOf(fort) % 65535) + 1;
        battle::writeFortFile(fort.c_str(), MISSION_SUB_ID, missionHomeTerritory(fort));
        battle::enterFort(fort.c_str(), MISSION_SUB_ID, false);
        closeAllTemplates();
        keepHomeFlags(fort);
        const std::vector<uint8_t> bytes = fileBytes(work / "d" / (fort + ".fort"));
        if (bytes.empty())
            ctx.errors.push_back("mission forts: the game saved no fort " + fort);
        else
            ctx.writeData(fort + ".fort", bytes);
    }
    std::filesystem::remove_all(work, ec);
}

} // namespace datagen
