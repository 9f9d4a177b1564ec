/// @file The money transfer between players (packet 108): sending it, and receiving it
/// with its sender, kind, receiver and amount checked.
#include "core/UserInput.h"

#include "core/state.h"
#include "core/trace.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/packetCatalogue.h"
#include "net/mxtrans.h"
#include "pieces/money.h"
#include "ui/ui.h"

namespace
{

struct MoneyTransfer
{
    int receiver, sender, kind;
    int32_t amount;
};

MoneyTransfer readTransfer(const MxPacket108& p)
{
    return MoneyTransfer{p.recipient(), p.sender(), p.kind(), p.amount()};
}

void apply(const MoneyTransfer& transfer)
{
    addMoney(static_cast<float>(transfer.amount));
    if (transfer.kind == MONEY_GIFT)
        showNetMessage(NET_MESSAGE_MONEY_RECEIVED, transfer.sender, 1, 0);
}

void refuse(const char* why, int transceiverId, const MoneyTransfer* transfer)
{
    if (transfer)
        trace(19, "Money packet from connection %d refused: %s (to %d from %d, kind %d, amount %d).\n", transceiverId,
              why, transfer->receiver, transfer->sender, transfer->kind, transfer->amount);
    else
        trace(19, "Money packet from connection %d refused: %s.\n", transceiverId, why);
}

bool isRealPlayer(int id)
{
    return id >= FIRST_REAL_PLAYER && id <= LAST_REAL_PLAYER;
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
        refuse("wrong length", transceiverId, nullptr);
        return;
    }
    const MoneyTransfer transfer = readTransfer(MxPacket108(packet));
    if (transfer.amount <= 0 || transfer.amount > MAX_MONEY_TRANSFER)
    {
        refuse("the amount is not one a player can give", transceiverId, &transfer);
        return;
    }
    if (transfer.kind != MONEY_GIFT && transfer.kind != MONEY_REFUND)
    {
        refuse("unknown kind", transceiverId, &transfer);
        return;
    }
    if (transceiverId == GAME_SERVER_ID)
    {
        // A client takes transfers only from its game server, and only those for it; it
        // has no players of its own to forward any other to.
        if (transfer.receiver != myPlayerId())
            refuse("not for this player", transceiverId, &transfer);
        else
            apply(transfer);
        return;
    }
    if (!isRealPlayer(transceiverId) || !server)
    {
        refuse("not from a player of this game server", transceiverId, &transfer);
        return;
    }
    // Only the game server refunds: a player may only give, in its own name.
    if (transfer.kind != MONEY_GIFT)
        refuse("a player may only give", transceiverId, &transfer);
    else if (transfer.sender != transceiverId)
        refuse("sender is not the connection's player", transceiverId, &transfer);
    else if (!isRealPlayer(transfer.receiver) || !isLoggedIn(transfer.receiver))
        refuse("receiver is not a logged-in player", transceiverId, &transfer);
    else if (transfer.receiver == myPlayerId())
        apply(transfer); // the host's own player
    else
        sendToTransceiver(transfer.receiver, packet);
}
