/// @file The forts the missions begin on, made as the game makes a new player's fort: a
/// home territory of the kind a new player gets, its island grown from a tag that the
/// fort's name gives, entered once by the game over the data set made so far, which
/// builds the island, places its residence and priest and saves their squids. A fort
/// whose mission names temples gets them laid finished beside their priests, and an
/// opponent's territory, whose island, priest and temple the game hands over to the
/// opponent before the fort is saved.
#include "tools/datagen/missionForts.h"

#include "core/clock.h"
#include "core/fortIdentity.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "pieces/lay.h"
#include "tools/battle/battleRun.h"
#include "ui/fortSpec.h"
#include "units/priest.h"
#include "world/ChunkMap.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/islandList.h"
#include "world/squidTable.h"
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

/// Writes one more territory into the fort's list.
void addTerritory(const std::string& fort, int index, const Terr& terr)
{
    Template t;
    if (!t.open(fortSpecName(fort.c_str()))) return;
    Terr list[NUM_TERRITORIES];
    t.readTerrList(list);
    list[index] = terr;
    t.writeTerrList(list);
    t.write();
    t.close();
}

/// The value of a key of a mission file, quoted or bare; empty when it is absent.
std::string missionValue(const std::string& text, const std::string& key)
{
    const std::regex line("(^|\\n)[ \\t]*" + key + "[ \\t]*=[ \\t]*(\"([^\"\\n]*)\"|([^ \\t;\\n/]+))",
                          std::regex::icase);
    std::smatch m;
    if (!std::regex_search(text, m, line)) return std::string();
    return m[3].matched ? m[3].str() : m[4].str();
}

/// Cells left between the home island and the opponent's: a short way of bridges.
constexpr int OPPONENT_GAP = 2;

/// Lays the temple finished on the island at the place that takes it nearest the
/// priest standing there, as the priest would build it; answers its sid, 0 when none
/// could be laid.
int layTempleBesidePriest(int typeNum, int island)
{
    const BoardRect r = islandList.getRect(island);
    BoardCoord priest = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    for (int i = 0; i < priestList.count; ++i)
        if (const MainSquid* p = getMainSquid(priestList.at(i));
            p && !p->isFree() && islandList.getIslandIdAt(p->getPos()) == island)
            priest = p->getPos();
    const RiftType& type = *getType(typeNum);
    float bestX = 0, bestY = 0, best = -1;
    for (int y = int(r.y0); y <= int(r.y1); ++y)
        for (int x = int(r.x0); x <= int(r.x1); ++x)
        {
            if (!type.checkPlacement(0, float(x), float(y), 0, myPlayerId(), 0)) continue;
            const float dx = float(x) - priest.x, dy = float(y) - priest.y, d = dx * dx + dy * dy;
            if (best < 0 || d < best) best = d, bestX = float(x), bestY = float(y);
        }
    if (best < 0 || !tryLayPiece(typeNum, bestX, bestY, myPlayerId(), 0, 0, LAY_FINISHED, 0.0, 0)) return 0;
    return islandList.getVortexSid(island);
}

/// What a mission's fort holds besides the home island: the temples standing at the
/// start by player ("fortTemple<player>" of the mission file, a vortex type), and the
/// opponents, in player order, whose islands, priests and temples the fort carries.
struct FortPlan
{
    int temple[9] = {};
    std::vector<int> opponents;
};

/// Opponents' islands a fort can hold: beside, below and across from the home island.
constexpr int MAX_OPPONENTS = 3;

FortPlan fortPlan(const std::string& fort, const std::string& text, std::vector<std::string>& errors)
{
    FortPlan plan;
    for (int player = 1; player <= 8; ++player)
    {
        const std::string name = missionValue(text, "fortTemple" + std::to_string(player));
        if (name.empty()) continue;
        const int type = findTypeNum(name.c_str());
        if (type <= 0 || !(getType(type)->genus & gVORTEX))
        {
            errors.push_back("mission forts: " + fort + ": the temple " + name + " is no temple type");
            continue;
        }
        plan.temple[player] = type;
        if (player > 1) plan.opponents.push_back(player);
    }
    if (plan.opponents.size() > MAX_OPPONENTS)
    {
        errors.push_back("mission forts: " + fort + ": a fort carries at most " + std::to_string(MAX_OPPONENTS) +
                         " opponents");
        plan.opponents.resize(MAX_OPPONENTS);
    }
    // A computer player is made only for a player with a priest, which the fort gives;
    // a mission that names no temples keeps the bare fort.
    if (plan.opponents.empty()) return plan;
    static const std::regex aiKey(R"re((^|\n)[ \t]*ai([2-8])[A-Za-z]+[ \t]*=)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), aiKey); it != std::sregex_iterator(); ++it)
        if (const int player = std::stoi((*it)[2].str()); !plan.temple[player])
            errors.push_back("mission forts: " + fort + ": computer player " + std::to_string(player) +
                             " has no temple (fortTemple" + std::to_string(player) + ") and so no island");
    return plan;
}

/// The territory of the nth opponent (1..3) around the home island, a new player's kind
/// with a tag of its own: beside it, below it, across from it.
Terr opponentTerritory(const std::string& fort, int player, int nth, const Terr& home)
{
    Terr terr = missionHomeTerritory(fort + "#" + std::to_string(player));
    int w = 0, h = 0;
    home.getExtent(w, h);
    const int dx = nth == 2 ? 0 : w + OPPONENT_GAP, dy = nth == 1 ? 0 : h + OPPONENT_GAP;
    terr.setChunkCoords(home.xChunkCoord() + dx, home.yChunkCoord() + dy);
    return terr;
}

/// The fort entered once as the game enters a new player's fort, its temples laid and
/// the opponents' islands handed over, saved and left.
void enterAndFurnish(const std::string& fort, const FortPlan& plan, std::vector<std::string>& errors)
{
    mySubId = MISSION_SUB_ID;
    setPendingFortName(fort.c_str());
    enterState.state = S_FORT_META_INIT;
    runStateMachine();
    const int me = myPlayerId();
    // Territory 0 is the player's; the nth opponent's is territory n.
    std::vector<int> owners = {me};
    owners.insert(owners.end(), plan.opponents.begin(), plan.opponents.end());
    for (size_t territory = 0; territory < owners.size(); ++territory)
    {
        const int player = owners[territory];
        if (!plan.temple[player]) continue;
        const int island = islandList.findIsland(me, int(territory));
        if (island == ISLAND_NONE || !layTempleBesidePriest(plan.temple[player], island))
            errors.push_back("mission forts: " + fort + ": no place for the temple of player " + std::to_string(player));
    }
    // Everything off the home island passes to the first opponent: priests, temples and
    // residences; then everything of that one off its island to the next, and so on, as
    // a player's squids pass to the next player. The fort's list keeps the islands as
    // its own territories, whose squids the mission's battle gives their saved owners.
    for (size_t k = 1; k < owners.size(); ++k)
    {
        setMyPlayerId(owners[k - 1], 1);
        getPlayer(owners[k - 1])->island = islandList.findIsland(me, int(k - 1));
        handOverSquids(owners[k]);
    }
    setMyPlayerId(me, 1);
    myTemplate().saveFort();
    resetGame(false);
    closeAllTransceivers();
    closeAllPendingTransceivers();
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
    std::vector<std::pair<std::string, std::string>> forts; // name, mission text
    for (const auto& path : files)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string fort = missionFortName(path.stem().string(), text);
        if (!fort.empty()) forts.emplace_back(fort, text);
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
    for (const auto& [fort, text] : forts)
    {
        const FortPlan plan = fortPlan(fort, text, ctx.errors);
        // The fort's own tag, which the game would draw from the time.
        coreDataTag = static_cast<int>(hashOf(fort) % 65535) + 1;
        const Terr home = missionHomeTerritory(fort);
        battle::writeFortFile(fort.c_str(), MISSION_SUB_ID, home);
        for (size_t k = 0; k < plan.opponents.size(); ++k)
            addTerritory(fort, int(k) + 1, opponentTerritory(fort, plan.opponents[k], int(k) + 1, home));
        enterAndFurnish(fort, plan, ctx.errors);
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
