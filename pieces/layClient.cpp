/// @file Laying pieces on every peer: the client's drop with its provisional squids and
/// request, the cells of a piece given their squids, and the game server's lay record
/// replacing the provisional copies.
#include "pieces/lay.h"

#include "core/UserInput.h"
#include "core/mxassert.h"
#include "core/selection.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "pieces/construction.h"
#include "ui/cursor.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/bridge.h"
#include "world/forms.h"
#include "world/islandTile.h"
#include "world/spot.h"
#include "world/squidTable.h"

namespace
{

/// Island cells are laid at this point of an island-making piece at (x, y).
BoardCoord islandPointFor(float x, float y)
{
    const RiftType& island = *getType(islandType);
    // The game server's tryLayPiece applies the same offset, so provisional island cells and laid
    // ones share coordinates. With an island footprint 3 wide, x = 10 gives 8.
    return {x + 1.0f - float(island.footX), y + 1.0f - float(island.footY)};
}

/// Client squids of the type for every cell of a piece, appended to sids (at most
/// MAX_SIDS - 1 in all).
int createCellSquids(int typeNum, float x, float y, int frame, int rotation, uint16_t* sids, int count)
{
    for (CanonDecoder cell = pieceDecoder(typeNum, frame, rotation, x, y); cell.isValid(); cell.next())
    {
        // Stopping at MAX_SIDS - 1 keeps the count within what applyLayRecord accepts, since it
        // refuses a count of MAX_SIDS or more.
        if (!MX_ASSERT_TEXT(count < MAX_SIDS - 1, "sidCount < MAX_SIDS"))
            break;
        Squid* s = createSquid(cell.getType(), allocCLIENT);
        if (!s)
            break;
        sids[count++] = static_cast<uint16_t>(s->getSid());
    }
    return count;
}

/// The frame of a bridge cell for the carried value: cracked or hard pictures.
int bridgeFrameFor(const RiftType& type, int frame, int value)
{
    // A frame outside the key table has no key to look up and comes back unchanged.
    if (frame < 0 || frame >= static_cast<int>(type.frameKeys.size()))
        return frame;
    const FrameKey& key = type.frameKeys[size_t(frame)];
    const int flags = value == LAY_VALUE_CRACKED ? 0x20 : value == LAY_VALUE_HARD ? 0x40 : 0;
    if (flags == 0)
        return frame;
    int found = type.tryFindFrameWithFlags(key.letter(), key.second(), key.variant(), flags);
    // A bridge keeps the cracked picture of variant v as variant v + 10.
    if (found < 0 && flags == 0x20 && key.variant() < 10)
        found = type.tryFindFrameWithFlags(key.letter(), key.second(), key.variant() + 10, flags);
    // With neither picture in the type, the bridge keeps its plain frame.
    return found >= 0 ? found : frame;
}

} // namespace

// The drop shows an abstract copy at once and asks the game server for the real piece. The copy
// stands until the lay record clears the footprint in applyLayRecord, or until the server refuses
// the lay and has it removed.
void dropHeldPiece(int heldSid, float x, float y, int frame, int rotation)
{
    ContentForm* form = getContentForm(heldSid);
    if (!form || form->isFree() || form->isDead())
        return;
    // Everything needed from the form is copied out here, because it is destroyed before these
    // values are used.
    const int typeNum = form->contentType, flags = form->contentFlags, value = form->value;
    const int container = form->getParentSid();
    form->destroySquid(0);
    if (flags & CFF_TELEPORT)
        buildCursorType(flags, container, value);
    // This test has to precede getType and the narrowing casts below: it bounds the type number,
    // keeps the frame inside the type's table and admits only rotations 0, 2, 4 and 6.
    if (!isLayablePiece(typeNum, frame, rotation, x, y))
    {
        trace(9, "dropHeldPiece: type %d frame %d rotation %d at (%g, %g) is no piece\n", typeNum, frame, rotation,
              double(x), double(y));
        return;
    }

    uint16_t sids[MAX_SIDS] = {};
    const int count = createCellSquids(typeNum, x, y, frame, rotation, sids, 0);
    const RiftType& type = *getType(typeNum);
    if (type.typeFlags & TYPE_FLAG_CREATES_ISLAND)
    {
        // Rounds a fractional coordinate up to its tile: 12.0 stays 12, while 12.25 becomes 13.
        const int tx = int(x + 0.9999f), ty = int(y + 0.9999f);
        // One tile decides whether provisional island cells are shown. The game server makes its
        // own decision over the whole footprint in needsOwnIsland.
        if (!(Spot::get(tx, ty) & gISLAND))
        {
            uint16_t cells[MAX_SIDS] = {};
            const BoardCoord at = islandPointFor(x, y);
            const int n = createCellSquids(noIslandType, at.x, at.y, 0, 0, cells, 0);
            placePieceSquids(noIslandType, at.x, at.y, 0, 0, myPlayerId(), n, cells, 1, 0);
        }
    }
    placePieceSquids(typeNum, x, y, frame, rotation, myPlayerId(), count, sids, 1, value);
    // The delivery looks for its workshop from the piece's type and position, so the piece must be
    // placed first. Without any cell there is no sids[0] to deliver.
    if ((type.typeFlags & TYPE_FLAG_MOBILE_PIECE) && count > 0)
        startUnitDelivery(myPlayerId(), sids[0], 0.0);

    // The request names neither owner nor sids: the server takes the player from the connection
    // and allocates squids of its own.
    uint8_t buffer[MxLayPieceRequest::FIXED_SIZE] = {};
    MxLayPieceRequest request(buffer, sizeof buffer);
    request.typeNum(static_cast<uint8_t>(typeNum));
    request.x(x);
    request.y(y);
    request.frame(static_cast<uint16_t>(frame));
    request.rotation(static_cast<uint8_t>(rotation));
    request.value(static_cast<uint8_t>(value));
    sendToTransceiver(GAME_SERVER_ID, request.packet());
}

// Gives each squid its cell by walking the decoder in the order the sids were created, so sids[i]
// belongs to cell i. The arguments must match those used at creation, or squids land on the wrong
// cells.
void placePieceSquids(int typeNum, float x, float y, int frame, int rotation, int owner, int count,
                      const uint16_t* sids, int underConstruction, int value)
{
    MX_ASSERT_TEXT(owner != GAME_SERVER_ID, "playerId != GAME_SERVER_ID");
    const RiftType& type = *getType(typeNum);
    int i = 0;
    for (CanonDecoder cell = pieceDecoder(typeNum, frame, rotation, x, y); cell.isValid() && i < count;
         cell.next(), ++i)
    {
        const int sid = sids[i];
        // Client squids, and all squids on the game server, already exist by now. A peer that
        // receives a server sid has yet to set up that slot with the cell's type.
        Squid* s = server || isClientSid(sid) ? getSquid(sid) : takeServerSid(cell.getType(), sid);
        MainSquid* m = s ? s->asMainSquid() : nullptr;
        // Only a squid not yet on the board is placed. Skipping one still advances both the cell
        // and the index, so the later pairs stay aligned.
        if (!m || m->isFree() || !MX_ASSERT_TEXT(m->isVoid(), "isVoid()"))
            continue;
        m->stateFlags = static_cast<uint8_t>(underConstruction ? (m->stateFlags | sfABSTRACT)
                                                               : (m->stateFlags & ~sfABSTRACT));
        if (m->hasHitPoints())
            m->setHitPoints(underConstruction ? 0 : m->getMaxHitPoints());
        const bool origin = i == 0;
        m->frame = static_cast<uint8_t>(cell.getFrame() >= 0 ? cell.getFrame() : m->frame);
        // q holds the frame of the whole piece, not of the cell, except that the first noIsland
        // cell carries NO_ISLAND_ORIGIN_Q to mark the block's origin.
        m->q = static_cast<int16_t>(cell.getType() == noIslandType && origin ? NO_ISLAND_ORIGIN_Q : frame);
        if (cell.getType() == bridgeType)
        {
            // Starts from the frame chosen above, so this must follow that assignment.
            m->frame = static_cast<uint8_t>(bridgeFrameFor(*getType(bridgeType), m->frame, value));
            Bridge* bridge = dynamic_cast<Bridge*>(m);
            if (bridge && (value == LAY_VALUE_CRACKED || m->getOrientation() > 'K'))
                bridge->setStage(CRACK_SHOW_STAGE - 1);
        }
        m->setOwner(owner);
        // Popping comes last, so the squid enters the board with its owner, frame and hit points
        // already set. A finished cell is not transmitted, as peers place it from the lay record.
        m->popTo(cell.getPoint().x, cell.getPoint().y,
                 underConstruction ? pfSTATUS_ABSTRACT : (pfCREATE | pfDONT_TRANSMIT));
    }
    (void)type;
}

void applyLayRecord(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    // The game server applies its own records directly; a peer takes them only from it.
    if (stream && !fromMyGameServer(transceiverId, "MxLayPiece"))
        return;
    MxLayPiece record(packet);
    const int typeNum = record.typeNum(), owner = record.owner(), count = record.sidCount();
    const float x = record.x(), y = record.y();
    const int frame = record.frame(), rotation = record.rotation(), flags = record.flags();
    const char* why = nullptr;
    if (!isLayablePiece(typeNum, frame, rotation, x, y))
        why = "no piece of the type table";
    else if (!isBattlePlayerId(owner) && !(owner == 0 && typeNum == noIslandType))
        why = "owner is no player";
    else if (count < 1 || count >= MAX_SIDS)
        why = "sid count outside 1..19";
    uint16_t sids[MAX_SIDS] = {};
    // Runs only once the count has passed its check, which keeps the index inside sids, and stops
    // at the first bad sid.
    for (int i = 0; !why && i < count; ++i)
    {
        sids[i] = record.sids(i);
        if (!isServerSid(sids[i]))
            why = "a sid outside the server's range";
    }
    if (why)
    {
        refusePacket(transceiverId, "MxLayPiece", why);
        return;
    }

    // Nothing on the board changes before this point, so a refused record leaves the provisional
    // copy standing. Clearing comes before placing because both use the same cells.
    destroyFootprintSquids(typeNum, x, y, frame, rotation, owner);
    const RiftType& type = *getType(typeNum);
    const bool finished = flags & LAY_FINISHED;
    // LAY_FINISHED skips building altogether: a piece dropped by a carrier is laid with it and
    // stands complete at once, with full hit points if it has them.
    const bool needsConstruction = ((type.typeFlags & TYPE_FLAG_HAS_HIT_POINTS) || typeNum == daisType) && !finished;
    const bool unitDelivery = (type.typeFlags & TYPE_FLAG_MOBILE_PIECE) && !finished;
    if (type.group != NO_GROUP && owner == myPlayerId())
        noteLayPosition(BoardCoord{x, y});
    placePieceSquids(typeNum, x, y, frame, rotation, owner, count, sids, needsConstruction, record.value());
    // Completion looks the piece up by its first sid, so it follows the placing; the count check
    // above guarantees that sids[0] exists.
    if (needsConstruction)
        startPieceCompletion(typeNum, owner, sids[0], unitDelivery, record.deliveryTime());
    reselectPending();
}
