/// @file Test fixture: two data directories in a fresh folder, set as the file layer's
/// base paths, with helpers that write loose files and archives into them.
#pragma once

#include "core/BaseFile.h"
#include "core/archive.h"
#include "core/archiveWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class DataDirs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::current_path() / "dirs.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/one/d");
        std::filesystem::create_directories(root + "/two/d");
        one = root + "/one";
        two = root + "/two";
        setBasePath(one.c_str());
        setSecondBasePath(two.c_str());
    }

    void TearDown() override
    {
        freeArchiveLists();
        setBasePath("");
        setSecondBasePath(nullptr);
    }

    /// Writes bytes to a native path below root, making its folders.
    void put(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::path p = root + "/" + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    std::string get(const std::string& relative)
    {
        std::ifstream in(root + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static ArchiveMember member(const std::string& name, const std::string& bytes)
    {
        return ArchiveMember{name, std::vector<unsigned char>(bytes.begin(), bytes.end())};
    }

    /// Writes an archive below root and answers its native path.
    std::string archive(const std::string& relative, const std::vector<ArchiveMember>& members, bool scrambled = false)
    {
        std::string path = root + "/" + relative;
        EXPECT_TRUE(writeArchiveFile(path.c_str(), members, scrambled));
        return path;
    }

    /// The whole file read through BaseFile.
    static std::string readAll(const char* name)
    {
        int64_t size = 0;
        char* block = loadWholeFile(name, false, &size);
        std::string text(block, static_cast<size_t>(size));
        std::free(block);
        return text;
    }

    std::string root, one, two;
};
