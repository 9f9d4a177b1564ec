/// @file Computer players as the rest of the program calls them: making and removing
/// them, their turn each frame, the hooks that tell them of the board, and their
/// debug commands.
#pragma once

class Ai;
struct AiSettings;
struct InputEvent;

/// Once per game frame before the processes (battle mode only): the turn of every
/// computer player, players 1..8 in order.
void runComputerPlayers();

/// Makes a brain for the player from the settings (colour, the no-temple rule, name in
/// a mission, player squid or learnt technologies). Nothing when it has one already.
void createAi(int playerId, const AiSettings& settings);
/// The command MakeAi (battle mode only; players 0..8). 0 hands the local player's
/// squids off its home island to the next player, who becomes a computer player.
/// A brain acts fully only on the game server: on another peer its requests travel
/// as that peer's own, so the server lays them as the local player's pieces and
/// refuses moves of the brain's units.
void makeAi(int playerId);
/// Frees the player's brain and clears the record's reference (nothing is sent).
void deleteAi(int playerId);
/// Frees the brains of players 1..8.
void deleteAllAis();
/// The brain of a computer player in this process: none for ids outside 1..8 and in
/// metamap mode.
Ai* getAi(int playerId);

/// Whether this process's interface deals the local player's layable pieces from its
/// deck (1, the money gump does). A process without an interface clears it: the local
/// player's brain then takes its products as layable itself, as every other brain does.
extern int interfaceDealsLocalPieces;

/// Adds to a computer player's own money.
void aiAddMoney(int playerId, int amount);
/// A computer player's own money (0 without a brain).
int aiMoney(int playerId);
/// Every computer player's money := 30000.
void crankAiMoney();
/// player = code & 7 (1..7), parameter = (code >> 4) & 0xFF, value = code >> 16 (signed).
void setAiParam(int code);
/// After every command event: the reporting and debug switches of a computer player.
void aiDebugToggle(const InputEvent& event);
/// The computer player's debug entries in the menu being built (its vortex menu).
void addAiDebugMenu(int playerId);

/// The brain's notes about its player's squids: one appeared (added 1) or went, and one
/// was hit by an attacker.
void aiNoteSquid(int playerId, int sid, int added);
void aiOnAttacked(int playerId, int sid, int attackerSid);
/// A workshop of the player finished an upgrade.
void aiOnUpgradeDone(int playerId, int sid);
/// Every brain hears of a geyser that appeared (added 1) or went.
void aiNoteGeyser(int geyserSid, int added);
