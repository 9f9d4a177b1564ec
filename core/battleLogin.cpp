/// @file Battle login, the client's half: the client list a host takes, the battle
/// server a client joins, the login request and the packets that answer it (reply,
/// begin, forts, archipelago), the local battle starts and the game counters.
#include "core/battleLogin.h"

#include "core/ConfigInterface.h"
#include "core/MemStream.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "display/music.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "net/muxletCapture.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/peerText.h"
#include "net/serverboard.h"
#include "pieces/money.h"
#include "ui/fortSpec.h"
#include "ui/gameOptions.h"
#include "ui/ui.h"
#include "units/mission.h"
#include "units/nugget.h"
#include "world/islandbuilder.h"
#include "world/squidTable.h"
#include "world/template.h"
#include "world/terrainBuilder.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// A host fills its first bytes from the client list and a login begin packet overwrites it;
// createArchipelago then builds from it.
Terr battleTerritory;
// A moment on the clock of now(), not a duration; 0 means that the timer is not running.
double earlyCaptureTimer = 0.0;
int battleId = 0;
/// Set once this peer built the battle's archipelago (the shared islands).
int hackBountyMade = 0;
int archipelagoVariation = 0;

/// The shape of the battle island an archipelago grows around.
constexpr int ARCHIPELAGO_SHAPE = 4;
/// The developer test battles: the setting of four login names, subscriber ids 1..4.
constexpr const char* DEVELOPER_LOGINS_KEY = "developerLogins";
constexpr int DEVELOPER_LOGINS = 4;

void openCaptureFor(int battle)
{
    if (!muxletRecordDuringBattleToggle)
        return;
    char name[40];
    // Battle 26 and subscriber 10 give "0000001A.A.c.dat", so peers of one battle that record into
    // the same directory keep separate files.
    std::snprintf(name, sizeof name, "%08X.%X.c.dat", static_cast<unsigned>(battle), static_cast<unsigned>(mySubId));
    openPacketCapture(name);
}

/// The names of the developer login setting ("a,b,c,d"); empty names when unset.
int developerLogins(char names[DEVELOPER_LOGINS][32])
{
    const char* text = getConfigString(DEVELOPER_LOGINS_KEY);
    int count = 0;
    for (int i = 0; i < DEVELOPER_LOGINS; ++i)
        names[i][0] = '\0';
    // Empty fields take no slot: "a,,c" yields a and c at the indexes 0 and 1, so c then belongs
    // to subscriber id 2. Names longer than 31 characters are cut.
    while (text && *text && count < DEVELOPER_LOGINS)
    {
        const char* end = std::strchr(text, ',');
        const size_t n = end ? static_cast<size_t>(end - text) : std::strlen(text);
        const size_t keep = n < 31 ? n : 31;
        std::memcpy(names[count], text, keep);
        names[count][keep] = '\0';
        if (keep > 0)
            ++count;
        text = end ? end + 1 : text + n;
    }
    return count;
}

/// The index 0..3 of a developer login that the local handle (and, when asked, the
/// local subscriber id) matches; -1 when none, after a trace naming the permitted ones.
int matchDeveloperLogin(bool checkSubId)
{
    char names[DEVELOPER_LOGINS][32];
    const int count = developerLogins(names);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(names[i], mySubHandle) == 0 && (!checkSubId || mySubId == i + 1))
            return i;
    trace(29, "Test battles are for the logins %s %s %s %s only, not %s (%d)\n", names[0], names[1], names[2],
          names[3], mySubHandle, mySubId);
    return -1;
}

/// A client list of the entries with names; subscriber id i + 1, flags 0, no address.
std::vector<uint8_t> buildClientList(const Terr& territory, int battle, const char* const* names, int count)
{
    // Room for the full eight entries is taken first and cut to the packet's real length at the
    // end, so count must not exceed 8.
    std::vector<uint8_t> buffer(MxClientList::FIXED_SIZE + 8 * MxClientList::clientsEntrySize);
    MxClientList list(buffer.data(), static_cast<int>(buffer.size()));
    list.territory(&territory);
    list.battleId(battle);
    list.numClients(0);
    list.clientsResize(count);
    for (int i = 0; i < count; ++i)
    {
        const int at = list.clientsOffset(i);
        list.put<uint8_t>(at + CLIENT_ENTRY_INDEX, static_cast<uint8_t>(i));
        list.put<int32_t>(at + CLIENT_ENTRY_PLAYER_ID, i + 1);
        list.put<int32_t>(at + CLIENT_ENTRY_SUB_ID, i + 1);
        list.putText(at + CLIENT_ENTRY_NAME, CLIENT_ENTRY_NAME_SIZE, names[i]);
        list.putText(at + CLIENT_ENTRY_ADDRESS, CLIENT_ENTRY_ADDRESS_SIZE, "");
    }
    buffer.resize(static_cast<size_t>(list.length()));
    return buffer;
}

void requestBattleAt(const char* address)
{
    xlatSnprintf(nextState.battleAddress, sizeof nextState.battleAddress, "%s", address);
    nextState.battlePort = gameServerPort;
}

void startLocalList(const Terr& territory, const char* const* names, int count)
{
    // The list may die with this function because requestHostedBattle keeps a copy of its own.
    std::vector<uint8_t> list = buildClientList(territory, 0, names, count);
    requestHostedBattle(MxPacket::at(list.data()));
}

/// A battle of the local player alone: its slot carries the local login's name and
/// subscriber id, which the game server matches the login against.
void startSoloBattle(const Terr& territory)
{
    // A new player who begins a lesson from the start screen has opened no fort yet,
    // which is where the subscriber id is drawn otherwise.
    ensureRegisteredSubId();
    const char* names[] = {mySubHandle};
    std::vector<uint8_t> list = buildClientList(territory, 0, names, 1);
    MxClientList entries(MxPacket::at(list.data()));
    // buildClientList numbered the only slot 1. The real id replaces it, since takeClientList
    // finds the local player by comparing ids; without a positive id the 1 stays.
    if (mySubId > 0)
        entries.put<int32_t>(entries.clientsOffset(0) + CLIENT_ENTRY_SUB_ID, mySubId);
    requestHostedBattle(MxPacket::at(list.data()));
}

/// The first bytes of the battle's territory from a packet (the rest stays).
void copyTerritory(const uint8_t* bytes, int count)
{
    if (!bytes)
        return;
    // The new bytes are laid over a copy of the old entry and count is capped at its size. With a
    // count of 4, everything from the fifth byte on keeps its value.
    uint8_t whole[sizeof(Terr)];
    std::memcpy(whole, &battleTerritory, sizeof whole);
    std::memcpy(whole, bytes, static_cast<size_t>(count) < sizeof whole ? count : sizeof whole);
    std::memcpy(static_cast<void*>(&battleTerritory), whole, sizeof whole);
}

void saveCoreData()
{
    Template& fort = myTemplate();
    // A fort that is not open yet is opened here and stays open; if that fails, nothing is
    // written.
    if (!fort.isOpen() && !fort.open(curFortSpecName()))
        return;
    fort.writeCoreData();
    fort.write();
}

} // namespace

// --- battle values -----------------------------------------------------------------

void clearBattleTerritory()
{
    battleTerritory = Terr{};
}

void resetBattleValues()
{
    // The territory is not reset here; clearBattleTerritory does that separately.
    earlyCaptureTimer = 0.0;
    battleId = 0;
    hackBountyMade = 0;
    archipelagoVariation = 0;
    // A battle that draws no share (a single-player one) grows its own, not the last one's.
    archipelagoPercent = 0;
    resetServerBoard();
}

void getBattleTerritory(uint8_t* out)
{
    std::memcpy(out, &battleTerritory, sizeof battleTerritory);
}

double earlyCaptureDeadline()
{
    return earlyCaptureTimer;
}

void expireEarlyCaptureTimer()
{
    // Once expired the timer reads 0, the same as one that was never started, so readers cannot
    // tell the two apart.
    if (earlyCaptureTimer != 0.0 && now() >= earlyCaptureTimer)
        earlyCaptureTimer = 0.0;
}

double earlyCaptureSecondsLeft()
{
    if (earlyCaptureTimer == 0.0)
        return 0.0;
    const double left = earlyCaptureTimer - now();
    // Between the deadline and the next call of expireEarlyCaptureTimer the difference is
    // negative, hence the floor of 0.
    return left > 0.0 ? left : 0.0;
}

double battleCountingTime()
{
    // Shares the early-capture deadline: leaving counts as completing the game from the moment
    // priests may be captured. After expiry the answer is 0, as before a battle.
    return earlyCaptureTimer;
}

bool archipelagoBuilt()
{
    return hackBountyMade != 0;
}

// --- the host's client list ----------------------------------------------------------

bool isValidClientList(MxPacket* packet)
{
    MxClientList list(packet);
    const int count = list.numClients();
    // The stated count must agree with the entries the packet really holds, because later loops
    // run to numClients and read an entry for each.
    if (count < 1 || count > 8 || list.clientsCount() != count)
        return false;
    // One bit for each slot index taken. Indexes 0 and 2 leave binary 101, so a second 2 finds its
    // bit set and the list is refused. The range test comes first and keeps the shift within 0..7.
    unsigned seen = 0;
    for (int i = 0; i < count; ++i)
    {
        const int at = list.clientsOffset(i);
        if (at < 0)
            return false;
        const int index = list.get<uint8_t>(at + CLIENT_ENTRY_INDEX);
        if (index > 7 || (seen & (1u << index)))
            return false;
        seen |= 1u << index;
    }
    return true;
}

int requestHostedBattle(MxPacket* packet)
{
    if (!packet || !isValidClientList(packet))
    {
        trace(9, "A client list of no or more than 8 players, or a player index outside 0..7, is refused\n");
        return 0;
    }
    // nextState owns its list, so an earlier copy is freed first. The packet passed in must
    // therefore not be that earlier copy itself.
    delete[] nextState.clientList;
    nextState.clientList = new uint8_t[packet->length()];
    std::memcpy(nextState.clientList, packet, packet->length());
    nextState.state = S_BATT_INIT;
    nextState.reconnect = 0;
    requestBattleAt("mxlocal,*");
    // From here on handleBattleServer refuses invitations to join another battle.
    ++hostingBattle;
    return 1;
}

void takeClientList(const uint8_t* bytes)
{
    if (!bytes)
        return;
    MxPacket* packet = MxPacket::at(const_cast<uint8_t*>(bytes));
    MxClientList list(packet);
    // The list is checked again before any global changes, so a refused one leaves server, boss
    // and the player records as they were.
    if (!MX_ASSERT_TEXT(isValidClientList(packet), "mx->numClients > 0 && mx->numClients < 9"))
        return;
    server = 1;
    boss = 1;
    battleId = list.battleId();
    copyTerritory(list.territory(), 4);
    // Outside missions an archipelago game replaces the shape from the list but keeps its quarter
    // turns.
    if (archipelago && !inMission)
        battleTerritory.setShape(ARCHIPELAGO_SHAPE, battleTerritory.quarterTurns());
    MX_ASSERT_TEXT(earlyCaptureTimer == 0.0, "!earlyCaptureTimer.isRunning()");
    // The login wait is added to the 300 seconds: with a loginTimeout of 60 the deadline lies 360
    // seconds ahead. On clients handleLoginReply sets the timer from the seconds the server sends.
    earlyCaptureTimer = now() + getConfigInt("loginTimeout") + 300.0;
    for (int i = 0; i < list.numClients(); ++i)
    {
        const int at = list.clientsOffset(i);
        const int subId = list.get<int32_t>(at + CLIENT_ENTRY_SUB_ID);
        // The player id is derived from the slot index, 0..7 becoming 1..8; the entry's own player
        // id field is not read here.
        const int playerId = list.get<uint8_t>(at + CLIENT_ENTRY_INDEX) + 1;
        MX_ASSERT_TEXT(subId != 0, "mxac->subId");
        Player& p = *getPlayer(playerId);
        // The local machine finds its slot by subscriber id. With no matching entry, neither the
        // local player id nor PF_HOST is set here.
        if (subId == mySubId)
        {
            setMyPlayerId(playerId, playerId);
            p.flags |= PF_HOST;
        }
        // One buffer serves both fields: 30 + 2 = 32 bytes, the size of the name field, which is
        // the longer one.
        char text[CLIENT_ENTRY_ADDRESS_SIZE + 2];
        list.copyText(at + CLIENT_ENTRY_NAME, CLIENT_ENTRY_NAME_SIZE, text, sizeof text);
        copyPeerText(p.name, sizeof p.name, text);
        p.subId = subId;
        MX_ASSERT_TEXT(p.subId, "p->subscriberId");
        list.copyText(at + CLIENT_ENTRY_ADDRESS, CLIENT_ENTRY_ADDRESS_SIZE, text, sizeof text);
        copyPeerText(p.address, sizeof p.address, text);
    }
    // Serving starts last, when the slots already hold the names and subscriber ids that logins
    // are matched against.
    serveOnPort(gameServerPort);
}

void handleClientList(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!isValidClientList(packet))
    {
        refusePacket(transceiverId, "MxClientList", "no or more than 8 players, or a player index outside 0..7");
        return;
    }
    openCaptureFor(MxClientList(packet).battleId());
    if (!requestHostedBattle(packet))
        return;
    // These links are dropped only once the hosted battle has been accepted; a refused list leaves
    // them open.
    closeTransceiver(ROOT_SERVER_ID);
    closeTransceiver(CHALLENGE_SERVER_ID);
}

void handleBattleServer(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // A host must not be drawn into another battle, so the packet is refused before any state is
    // touched.
    if (server || hostingBattle)
    {
        refusePacket(transceiverId, "MxBattleServer", "this machine hosts the battle");
        return;
    }
    MxBattleServer mx(packet);
    char address[32];
    mx.addressText(address, sizeof address);
    openCaptureFor(mx.battleId());
    // Unlike requestHostedBattle, which leaves its request in nextState, this fills enterState and
    // runs the state machine at once.
    enterState = curState;
    enterState.state = S_BATT_INIT;
    enterState.reconnect = 0;
    // The copy of curState brought its list pointer along. A joining client has no list, and
    // clearing it keeps two states from holding the same one.
    enterState.clientList = nullptr;
    copyPeerText(enterState.battleAddress, sizeof enterState.battleAddress, address);
    enterState.battlePort = gameServerPort;
    runStateMachine();
}

// --- the login ---------------------------------------------------------------------

void sendLoginRequest()
{
    MemStream image;
    {
        // The fort is read through a template of its own, not the player's slot, and is closed
        // again before anything is sent.
        Template fort;
        if (fort.open(curFortSpecName()))
            fort.makeStrippedImage(image);
        fort.close();
    }
    MX_ASSERT_TEXT(image.end > 0, "fortDataImage.end");
    char name[64];
    // A player without a handle logs in under the name of the current fort.
    xlatSnprintf(name, sizeof name, "%s", mySubHandle[0] ? mySubHandle : curFortName());
    const int nameBytes = static_cast<int>(std::strlen(name)) + 1;
    // The fort image gets what the fixed part and the name with its zero leave of the largest
    // packet. An image beyond that is only traced: no request goes out, and the caller is not
    // told.
    if (image.end > MX_MAX_PACKET_LENGTH - MxLoginRequest::FIXED_SIZE - nameBytes)
    {
        trace(9, "The fort of %d bytes does not fit a login request\n", image.end);
        return;
    }
    std::vector<uint8_t> buffer(MxLoginRequest::FIXED_SIZE + nameBytes + image.end);
    MxLoginRequest r(buffer.data(), static_cast<int>(buffer.size()));
    r.subscriberId(mySubId);
    r.nameText(name);
    r.fortFilePut(image.buffer, image.end);
    sendToTransceiver(GAME_SERVER_ID, r.packet());
}

void showConnectedText()
{
    if (inSingle)
        tellMessage("Миссия началась...");
    else if (reconnecting)
        tellMessage("Соединяюсь с новым Сервером. Передача данных.");
    else
        tellMessage("Соединились с Сервером %s - трансфер.", ipv4HostText(enterState.battleAddress));
}

bool checkGameVersion(int major, int minor)
{
    // The major version must be equal, the minor at least the oldest allowed: 10.32 and 10.40
    // pass, 10.31 and 11.0 do not. A nonzero suppressVersionMessage does more than silence the
    // message: it lets every version through.
    if ((major == GAME_VERSION_MAJOR && minor >= OLDEST_GAME_MINOR) || getConfigInt("suppressVersionMessage"))
        return true;
    char tell[48];
    std::snprintf(tell, sizeof tell, "GameVerDiff(%d.%d)", major, minor);
    showTell(tell);
    return false;
}

void handleLoginReply(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!overGameServerLink(transceiverId, "MxLoginReply"))
        return;
    MxLoginReply r(packet);
    serverPrintf("handleLoginReply\n");
    enterState = curState;
    enterState.clientList = nullptr;
    // The version is judged before the rest of the reply, so a server of the wrong version changes
    // neither the timer nor the login result.
    if (!checkGameVersion(r.versionMajor(), r.versionMinor()))
    {
        enterState.state = S_VERSION_DIFF;
        enterState.loginReply = 0;
        runStateMachine();
        return;
    }
    const double seconds = r.earlyCaptureSeconds();
    // A server's time is taken as it says only when it is a time at all.
    if (seconds >= 0.0 && seconds < 86400.0)
        earlyCaptureTimer = now() + seconds;
    const bool accepted = r.accepted() == 1;
    // The packet does not say whether it answers a first login or a reconnect; the state this
    // client is waiting in decides that.
    if (curState.state == S_BATT_AWAITING_RECONNECT_REPLY)
        enterState.state = accepted ? S_BATT_RECONNECT_REPLY : S_BATT_RECONNECT_DENIED;
    else if (curState.state == S_BATT_AWAITING_REPLY)
    {
        centerViewOnMyPlayer();
        enterState.state = accepted ? S_BATT_REPLY : S_BATT_LOGIN_DENIED;
    }
    else
    {
        // The reply came while none was awaited. The player is sent to the blank fort through
        // nextState, and the state machine is not run from here.
        wonTechnologyType = 0;
        enterState.state = S_INVALID;
        nextState.state = S_FORT_BLANK;
        return;
    }
    runStateMachine();
}

void handleLoginBegin(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!overGameServerLink(transceiverId, "MxLoginBegin"))
        return;
    MxLoginBegin b(packet);
    trace(31, "handleLoginBegin from %d\n", transceiverId);
    const int id = b.yourPlayerId();
    // The id is checked before use because setMyPlayerId makes it the local player's, and the fort
    // code later picks a template slot by it.
    if (!isBattlePlayerId(id))
    {
        refusePacket(transceiverId, "MxLoginBegin", "a player id outside 1..8");
        return;
    }
    // The host got its id from its own client list in takeClientList; the packet has to confirm
    // it, not change it.
    if (server)
        MX_ASSERT_TEXT(id == myPlayerId(), "mx->yourPlayerId == myPlayerId()");
    setMyPlayerId(id, id);
    setMusicMood(b.musicMood());
    // createArchipelago reads this territory, so this packet has to be handled before the
    // archipelago packet.
    copyTerritory(b.archipelago(), MxLoginBegin::archipelagoSize);
    setGeyserBudget(b.geyserBudget());
}

void handleFortDataPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!overGameServerLink(transceiverId, "MxFortData"))
        return;
    MxFortData f(packet);
    const int id = f.playerId();
    // The local id stays invalid until handleLoginBegin sets it, and without it the player's own
    // fort could not be told from the others.
    if (!isBattlePlayerId(id) || myPlayerId() == INVALID_PLAYER_ID)
    {
        refusePacket(transceiverId, "MxFortData", "a player id outside 1..8, or before the login began");
        return;
    }
    // Outside single-player and edit mode the shared islands come first and the home islands after
    // them.
    MX_ASSERT_TEXT(inSingle || inEditMode || hackBountyMade, "inSingle || inEditMode || hackBountyMade");
    trace(29, "handleFortDataPacket: %d's island\n", id);
    // Client and server must have reached the same count before this island is built; a difference
    // shows that the two have already drifted apart.
    if (!server)
        MX_ASSERT_TEXT(predictableCount == f.predictableCount(), "predictableCount == mx->predictableCount");
    Template& fort = templateSlot(id);
    // The player's own fort comes from the local file and the image in the packet is ignored.
    // Other players' forts are built from the packet, and only on clients.
    if (id == myPlayerId())
    {
        if (!fort.isOpen())
            fort.open(curFortSpecName());
        if (!inSingle)
        {
            fort.readMoney();
            fort.readBadges();
            createPlayerSquid(id);
            fort.readCoreData();
            fort.readTechnology();
            fort.readDeck();
        }
    }
    else if (!server)
    {
        // The slot may still hold another fort, so it is closed before a new one is created under
        // the battle name of this player.
        fort.close();
        fort.create(battleFortSpecName(id), true);
        // An image that is not a fort leaves the slot empty: the player gets no island.
        if (!fort.loadStrippedImage(f.fortFileData(), f.fortFileCount()))
        {
            fort.close();
            refusePacket(transceiverId, "MxFortData", "the fort image cannot be read");
            return;
        }
    }
    // The template must be filled by now, since the island is made for the fort in this slot. A
    // host gets here too but builds nothing.
    if (!server)
        makeBattleIsland(id);
    ++boardGeneration;
    trace(29, "predictableCount = %d\n", predictableCount);
}

void createArchipelago(MxPacket* packet)
{
    MxCreateArchipelago a(packet);
    // The game server's land share is kept even without a shared island: an archipelago
    // then grows around the first home island, and every peer must grow the same one.
    archipelagoVariation = a.kind();
    archipelagoPercent = archipelagoVariation;
    if (!battleTerritory.isInUse())
    {
        // No shared island to build: the forts may follow all the same.
        trace(29, "Нет Центр. Острова\n");
        // Marked as built although nothing was, so that the check in handleFortDataPacket holds
        // for the forts that follow.
        hackBountyMade = 1;
        return;
    }
    char text[16];
    a.textText(text, sizeof text);
    // The islands are built once: a repeated packet ends here, as does one whose text does not
    // begin with '$'. The land share above has been taken over by then in both cases.
    if (text[0] != '$' || hackBountyMade)
        return;
    tellMessage("Создаю Острова.");
    trace(29, "createArchipelago... ");
    // The builder gets a copy, so clearing chunkCoords leaves the battle's own territory as it was
    // received.
    Terr centre = battleTerritory;
    centre.chunkCoords = 0;
    IslandBuilder builder;
    builder.setGlobal(INVALID_PLAYER_ID);
    builder.buildBattle(centre);
    hackBountyMade = 1;
    trace(29, "predictableCount = %d\n", predictableCount);
}

void handleCreateArchipelago(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The game server built its own when it first sent it: only clients take it.
    if (!fromMyGameServer(transceiverId, "MxCreateArchipelago"))
        return;
    createArchipelago(packet);
}

// --- local battle starts ---------------------------------------------------------------

void startChampionBattle()
{
    setFortSubHandle(CHAMPION_SUB_ID, "Champion");
    Terr territory;
    territory.setSinglePlayerDefault();
    startSoloBattle(territory);
}

void startLocalBattle(const char* fortName)
{
    // A null name keeps the current fort.
    if (fortName)
        setCurFort(fortName);
    Terr territory;
    territory.setShape(4, 0);
    territory.tag[0] = 130;
    startSoloBattle(territory);
}

void startTestServer()
{
    resetGameOptions();
    // Hosting needs both the handle and its subscriber id, the second name going with id 2. The
    // game options have been reset by then, even when the login is refused.
    if (matchDeveloperLogin(true) < 0)
        return;
    Terr territory;
    territory.setShape(18, 0);
    territory.flags |= TERR_IN_USE;
    territory.tag[0] = 184;
    char logins[DEVELOPER_LOGINS][32];
    developerLogins(logins);
    const char* names[] = {logins[0], logins[1], logins[2], logins[3]};
    // All four slots are listed even if the setting names fewer: with two names, slots 3 and 4
    // have empty names and the ids 3 and 4.
    startLocalList(territory, names, DEVELOPER_LOGINS);
}

void joinTestBattle()
{
    // Joining asks for a listed handle only; the subscriber id may be any.
    if (matchDeveloperLogin(false) < 0)
        return;
    uint8_t buffer[MxBattleServer::FIXED_SIZE];
    // The invitation is built locally and passed to the normal handler, so a test battle is joined
    // the same way as one arranged by a server.
    MxBattleServer mx(buffer, sizeof buffer);
    mx.battleId(0);
    mx.addressText(testBattleAddress);
    // handleBattleServer refuses while server is set, and it copies curState into enterState, so
    // both are prepared before the call.
    server = 0;
    curState.state = S_META_CHAL_CONNECTED;
    handleBattleServer(CHALLENGE_SERVER_ID, nullptr, mx.packet());
}

// --- the local player's game counters --------------------------------------------------

void countGamePlayed()
{
    CoreData& core = *myCoreData();
    // At the limit the counter stays put instead of wrapping, but the core data is still saved and
    // the message shown.
    if (core.totalGames < MAX_GAME_COUNT)
        ++core.totalGames;
    saveCoreData();
    showNetMessage(NET_MESSAGE_GAME_STARTED, myPlayerId(), 1, 0);
}

void uncountGamePlayed()
{
    CoreData& core = *myCoreData();
    // The floor of 0 keeps an uncount without a matching count from going negative. Unlike the two
    // counting functions, this one shows no message.
    if (core.totalGames > 0)
        --core.totalGames;
    saveCoreData();
}

void countGameCompleted()
{
    CoreData& core = *myCoreData();
    if (core.completedGames < MAX_GAME_COUNT)
        ++core.completedGames;
    saveCoreData();
    showNetMessage(NET_MESSAGE_GAME_OVER, myPlayerId(), 1, 0);
}
