/// @file The headless battle's parts: the game's services without window or sound, the
/// players' forts, the loopback players that log in for the computer players, and the
/// run of frames to the battle's end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Terr;

namespace battle
{

/// Configuration lines, key and value, that win over the data set's.
using ConfigLines = std::vector<std::pair<std::string, std::string>>;

/// Runs the battle in a fresh working directory dir over a copy of the data set in
/// data/d, with the configuration lines given; answers the exit code (0 when the battle
/// ran to its end or its limit).
int run(const char* data, const char* dir, const ConfigLines& lines);

/// The game's start-up without window, sound or interface: the configuration of the
/// working directory with the lines given on top, packets, players, kernel, types and
/// squid classes, connections, the squid table and its indexes, gumps and graphs.
void startServices(const char* dir, const ConfigLines& lines);

/// The game server hosts a battle of players 1..players (subscribers subscriberOf(id),
/// forts "Fort<subscriber>"): their client list, taken as the lobby would send it, with
/// the battle's shared island when sharedIsland is set (the scatter of islands between
/// the seats, with the option archipelago). False when the list is refused.
bool hostBattle(int players, bool sharedIsland = true);

/// Writes the file of the fort "Fort<subId>" of subscriber subId: one home territory
/// whose island the seed draws, and the chunks a battle reads of a player's own fort.
void writeFortFile(int subId, uint32_t seed);
/// The fort file name of subscriber subId with the one territory given, as a new
/// player's fort is written.
void writeFortFile(const char* name, int subId, const Terr& home);
/// The fort name entered once as the game enters a new player's fort (its home island
/// built, its priest placed, saved) and left, for a battle with its home territory when
/// descend is set.
void enterFort(const char* name, int subId, bool descend);
/// That fort as a new player's fort is made: written, entered once (its home island
/// built, its priest placed, saved) and left for a battle with its home territory.
void makeFort(int subId, uint32_t seed);
/// The technologies of the fort of subscriber subId come to player playerId's squid on
/// the game server, as its own peer reads them at the battle's start: a computer player
/// the game server runs for a player of another peer plans and lays with them. Nothing
/// for the local player, whose own fort the battle's start has read.
void learnFortTechnology(int playerId, int subId);
/// The stripped image of that fort, as a login request carries it (empty when the fort
/// cannot be read).
std::vector<uint8_t> fortImage(int subId);

/// The game server's verification walk: every sid of its part of the board to every
/// player (Squid::sendVerify), then the tell "VerifyDone" that the test peers take for
/// the walk's end.
void sendVerificationWalk();

/// The seed of player id's fort in the battle of that seed (its home island's draw).
constexpr uint32_t fortSeed(int battleSeed, int playerId)
{
    return static_cast<uint32_t>(battleSeed) * 2654435761u + static_cast<uint32_t>(playerId);
}

/// The subscriber id of player id in these battles.
constexpr int subscriberOf(int playerId)
{
    return 1000 + playerId;
}

/// The players that log in over the in-process loopback for the computer players the
/// game server runs: each sends its login with its fort once the server listens, then
/// reads and drops whatever the server sends, and leaves the battle as a client would
/// once its own priest is dead, the battle is decided or every living player offered a
/// draw.
class LoopbackPlayers
{
public:
    LoopbackPlayers() = default;
    LoopbackPlayers(const LoopbackPlayers&) = delete;
    LoopbackPlayers& operator=(const LoopbackPlayers&) = delete;
    ~LoopbackPlayers();

    /// Players first..last but skip log in to the loopback listener on port.
    void logIn(int first, int last, int port, int skip = 0);
    /// Once a frame: reads what came and lets the players who are done leave.
    void frame();
    /// Whether every player has left.
    bool allGone() const;
    /// Whether player id logged in here and has left.
    bool gone(int id) const;
    /// Player id sends the packet to the game server, as its client would.
    void send(int id, const uint8_t* packet, int length);
    /// Player id leaves the battle now, as its client's menu leaves it.
    void leave(int id);

private:
    struct Link;
    std::vector<Link*> links_;
};

} // namespace battle
