/// @file The client side of a battle as the state machine and the commands call it:
/// the login and its wait, the keep-alive watch, server migration, the local battle
/// starts and the local player's game counters.
#pragma once

#include <cstdint>

/// Every frame: the keep-alive sends and the watch over the game server.
void keepAliveTick();
/// The login wait: start 1 begins it, 0 serves it every frame.
void loginWait(int start);
void startLoginWait();
void stopLoginWait();
/// Whether the login wait still runs.
bool isLoginWaitRunning();
/// The table of last-heard frames, all "never"; one connection's.
void clearLastHeardFrames();
void clearLastHeardFrame(int transceiverId);
/// The game server is gone: every record of the host loses its login and readiness and
/// is marked gone; the state file is written.
void markHostGone();
/// The battle's territory entry, all zero.
void clearBattleTerritory();
/// The battle's timers and values back to their starting values.
void resetBattleValues();

/// The login request (packet 39) with the stripped image of the current fort.
void sendLoginRequest();
/// The tell shown once connection 9 is writable.
void showConnectedText();
/// The host takes the client list the root server sent (packet 26).
void takeClientList(const uint8_t* clientList);
/// The entry work of S_BATT_SERVER_TAKEOVER: this machine becomes the game server.
void startServerMigration();
/// The players pick a new game server (0 from the watchdog, 1 by command).
void migrateServer(int byCommand);

/// Local battle starts: a mission's battle at fort entry, the developer test battle
/// server and joining it.
void startChampionBattle();
void startTestServer();
void joinTestBattle();

/// The time from which leaving the battle counts the game as completed.
double battleCountingTime();
/// The local core data's game counters (each saves the core data).
void uncountGamePlayed();
void countGameCompleted();

/// The battle's 6-byte territory entry (the archipelago settings) into out.
void getBattleTerritory(uint8_t* out);
/// Seconds left until priests may be captured (0 when the timer does not run).
double earlyCaptureSecondsLeft();
/// The battle's start time (0 while it has not begun).
double battleStartTime();
/// Whether this peer has built the battle's archipelago.
bool archipelagoBuilt();
struct MxPacket;
/// The archipelago packet (114) applied: the battle islands built from the territory.
void createArchipelago(MxPacket* packet);
