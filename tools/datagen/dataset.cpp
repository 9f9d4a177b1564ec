/// @file The steps of data set I: type files, palettes, the shape database and its
/// contact sheets.
#include "tools/datagen/dataset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/system.h"
#include "tools/datagen/art.h"
#include "tools/datagen/contactSheet.h"
#include "tools/datagen/helpFile.h"
#include "tools/datagen/islandPreview.h"
#include "tools/datagen/missionForts.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/shapeDatabase.h"
#include "tools/datagen/typeFiles.h"
#include "world/RiftTypeNumbers.h"

namespace datagen {

// Turns the source directory into the data set through a table of steps that share one
// DataContext. Each step builds its bytes and hands them to writeData or writeSheet, which both
// end in writeFileIfChanged; failures are gathered in ctx.errors, so a run goes on after a failed
// file. The parsed type sources are read once and shared by the type file, help and shape steps.
bool writeFileIfChanged(const std::string& path, const std::vector<uint8_t>& bytes)
{
    {
        // The block closes the old file before the rename below, since Windows does not let an
        // open file be replaced.
        std::ifstream in(path, std::ios::binary);
        if (in)
        {
            std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return true;
        }
    }
    std::string temp = path + ".new";
    {
        // The bytes go to a neighbour file first, so a failed write leaves the old file whole.
        // Leaving the block flushes and closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

void DataContext::writeData(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // Names may hold directories, as those from copyShippedFiles do.
    std::filesystem::create_directories((std::filesystem::path(outDir) / name).parent_path());
    if (!writeFileIfChanged(outDir + "/" + name, bytes)) errors.push_back("cannot write " + outDir + "/" + name);
    // A file whose bytes were unchanged is listed too, so the list covers the data set and not
    // just the files touched in this run.
    written.push_back(name);
}

void DataContext::writeSheet(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // Sheets are not entered in written, as they are no part of the data set.
    if (sheetDir.empty()) return;
    std::filesystem::create_directories((std::filesystem::path(sheetDir) / name).parent_path());
    if (!writeFileIfChanged(sheetDir + "/" + name, bytes)) errors.push_back("cannot write " + sheetDir + "/" + name);
}

namespace {

std::vector<TypeSpec>& typeSpecs(DataContext& ctx)
{
    // The first call fixes the specs for the whole process: a later context with another sourceDir
    // gets the same ones, and read errors go only to the first context.
    static std::vector<TypeSpec> specs;
    static bool read = false;
    if (!read)
    {
        specs = readTypeSpecs(ctx.sourceDir + "/types", ctx.errors);
        read = true;
    }
    return specs;
}

/// The type files in the program's code page.
void writeTypeFiles(DataContext& ctx)
{
    for (const TypeSpec& t : typeSpecs(ctx))
    {
        std::string text = utf8ToCp1251(t.sourceText.c_str());
        // A '?' that appears only after the conversion stands for a character the code page lacks.
        // A source with a '?' of its own is not reported. The file is written in either case.
        if (text.find('?') != std::string::npos && t.sourceText.find('?') == std::string::npos)
            ctx.errors.push_back(t.name + ": text has characters outside Windows-1251");
        ctx.writeData(t.name + ".type", std::vector<uint8_t>(text.begin(), text.end()));
    }
}

/// Files kept as text in data/d (configuration, lists, translations and the like), in
/// the program's code page; files of other kinds are copied as they are.
void copyShippedFiles(DataContext& ctx)
{
    const std::filesystem::path root = std::filesystem::path(ctx.sourceDir) / "d";
    std::error_code ec;
    // A source tree without this directory is accepted without an error.
    if (!std::filesystem::is_directory(root, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting gives the same order of writing, and of
    // ctx.written, on every run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files)
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string ext = path.extension().string();
        // Lower case makes ".TXT" count as ".txt" below. The unsigned char parameter matters
        // because tolower is undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".cfg" || ext == ".txt" || ext == ".type" || ext == ".html" || ext == ".dat" || ext == ".german" ||
            ext == ".portuguese" || ext == ".french" || ext == ".spanish" || ext == ".japanese")
            bytes = utf8ToCp1251(bytes.c_str());
        // Forward slashes on every platform keep the names in ctx.written the same everywhere.
        std::string relative = path.lexically_relative(root).generic_string();
        ctx.writeData(relative, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
}

void writeHelp(DataContext& ctx) { writeHelpFile(ctx, typeSpecs(ctx)); }

void writePalettes(DataContext& ctx)
{
    for (const PaletteFile& p : buildPalettes()) ctx.writeData(p.name + ".col", encodePaletteFile(p.colours));
}

void writeShapes(DataContext& ctx)
{
    std::vector<std::vector<Picture>> blocks;
    for (const TypeSpec& t : typeSpecs(ctx))
    {
        // Blocks stand in the order of the specs, so one index serves both lists. The sheet's slot
        // runs from 1 to 8: type number 73 gives 1 + 73 % 8 = 2.
        blocks.push_back(paintType(t, ctx.errors));
        ctx.writeSheet(t.name + ".gif", contactSheet(blocks.back(), 1 + (t.number % 8)));
    }
    const auto& specs = typeSpecs(ctx);
    const auto painted = [&](int type) {
        // A type number less 70 is its index, so the specs must run from 70 without holes. A
        // number below 70 wraps to a huge size_t and fails the bounds test.
        const size_t i = size_t(type - 70);
        return i < blocks.size() && !blocks[i].empty();
    };
    if (!painted(isleType) || !painted(fringeType))
    {
        // The contact sheets are already written by now; only the preview and the database are
        // left out.
        ctx.errors.push_back("the type sources hold no isle or fringe type: no shapes written");
        return;
    }
    ctx.writeSheet("islandPreview.gif", islandPreview(specs[isleType - 70], blocks[isleType - 70],
                                                      specs[fringeType - 70], blocks[fringeType - 70]));
    ctx.writeData("_shapes.shp", buildShapeDatabase(blocks, ctx.errors));
}

} // namespace

const std::vector<DataStep>& dataSteps()
{
    // The order matters where names meet: a shipped "help.html" would be replaced by the one the
    // help step writes later.
    static const std::vector<DataStep> steps = {
        {"shipped files", copyShippedFiles},
        {"type files", writeTypeFiles},
        {"help file", writeHelp},
        {"palettes", writePalettes},
        {"shape database", writeShapes},
        {"mission forts", writeMissionForts},
    };
    return steps;
}

} // namespace datagen
