/// @file The single-instance lock: taken once, seen by a probe, refused to a planted link.
#include "platform/instance_lock.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override { keepLocksInWorkingDirectory(); }
    void TearDown() override { releaseInstanceLock(); }
};

/// Forks a process that tries the lock and reports what it got as its exit status.
int lockInChild(const char* name)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(static_cast<int>(acquireInstanceLock(name)));
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InstanceLockTest, OnlyTheFirstProcessGetsTheLock)
{
    EXPECT_FALSE(isInstanceLockHeld("lockA"));
    ASSERT_EQ(acquireInstanceLock("lockA"), InstanceLockResult::First);
    EXPECT_EQ(lockInChild("lockA"), static_cast<int>(InstanceLockResult::Taken));
    EXPECT_EQ(lockInChild("lockB"), static_cast<int>(InstanceLockResult::First)) << "other names are independent";
    releaseInstanceLock();
    EXPECT_EQ(lockInChild("lockA"), static_cast<int>(InstanceLockResult::First)) << "released on close";
}

TEST_F(InstanceLockTest, APlantedLinkIsNotFollowed)
{
    ASSERT_EQ(symlink("/etc/passwd", "planted.lock"), 0);
    EXPECT_EQ(acquireInstanceLock("planted"), InstanceLockResult::Failed);
    EXPECT_FALSE(isInstanceLockHeld("planted"));
}

} // namespace
