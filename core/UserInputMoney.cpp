/// @file The money gift between players (packet 108): sending it, and receiving it
/// with its sender, receiver and amount checked.
#include "core/UserInput.h"

#include "core/state.h"
#include "pieces/money.h"
#include "ui/ui.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/muxletRegistry.h"
#include "net/packetCatalogue.h"
#include "net/mxtrans.h"

namespace
{

struct MoneyGift
{
    int receiver, sender, flag;
    int32_t amount;
};

MoneyGift readGift(const MxPacket108& p)
{
    return MoneyGift{p.recipient(), p.sender(), p.kind(), p.amount()};
}

void applyGift(const MoneyGift& gift)
{
    addMoney(static_cast<float>(gift.amount));
    if (gift.flag == 0)
        showNetMessage(NET_MESSAGE_MONEY_RECEIVED, gift.sender, 1, 0);
}

void refuse(const char* why, int transceiverId)
{
    trace(19, "Money packet from connection %d refused: %s.\n", transceiverId, why);
}

} // namespace

void sendMoneyPacket(int receiver, int sender, int flag, int amount)
{
    uint8_t buffer[MxPacket108::FIXED_SIZE];
    MxPacket108 p(buffer, sizeof buffer);
    p.recipient(static_cast<uint8_t>(receiver));
    p.sender(static_cast<uint8_t>(sender));
    p.kind(static_cast<uint8_t>(flag));
    p.amount(amount);
    sendToTransceiver(GAME_SERVER_ID, p.packet());
}

void handleMoneyPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!packet || packet->length() != MxPacket108::FIXED_SIZE)
    {
        refuse("wrong length", transceiverId);
        return;
    }
    const MoneyGift gift = readGift(MxPacket108(packet));
    if (gift.amount <= 0)
    {
        refuse("no positive amount", transceiverId);
        return;
    }
    if (transceiverId == GAME_SERVER_ID)
    {
        // A client takes gifts only from its game server, and only those for it.
        if (gift.receiver != myPlayerId())
            refuse("not for this player", transceiverId);
        else
            applyGift(gift);
        return;
    }
    if (transceiverId < FIRST_REAL_PLAYER || transceiverId > LAST_REAL_PLAYER)
    {
        refuse("not from a player", transceiverId);
        return;
    }
    if (!MX_ASSERT(server))
        return;
    if (gift.sender != transceiverId)
        refuse("sender is not the connection's player", transceiverId);
    else if (gift.receiver < FIRST_REAL_PLAYER || gift.receiver > LAST_REAL_PLAYER || !isLoggedIn(gift.receiver))
        refuse("receiver is not a logged-in player", transceiverId);
    else if (gift.receiver == myPlayerId())
        applyGift(gift); // the host's own player
    else
        sendToTransceiver(gift.receiver, packet);
}

void registerCommandPackets()
{
    registerPacketHandler(MxPacket108::TYPE, handleMoneyPacket);
}
