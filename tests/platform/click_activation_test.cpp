/// @file The click that activates the window: a press into the window without the focus
/// waits for the focus it brings, which then goes out first and says so; a press that
/// no focus follows goes out late but whole.
#include "platform/click_activation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

PlatformEvent event(PlatformEventKind kind, bool active = false)
{
    PlatformEvent e;
    e.kind = kind;
    e.active = active;
    return e;
}

const PlatformEvent PRESS = event(PlatformEventKind::MouseDown);
const PlatformEvent RELEASE = event(PlatformEventKind::MouseUp);
const PlatformEvent MOVE = event(PlatformEventKind::MouseMove);
const PlatformEvent GAINED = event(PlatformEventKind::Activate, true);
const PlatformEvent LOST = event(PlatformEventKind::Activate, false);

/// The events as letters: p press, r release, m move, A focus gained by a click,
/// a focus gained otherwise, l focus lost.
std::string letters(ClickActivation& filter)
{
    std::string out;
    PlatformEvent e;
    while (filter.next(e))
    {
        switch (e.kind)
        {
        case PlatformEventKind::MouseDown: out += 'p'; break;
        case PlatformEventKind::MouseUp: out += 'r'; break;
        case PlatformEventKind::MouseMove: out += 'm'; break;
        case PlatformEventKind::Activate: out += !e.active ? 'l' : e.byClick ? 'A' : 'a'; break;
        default: out += '?'; break;
        }
    }
    return out;
}

struct Step
{
    PlatformEvent event;
    uint32_t at;
    bool buttonHeld;
};

TEST(ClickActivationTest, AFocusThatAPressBroughtGoesOutFirstAndSaysSo)
{
    struct Case
    {
        const char* what;
        bool focusedAtStart;
        std::vector<Step> steps;
        uint32_t expireAt;
        std::string out;
    } const cases[] = {
        {"a click into the active window passes", true, {{PRESS, 0, true}, {RELEASE, 90, false}}, 600, "pr"},
        {"the press that activates the window (focus after it, as on X11)",
         false, {{PRESS, 0, true}, {MOVE, 10, true}, {GAINED, 200, true}, {RELEASE, 210, false}}, 600, "Apmr"},
        {"the focus before the press, while the button is down", false, {{GAINED, 0, true}, {PRESS, 5, true}}, 600,
         "Ap"},
        {"a focus without a click", false, {{GAINED, 0, false}, {PRESS, 300, true}}, 900, "ap"},
        {"no focus comes: the press goes out when the wait is over",
         false, {{PRESS, 0, true}, {RELEASE, 80, false}}, ClickActivation::WAIT_MS, "pr"},
        {"the focus goes elsewhere while the press waits", false, {{PRESS, 0, true}, {LOST, 50, false}}, 600, "pl"},
        {"after losing the focus the next press waits again",
         true, {{LOST, 0, false}, {PRESS, 100, true}, {GAINED, 300, true}}, 900, "lAp"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClickActivation filter(c.focusedAtStart);
        for (const Step& s : c.steps)
        {
            filter.expire(s.at);
            filter.take(s.event, s.at, s.buttonHeld);
        }
        filter.expire(c.expireAt);
        EXPECT_EQ(letters(filter), c.out);
        EXPECT_FALSE(filter.isHolding());
    }
}

TEST(ClickActivationTest, HeldEventsWaitUntilTheirTimeEvenAcrossTheTickWrap)
{
    const uint32_t start = 0xFFFFFF00u; // the tick count wraps during the wait
    ClickActivation filter(false);
    filter.take(PRESS, start, true);
    filter.take(RELEASE, start + 50, false);
    filter.expire(start + ClickActivation::WAIT_MS - 1);
    EXPECT_EQ(letters(filter), "") << "still waiting for the focus";
    EXPECT_TRUE(filter.isHolding());
    filter.expire(start + ClickActivation::WAIT_MS);
    EXPECT_EQ(letters(filter), "pr");
}

} // namespace
