/// @file Packs a directory tree into a data archive, or lists an archive.
///   oarc_pack [--scramble] ARCHIVE DIRECTORY   every file below DIRECTORY, named by
///                                              its path below it ("\d\x.type")
///   oarc_pack --list ARCHIVE                   names, sizes and whether scrambled
/// Members are stored in byte order of their names, so the same tree always gives
/// the same archive.
#include "core/archive.h"
#include "core/archiveWriter.h"
#include "platform/system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Returns 2, which main hands on as the exit status, so a wrong command line can be told from the
// 1 that pack and list give on failure.
int usage()
{
    std::fprintf(stderr, "usage: oarc_pack [--scramble] ARCHIVE DIRECTORY\n       oarc_pack --list ARCHIVE\n");
    return 2;
}

bool readFile(const fs::path& path, std::vector<unsigned char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The empty braces make a default iterator, which marks the end of the stream; assign replaces
    // whatever out held, and an empty file gives an empty vector and success.
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// Gathers every member in memory before the archive is opened for writing, so an unreadable file
// ends the run with the target untouched.
int pack(const char* archivePath, const char* directory, bool scrambled)
{
    std::error_code ec;
    if (!fs::is_directory(directory, ec))
    {
        std::fprintf(stderr, "oarc_pack: %s is not a directory\n", directory);
        return 1;
    }
    const fs::path root = fs::path(directory);
    const fs::path target = fs::absolute(archivePath, ec);
    std::vector<ArchiveMember> members;
    // When the root cannot be opened, the iterator starts at its end and ec is set; the loop is
    // then skipped and the check behind it reports the reason.
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
    {
        if (!entry.is_regular_file() || fs::absolute(entry.path(), ec) == target)
            continue;
        // "d/x.type" below the root becomes "\d\x.type". Replacing single bytes is sound in UTF-8,
        // where no byte of a longer character equals "/"; the conversion to code page 1251 comes
        // last.
        std::string relative = entry.path().lexically_relative(root).generic_string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        ArchiveMember m;
        m.name = "\\" + utf8ToCp1251(relative.c_str());
        if (!readFile(entry.path(), m.data))
        {
            std::fprintf(stderr, "oarc_pack: cannot read %s\n", entry.path().c_str());
            return 1;
        }
        members.push_back(std::move(m));
    }
    if (ec)
    {
        std::fprintf(stderr, "oarc_pack: %s: %s\n", directory, ec.message().c_str());
        return 1;
    }
    // Directory iteration has no fixed order, so the sort settles it. std::string compares bytes
    // as unsigned, which puts Cyrillic names after ASCII ones.
    std::sort(members.begin(), members.end(),
              [](const ArchiveMember& a, const ArchiveMember& b) { return a.name < b.name; });
    if (!writeArchiveFile(archivePath, members, scrambled))
    {
        std::fprintf(stderr, "oarc_pack: cannot write %s\n", archivePath);
        return 1;
    }
    std::printf("%s: %zu files%s\n", archivePath, members.size(), scrambled ? ", scrambled" : "");
    return 0;
}

int list(const char* archivePath)
{
    std::vector<unsigned char> image;
    if (!readFile(archivePath, image))
    {
        std::fprintf(stderr, "oarc_pack: cannot read %s\n", archivePath);
        return 1;
    }
    Archive archive;
    // The reader gets a pointer into image, which is declared before archive and so outlives it.
    // An empty string means the directory was accepted.
    std::string problem = loadArchiveDirectory(archive, archiveImageReader(image.data(), image.size()), image.size());
    if (!problem.empty())
    {
        std::fprintf(stderr, "oarc_pack: %s refused: %s\n", archivePath, problem.c_str());
        return 1;
    }
    std::printf("%u entries%s\n", archive.entryCount(), archive.scrambled() ? ", scrambled" : "");
    for (uint32_t i = 0; i < archive.entryCount(); ++i)
        std::printf("%10u %s\n", archive.entryLength(i), cp1251ToUtf8(archive.entryName(i)).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--list")
        return list(args[1].c_str());
    // The option is taken off before the count is checked: "--scramble DIR" leaves one argument
    // and ends in usage.
    bool scrambled = !args.empty() && args[0] == "--scramble";
    if (scrambled)
        args.erase(args.begin());
    if (args.size() != 2)
        return usage();
    return pack(args[0].c_str(), args[1].c_str(), scrambled);
}
