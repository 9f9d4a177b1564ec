/// @file The steps of data set II: sounds, music, the cloud sky, title and screen
/// pictures, the icons and the pointer pictures.
#include "tools/datagen/media.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "tools/datagen/gifWriter.h"
#include "tools/datagen/pngWriter.h"
#include "tools/datagen/pointerArt.h"
#include "tools/datagen/screenArt.h"
#include "tools/datagen/wavWriter.h"

namespace datagen {
namespace {

// Turns the pictures, pointers, sounds, music and intro movie that other modules make in memory
// into files of the data directory. mediaSteps() lists the writers, and the caller runs each with
// the same DataContext: sourceDir supplies the sound names and type texts, writeData takes the
// encoded bytes, and errors collects problems without stopping the work. Writers that fill
// subdirectories call makeDirs first, so none depends on another having run.
std::string in(const char* dir, const std::string& name)
{
    return std::string(dir) + "/" + name;
}

void makeDirs(DataContext& ctx)
{
    // Directories that exist already are left as they are, so repeating this per step does no
    // harm. A failure throws, as no error code is passed.
    for (const char* dir : {SOUND_DIR, MUSIC_DIR, PICTURE_DIR, MOVIE_DIR})
        std::filesystem::create_directories(std::filesystem::path(ctx.outDir) / dir);
}

void writeSounds(DataContext& ctx)
{
    makeDirs(ctx);
    for (const std::string& name : soundNames(ctx.sourceDir, ctx.errors))
    {
        const Wave w = makeSound(soundRecipe(ctx.sourceDir, name), name);
        // An empty wave is reported, but its file is still written, so the name keeps an entry in
        // the sound directory.
        if (w.empty()) ctx.errors.push_back(name + ": the recipe made no sound");
        ctx.writeData(in(SOUND_DIR, name), encodeWave(toPcm16(w), 1));
    }
}

void writeMusic(DataContext& ctx)
{
    makeDirs(ctx);
    for (const MusicTrack& t : makeMusic()) ctx.writeData(in(MUSIC_DIR, t.name), encodeWave(t.stereo, 2));
}

/// Types that carry a technology bit, with their theme, from the type sources.
std::vector<std::pair<std::string, int>> technologies(const std::string& sourceDir)
{
    std::vector<std::pair<std::string, int>> out;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(sourceDir + "/types", ec))
        if (e.path().extension() == ".type") files.push_back(e.path());
    // Directory order is not fixed by the standard; sorting keeps the order of the pictures the
    // same on every run.
    std::sort(files.begin(), files.end());
    static const std::regex techBit(R"(\btechBit\s*=)");
    static const std::regex theme(R"re(\btheme\s*=\s*"?([wrts]))re");
    for (const auto& f : files)
    {
        std::ifstream file(f);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!std::regex_search(text, techBit)) continue;
        std::smatch m;
        // The theme is the position of its first letter in "wrts": w is 0, r is 1, t is 2, s is 3.
        // A line such as theme = "r..." gives 1, and a type without a matching theme gets 3.
        const int t = std::regex_search(text, m, theme) ? int(std::string("wrts").find(m[1].str()[0])) : 3;
        out.emplace_back(f.stem().string(), t);
    }
    return out;
}

void writePicture(DataContext& ctx, const ScreenPicture& p)
{
    ctx.writeData(in(PICTURE_DIR, p.name + ".gif"), encodeGif(SCREEN_W, SCREEN_H, p.pixels, p.palette));
}

void writePictures(DataContext& ctx)
{
    makeDirs(ctx);
    // Clouds, icons and the PNG go to the top of the data directory, not into PICTURE_DIR.
    ctx.writeData("clouds.gif", encodeGif(CLOUD_SIZE, CLOUD_SIZE, cloudPicture(), basePalette()));
    for (const ScreenPicture& p : titlePictures())
    {
        writePicture(ctx, p);
        // "title0" goes with "title00.col", "title6" with "title06.col".
        const std::string col = "title0" + p.name.substr(5) + ".col";
        ctx.writeData(in(PICTURE_DIR, col), encodePaletteFile(p.palette));
    }
    for (const char* screen : {"victory", "defeat", "titleMenu", "splash"}) writePicture(ctx, backdrop(screen, 3, ""));
    for (const auto& [type, theme] : technologies(ctx.sourceDir)) writePicture(ctx, backdrop(type, theme, type));
    for (int size : {32, 64})
    {
        const std::vector<uint8_t> icon = iconPicture(size);
        ctx.writeData("icon" + std::to_string(size) + ".gif", encodeGif(size, size, icon, basePalette()));
    }
    ctx.writeData("cirrovex.png", encodePng(64, 64, iconRgba(64)));
}

void writeMovies(DataContext& ctx)
{
    makeDirs(ctx);
    ctx.writeData(in(MOVIE_DIR, "intro.smk"), introMovie(ctx.errors));
}

void writePointers(DataContext& ctx)
{
    ctx.writeData("pointers.shp", buildPointerTable());
    if (!ctx.sheetDir.empty())
    {
        // One strip of all pointer images side by side, so a sheet row is NUM_POINTER_IMAGES *
        // POINTER_SIZE pixels wide. Images count from 1: image 2 starts at column POINTER_SIZE.
        std::vector<uint8_t> sheet(size_t(NUM_POINTER_IMAGES) * POINTER_SIZE * POINTER_SIZE);
        for (int i = 1; i <= NUM_POINTER_IMAGES; ++i)
        {
            const std::vector<uint8_t> px = pointerPicture(i);
            for (int y = 0; y < POINTER_SIZE; ++y)
                for (int x = 0; x < POINTER_SIZE; ++x)
                    sheet[size_t(y) * NUM_POINTER_IMAGES * POINTER_SIZE + size_t(i - 1) * POINTER_SIZE + size_t(x)] =
                        px[size_t(y) * POINTER_SIZE + size_t(x)];
        }
        ctx.writeSheet("pointers.gif", encodeGif(NUM_POINTER_IMAGES * POINTER_SIZE, POINTER_SIZE, sheet, basePalette()));
    }
}

} // namespace

const std::vector<DataStep>& mediaSteps()
{
    // Built on the first call and kept, so the returned reference stays valid. The steps run in
    // the order listed.
    static const std::vector<DataStep> steps = {
        {"pointer pictures", writePointers},
        {"pictures", writePictures},
        {"sounds", writeSounds},
        {"music", writeMusic},
        {"movies", writeMovies},
    };
    return steps;
}

} // namespace datagen
