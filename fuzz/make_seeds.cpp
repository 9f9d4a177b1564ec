/// @file Writes the seed corpus of the fuzz targets: a few well-formed archives and
/// sectioned images. Usage: make_fuzz_seeds DIRECTORY
#include "core/MemStream.h"
#include "core/archiveWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

/// The seeds of the GIF and shape-table targets (pixel_seeds.cpp).
void writePixelSeeds(const fs::path& root);

namespace
{

void save(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

/// A sectioned image: the fuzz file's header, then sections of the given contents.
std::vector<unsigned char> image(const std::vector<std::string>& sections)
{
    MemStream m;
    m.writeInt16(0x0102);
    for (const std::string& s : sections)
    {
        m.openMark();
        m.write(s.data(), static_cast<int>(s.size()));
        m.closeMark();
    }
    return std::vector<unsigned char>(m.buffer, m.buffer + m.end);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fs::path root = argv[1];
    fs::create_directories(root / "archive");
    fs::create_directories(root / "sections");
    save(root / "archive" / "empty", buildArchiveImage({}, false));
    save(root / "archive" / "one", buildArchiveImage({{"\\d\\a.type", bytes("type a\n")}}, false));
    save(root / "archive" / "scrambled",
         buildArchiveImage({{"\\d\\x.cfg", bytes("key = value")}, {"\\s\\y.wav", bytes(std::string(40, 'y'))}}, true));
    save(root / "sections" / "empty", image({"", "", "", "", "", "", ""}));
    std::string named = std::string("\x05\x00", 2) + "Alpha";
    save(root / "sections" / "full", image({named, "state", "", "core data", "", "badge", named + named}));
    save(root / "sections" / "short", image({"only"}));
    writePixelSeeds(root);
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
