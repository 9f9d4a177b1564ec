/// @file File helpers of the configuration, translation and utility tests.
#pragma once

#include "core/scrambleKey.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace configtest
{

/// Calls of countingHook, a configuration change hook that only counts.
inline int hookCalls = 0;
inline int countingHook()
{
    ++hookCalls;
    return 1;
}

/// Writes bytes to path, making its directories.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The whole file ("" when it cannot be read).
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The text XORed with the scramble key by position (scrambling and unscrambling).
inline std::string scrambled(std::string text)
{
    scrambleBytes(reinterpret_cast<unsigned char*>(text.data()), static_cast<long long>(text.size()), 0);
    return text;
}

} // namespace configtest
