/// @file The money gift between players (packet 108): sending it, and receiving it
/// with its sender, receiver and amount checked.
#include "core/UserInput.h"

#include "core/pending.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"

namespace
{

struct MoneyGift
{
    int receiver, sender, flag;
    int32_t amount;
};

MoneyGift readGift(const uint8_t* p)
{
    const uint32_t amount = p[7] | p[8] << 8 | p[9] << 16 | static_cast<uint32_t>(p[10]) << 24;
    return MoneyGift{p[4], p[5], p[6], static_cast<int32_t>(amount)};
}

void applyGift(const MoneyGift& gift)
{
    addMoney(static_cast<float>(gift.amount));
    if (gift.flag == 0)
        showNetMessage(4, gift.sender, 1, 0);
}

void refuse(const char* why, int transceiverId)
{
    trace(19, "Money packet from connection %d refused: %s.\n", transceiverId, why);
}

void onMoneyPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    handleMoneyPacket(transceiverId, packet->bytes(), packet->length());
}

} // namespace

void sendMoneyPacket(int receiver, int sender, int flag, int amount)
{
    uint8_t buffer[MONEY_PACKET_LENGTH];
    initPacket(MONEY_PACKET_TYPE, MONEY_PACKET_LENGTH, packetVersion(MONEY_PACKET_TYPE).version,
                                  MONEY_PACKET_LENGTH, buffer);
    buffer[4] = static_cast<uint8_t>(receiver);
    buffer[5] = static_cast<uint8_t>(sender);
    buffer[6] = static_cast<uint8_t>(flag);
    for (int i = 0; i < 4; ++i)
        buffer[7 + i] = static_cast<uint8_t>(static_cast<uint32_t>(amount) >> (8 * i));
    sendPacket(GAME_SERVER_ID, buffer, MONEY_PACKET_LENGTH);
}

void handleMoneyPacket(int transceiverId, const uint8_t* packet, int length)
{
    if (!packet || length != MONEY_PACKET_LENGTH)
    {
        refuse("wrong length", transceiverId);
        return;
    }
    const MoneyGift gift = readGift(packet);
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
    else if (gift.receiver < FIRST_REAL_PLAYER || gift.receiver > LAST_REAL_PLAYER || !playerLoggedIn(gift.receiver))
        refuse("receiver is not a logged-in player", transceiverId);
    else if (gift.receiver == myPlayerId())
        applyGift(gift); // the host's own player
    else
        sendPacket(gift.receiver, packet, length);
}

void registerCommandPackets()
{
    registerPacketHandler(MONEY_PACKET_TYPE, onMoneyPacket);
}
