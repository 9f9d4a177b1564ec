/// @file Operating-system services the program needs outside the window: time,
/// sleeping, message boxes, the stack list, the debugger, memory status, priority.
#pragma once

#include <cstdint>
#include <string>

/// Milliseconds of a monotonic clock (CLOCK_MONOTONIC), never wrapping.
uint64_t platformTicksMs();

/// Calendar seconds (time()).
int64_t platformWallSeconds();

/// Calendar time in milliseconds (CLOCK_REALTIME).
int64_t platformWallMs();

/// This process's id; tells apart two copies of the program on one machine.
uint32_t platformProcessId();

/// Sleeps the calling thread.
void platformSleepMs(int ms);

/// Nanoseconds of the monotonic clock (CLOCK_MONOTONIC).
uint64_t platformMonotonicNs();

/// Sleeps until the monotonic clock reads at least deadline (nanoseconds): an
/// absolute wait, so that a late wake-up does not move the next deadline.
void platformSleepUntilNs(uint64_t deadline);

/// True when a debugger traces this process (TracerPid in /proc/self/status).
bool platformDebuggerAttached();

/// Breaks into the attached debugger.
void platformDebugBreak();

/// Fills frames with at most max return addresses of the calling thread; answers the count.
int platformBacktrace(void** frames, int max);

/// True when a real display can show dialogs: a video driver other than "dummy" or
/// "offscreen", and the environment variable CI unset.
bool platformCanShowDialogs();

/// Shows a modal message box (texts in Windows-1251) or, without a display, writes it
/// to standard error.
void platformMessageBox(const char* title, const char* text, bool error = false);

/// Free memory plus free swap, in bytes (sysinfo).
uint64_t platformFreeMemory();

/// Thread priorities: 0 normal, 1 above normal, 2 time critical. Best effort.
void platformSetThreadPriority(int level);
int platformGetThreadPriority();

/// The running program's path (readlink of /proc/self/exe), or "".
std::string platformExecutablePath();

/// The application's per-user data directory, a native path: $XDG_DATA_HOME/<name>
/// when that variable holds an absolute path, else <home>/.local/share/<name>, the
/// home taken from $HOME or else the password database. "" when there is no home.
/// Nothing is created.
std::string platformUserDataDirectory(const char* application);

/// Windows-1251 to UTF-8 and back; characters that have no counterpart become '?'.
std::string cp1251ToUtf8(const char* text);
std::string utf8ToCp1251(const char* text);
/// UTF-8 to Windows-1251 leaving out every character that has no code there.
std::string utf8ToCp1251Known(const char* text);

/// The text of the last system error (strerror(errno)).
std::string platformLastErrorText();
