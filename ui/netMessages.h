/// @file The network status lines: up to 20 one-line messages stacked at the right edge
/// of the screen, about the server and the other players, some of which go by
/// themselves after 10 seconds. showNetMessage (ui/ui.h) adds and removes them.
#pragma once

#include "ui/StyleText.h"

#include <string>

inline constexpr int GUMP_TYPE_NET_MESSAGE = 63;
inline constexpr int NET_MESSAGE_SLOTS = 20;
/// Pixels between the tops of two slots, and the seconds a passing line stays.
inline constexpr int NET_MESSAGE_PITCH = 12;
inline constexpr double NET_MESSAGE_SECONDS = 10.0;
inline constexpr const char* NET_MESSAGE_SOUND = "newWarnMessage.wav";

/// One status line.
class NetMessageLine : public StyleLabelGump
{
public:
    NetMessageLine(int kind, int playerId, int otherPlayerId, const char* styledText);

    /// Kills the line once its end time has come.
    void idle() override;

    int kind = 0;
    int playerId = 0;
    int otherPlayerId = 0;
    double endTime = 0; ///< 0: it stays until removed
    std::string text;   ///< what it shows, with its escapes
};

/// The live line of a slot (0..19), null when the slot is free.
NetMessageLine* netMessageLine(int slot);
/// Frees every slot and kills their lines (a new game screen).
void clearNetMessages();
