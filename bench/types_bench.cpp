/// @file Building the type table: all world types from their files and the shape database,
/// start to end, and the per-tile frame pick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "tests/world/typeTestSupport.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

namespace
{

constexpr int FRAMES_PER_TYPE = 60;

/// A data directory with a type file of `FRAMES_PER_TYPE` frames for every world type and
/// a shape database to match; removed at the end of the run.
struct TypeDataSet
{
    std::string root;

    TypeDataSet()
    {
        root = (std::filesystem::temp_directory_path() / "cirrovex_types_bench.XXXXXX").string();
        if (!mkdtemp(root.data()))
            return;
        std::filesystem::create_directories(root + "/d");
        const char letters[] = "ABCDEFGHIJKLMNOP";
        for (int i = 0; i < NUM_OBJECT_TYPES; ++i)
        {
            std::string name = getObjectTypeName(i);
            std::ofstream out(root + "/d/" + name + ".type");
            out << "// " << name << "\ntypename " << name << "\ntypeflags emplacement shadow ;\n"
                << "{ maxHitPoints = 100; group = \"cannon\"; theme = \"rain\"; level = 2; range = 6;\n"
                << "  zorder = \"zoEMPLACEMENTS\"; helpText = \"Line one\\nline two\"; footx = 3; footy = 3; }\n";
            for (int frame = 0; frame < FRAMES_PER_TYPE; ++frame)
                out << letters[frame % 16] << "P " << frame / 16 << " : " << (frame % 5 == 0 ? "rim lit" : "")
                    << " : \"" << name << ".gif\" # " << frame << " ;\n";
        }
        std::vector<std::vector<TestFrame>> blocks(NUM_OBJECT_TYPES, std::vector<TestFrame>(FRAMES_PER_TYPE));
        std::vector<uint8_t> database = buildShapeDatabase(blocks);
        std::ofstream(root + "/d/_shapes.shp", std::ios::binary)
            .write(reinterpret_cast<const char*>(database.data()), static_cast<std::streamsize>(database.size()));
        setBasePath(root.c_str());
        theConfiguration.clear();
        theConfiguration.beginSection("types benchmark");
    }
    ~TypeDataSet()
    {
        masterShapeDatabase.close();
        setBasePath("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void BM_InitTypesFromFiles(benchmark::State& state)
{
    TypeDataSet data;
    for (auto _ : state)
    {
        initTypes();
        benchmark::DoNotOptimize(getType(fenceShieldType)->shapes);
    }
}
BENCHMARK(BM_InitTypesFromFiles)->Unit(benchmark::kMillisecond);

void BM_PickFrameWithFallBack(benchmark::State& state)
{
    TypeDataSet data;
    initTypes();
    const RiftType& type = *getType(bridgeType);
    for (auto _ : state)
        benchmark::DoNotOptimize(type.pickFrame('B', 'A', -1)); // no exact key: falls back
}
BENCHMARK(BM_PickFrameWithFallBack);

} // namespace
