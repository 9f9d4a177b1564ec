/// @file Starting programs with an argument vector and opening addresses with the
/// desktop's opener; no shell ever reads the texts. Texts are Windows-1251 and reach
/// the program as UTF-8.
#pragma once

#include <string>
#include <vector>

/// Starts argv[0] (looked for in PATH when it holds no '/') with exactly argv. Answers
/// the process id, or -1 when it could not be started.
int platformSpawn(const std::vector<std::string>& argv);
/// Waits for a program started by platformSpawn; answers its exit status (-1 when it
/// did not exit normally).
int platformWaitProgram(int pid);
/// Collects programs that ended without being waited for.
void platformReapPrograms();
/// Hands address to "xdg-open" as its one argument; answers whether it was started.
bool platformOpenWithDesktop(const char* address);
/// The native path names a file this user may execute.
bool platformIsExecutable(const char* nativePath);
