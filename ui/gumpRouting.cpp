/// @file Input through the gump tree: the event filter, delivery by capture, dialog and
/// depth, reports to ancestors, the pointer trackers, the mouse-over list, and the
/// help menu every gump with a help name opens on a right press.
#include "ui/Gump.h"
#include "ui/gumpState.h"

#include "core/options.h"
#include "display/sound.h"
#include "ui/look.h"
#include "ui/menu.h"

#include <vector>

using namespace gumpstate;

namespace
{

/// "<help name>Help": the longest help name, the word and the terminator.
constexpr int HELP_VALUE_SIZE = GUMP_TEXT_SIZE + 4;

bool isCommand(const InputEvent& e)
{
    return (e.code & COMMAND_BIT) != 0;
}

bool isLeftOrRight(const InputEvent& e)
{
    const int32_t plain = e.code & EVENT_WITHOUT_MODIFIERS;
    return plain == IE_LEFT_BUTTON || plain == IE_RIGHT_BUTTON;
}

/// Children met on the walk, so that a handler that kills or moves gumps while the
/// event travels cannot cut the walk short: each level keeps its own stretch.
std::vector<Gump*> walkStack;

Gump* walk(Gump* g, const InputEvent& e, int px, int py, int includeHidden)
{
    const size_t base = walkStack.size();
    for (Gump* c = g->child; c; c = c->next)
        walkStack.push_back(c);
    const size_t end = walkStack.size();
    Gump* taker = nullptr;
    for (size_t i = base; i < end && !taker; ++i)
    {
        Gump* c = walkStack[i];
        if (c->isDead() || !(includeHidden || (c->flags & GF_SHOWN)))
            continue;
        taker = walk(c, e, px, py, includeHidden);
    }
    walkStack.resize(base);
    if (taker)
        return taker;
    if (!g->isDead() && g->accepts(e, px, py) && g->handleEvent(e, px, py))
        return g;
    return nullptr;
}

} // namespace

int Gump::accepts(const InputEvent& event, int px, int py)
{
    if (this == topDialog())
        return 1;
    if ((flags & GF_MOUSE) && isLeftOrRight(event))
        return screenRect().contains(px, py) ? 1 : 0;
    if ((flags & GF_KEYS) && !isCommand(event) && !isLeftOrRight(event))
        return 1;
    if ((flags & GF_COMMANDS) && isCommand(event))
        return 1;
    return 0;
}

int Gump::showLook(const InputEvent& event, int, int)
{
    const char* text = getLookMessage();
    return text ? showGumpLook(0, text, event, this) : 0;
}

int32_t helpCommandValue(const char* helpName)
{
    char value[HELP_VALUE_SIZE];
    xlatSprintf(value, "%sHelp", helpName ? helpName : "");
    return keepCommandText(value);
}

int Gump::handleEvent(const InputEvent& event, int px, int py)
{
    const bool rightPress = (event.code & EVENT_WITHOUT_MODIFIERS) == IE_RIGHT_BUTTON && !(event.code & IE_RELEASE);
    const char* name = getHelpName();
    if (!rightPress || !name)
        return 0;
    // The menu item carries the text as a handle of the command ring, never a pointer.
    const int32_t value = helpCommandValue(name);
    pushMenu(0);
    const char* look = getLookMessage();
    addMenuTitle(look ? look : name);
    addMenuItem(helpWord.c_str(), cmdForceHelp, value, 1, 1);
    placeMenu(px, py, rootGump);
    playSound("opengump.wav", 0, 0, 0, 0, 0);
    return 1;
}

int Gump::passEventUp(const InputEvent& event, int px, int py)
{
    for (Gump* g = parent; g; g = g->parent)
        if (const int answer = g->handleEvent(event, px, py))
            return answer;
    return 0;
}

Gump* dispatchGumpEvent(const InputEvent& event, int px, int py, int includeHidden)
{
    if (Gump* held = capture)
    {
        if (!held->handleEvent(event, px, py))
            return nullptr;
        if (capture == held)
            capture = nullptr;
        return held;
    }
    Gump* start = topDialog() ? topDialog() : rootGump;
    return start ? walk(start, event, px, py, includeHidden) : nullptr;
}

Gump* redispatchGumpEvent(const InputEvent& event, int px, int py, int includeHidden)
{
    return dispatchGumpEvent(event, px, py, includeHidden);
}

void sendEventToGump(int id, const InputEvent& event, int px, int py)
{
    if (id <= 0 || id >= MAX_GUMPS)
        return;
    if (Gump* g = table[id]; g && !g->isDead())
        g->handleEvent(event, px, py);
}

void sendPointerToTrackers(const InputEvent& event, int px, int py)
{
    // The count of listed gumps ends the scan early; the root's slot is not scanned.
    const int others = Gump::numGumps - (table[0] ? 1 : 0);
    int seen = 0;
    for (int i = 1; i < MAX_GUMPS && seen < others; ++i)
    {
        Gump* g = table[i];
        if (!g)
            continue;
        ++seen;
        if ((g->flags & GF_TRACK_POINTER) && (g->flags & GF_SHOWN) && !g->isDead())
            g->trackPointer(event, px, py);
    }
}

int mouseOverGumps(const InputEvent&, int px, int py)
{
    // The front-most gump at the point is the same for every entry: found once.
    bool picked = false;
    Gump* front = nullptr;
    for (Gump* g : mouseOver)
    {
        if (!g || !(g->flags & GF_SHOWN) || g->isDead() || !g->isShownDeep() || !g->screenRect().contains(px, py))
            continue;
        if (!picked)
        {
            front = pickGumpDeep(px, py, 0);
            picked = true;
        }
        if (g == front)
            return g->handleEvent(InputEvent{cmdCursorOver, px, py}, px, py);
    }
    return 0;
}
