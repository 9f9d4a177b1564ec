/// @file Computer players as the rest of the program calls them.
#pragma once

class ComputerPlayer;
struct InputEvent;

/// Once per game frame before the processes: the turn of every computer player.
void runComputerPlayers();
/// Makes a computer player (command MakeAi); deleteAi frees it.
void makeAi(int playerId);
void deleteAi(int playerId);
/// The brain of a computer player in this process: none for ids outside 1..8 and in
/// metamap mode.
ComputerPlayer* getAi(int playerId);
/// Adds to a computer player's own money.
void aiAddMoney(int playerId, int amount);
/// What aiAddMoney received per player (for tests until computer players land).
extern int standInAiMoney[9];
/// Every computer player's money := 30000.
void crankAiMoney();
/// player = code & 7, parameter = (code >> 4) & 15, value = code >> 16.
void setAiParam(int code);
/// After every command event: the reporting and debug switches of a computer player.
void aiDebugToggle(const InputEvent& event);
/// The brain's notes about its player's squids: one appeared (added 1) or went, and one
/// was hit by an attacker.
void aiNoteSquid(int playerId, int sid, int added);
void aiOnAttacked(int playerId, int sid, int attackerSid);
/// Every brain hears of a geyser that appeared (added 1) or went.
void aiNoteGeyser(int geyserSid, int added);
