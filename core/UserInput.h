/// @file The input and command handler's services: the virtual keys it reads, screen
/// modes, screen shots, view bookmarks and edge scrolling, its counters, and the money
/// gift between players.
#pragma once

#include "core/InputEvent.h"
#include "world/BoardCoord.h"

class MuxletStream;
struct MxPacket;

/// Virtual keys the handler reads.
enum : int
{
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};

/// The default of the guard that QuitApp's second parameter must hold.
constexpr int SECRET_QUIT_PARAM = 0x51C0DE77;
/// The guard that QuitApp's second parameter must hold (setting "quitGuard").
int quitGuard();
void toggleFullScreen();
/// Window-mode flags get 0x02 and lose 0x40, 0x10 and 0x04; a failed mode change
/// goes back to the previous flags; "startInFullScreen" follows bit 0.
void setScreenModeFlags(int flags);
void takeScreenShotWithTell();
/// In edit mode the squid's owner becomes the local player.
void adoptSquidOwner(int sid);
/// 33 + the character's index in the shifted-digit row of the keyboard (German:
/// "!\"§$%&\\()=" in Windows-1251), or 0.
int shiftedDigitIndex(int character);

/// Speed of edge scrolling in pixels: (now - start) x 30 + 2, at most maxSpeed.
int edgeScrollPixels(double nowSeconds, double startSeconds, int maxSpeed);
/// The scroll of one edge-scroll pass: the direction of the pointer at the screen's
/// edges (no upward scroll when upAllowed is false), times the speed; with Shift only
/// the larger axis. False when the pointer is at no edge.
bool edgeScrollDirection(int x, int y, int width, int height, bool upAllowed, int& dx, int& dy);

/// Counters read by other parts.
extern int screenModeChangeCount;
extern int optionsChangedCount;
extern int forceBattleStart;   ///< ServerForceBattleStart: the login wait starts now
extern int fortPickMode;       ///< 0 after GoMultiplayer, 2 after AskEditFort, TestBattle
/// The local player's last five lay positions (newest first; the laying of pieces keeps
/// them as its `layHistory`). The last lost unit is the squid code's `lastLostSquidPos`.
extern BoardCoord lastLayPositions[5];
/// A piece of the local player was laid at p: the oldest position falls out, p becomes
/// the newest, and the next Tab shows it.
void noteLayPosition(const BoardCoord& p);

// --- The money packet (type 108) -------------------------------------------------------------

inline constexpr int SEND_BUCKS_AMOUNT = 1000;
/// Kinds of a transfer: a gift from the sender, or a refund from the game server.
inline constexpr int MONEY_GIFT = 0;
inline constexpr int MONEY_REFUND = 1;
/// Receives packet 108. From the game server: money for the local player (a gift shows
/// its sender). On the game server from a player: only a gift of a positive amount in
/// that player's own name to a logged-in player, applied for the host's own player and
/// forwarded to any other. Everything else is traced and changes nothing.
void handleMoneyPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// Sends packet 108 to the game server.
void sendMoneyPacket(int receiver, int sender, int flag, int amount);
