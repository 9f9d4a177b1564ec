/// @file Test entry point shared by every test program. Each test process runs in a
/// fresh directory of its own, so that files the tests write ("assert.html", trace
/// files, saved options) neither meet other tests running at the same time nor land
/// in the source tree. The directory of a passed run is removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string dir = "run.XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0)
        return RUN_ALL_TESTS();
    int result = RUN_ALL_TESTS();
    if (result == 0 && chdir("..") == 0)
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return result;
}
