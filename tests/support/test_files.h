/// @file Small helpers of tests that look at files the code under test wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

/// The whole file as bytes ("" when it cannot be read).
inline std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The output of a shell command ("" when it cannot be started).
inline std::string capture(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

/// The test's working directory (each test process has a fresh one).
inline std::string workingDirectory()
{
    char path[4096];
    return getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

/// Keeps per-user lock files in the test's own directory, so that tests running at
/// the same time, and a game the developer runs, do not meet.
inline void keepLocksInWorkingDirectory()
{
    setenv("XDG_RUNTIME_DIR", workingDirectory().c_str(), 1);
}
