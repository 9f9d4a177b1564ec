/// @file Packet registration: every type of the catalogue gets its length fix-up and
/// version 1, and the handler of its owner where that exists; the sender check of the
/// catalogue guards every handler.
#include "net/packets.h"

#include "core/RegularProcess.h"
#include "core/battleLogin.h"
#include "core/debugFlags.h"
#include "core/lobby.h"
#include "core/UserInput.h"
#include "net/ClientBoard.h"
#include "net/chat.h"
#include "net/muxletRegistry.h"
#include "net/packetCatalogue.h"
#include "net/playerPackets.h"
#include "net/serverboard.h"
#include "pieces/construction.h"
#include "pieces/lay.h"
#include "pieces/GunProcess.h"
#include "pieces/bombTimer.h"
#include "pieces/bombs.h"
#include "pieces/fence.h"
#include "pieces/gunAnims.h"
#include "pieces/aviary.h"
#include "pieces/sacrifice.h"
#include "pieces/vortex.h"
#include "pieces/workshop.h"
#include "ui/ui.h"
#include "units/flyer.h"
#include "units/pathprocess.h"
#include "units/nugget.h"
#include "units/priest.h"
#include "world/islandTile.h"
#include "world/unit.h"

namespace
{

/// The types whose packets this program accepts and ignores.
void ignorePacket(int, MuxletStream*, MxPacket*) {}

struct HandlerEntry
{
    int type;
    PacketHandler handler;
};

/// The owners' handlers. A type without one is refused by validation, so a Part that
/// owns a type adds its handler here when it is built.
const HandlerEntry kHandlers[] = {
    {MxVersionReply::TYPE, ignorePacket},
    {MxPacket66::TYPE, ignorePacket},
    {MxPacket77::TYPE, ignorePacket},
    {MxPacket85::TYPE, ignorePacket},
    {MxPacket86::TYPE, ignorePacket},
    {MxPacket87::TYPE, ignorePacket},
    // Debug command lines have no sender here; the game server ignores them.
    {MxDebugCommand::TYPE, ignorePacket},
    {MxDebugFlags::TYPE, handleDebugFlags},
    {MxSharedRegularProcess::TYPE, handleSharedRegularProcessPacket},
    {MxDropIsland::TYPE, handleDropIslandPacket},
    {MxDetonate::TYPE, handleDetonatePacket},
    // The guns' records; the animations' come from no peer while their forms have
    // client sids, and are still taken from the game server alone.
    {MxGunData::TYPE, handleGunRecord},
    {MxFireAnimationData::TYPE, handleFireAnimRecord},
    {MxRotateAnimationData::TYPE, handleRotateAnimRecord},
    // Players, alliances and draw offers.
    {MxPlayerInfo::TYPE, handlePlayerInfo},
    {MxAlliances::TYPE, handleAlliances},
    {MxDrawOffer::TYPE, handleDrawOffer},
    {MxAllianceRequest::TYPE, handleAllianceRequest},
    {MxAllianceComplete::TYPE, handleAllianceComplete},
    {MxAllianceBroken::TYPE, handleAllianceBroken},
    // Laying pieces and the requests that remove or drop squids on the game server.
    {MxLayPieceRequest::TYPE, handleLayRequest},
    {MxLayPiece::TYPE, applyLayRecord},
    {MxPacket80::TYPE, handleCarrierDropRequest},
    {MxKillRequest::TYPE, handleKillRequest},
    {MxScrapRequest::TYPE, handleScrapRequest},
    // Workshops: research and upgrades.
    {MxUpgrade::TYPE, handleUpgrade},
    // Vortexes: the ascension of an island.
    {MxAscendIsland::TYPE, handleAscendIsland},
    // The temple: a dais's reward order, and its process record.
    {MxPacket107::TYPE, handleRewardOrder},
    {MxDaisData::TYPE, handleDaisRecord},
    // Process-data records of the replicated processes.
    {MxConstructionData::TYPE, handleConstructionRecord},
    {MxSunAviaryData::TYPE, handleSunAviaryRecord},
    {MxRainAviaryData::TYPE, handleRainAviaryRecord},
    {MxWindAviaryData::TYPE, handleWindAviaryRecord},
    {MxFlyerData::TYPE, handleFlyerRecord},
    // Money between players.
    {MxPacket108::TYPE, handleMoneyPacket},
    // The game server's logins and start.
    {MxLoginRequest::TYPE, handleLoginRequest},
    {MxReconnect::TYPE, handleReconnect},
    {MxReady::TYPE, handleReady},
    {MxPacket82::TYPE, handleBattleStarted},
    // The client's half of the battle login and the keep-alive of both halves.
    {MxClientList::TYPE, handleClientList},
    {MxBattleServer::TYPE, handleBattleServer},
    {MxLoginReply::TYPE, handleLoginReply},
    {MxLoginBegin::TYPE, handleLoginBegin},
    {MxFortData::TYPE, handleFortDataPacket},
    {MxCreateArchipelago::TYPE, handleCreateArchipelago},
    {MxPacket100::TYPE, handleKeepAlive},
    // Tells the game server asks a player to show.
    {MxTell::TYPE, onTellPacket},
    // The lobby: root and challenge servers, the LAN search, the battle join.
    {MxVersionQuery::TYPE, handleVersionQuery},
    {MxChalWelcome::TYPE, handleChalWelcome},
    {MxChalLoginReply::TYPE, handleChalLoginReply},
    {MxChalPlayerAdd::TYPE, handleChalStatePacket},
    {MxChalPlayerDel::TYPE, handleChalStatePacket},
    {MxChalPlayerUpdate::TYPE, handleChalStatePacket},
    {MxChalBattleAdd::TYPE, handleChalStatePacket},
    {MxChalBattleDel::TYPE, handleChalStatePacket},
    {MxChalJoinRefused::TYPE, handleChalStatePacket},
    {MxChalBattleUpdate::TYPE, handleChalStatePacket},
    {MxChalZoneInfo::TYPE, handleChalWorldSize},
    {MxLanQuery::TYPE, handleLanQuery},
    {MxBattleOptions::TYPE, handleBattleOptionsPacket},
    {MxPacket105::TYPE, handleTechnologyList},
    {MxPacket123::TYPE, handleChalPlayerAddress},
    {MxBattleJoin::TYPE, handleBattleJoin},
    // Chat lines, relayed by the game server.
    {MxChat::TYPE, handleChatPacket},
    // The client's mirror of the board. Moving squids by packet 51 is not taken from
    // anybody: this program never sends it.
    {MxSquidUpdate::TYPE, handleSquidUpdate},
    {MxCompressedUpdate::TYPE, handleCompressedUpdate},
    {MxContentFormUpdate::TYPE, handleContentFormUpdate},
    {MxDependFormUpdate::TYPE, handleDependFormUpdate},
    {MxSquidDestroy::TYPE, handleSquidDestroy},
    {MxKillInRects::TYPE, handleKillInRects},
    {MxDestroyList::TYPE, handleDestroyList},
    {MxCentreView::TYPE, handleCentreView},
    {MxVerifyNext::TYPE, handleVerifyNext},
    {MxVerifyFreeSid::TYPE, handleVerifyFreeSid},
    // Units: walks.
    {MxPathUpdate::TYPE, handlePathUpdatePacket},
    {MxMoveSquid::TYPE, handleMoveOrderPacket},
    {MxPacket79::TYPE, handlePickUpPacket},
    {MxPacket109::TYPE, handlePrayPacket},
    {MxPacket90::TYPE, handleNuggetDeliveredPacket},
    {MxPacket96::TYPE, handleStealPacket},
    // Geysers: a mining.
    {MxGeyserMined::TYPE, handleGeyserMinedPacket},
    // Bombs: armed, the squids a detonation hit, the timer lifting their effects.
    {MxPacket92::TYPE, handleBombArmedPacket},
    {MxBombHits::TYPE, handleBombHitsPacket},
    {MxPacket125::TYPE, handleBombEffectTimerRecord},
    // A battery's meltdown, as the game server applied it.
    {MxExplosion::TYPE, handleExplosionPacket},
    // Rain walls: a squid dissolved.
    {MxPacket97::TYPE, handleFenceDissolve},
};

} // namespace

void registerPackets()
{
    for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
    {
        const PacketLayout& layout = **s;
        if (layout.type <= MX_LAST_STREAM_TYPE && layout.type != MX_LAG_PROBE)
            continue;
        registerPacketVersion(layout.type, 1, 0);
        if (layout.isVariable())
            registerPacketFixup(layout.type, catalogueFixupOf(layout.type));
    }
    registerPacketVersion(MxChat::TYPE, CHAT_PACKET_VERSION, 0);
    for (const HandlerEntry& e : kHandlers)
        registerPacketHandler(e.type, e.handler);
    setPacketSenderCheck(mayReceivePacket);
}
