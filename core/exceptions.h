/// @file The program's exceptions: a file that cannot be opened, a bad path, a failed
/// display set-up.
#pragma once

#include <cstring>
#include <exception>

/// A file that could not be opened; carries its name (at most 255 characters,
/// "(null)" for a missing name).
class EX_UNABLE_TO_OPEN_FILE : public std::exception
{
public:
    explicit EX_UNABLE_TO_OPEN_FILE(const char* name)
    {
        if (!name)
            name = "(null)";
        std::strncpy(fileName, name, sizeof fileName - 1);
        fileName[sizeof fileName - 1] = '\0';
    }
    const char* what() const noexcept override { return fileName; }

    char fileName[256];
};

/// Parts of a path given to buildPath in a wrong order.
class EX_FILESPEC : public std::exception
{
public:
    const char* what() const noexcept override { return "bad path"; }
};

/// The full-screen display could not be set up.
class EX_DDRAW_FAIL : public std::exception
{
public:
    const char* what() const noexcept override { return "display set-up failed"; }
};
