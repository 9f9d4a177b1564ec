/// @file Test entry point shared by every test program. Each test process runs in a
/// fresh directory of its own, and each test in a fresh directory below it, so that
/// files the tests write ("assert.html", trace files, saved options) neither meet other
/// tests, in this process or running at the same time, nor land in the source tree.
/// Every test starts in its own directory whatever the previous one changed to; the
/// directory of a passed test, and of a passed run, is removed. Each test also starts
/// with the program-wide generator as a fresh process has it, so that what a test draws
/// does not depend on the tests that ran before it in the same process.
#include "core/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
/// Moves each test into a directory of its own and back out when it ends.
class DirectoryPerTest : public ::testing::EmptyTestEventListener
{
public:
    explicit DirectoryPerTest(std::filesystem::path runDir) : runDir_(std::move(runDir)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        randomState = startRandomState_;
        std::error_code ec;
        testDir_ = runDir_ / ("t" + std::to_string(++count_));
        std::filesystem::create_directory(testDir_, ec);
        std::filesystem::current_path(testDir_, ec);
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        std::error_code ec;
        std::filesystem::current_path(runDir_, ec);
        if (info.result() && info.result()->Passed())
            std::filesystem::remove_all(testDir_, ec);
    }

private:
    std::filesystem::path runDir_;
    std::filesystem::path testDir_;
    int count_ = 0;
    const uint32_t startRandomState_ = randomState;
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string dir = "run.XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0)
        return RUN_ALL_TESTS();
    std::error_code ec;
    const std::filesystem::path runDir = std::filesystem::current_path(ec);
    if (!ec)
        ::testing::UnitTest::GetInstance()->listeners().Append(new DirectoryPerTest(runDir));
    int result = RUN_ALL_TESTS();
    if (result == 0 && chdir("..") == 0)
        std::filesystem::remove_all(dir, ec);
    return result;
}
