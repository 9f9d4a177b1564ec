/// @file The data generator: writes the game's data directory from the sources in
/// "data" and from code, identically on every run.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/datagen/dataset.h"
#include "tools/datagen/media.h"

// Reads the options as name and value pairs, checks that the source holds a types directory, then
// runs the data steps and after them the media steps over one shared context. A step reports
// trouble by adding a line to ctx.errors, which stops nothing; the lines are printed once all
// steps are done. The exit code is 2 for bad usage, 1 when a line was added and 0 otherwise.
int main(int argc, char** argv)
{
    datagen::DataContext ctx;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (!std::strcmp(argv[i], "--source")) ctx.sourceDir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) ctx.outDir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--sheets")) ctx.sheetDir = argv[i + 1];
        else
        {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (ctx.sourceDir.empty() || ctx.outDir.empty())
    {
        std::fprintf(stderr, "usage: %s --source <data dir> --out <d dir> [--sheets <dir>]\n", argv[0]);
        return 2;
    }
    // With an error code, a path that cannot be examined counts as no directory instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::path(ctx.sourceDir) / "types", ec))
    {
        std::fprintf(stderr, "datagen: %s holds no data sources (no types directory)\n", ctx.sourceDir.c_str());
        return 2;
    }
    for (const datagen::DataStep& step : datagen::dataSteps()) step.run(ctx);
    for (const datagen::DataStep& step : datagen::mediaSteps()) step.run(ctx);
    for (const std::string& e : ctx.errors) std::fprintf(stderr, "datagen: %s\n", e.c_str());
    return ctx.errors.empty() ? 0 : 1;
}
