/// @file The lobby's servers: connecting to the root and challenge servers, the version
/// checks, the hello and challenge login, the root server's welcome with its server
/// list, zones and friends, the login reply, the lobby packets handed on to the lobby's
/// records, the battle options and the technologies the lobby grants.
#include "core/lobby.h"

#include "core/ConfigInterface.h"
#include "core/RegExp.h"
#include "core/battleLogin.h"
#include "core/format.h"
#include "core/fortIdentity.h"
#include "core/gameTexts.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "net/Player.h"
#include "net/ch.h"
#include "net/lobbyLists.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/peerText.h"
#include "ui/battleScreen.h"
#include "ui/gameOptions.h"
#include "ui/ui.h"
#include "units/technology.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/DamageableMoney.h"
#include "world/unit.h"

#include <cstdio>
#include <cstring>

// Carries the player from the root server into a challenge lobby and keeps the battle settings
// that servers send. A welcome refills the zone table and server list and, if one was awaited,
// moves the state on; the challenge login is then answered by a reply that sets mySubId and runs
// the state machine at once. Lobby packets pass through a mode check to the record handlers.
// Received options are clamped before the radius, battery range, refund and geyser cost are
// derived from them, so those values change together.
ZoneRecord zoneTable[NUM_ZONE_RECORDS] = {};
// applyBattleOptions copies up to BATTLE_OPTION_BYTES straight into the options record, so the two
// sizes must stay equal.
static_assert(BATTLE_OPTION_BYTES == GAME_OPTIONS_SIZE, "the options packet carries the game options record");

namespace
{

// Derived from the options by updateClampedScale; 14 holds until the first options are applied.
float radius = 14.0f;

/// The three radii that option byte 3 chooses from.
constexpr float BATTLE_RADII[3] = {14.0f, 22.0f, 30.0f};
/// Added to the meta board's height in tiles: 107 / 11.
constexpr float META_HEIGHT_EXTRA = 9.727273f;
/// The challenge login's flag: the system diagnostics were not passed.
constexpr uint32_t CHAL_FLAG_FAILED_DIAGS = 0x800;

// Assembles the value byte by byte, so neither host byte order nor alignment matters: 0x01 0x02
// gives 258. The caller must have checked that two bytes are left.
uint16_t bigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

/// The root server list of the welcome: a count, then entries of a length and a text,
/// each (big-endian) 16 bits; read while the count lasts and the entries stay inside.
void takeRootServerList(const uint8_t* list, int size)
{
    // Without two bytes there is not even a count to read.
    if (!list || size < 2)
        return;
    int count = bigEndian16(list);
    int at = 2;
    // The count comes from the peer, so the size is tested as well. For the bytes 00 01 00 03 a b
    // c, the count is 1, the length at offset 2 is 3, the text starts at 4, and the walk ends at
    // 7.
    while (count-- > 0 && at + 2 <= size)
    {
        const int length = bigEndian16(list + at);
        at += 2;
        // An entry that claims more bytes than remain ends the walk, since the start of the next
        // one can't be known. Entries already added stay.
        if (length > size - at)
            break;
        char raw[MAX_ROOT_SERVER_ENTRY + 1];
        const int keep = length < MAX_ROOT_SERVER_ENTRY ? length : MAX_ROOT_SERVER_ENTRY;
        std::memcpy(raw, list + at, static_cast<size_t>(keep));
        raw[keep] = '\0';
        char entry[MAX_ROOT_SERVER_ENTRY + 1];
        copyPeerText(entry, sizeof entry, raw);
        if (entry[0] != '\0')
            addRootServer(entry, 1);
        // Skips the full length and not just the bytes kept, so an entry cut to 255 characters
        // doesn't put the next one out of step.
        at += length;
    }
}

/// The zones of the welcome into records 1..n (at most 50), then its friends into the
/// first empty place of the record of their zone.
void takeZones(const MxChalWelcome& w)
{
    int zones = w.chalsCount();
    // Record 0 isn't filled from the packet, which leaves 50 of the 51 records for zones.
    if (zones > NUM_ZONE_RECORDS - 1)
        zones = NUM_ZONE_RECORDS - 1;
    for (int i = 0; i < zones; ++i)
    {
        // A zone entry is three signed bytes: the id, the player count and the average level.
        const int at = w.chalsOffset(i);
        ZoneRecord& z = zoneTable[i + 1];
        z.zoneId = w.get<int8_t>(at);
        z.values[0] = w.get<int8_t>(at + 1);
        z.values[1] = w.get<int8_t>(at + 2);
    }
    // Runs after the zones are in place, because a friend is filed by looking up its zone id. An
    // entry is a signed zone byte followed by a 32-bit subscriber id.
    for (int i = 0; i < w.friendsCount(); ++i)
    {
        const int at = w.friendsOffset(i);
        const int zone = w.get<int8_t>(at);
        const int32_t subId = w.get<int32_t>(at + 1);
        for (int r = 0; r <= zones; ++r)
        {
            if (zoneTable[r].zoneId != zone)
                continue;
            // Zero marks a free place, which relies on clearZoneTable having run before. When all
            // 16 places are taken the friend is dropped.
            for (int32_t& place : zoneTable[r].friendSubIds)
                if (place == 0)
                {
                    place = subId;
                    break;
                }
            // Only the first record with the zone's id is used, even if its places are full.
            break;
        }
    }
}

} // namespace

// --- servers and versions ---------------------------------------------------------------

int connectRootServer(const char* address, int port, bool challenge)
{
    // The port is chosen in three steps, each overriding the one before: the configured base port,
    // the digits after the colon in the address, and a non-zero port argument. With "host:5000"
    // and port 0 the result is 5000; with port 6000 it is 6000.
    const int id = challenge ? CHALLENGE_SERVER_ID : ROOT_SERVER_ID;
    char host[128];
    int textPort = getConfigInt("rootServerBasePort");
    // The whole address serves as the host unless the pattern below splits it.
    xlatSnprintf(host, sizeof host, "%s", address ? address : "");
    RegExp pattern("([^:]*):([0-9]+)");
    if (address && pattern.isValid() && pattern.match(address))
    {
        pattern.getSubMatch(1, host, sizeof host);
        char digits[16];
        pattern.getSubMatch(2, digits, sizeof digits);
        textPort = std::atoi(digits);
    }
    if (port != 0)
        textPort = port;
    // Checked after all three sources, so a bad configured value or bad digits in the address are
    // caught here too. Zero tells the caller that no connection was started.
    if (textPort <= 0 || textPort > 0xFFFF)
    {
        trace(9, "No port for the server %s\n", host);
        return 0;
    }
    char text[160];
    std::snprintf(text, sizeof text, "tcp,%s:%d", host, textPort);
    return connectTransceiver(id, text, textPort, nullptr);
}

bool checkMetaVersion(int major, int minor)
{
    // Any difference is traced, but only a different major version can stop play. A differing
    // minor version returns true, and "suppressVersionMessage" lets a differing major through
    // without the tell.
    if (major != GAME_VERSION_MAJOR || minor != GAME_VERSION_MINOR)
        trace(29, "VERSION DIFFERENCE: You are %d.%d. Meta Server is %d.%d.\n", GAME_VERSION_MAJOR, GAME_VERSION_MINOR,
              major, minor);
    if (major == GAME_VERSION_MAJOR || getConfigInt("suppressVersionMessage"))
        return true;
    char tell[48];
    std::snprintf(tell, sizeof tell, "MetaVerDiff(%d.%d)", major, minor);
    showTell(tell);
    return false;
}

// The friend count is sent as zero, so the fixed-size buffer needs no room for a list. The level
// is cut to its low byte.
void sendRootHello(int connection)
{
    uint8_t buffer[MxPacket22::FIXED_SIZE];
    MxPacket22 hello(buffer, sizeof buffer);
    hello.zero(0);
    hello.numFriends(0);
    hello.rootServerNumber(curState.serverNum);
    hello.level(myCoreData()->getLevel() & 0xFF);
    sendToTransceiver(connection, hello.packet());
}

void sendChalLogin(int zone, const Terr& territory)
{
    // The 64 extra bytes hold the name text, which the handle buffer below limits to 39 characters
    // and a terminator.
    uint8_t buffer[MxPacket28::FIXED_SIZE + 64];
    MxPacket28 login(buffer, sizeof buffer);
    login.versionMajor(GAME_VERSION_MAJOR);
    login.versionMinor(GAME_VERSION_MINOR);
    login.oldestMinor(OLDEST_GAME_MINOR);
    login.language(static_cast<uint8_t>(getCurrentLanguage()));
    // Zero and negative ids are both sent as -1, meaning no subscriber id.
    login.subscriberId(mySubId > 0 ? mySubId : -1);
    login.zero15(0);
    login.zoneId(static_cast<uint8_t>(zone));
    uint8_t terr[sizeof(Terr)];
    // The first six bytes of the territory travel as a 32-bit and a 16-bit field. Copying through
    // a byte array avoids unaligned reads, but ties the packet to the layout of Terr: moving a
    // member within those bytes changes what is sent.
    std::memcpy(terr, &territory, sizeof terr);
    int32_t first = 0;
    uint16_t second = 0;
    std::memcpy(&first, terr, 4);
    std::memcpy(&second, terr + 4, 2);
    login.requestA(first);
    login.requestB(second);
    uint8_t core[CORE_DATA_BYTES];
    myCoreData()->toBytes(core);
    login.coreData(core);
    login.level(static_cast<uint8_t>(myCoreData()->getLevel()));
    login.chalFlags(passedDiags == 0 ? CHAL_FLAG_FAILED_DIAGS : 0);
    char handle[40];
    xlatSnprintf(handle, sizeof handle, "%s", mySubHandle);
    login.nameText(handle);
    sendToTransceiver(CHALLENGE_SERVER_ID, login.packet());
}

// Replies on the connection that asked, whichever it is, and needs no state of the lobby.
void handleVersionQuery(int transceiverId, MuxletStream*, MxPacket*)
{
    uint8_t buffer[MxVersionReply::FIXED_SIZE];
    MxVersionReply reply(buffer, sizeof buffer);
    reply.versionMajor(GAME_VERSION_MAJOR);
    reply.versionMinor(GAME_VERSION_MINOR);
    reply.extraDataLen(0);
    sendToTransceiver(transceiverId, reply.packet());
}

void handleChalWelcome(int, MuxletStream*, MxPacket* packet)
{
    MxChalWelcome w(packet);
    // Tested before anything is taken, so a refused version leaves the zone table and the server
    // list as they were.
    if (!checkMetaVersion(w.versionMajor(), w.versionMinor()))
    {
        nextState.state = S_VERSION_DIFF;
        return;
    }
    // Must come before takeZones, which counts on empty friend places and would otherwise leave
    // records of an earlier, longer zone list behind.
    clearZoneTable();
    setRootServerNumber(curState.serverNum, w.value());
    takeRootServerList(w.bytesAt(w.tailOffset(MxChalWelcome::rootServersTail), w.rootServersCount()),
                       w.rootServersCount());
    saveRootServers();
    takeZones(w);
    if (curState.state == S_META_ROOT_AWAITING_REPLY)
    {
        // The other fields of the current state are carried over; only the state and the zone
        // change. A welcome in any other state just requests a new meta display.
        nextState = curState;
        nextState.state = S_META_ROOT_REPLY;
        nextState.zone = w.get<int8_t>(MxChalWelcome::resultOffset);
    }
    else
        ++metaDisplayRequest;
}

void handleChalLoginReply(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxChalLoginReply r(packet);
    trace(29, "Received MxChalLoginReply, code=%d\n", r.code());
    // A reply answers a login: in any other state it would move the lobby behind the
    // player's back.
    if (curState.state != S_META_CHAL_AWAITING_REPLY)
    {
        refusePacket(transceiverId, "MxChalLoginReply", "no challenge login awaits it");
        return;
    }
    // Taken before the version check, so the id is set even when the reply leads to
    // S_VERSION_DIFF.
    mySubId = r.subscriberId();
    enterState = curState;
    // The copy must not go on pointing at the client list of curState.
    enterState.clientList = nullptr;
    enterState.state = S_META_CHAL_REPLY;
    enterState.loginReply = r.code();
    if (!checkMetaVersion(r.versionMajor(), r.versionMinor()))
    {
        enterState.state = S_VERSION_DIFF;
        enterState.loginReply = 0;
    }
    runStateMachine();
}

void handleChalStatePacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    const int type = packet->type();
    // Battle updates are handled before the mode test, so they also get through outside the lobby.
    if (type == MxChalBattleUpdate::TYPE)
    {
        handleChatBattleUpdate(packet);
        return;
    }
    if (!inMetamapMode)
    {
        refusePacket(transceiverId, "a lobby packet", "not in the lobby");
        return;
    }
    switch (type)
    {
    case MxChalPlayerAdd::TYPE:
    {
        MxChalPlayerAdd add(packet);
        // The record must already exist for this to apply. The player's own index is then set
        // before the packet is handed on, so handleChalPlayerAdd already runs with it known.
        if (static_cast<int>(add.subscriberId()) == mySubId && getChalPlayer(add.chalPlayerId()))
        {
            setMyChalPlayerId(add.chalPlayerId());
            playerIdKnown = 1;
            refreshLobby();
        }
        handleChalPlayerAdd(packet);
        break;
    }
    case MxChalPlayerDel::TYPE: handleChalPlayerDel(packet); break;
    case MxChalPlayerUpdate::TYPE: handleChalPlayerUpdate(packet); break;
    case MxChalBattleAdd::TYPE: handleChalBattleAdd(packet); break;
    case MxChalBattleDel::TYPE: handleChalBattleDel(packet); break;
    case MxChalJoinRefused::TYPE: handleChalJoinRefused(packet); break;
    default: break;
    }
}

void handleChalWorldSize(int, MuxletStream*, MxPacket* packet)
{
    MxChalZoneInfo z(packet);
    // The sum is truncated to whole tiles: a height of 20 gives 29.727, which becomes 29. The zone
    // info is handed on even without a renderer.
    if (theRenderer)
        theRenderer->setBoardSize(z.width(), static_cast<int>(static_cast<float>(z.height()) + META_HEIGHT_EXTRA));
    handleChalZoneInfo(packet);
}

void handleChalPlayerAddress(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxPacket123 mx(packet);
    ChalPlayer* p = getChalPlayer(mx.chalPlayerId());
    if (!p)
    {
        refusePacket(transceiverId, "MxPacket123", "a challenge player index outside 1..39");
        return;
    }
    // The index may meanwhile belong to another subscriber, whose address must not be overwritten.
    // Such a packet is dropped without a refusal.
    if (p->subId != static_cast<uint32_t>(mx.subscriberId()))
        return;
    char text[sizeof p->address];
    mx.addressText(text, sizeof text);
    // The lobby monitor connects to this address when the player is master, and compares it with
    // the origin of a join request.
    copyPeerText(p->address, sizeof p->address, text);
}

// --- battle options and technologies ------------------------------------------------------

const uint8_t* globalBattleOptionBytes()
{
    return globalBattleOptions.bytes;
}

void applyBattleOptions(const uint8_t* data, int length)
{
    if (!data || length < 0)
        return;
    // A shorter record replaces only its first bytes and the rest keep their values; a longer one
    // is cut to 16.
    const int n = length < BATTLE_OPTION_BYTES ? length : BATTLE_OPTION_BYTES;
    std::memcpy(globalBattleOptions.bytes, data, static_cast<size_t>(n));
    // The record indexes the option texts and the excluded list: values from a peer
    // are brought into their rows' ranges first.
    if (globalBattleOptions.clampReceived())
        trace(9, "Battle options outside the option table were brought into range.\n");
    // The values below are computed from the clamped record, so they must follow clampReceived.
    // Any further value derived from the options belongs here too, or it goes stale when new
    // options arrive.
    updateClampedScale();
    killRefundPercent = killBonusPercent();
    if (RiftType* geyser = getType(geyserType))
        geyser->cost = static_cast<float>(energyPerGeyser());
}

void updateClampedScale()
{
    const int choice = globalBattleOptions.bytes[OPTION_PRODUCER_RANGE];
    // Choices 0, 1 and 2 give 14, 22 and 30 tiles; anything higher also gives 30, so the table is
    // never read past its end.
    float r = choice < 3 ? BATTLE_RADII[choice] : BATTLE_RADII[2];
    if (r < BATTLE_RADII[0])
        r = BATTLE_RADII[0];
    radius = r;
    setBatteryRange(r); // batteries reach as far as the battle's range
}

float battleRadius()
{
    return radius;
}

// Lets a squared distance be compared without taking a root: a radius of 14 gives 196.
float battleRadiusSquared()
{
    return radius * radius;
}

void handleBattleOptionsPacket(int, MuxletStream*, MxPacket* packet)
{
    MxBattleOptions o(packet);
    MX_ASSERT_TEXT(o.dataCount() <= BATTLE_OPTION_BYTES, "mx->dataLen <= sizeof(globalBattleOptions)");
    // The options are applied before the lobby's handler and the screen rebuild, so both run with
    // the new values.
    applyBattleOptions(o.dataData(), o.dataCount());
    handleChalBattleOptions(packet);
    if (inBattleMode && !inSingle && reconnecting)
        rebuildRootGump();
}

void handleTechnologyList(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxPacket105 list(packet);
    // Only the types of pieces and units are technologies; other bytes are not taken.
    char text[256];
    int n = 0;
    // Stops at 255 accepted types to keep room for the terminator.
    for (int i = 0; i < list.typesCount() && n < static_cast<int>(sizeof text) - 1; ++i)
    {
        const int t = list.types(i);
        if (t >= firstObjectType && t < numTypes)
            text[n++] = static_cast<char>(t);
        else
            refusePacket(transceiverId, "MxPacket105", "a type number that is no piece or unit");
    }
    text[n] = '\0';
    // The types are noted even when there is no local player yet; only the granting below needs
    // one.
    noteUsedChars(text);
    if (myPlayerId() == INVALID_PLAYER_ID)
        return;
    // Goes through all the used characters and not just this packet's, so types noted earlier are
    // granted as well. They are tested again because that list need not come from the filter
    // above.
    for (int i = 0; i < usedCharCount(); ++i)
        if (const int t = usedChars()[i]; t >= firstObjectType && t < numTypes)
            giveTechnology(t);
}
