/// @file The root server's lobby packets applied to the lobby's mirror: players that
/// arrive, leave and move between battle slots, battles that open and close, refused
/// joins, the meta world's layout, and a battle's options and description. Every id,
/// count, position and text is checked before it is used; what fails is traced at level
/// 9 and changes nothing.
#include "net/ch.h"

#include "core/ConfigInterface.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/animator3d.h"
#include "display/music.h"
#include "display/sound.h"
#include "net/battleStatus.h"
#include "net/chat.h"
#include "net/lobbyLists.h"
#include "net/metaDisplay.h"
#include "net/monitor.h"
#include "net/packetCatalogue.h"
#include "net/peerText.h"
#include "ui/gameOptions.h"
#include "ui/look.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/islandbuilder.h"
#include "world/squidTable.h"

#include <cmath>
#include <cstring>

namespace
{

/// Set by the local player's arrival; cleared with the lobby.
bool announced = false;

/// Steps of the island animations the handlers start.
constexpr int ISLAND_DEPTH = 10; // zoBATTLE
/// Text characters of an option record or a description the root server may send.
constexpr int DESCRIPTION_MAX = CHAL_DESCRIPTION_SIZE - 1;

bool finite(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y);
}

/// A player id of a packet: 1..39.
bool checkPlayerId(int id, const char* packet)
{
    // The range test is the lookup itself: a null record means the id is out of range, so a caller
    // that gets true may dereference getChalPlayer(id) without asking again.
    if (getChalPlayer(id))
        return true;
    trace(9, "ERROR in %s: player %d is outside 1..%d\n", packet, id, CL_NUM_CHAL_PLAYERS - 1);
    return false;
}

/// A battle id of a packet: 1..9, or 0 where the packet may name no battle.
bool checkBattleId(int id, bool noneAllowed, const char* packet)
{
    // Id 0 has no record, so it passes only where the caller allows a packet without a battle; a
    // caller that does allow it must test for 0 before it dereferences the lookup.
    if (getChalBattle(id) || (noneAllowed && id == 0))
        return true;
    trace(9, "ERROR in %s: battle %d is outside 1..%d\n", packet, id, CL_NUM_CHAL_BATTLES - 1);
    return false;
}

/// A seat: no battle (then any slot is ignored), or a battle that exists and a slot 0..7.
bool checkSeat(int battle, int slot, const char* packet)
{
    if (!checkBattleId(battle, true, packet))
        return false;
    // The slot of a packet without a battle isn't looked at, so it may hold anything; callers must
    // not index with it while the battle is 0.
    if (battle == 0)
        return true;
    if (!getChalBattle(battle)->isValid())
    {
        trace(9, "ERROR in %s: battle %d doesn't exist!\n", packet, battle);
        return false;
    }
    if (slot < 0 || slot >= MAX_PLAYER_PER_BATTLE)
    {
        trace(9, "ERROR in %s: slot %d is outside 0..%d\n", packet, slot, MAX_PLAYER_PER_BATTLE - 1);
        return false;
    }
    return true;
}

// Turns away NaN and infinities. The board's bounds aren't tested, so a finite point far outside
// the board passes.
bool checkPosition(float x, float y, const char* packet)
{
    if (finite(x, y))
        return true;
    trace(9, "ERROR in %s: the position is no number\n", packet);
    return false;
}

/// Takes a slot; a slot held by someone else is an invariant break, reported and kept.
void setSlot(ChalBattle& b, int slot, uint32_t playerId)
{
    // Both handlers that come here have already refused a slot held by another player, before
    // changing the record.
    MX_ASSERT_TEXT(b.playerIds[slot] == 0, "!playerIds[slot]");
    b.playerIds[slot] = playerId;
    updateChalBattleSquid(b.id);
}

// Empties the slot whoever holds it; leaveBattle first makes sure that the holder is the player
// who leaves.
void clearSlot(ChalBattle& b, int slot)
{
    b.playerIds[slot] = 0;
    updateChalBattleSquid(b.id);
}

/// The seat of a record given up: its slot freed when the slot holds it.
void leaveBattle(ChalPlayer& p)
{
    ChalBattle* b = getChalBattle(static_cast<int>(p.battle));
    // The slot must still hold this player's id, otherwise a stale record would throw out whoever
    // sits there now. The record's own battle and slot are left as they were: the caller
    // overwrites or wipes them.
    if (b && b->isValid() && p.slot < MAX_PLAYER_PER_BATTLE && b->playerIds[p.slot] == p.id)
    {
        clearSlot(*b, static_cast<int>(p.slot));
        // Runs after the slot is emptied, so that it sees the battle without the player who left.
        computeChalVersionRange(b->id);
    }
}

// Builds a two-line tag: the handle, then an optional failure icon, the rank icons and the level.
// It reads the handle, the flags and the core data, so these must be filled in before.
void writeTagText(ChalPlayer& p)
{
    std::string text = p.handle;
    text += "\n";
    if (p.flags & CPF_FAILED_DIAGS)
        text += "~[IfortGump.L1]";
    text += formatRankIcons(p.coreData.rank);
    text += translateText("Уровень ");
    // The mask keeps the level within 0..255: a level of 300 would be shown as 44.
    text += std::to_string(p.coreData.getLevel() & 0xFF);
    text += "\n";
    // A text longer than the tag's buffer is cut, and still ends in a terminator.
    std::snprintf(p.tagText, sizeof p.tagText, "%s", text.c_str());
}

/// The arrival of a player whose record is free (steps of the add packet).
void addPlayer(ChalPlayer& p, const MxChalPlayerAdd& add)
{
    const int id = add.chalPlayerId();
    // Wiping first means that no squid id, image or seat of an earlier holder of this id survives
    // in the new record.
    p = ChalPlayer{};
    p.id = static_cast<uint32_t>(id);
    p.subId = static_cast<uint32_t>(add.subscriberId());
    std::memcpy(&p.homeIsland, add.territory(), sizeof p.homeIsland);
    p.coreData.fromBytes(add.coreData());
    // CPF_NO_RISE_IN concerns just this arrival, so it isn't stored and is read again from the
    // packet below. CPF_VALID is set whatever the packet says.
    p.flags = (add.chalFlags() & ~CPF_NO_RISE_IN) | CPF_VALID;
    p.pos[0] = add.x();
    p.pos[1] = add.y();
    // The record names its seat here, but the battle's slot isn't filled yet; handleChalPlayerAdd
    // does that with setSlot once this returns.
    p.battle = add.battleId();
    p.slot = add.battleSlot();
    p.language = add.language();
    p.version = add.minor();
    p.minVersion = add.oldestMinor();
    p.versionMajor = CHAL_VERSION_MAJOR;
    char raw[CHAL_HANDLE_SIZE];
    add.nameText(raw, sizeof raw);
    copyPeerText(p.handle, sizeof p.handle, raw);
    copyChalCoreRecords();

    const bool isMe = id == myChalPlayerId();
    // Players added before the local player's own arrival are taken in without messages, so
    // joining a full lobby doesn't report everybody already there. Later arrivals, and the local
    // player's own, are reported.
    const bool noteMonitor = announced || isMe;
    if (noteMonitor)
    {
        showNetMessage(5, id, 1, 0);
        showNetMessage(3, id, 1, 0);
    }
    TerrainImage picture = buildIslandImage(p.homeIsland);
    if (picture.pixels)
        p.image.compress(picture.pixels, picture.width, picture.height, true);
    MX_ASSERT_TEXT(p.image.shape != nullptr, "image.shape != NULL");

    // If no squid can be made, sid stays 0 and the player exists without an island; later code
    // tests sid before it animates or moves anything.
    if (Squid* s = createSquid(playerIslandType, allocCLIENT))
    {
        MainSquid* m = s->asMainSquid();
        m->setQ(id);
        m->owner = static_cast<uint8_t>(id);
        m->setHitPoints(0);
        // Places the island at the packet's point. A seated player is moved on to the slot's point
        // by the handler afterwards.
        m->popTo(p.pos[0], p.pos[1], 0);
        p.sid = m->getSid();
    }
    writeTagText(p);
    createChalPlayerTag(id);
    if (p.sid && !(add.chalFlags() & CPF_NO_RISE_IN))
        riseIslandIn(p.sid, ISLAND_DEPTH, isMe);
    if (isMe)
    {
        // Set after noteMonitor was worked out, which is why that test also asks for isMe.
        announced = true;
        metaCenterRequest = 1;
        lowerAllIslands();
        if (!getConfigInt("noShowChalIntro"))
            showTell("ChalIntro(1)");
    }
    if (noteMonitor)
        sendMonitorMessage(p.handle);
}

/// Where a record sits after an update or an arrival: its slot's point, else its own.
BoardCoord seatPosition(const ChalPlayer& p, float x, float y)
{
    // While the player is seated the slot decides and x and y are ignored, so battle and slot must
    // be up to date in the record before this is called.
    return p.battle ? chalSlotPosition(static_cast<int>(p.battle), static_cast<int>(p.slot), p) : BoardCoord{x, y};
}

} // namespace

bool lobbyAnnounced()
{
    return announced;
}

// After this, arrivals are taken in without messages again until the local player arrives once
// more.
void forgetLobbyAnnounced()
{
    announced = false;
}

// All checks come before the first change, so a refused packet leaves neither a half-filled record
// nor a taken slot. Then the record and its island are made, the seat is taken, and the contact
// list and the battle display follow.
void handleChalPlayerAdd(MxPacket* packet)
{
    MxChalPlayerAdd add(packet);
    const int id = add.chalPlayerId();
    if (!checkPlayerId(id, "handleChalPlayerAdd") || !checkSeat(add.battleId(), add.battleSlot(), "handleChalPlayerAdd") ||
        !checkPosition(add.x(), add.y(), "handleChalPlayerAdd"))
        return;
    ChalPlayer& p = *getChalPlayer(id);
    if (p.isValid())
    {
        trace(9, "ERROR in handleChalPlayerAdd: player %d already exists!\n", id);
        return;
    }
    if (add.battleId())
    {
        // checkSeat has already proved that this battle exists and that the slot is within 0..7,
        // so both lookups hold.
        const ChalBattle& b = *getChalBattle(add.battleId());
        if (b.playerIds[add.battleSlot()] != 0)
        {
            trace(9, "ERROR in handleChalPlayerAdd: slot %d of battle %d is taken\n", add.battleSlot(), add.battleId());
            return;
        }
    }
    addPlayer(p, add);
    if (ChalBattle* b = getChalBattle(static_cast<int>(p.battle)))
    {
        setSlot(*b, static_cast<int>(p.slot), p.id);
        computeChalVersionRange(b->id);
        // Worked out once the record is complete, since the slot's point is asked for with the
        // player at hand. It replaces the position from the packet.
        const BoardCoord at = chalSlotPosition(b->id, static_cast<int>(p.slot), p);
        p.pos[0] = at.x;
        p.pos[1] = at.y;
        if (p.sid)
            placeIslandAnimator(IslandTarget{p.sid, at.x, at.y});
    }
    addContact(static_cast<int32_t>(p.subId), p.handle, CONTACT_PRESENT);
    updateChalPlayerSquid(id, -1);
    refreshBattleStatusGump();
}

// Removes a list of players. A bad id is traced and skipped, and the rest of the list is still
// worked through.
void handleChalPlayerDel(MxPacket* packet)
{
    MxChalPlayerDel del(packet);
    for (int i = 0; i < del.playersCount(); ++i)
    {
        const int id = del.players(i);
        ChalPlayer* p = getChalPlayer(id);
        if (!p)
        {
            trace(9, "Cannot delete illegal player number %d\n", id);
            continue;
        }
        if (!p->isValid())
        {
            trace(9, "Cannot delete invalid player number %d\n", id);
            continue;
        }
        // Everything that reads the record (seat, subscriber id, squid id, flags) has to run
        // before the record is wiped at the end of the pass.
        leaveBattle(*p);
        removeContact(static_cast<int32_t>(p->subId));
        if (p->sid)
        {
            killChalPlayerTag(id);
            if (p->flags & (CPF_RISE_AWAY | CPF_RISE_AWAY_TOO))
                raiseIslandOut(p->sid);
            else
                sinkIslandOut(p->sid);
        }
        *p = ChalPlayer{};
        // The id is given up along with the record, so that the local player doesn't point at an
        // empty one.
        if (id == myChalPlayerId())
            setMyChalPlayerId(0);
    }
    refreshBattleStatusGump();
}

// Brings one player's seat, flags and position up to date. The old record is compared with the
// packet first, because the sounds, the channel and the redraw depend on what changed; the fields
// are overwritten step by step after that.
void handleChalPlayerUpdate(MxPacket* packet)
{
    MxChalPlayerUpdate up(packet);
    const int id = up.chalPlayerId();
    const int battle = up.battleId(), slot = up.battleSlot();
    if (!checkPlayerId(id, "handleChalPlayerUpdate") || !checkSeat(battle, slot, "handleChalPlayerUpdate") ||
        !checkPosition(up.x(), up.y(), "handleChalPlayerUpdate"))
        return;
    ChalPlayer& p = *getChalPlayer(id);
    if (!p.isValid())
    {
        trace(9, "ERROR in handleChalPlayerUpdate: player %d doesn't exist!\n", id);
        return;
    }
    const bool battleChanged = static_cast<uint32_t>(battle) != p.battle;
    // Moving from battle 2 slot 1 to battle 2 slot 3 changes the seat but not the battle. With
    // battle 0 the slot doesn't count, so a differing slot value is no change.
    const bool seatChanged = battleChanged || (battle != 0 && static_cast<uint32_t>(slot) != p.slot);
    if (battle != 0 && seatChanged)
    {
        const uint32_t holder = getChalBattle(battle)->playerIds[slot];
        // Tested before the old seat is given up, so that a refused move leaves the player where
        // he was. A slot that already holds his own id is accepted.
        if (holder != 0 && holder != p.id)
        {
            trace(9, "ERROR in handleChalPlayerUpdate: slot %d of battle %d is taken\n", slot, battle);
            return;
        }
    }
    const int me = myChalPlayerId();
    const ChalPlayer* mine = myChalPlayer();
    // Taken before the record changes: when the packet is about the local player, this is the
    // battle he is leaving, not the one he enters.
    const uint32_t myBattle = mine ? mine->battle : 0;
    const bool aboutMe = id == me && me != 0;
    // The battle display shows the local player's battle, so leaving it and entering it both
    // count. With the local player in battle 2, a move from 2 to 5 or from 5 to 2 redraws, and one
    // from 5 to 6 doesn't.
    const bool refresh = (aboutMe && battleChanged) ||
                         (myBattle != 0 && (myBattle == p.battle || myBattle == static_cast<uint32_t>(battle)));
    // The cast through a signed type extends the sign: a word of -32768 becomes 0xFFFF8000.
    const uint32_t rawFlags = static_cast<uint32_t>(static_cast<int32_t>(up.flags()));

    if (seatChanged)
    {
        if ((rawFlags & CPF_KICKED) && p.battle != 0)
        {
            // Shown before the seat is given up, because it needs the battle and slot the player
            // is thrown out of.
            showKickOff(static_cast<int>(p.battle), static_cast<int>(p.slot));
            if (p.subId == static_cast<uint32_t>(mySubId))
                playSound("kickedoff.wav", 0, 0, 0, 1);
        }
        if (p.battle != 0)
        {
            leaveBattle(p);
            // Mastery belongs to the battle left behind. Dropping it here also makes a master flag
            // in the packet count as new below, so a player who moves from being master of battle
            // 2 to being master of battle 3 starts 3 with default options.
            p.flags &= ~CPF_MASTER;
        }
        if (battle != 0)
        {
            ChalBattle& b = *getChalBattle(battle);
            p.battle = static_cast<uint32_t>(battle);
            p.slot = static_cast<uint32_t>(slot);
            setSlot(b, slot, p.id);
            computeChalVersionRange(battle);
            // The record still holds the old position here, so the sound comes from where the
            // player stood before the move.
            playSoundAt(p.pos[0], p.pos[1], "thundercrack.wav");
            if (playerIdKnown && aboutMe)
                requestMusic("anticipation.mus");
        }
    }
    // Flags travel as a signed 16-bit word; the kick mark is no state of its own.
    // A player out of every battle masters none, whatever the word says.
    uint32_t flags = (rawFlags & ~CPF_KICKED) | CPF_VALID;
    if (battle == 0)
        flags &= ~CPF_MASTER;
    // A bit is set where the old and the new flags differ, in either direction: the ready sound is
    // heard both when the mark is set and when it is taken back.
    const uint32_t changed = flags ^ p.flags;
    if ((changed & CPF_READY) && battle != 0 && static_cast<uint32_t>(battle) == myBattle)
        playSound("dropPiece.wav");
    p.flags = flags;
    // Written for all cases: on leaving for no battle the branch above didn't touch the seat, and
    // leaveBattle frees the slot but not these fields.
    p.battle = static_cast<uint32_t>(battle);
    p.slot = battle != 0 ? static_cast<uint32_t>(slot) : 0;
    const BoardCoord at = seatPosition(p, up.x(), up.y());
    // An unmoved island isn't animated again, for instance when just the flags changed.
    if (at.x != p.pos[0] || at.y != p.pos[1])
    {
        p.pos[0] = at.x;
        p.pos[1] = at.y;
        if (p.sid)
            placeIslandAnimator(IslandTarget{p.sid, at.x, at.y});
    }
    if ((changed & CPF_MASTER) && (flags & CPF_MASTER) && battle != 0 && aboutMe)
    {
        // The new master's battle starts from the default options.
        ChalBattle& b = *getChalBattle(battle);
        GameOptions defaults;
        // The battle's bytes are loaded first, so anything setDefaults leaves alone is carried
        // over.
        std::memcpy(defaults.bytes, b.options, GAME_OPTIONS_SIZE);
        defaults.setDefaults();
        std::memcpy(b.options, defaults.bytes, GAME_OPTIONS_SIZE);
        b.optionLen = GAME_OPTIONS_SIZE;
        // The new master's program sends the options out. Should they come back,
        // handleChalBattleOptions ignores them for the battle's master.
        sendChalBattleOptions(battle, b.options, GAME_OPTIONS_SIZE);
    }
    if (battleChanged)
    {
        if (aboutMe)
        {
            // On a move from battle 2 to battle 5 the channel is left first and then joined again.
            // This has to follow the change of the record, since the channel is made of the
            // players in the local player's battle.
            setBattleChannel(0);
            if (battle != 0)
                setBattleChannel(1);
        }
        else if (myBattle != 0)
            refreshBattleChannel();
    }
    if (refresh)
        refreshBattleStatusGump();
    updateChalPlayerSquid(id, -1);
    copyChalCoreRecords();
}

void handleChalBattleAdd(MxPacket* packet)
{
    MxChalBattleAdd add(packet);
    const int id = add.battleId();
    if (!checkBattleId(id, false, "handleChalBattleAdd") || !checkPosition(add.x(), add.y(), "handleChalBattleAdd"))
        return;
    ChalBattle& b = *getChalBattle(id);
    if (b.isValid())
    {
        trace(9, "ERROR in handleChalBattleAdd: battle %d already exists!\n", id);
        return;
    }
    b = ChalBattle{};
    // The packet's flags aren't stored; they just decide below, with bit 2, whether the island
    // appears without the drop.
    b.flags = 1;
    b.id = id;
    std::memcpy(&b.islandEntry, add.territory(), sizeof b.islandEntry);
    b.pos[0] = add.x();
    b.pos[1] = add.y();
    if (Squid* s = createSquid(battleIslandType, allocCLIENT))
    {
        MainSquid* m = s->asMainSquid();
        m->setQ(id);
        m->setHitPoints(0);
        m->popTo(b.pos[0], b.pos[1], 0);
        b.sid = m->getSid();
        if (!(add.flags() & 2))
            dropIslandIn(b.sid, ISLAND_DEPTH);
    }
    updateChalBattleSquid(id);
}

void handleChalBattleDel(MxPacket* packet)
{
    MxChalBattleDel del(packet);
    const int id = del.battleId();
    if (!checkBattleId(id, false, "handleChalBattleDel"))
        return;
    ChalBattle& b = *getChalBattle(id);
    if (!b.isValid())
    {
        trace(9, "ERROR in handleChalBattleDel: battle %d doesn't exist!\n", id);
        return;
    }
    // Has to come before the wipe, which loses the squid id.
    if (b.sid)
        raiseIslandOut(b.sid);
    b = ChalBattle{};
    // The root server moves the players out first; one left behind sits in no battle.
    for (ChalPlayer& p : CS.chalPlayer)
        if (!MX_ASSERT_TEXT(p.battle != static_cast<uint32_t>(id), "chalPlayer[i].battle != mx->battle"))
        {
            // Cleared by hand, because leaveBattle would no longer find a valid battle to leave.
            p.battle = 0;
            p.slot = 0;
            p.flags &= ~CPF_MASTER;
        }
    refreshBattleStatusGump();
}

// Codes 1 to 4 show a text at the local player's island and 5 to 7 open a tell: code 2 takes
// looks[1], code 6 takes tells[1]. Other codes show nothing.
void handleChalJoinRefused(MxPacket* packet)
{
    MxChalJoinRefused r(packet);
    static const char* const looks[] = {"You have been kicked off!", "ERROR: Invalid battle id",
                                        "ERROR: Invalid battle slot id", "That battle began before you got there"};
    static const char* const tells[] = {"TooManyPirates", "BattleVersionMismatch", "BattleFailedDiags"};
    const int code = r.code();
    if (code >= 1 && code <= 4)
    {
        // Without a record or an island there is nothing to attach the text to, and it is dropped.
        if (const ChalPlayer* me = myChalPlayer(); me && me->sid)
            showSquidLook(me->sid, translateText(looks[code - 1]));
    }
    else if (code >= 5 && code <= 7)
        showTell(tells[code - 5]);
    if (myChalPlayerId())
        updateChalPlayerSquid(myChalPlayerId(), -1);
}

void handleChalZoneInfo(MxPacket* packet)
{
    MxChalZoneInfo z(packet);
    MetaLayout& l = CS.layout;
    // Cleared first, so that the early returns below leave the ring values unused; the board's
    // size is taken over in any case.
    l.fromServer = false;
    // The board is as high as the packet says and the 107 pixels below it.
    l.board[0] = static_cast<float>(z.width());
    // At 11 pixels to a board unit the extra strip is about 9.73 units, so a height of 40 gives
    // about 49.73.
    l.board[1] = static_cast<float>(z.height()) + 107.0f / 11.0f;
    // The count is in bytes and a value is a four-byte float: 12 bytes give a centre and one
    // radius, 16 give both radii. Anything past the fourth value is ignored.
    const int n = z.contactCount() / 4;
    if (n < 3)
        return;
    float values[4] = {};
    const int taken = n < 4 ? n : 4;
    std::memcpy(values, z.contactData(), static_cast<size_t>(taken) * 4);
    // The ring layout divides by the radii: a centre or radius that is no number, or a
    // radius of no length, leaves the layout around the middle of the board.
    for (int i = 0; i < taken; ++i)
        if (!std::isfinite(values[i]) || (i >= 2 && !(values[i] > 0.0f)))
        {
            trace(9, "ERROR in handleChalZoneInfo: layout value %d is unusable\n", i);
            return;
        }
    // Stored after all values have passed, so a bad one can't leave a new centre beside old radii.
    l.centre[0] = values[0];
    l.centre[1] = values[1];
    for (int i = 2; i < taken; ++i)
        l.radius[i - 2] = values[i];
    l.fromServer = true;
}

void handleChalBattleOptions(MxPacket* packet)
{
    MxBattleOptions o(packet);
    const int id = o.battleId();
    ChalBattle* b = getChalBattle(id);
    if (!b || !b->isValid())
    {
        trace(9, "ERROR in handleBattleOptions: battle %d is not valid!\n", id);
        return;
    }
    if (o.dataCount() > CHAL_OPTION_BYTES)
    {
        trace(9, "ERROR in handleChalBattleOptions: option data too long\n[bufferLen == %d, optionLen == %d]\n",
              CHAL_OPTION_BYTES, o.dataCount());
        return;
    }
    const ChalPlayer* me = myChalPlayer();
    const bool mine = me && me->battle == static_cast<uint32_t>(id);
    // The master's own copy is the one that counts, so a packet can't undo what he has just set.
    // Being master of another battle doesn't count here.
    if (mine && (me->flags & CPF_MASTER))
        return;
    playSound("guy.wav");
    // Cleared first, so that a record shorter than the last one ends in zeros and not in the old
    // options.
    std::memset(b->options, 0, sizeof b->options);
    std::memcpy(b->options, o.dataData(), static_cast<size_t>(o.dataCount()));
    b->optionLen = static_cast<uint8_t>(o.dataCount());
    // The options index the option texts and the excluded list: a peer's values are
    // brought into their rows' ranges like the battle's own.
    GameOptions check;
    // The whole option block is checked, not just the bytes received; after a short packet its
    // tail is the zeros written above.
    std::memcpy(check.bytes, b->options, GAME_OPTIONS_SIZE);
    if (check.clampReceived())
    {
        trace(9, "handleChalBattleOptions: options of battle %d brought into range\n", id);
        std::memcpy(b->options, check.bytes, GAME_OPTIONS_SIZE);
    }
    if (mine)
        refreshBattleStatusGump();
}

void handleChatBattleUpdate(MxPacket* packet)
{
    MxChalBattleUpdate u(packet);
    const int id = u.battleId();
    ChalBattle* b = getChalBattle(id);
    if (!b || !b->isValid())
    {
        trace(9, "ERROR in handleChatBattleUpdate: battle %d is not valid!\n", id);
        return;
    }
    // The limit is one less than the buffer, which leaves room for the terminator. A description
    // that is too long keeps the old one, but the squid is still brought up to date.
    if (u.descriptionCount() > DESCRIPTION_MAX)
    {
        trace(9, "ERROR in handleChatBattleUpdate: desc too long\n[bufferLen == %d, optionLen == %d]\n",
              DESCRIPTION_MAX, u.descriptionCount());
    }
    else
    {
        char raw[CHAL_DESCRIPTION_SIZE];
        u.descriptionText(raw, sizeof raw);
        // The test for '\0' is needed because strchr also finds the terminator of its own list;
        // without it the end of the text would turn into a space.
        for (char& c : raw)
            if (c != '\0' && std::strchr("\a\b\f\n\r\t\v", c))
                c = ' ';
        copyPeerText(b->description, sizeof b->description, raw);
        if (b->sid)
            if (MainSquid* m = getMainSquid(b->sid))
                m->draw();
    }
    updateChalBattleSquid(id);
}

void refreshLobby()
{
    ++metaDisplayRequest;
    refreshBattleStatusGump();
}
