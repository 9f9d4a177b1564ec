/// @file The network status lines: the slots, the texts of the kinds, and the lines'
/// expiry.
#include "ui/netMessages.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/ch.h"
#include "ui/ui.h"
#include "units/mission.h"

namespace
{

struct Kind
{
    const char* text;
    int names; ///< player names the text takes
    bool sound;
    bool passes; ///< goes after NET_MESSAGE_SECONDS
};

/// By kind, from 1.
const Kind kinds[] = {
    {"~wСервер не отвечает", 0, true, false},
    {"~w%s не отвечает", 1, true, false},
    {"~w%s - есть", 1, false, true},
    {"~w%s посылает тебе Энергию", 1, true, true},
    {"~w%s отсоединился", 1, true, true},
    {"~w%s желает объявить ничью", 1, false, true},
    {"~w%s и %s теперь Союзники", 2, true, true},
    {"~w%s и %s нарушили Союзнический Договор", 2, true, true},
    {"~wИгру начали!", 0, false, true},
    {"~wИгра закончена!", 0, false, true},
    {"~wПауза!", 0, false, false},
};
constexpr int KIND_COUNT = int(sizeof kinds / sizeof kinds[0]);

int slots[NET_MESSAGE_SLOTS] = {};

/// A player's name as the lines show it: its challenge handle in the meta world. The
/// name came from the network, so its "~" escapes are quoted.
std::string shownName(int playerId)
{
    const char* name = inMetamapMode ? CS.getHandle(playerId) : playerName(playerId);
    return quoteStyleText(name ? name : "");
}

void placeLine(NetMessageLine* line, int slot)
{
    voidIfPlaced(line);
    line->place(float(SCREEN_WIDTH) - line->width, float(NET_MESSAGE_PITCH * slot), rootGump, PLACE_NO_CLAMP);
}

} // namespace

NetMessageLine::NetMessageLine(int k, int player, int other, const char* styledText)
    : StyleLabelGump(GUMP_TYPE_NET_MESSAGE, 0, 0, 0, colorWhite), kind(k), playerId(player), otherPlayerId(other),
      text(styledText)
{
    addStyledText(styledText);
    fitToText(0, 0);
}

void NetMessageLine::idle()
{
    if (endTime > 0 && now() >= endTime)
        kill();
}

NetMessageLine* netMessageLine(int slot)
{
    if (slot < 0 || slot >= NET_MESSAGE_SLOTS)
        return nullptr;
    Gump* g = findGump(slots[slot]);
    if (!g || g->gumpType != GUMP_TYPE_NET_MESSAGE)
    {
        slots[slot] = 0;
        return nullptr;
    }
    return static_cast<NetMessageLine*>(g);
}

void clearNetMessages()
{
    for (int& handle : slots)
        killGumpAndClearHandle(handle);
}

void showNetMessage(int kind, int playerId, int show, int otherPlayerId)
{
    if (kind == NET_MESSAGE_REFRESH)
    {
        // The screen changed size: every line goes back to the right edge.
        for (int slot = 0; slot < NET_MESSAGE_SLOTS; ++slot)
            if (NetMessageLine* line = netMessageLine(slot))
                placeLine(line, slot);
        return;
    }
    // Without the game screen (a headless peer) there is no column to show.
    if (kind < 1 || kind > KIND_COUNT || !rootGump)
        return;
    if (inSingle && inMission && kind != NET_MESSAGE_PAUSE)
        return;
    int found = -1, free = -1;
    for (int slot = 0; slot < NET_MESSAGE_SLOTS; ++slot)
    {
        const NetMessageLine* line = netMessageLine(slot);
        if (!line)
        {
            if (free < 0)
                free = slot;
            continue;
        }
        if (line->kind == kind && line->playerId == playerId && line->otherPlayerId == otherPlayerId)
            found = slot;
    }
    if (!show)
    {
        if (found >= 0)
            killGumpAndClearHandle(slots[found]);
        return;
    }
    if (found >= 0 || free < 0)
        return;
    const Kind& k = kinds[kind - 1];
    char text[256];
    const char* format = translateText(k.text);
    if (k.names == 2)
        xlatSprintf(text, format, shownName(playerId), shownName(otherPlayerId));
    else if (k.names == 1)
        xlatSprintf(text, format, shownName(playerId));
    else
        xlatSprintf(text, format);
    auto* line = new NetMessageLine(kind, playerId, otherPlayerId, text);
    if (k.passes)
    {
        line->endTime = now() + NET_MESSAGE_SECONDS;
        line->setIdling(true);
    }
    if (k.sound)
        playSound(NET_MESSAGE_SOUND);
    placeLine(line, free);
    slots[free] = line->uniqueHandle;
}
