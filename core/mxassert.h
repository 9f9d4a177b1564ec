/// @file Failed invariants: one report routine, after which the caller goes on.
#pragma once

/// Reports a failed invariant (trace line, "assert.html", the report dialog when a
/// display is there) and returns; it stops in the debugger only when the option
/// "throwExceptionOnAssert" is set and a debugger is attached.
void assertFailed(const char* expression, const char* path, int line);

/// Evaluates to the condition, reporting it when false, so that callers can skip the
/// one action that would misbehave: `if (!MX_ASSERT(sid < numSquids)) return 0;`
#define MX_ASSERT(cond) ((cond) ? true : (assertFailed(#cond, __FILE__, __LINE__), false))

/// The same with the condition text given explicitly.
#define MX_ASSERT_TEXT(cond, text) ((cond) ? true : (assertFailed(text, __FILE__, __LINE__), false))

/// What the report needs from other parts of the program; each hook may be null.
struct AssertHooks
{
    const char* (*crashHtml)() = nullptr;        ///< the configured "Crash HTML" text
    int (*lastRobustSid)(int* typeNum) = nullptr; ///< the squid table's last robust sid
    bool (*leaveFullScreen)() = nullptr;         ///< switches to window mode when full screen
    bool (*missionRunning)() = nullptr;          ///< pause the clock around the trap
};
extern AssertHooks assertHooks;

/// The option "throwExceptionOnAssert".
extern int throwExceptionOnAssert;

/// The problem report page named in the report dialog (a setting of this build).
extern const char* problemReportAddress;

/// Number of reports produced so far (for tests and the crash summary).
extern int assertReportCount;
