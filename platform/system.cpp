/// @file Operating-system services on Linux and SDL2.
#include "platform/system.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

// Wraps Linux clocks, sleeping, process facts, priority and paths in plain calls, and converts
// text between Windows-1251 and UTF-8. Most functions stand alone and report failure by a neutral
// answer such as 0, false or an empty string. The message box builds on two others: its texts pass
// through the converter, and the display test decides between a dialog and standard error. Both
// directions of conversion share one table, indexed going out and searched coming back. The only
// state kept between calls is the last thread priority level.
uint64_t platformTicksMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

int64_t platformWallSeconds()
{
    return static_cast<int64_t>(time(nullptr));
}

int64_t platformWallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Widened before multiplying, so that the product is computed in 64 bits. 3 s and 250000000 ns
    // give 3250.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t platformProcessId()
{
    return static_cast<uint32_t>(getpid());
}

void platformSleepMs(int ms)
{
    if (ms <= 0)
        return;
    // Split because the nanosecond part must stay below one second: 1500 ms becomes 1 s and
    // 500000000 ns.
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    // A signal ends the sleep early and leaves the remaining time in ts, so the loop sleeps just
    // the rest. Other errors end it.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

uint64_t platformMonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void platformSleepUntilNs(uint64_t deadline)
{
    timespec ts{static_cast<time_t>(deadline / 1000000000u), static_cast<long>(deadline % 1000000000u)};
    // This call returns its error instead of setting errno. The deadline is absolute, so after a
    // signal the same ts is used again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR)
    {
    }
}

bool platformDebuggerAttached()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            // The number after the label is the tracing process's id, 0 when there is none; atoi
            // skips the blank space before it.
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

void platformDebugBreak()
{
    // Without a debugger or a handler for it, this signal ends the process.
    raise(SIGTRAP);
}

int platformBacktrace(void** frames, int max)
{
    // A max of 0 or less answers 0 without touching frames.
    return max > 0 ? backtrace(frames, max) : 0;
}

// Judges by environment variables alone, so it can be asked before SDL is started. A set and
// non-empty CI wins over everything else.
bool platformCanShowDialogs()
{
    const char* ci = std::getenv("CI");
    if (ci && *ci)
        return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either an X11 or a Wayland display will do; a variable set to nothing counts as unset.
    return (display && *display) || (wayland && *wayland);
}

void platformMessageBox(const char* title, const char* text, bool error)
{
    std::string t = cp1251ToUtf8(title ? title : "");
    std::string m = cp1251ToUtf8(text ? text : "");
    // If SDL fails to show the box, the text still goes to standard error below. SDL allows this
    // call before it is initialised.
    if (platformCanShowDialogs() &&
        SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION,
                                 t.c_str(), m.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
}

uint64_t platformFreeMemory()
{
    struct sysinfo info{};
    if (sysinfo(&info) != 0)
        return 0;
    // The kernel counts in units of mem_unit bytes, so the sum has to be multiplied to give bytes.
    return (static_cast<uint64_t>(info.freeram) + info.freeswap) * info.mem_unit;
}

namespace
{
// The level last accepted, one value for the whole process; it is not read back from the system.
int currentPriority = 0;
}

void platformSetThreadPriority(int level)
{
    // Raising priority needs privileges that players rarely have; lowering back
    // to normal always works. Either way the program goes on.
    int nice = level >= 2 ? -10 : level == 1 ? -5 : 0;
    // On Linux, 0 here means the calling thread. A refused raise keeps the old level, while level
    // 0 is recorded whatever the call answers.
    if (setpriority(PRIO_PROCESS, 0, nice) == 0 || level == 0)
        currentPriority = level;
}

int platformGetThreadPriority()
{
    return currentPriority;
}

std::string platformExecutablePath()
{
    char path[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    return path;
}

std::string platformUserDataDirectory(const char* application)
{
    const std::string name = application ? application : "";
    // A relative value is ignored and the home directory is used instead.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/" + name;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
    {
        // The entry lives in storage owned by the C library; its path is copied into the result
        // before this function returns.
        const passwd* entry = getpwuid(getuid());
        home = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : nullptr;
    }
    if (!home)
        return {};
    return std::string(home) + "/.local/share/" + name;
}

namespace
{
/// Unicode code points of Windows-1251 bytes 0x80..0xFF.
const uint16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411,
    0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432,
    0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
    0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448,
    0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Writes one to three bytes, enough for the 16-bit code points of the table. 0x0410 becomes D0 90
// and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::string cp1251ToUtf8(const char* text)
{
    std::string out;
    if (!text)
        return out;
    // Read as unsigned, since a signed char above 0x7F would be negative and miss the table.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        if (*p < 0x80)
            out += static_cast<char>(*p);
        else
        {
            // The table holds 0 for byte 0x98, which has no character; it comes out as '?'.
            uint16_t cp = kCp1251High[*p - 0x80];
            appendUtf8(out, cp ? cp : '?');
        }
    }
    return out;
}

namespace
{

/// UTF-8 to Windows-1251; a character without a code there, or a broken sequence,
/// becomes `missing`, or is left out when `missing` is 0.
std::string fromUtf8(const char* text, char missing)
{
    std::string out;
    if (!text)
        return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        // The lead byte tells how many continuation bytes follow and gives the top bits of the
        // code point.
        uint32_t cp;
        int extra;
        if (*p < 0x80)
        {
            cp = *p;
            extra = 0;
        }
        else if ((*p & 0xE0) == 0xC0)
        {
            cp = *p & 0x1F;
            extra = 1;
        }
        else if ((*p & 0xF0) == 0xE0)
        {
            cp = *p & 0x0F;
            extra = 2;
        }
        else if ((*p & 0xF8) == 0xF0)
        {
            cp = *p & 0x07;
            extra = 3;
        }
        else
        {
            if (missing)
                out += missing;
            // A byte that cannot begin a character is skipped alone, and reading resumes at the
            // next one.
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int k = 0; k < extra; ++k)
        {
            // The offending byte is not consumed, so it starts the next character: C3 41 gives the
            // missing mark and then 'A'. The terminating zero fails this test too, which keeps a
            // cut-off sequence from running past the end.
            if ((*p & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok)
        {
            if (missing)
                out += missing;
            continue;
        }
        if (cp < 0x80)
        {
            out += static_cast<char>(cp);
            continue;
        }
        char found = missing;
        // The position in the table gives the byte: 0x0410 is found at 64 and becomes 0xC0. Code
        // points above 0xFFFF never match the 16-bit entries and stay missing.
        for (int k = 0; k < 128; ++k)
            if (kCp1251High[k] == cp)
            {
                found = static_cast<char>(0x80 + k);
                break;
            }
        if (found)
            out += found;
    }
    return out;
}

} // namespace

std::string utf8ToCp1251(const char* text)
{
    return fromUtf8(text, '?');
}

std::string utf8ToCp1251Known(const char* text)
{
    return fromUtf8(text, 0);
}

std::string platformLastErrorText()
{
    // Ask right after the failed call, as later library calls may change errno.
    return std::strerror(errno);
}
