/// @file The client side of a battle as the state machine and the commands call it:
/// the login and its wait, the keep-alive watch, server migration, the local battle
/// starts and the local player's game counters.
#pragma once

#include <cstdint>

class MuxletStream;
struct MxPacket;
struct Terr;

/// The program's version, sent to and checked against game and root servers.
constexpr int GAME_VERSION_MAJOR = 10;
constexpr int GAME_VERSION_MINOR = 37;
/// The oldest minor version a battle may include.
constexpr int OLDEST_GAME_MINOR = 32;

/// The keep-alive table covers the connection ids 0..21 (pending ids are never kept).
constexpr int KEEP_ALIVE_IDS = 22;
/// Seconds between keep-alive sends: the game server's and a client's.
constexpr double SERVER_KEEP_ALIVE_SECONDS = 3.0;
constexpr double CLIENT_KEEP_ALIVE_SECONDS = 10.0;
/// Silence before a warning (server about a player, client about the server) and
/// before a client replaces its server; a replacement also needs this many frames.
constexpr int SERVER_WARNING_SECONDS = 15;
constexpr int CLIENT_WARNING_SECONDS = 8;
constexpr int MIGRATION_SECONDS = 20;
constexpr int MIGRATION_FRAMES = 20;
/// The game counters of the core data stop here.
constexpr int MAX_GAME_COUNT = 32700;

/// The client list (packet 26): entries of 71 bytes after the fixed part.
constexpr int CLIENT_ENTRY_INDEX = 0;      ///< uint8 slot index 0..7 (the player id less 1)
constexpr int CLIENT_ENTRY_PLAYER_ID = 1;  ///< int32 the player id
constexpr int CLIENT_ENTRY_SUB_ID = 5;     ///< int32 subscriber id
constexpr int CLIENT_ENTRY_NAME = 9;       ///< 32 bytes, the name with its zero
constexpr int CLIENT_ENTRY_NAME_SIZE = 32;
constexpr int CLIENT_ENTRY_ADDRESS = 41;   ///< 30 bytes, the address text with its zero
constexpr int CLIENT_ENTRY_ADDRESS_SIZE = 30;

/// Every frame: the keep-alive sends and the watch over the game server.
void keepAliveTick();
/// The login wait: start 1 begins it, 0 serves it every frame.
void loginWait(int start);
void startLoginWait();
void stopLoginWait();
/// Whether the login wait still runs.
bool isLoginWaitRunning();
/// The login wait's end (seconds of now, 0 when none runs).
double loginWaitDeadline();
/// The battle begins: the login wait ends and every player is told (packet 110).
void announceBattleStart();
/// The login failed: back to the fort with the battle result 4.
void abortLogin();
/// The table of last-heard frames, all "never"; one connection's.
void clearLastHeardFrames();
void clearLastHeardFrame(int transceiverId);
/// When connection id last sent a keep-alive: whole seconds of now and the frame count
/// (0: never). Ids outside 0..21 answer 0.
int lastHeardTime(int transceiverId);
int lastHeardFrame(int transceiverId);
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
/// Asks for a hosted battle of the client list (a whole packet 26): S_BATT_INIT on the
/// loopback with a copy of it. Answers 0, changing nothing, when the list is refused.
int requestHostedBattle(MxPacket* clientList);
/// Whether a client list may be taken: 1..8 entries with distinct slot indexes 0..7.
bool isValidClientList(MxPacket* clientList);
/// The entry work of S_BATT_SERVER_TAKEOVER: this machine becomes the game server.
void startServerMigration();
/// The players pick a new game server (0 from the watchdog, 1 by command).
void migrateServer(int byCommand);

/// Local battle starts: a mission's battle at fort entry, a mission's launch with a
/// fort, the developer test battle server and joining it.
void startChampionBattle();
void startLocalBattle(const char* fortName);
void startTestServer();
void joinTestBattle();

/// The time from which leaving the battle counts the game as completed.
double battleCountingTime();
/// The local core data's game counters (each saves the core data).
void countGamePlayed();
void uncountGamePlayed();
void countGameCompleted();

/// The battle's 6-byte territory entry (the archipelago settings) into out.
void getBattleTerritory(uint8_t* out);
/// Seconds left until priests may be captured (0 when the timer does not run).
double earlyCaptureSecondsLeft();
/// When priests may first be captured (seconds of now, 0 when not running).
double earlyCaptureDeadline();
/// Stops the early-capture timer once now has reached it.
void expireEarlyCaptureTimer();
/// The battle's start time (0 while it has not begun).
double battleStartTime();
/// Whether this peer has built the battle's archipelago.
bool archipelagoBuilt();
/// The archipelago packet (114) applied: the battle islands built from the territory.
void createArchipelago(MxPacket* packet);

/// Whether the game server's version may be played with (tells the player when not).
bool checkGameVersion(int major, int minor);

// Packet handlers (registered in net/packets.cpp).
void handleClientList(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleBattleServer(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleLoginReply(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleLoginBegin(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleFortDataPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleCreateArchipelago(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleKeepAlive(int transceiverId, MuxletStream* stream, MxPacket* packet);
