/// @file Helpers of the tests that hand pictures to outside programs: running a command,
/// PPM files, and the colour tables of GIF files.
#pragma once

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

/// Runs a shell command; answers whether it exited with 0.
inline bool run(const std::string& command)
{
    return std::system(("( " + command + " ) 2>/dev/null").c_str()) == 0;
}

/// A tool the tests need; the set-up script installs it.
inline bool haveTool(const char* name)
{
    return run(std::string("command -v ") + name + " >/dev/null");
}

/// ImageMagick's convert (the real one, not a wrapper earlier on the path).
inline std::string convertTool()
{
    return run("test -x /usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

struct RgbPicture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; ///< width * height * 3
};

/// A binary PPM (P6, maxval 255) as written by netpbm and ImageMagick.
inline RgbPicture readPpm(const std::string& path)
{
    RgbPicture p;
    const std::vector<uint8_t> bytes = readBytes(path);
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(head);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    if (magic != "P6" || maxval != 255)
        return RgbPicture{};
    const size_t start = size_t(in.tellg()) + 1;
    const size_t n = size_t(p.width) * p.height * 3;
    if (bytes.size() < start + n)
        return RgbPicture{};
    p.rgb.assign(bytes.begin() + long(start), bytes.begin() + long(start + n));
    return p;
}

inline void writePpm(const std::string& path, const RgbPicture& p)
{
    std::string head = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), p.rgb.begin(), p.rgb.end());
    writeBytes(path, bytes);
}

/// The colour table that applies to a GIF file's first image (the local one when it has
/// one, else the global one), as 256 triplets padded with zeros.
inline std::vector<uint8_t> gifColourTable(const std::vector<uint8_t>& f)
{
    std::vector<uint8_t> table(768, 0);
    if (f.size() < 13)
        return table;
    auto entries = [](uint8_t flags) { return (flags & 0x80) ? (2 << (flags & 7)) : 0; };
    size_t at = 13;
    const int global = entries(f[10]);
    const size_t globalAt = at;
    at += size_t(3 * global);
    while (at < f.size() && f[at] == 0x21)
    {
        at += 2;
        while (at < f.size() && f[at] != 0)
            at += f[at] + 1u;
        ++at;
    }
    if (at + 10 > f.size())
        return table;
    const int local = entries(f[at + 9]);
    const size_t from = local ? at + 10 : globalAt;
    const int n = local ? local : global;
    for (int i = 0; i < n * 3 && from + size_t(i) < f.size(); ++i)
        table[size_t(i)] = f[from + size_t(i)];
    return table;
}

/// Palette indices shown through a colour table.
inline std::vector<uint8_t> throughTable(const std::vector<uint8_t>& indices,
                                         const std::vector<uint8_t>& table)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(indices.size() * 3);
    for (uint8_t i : indices)
        rgb.insert(rgb.end(), {table[3u * i], table[3u * i + 1], table[3u * i + 2]});
    return rgb;
}
