/// @file The shared start-up of the fuzz targets over the whole game. A failed
/// invariant is only counted here (the game goes on after one, as it does in play),
/// so that the report's files, stack walk and dialog do not slow every input down.
#include "game_support.h"

#include "core/BaseFile.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "tests/world/typeTestSupport.h"
#include "world/ChunkMap.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/typeCounts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

AssertHooks assertHooks;
int throwExceptionOnAssert = 0;
int assertReportCount = 0;
const char* problemReportAddress = "";

void assertFailed(const char*, const char*, int)
{
    ++assertReportCount;
}

namespace fuzzgame
{
namespace
{

std::string scratch; ///< the base path, a native path

} // namespace

void start()
{
    if (!scratch.empty())
        return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::random_device seed;
    // In memory where the system offers it: every input is written as a file.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                             : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / ("cirrovex-fuzz-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(dir / "d");
    scratch = dir.string();
    setBasePath(scratch.c_str());
    setSecondBasePath(nullptr);
    // Every trace line is formatted, as in play, and written where nobody reads it.
    traceLevel = 29;
    openTraceFile("/dev/null");
    // The scratch directory goes when the target ends.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    });
}

std::string scratchPath(const char* name)
{
    std::string path = scratch + "/" + name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

const char* writeInput(const char* name, const uint8_t* data, size_t size)
{
    std::string path = scratchPath(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return name;
}

void loadSourceTypes()
{
    resetTypeTable();
    MemoryTypeSource source =
        MemoryTypeSource::fromDirectory(std::filesystem::path(CIRROVEX_SOURCE_DIR) / "data" / "types");
    loadTypeFiles(source);
    registerTypeFactories();
    computeRangeLimits();
}

void freshFortBoard()
{
    server = 1;
    boss = 1;
    inFortMode = 1;
    inBattleMode = 0;
    inSingle = 0;
    // The table is made once and then emptied in place.
    static bool made = false;
    initSquids(made ? 0 : NUM_SQUIDS);
    made = true;
    SquidHash::init();
    Spot::init();
    clearTypeCounts();
    islandList.clear();
    theChunkMap = ChunkMap();
    for (int i = 0; i < NUM_TERRITORIES; ++i)
        theChunkMap.getCell(i % 16, i / 16).islandId = uint8_t(islandList.addIsland(1, i));
}

} // namespace fuzzgame
