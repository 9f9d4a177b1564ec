/// @file Tells a click that activated the window from a click into an active window.
/// Desktops report the two apart; SDL does not, and on X11 the focus arrives after the
/// press that caused it. So a press into the window while it lacks the focus is held
/// back (with what follows it) until the focus comes, which then counts as activated by
/// that click and goes out first; when no focus comes in time, the press goes out as an
/// ordinary one.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <deque>

class ClickActivation
{
public:
    /// How long a press into the window without the focus waits for it.
    static constexpr uint32_t WAIT_MS = 500;

    explicit ClickActivation(bool focused) : focused_(focused) {}

    /// Takes one translated event at nowMs; buttonHeld says whether a mouse button is
    /// down at the moment (a focus gained while one is down came from a click).
    void take(const PlatformEvent& event, uint32_t nowMs, bool buttonHeld);
    /// Lets the held events go when their wait is over.
    void expire(uint32_t nowMs);
    /// The oldest event ready to go; false when none.
    bool next(PlatformEvent& event);
    bool isHolding() const { return holding_; }

private:
    void release();

    bool focused_;
    bool holding_ = false;
    uint32_t deadline_ = 0;
    std::deque<PlatformEvent> held_;
    std::deque<PlatformEvent> ready_;
};
