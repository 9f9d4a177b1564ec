/// @file The chat tests' battle: the local player "Me" (player 1) with Bob (2) and
/// Alice (3), all logged in and known as contacts, and a chat system in battle mode.
#pragma once

#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/fortIdentity.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/lobbyLists.h"

#include <cstdio>
#include <cstring>

namespace chattest
{

inline constexpr int ME = 100, BOB = 200, ALICE = 300;

inline void setPlayer(int id, const char* name, int subId)
{
    Player& p = *getPlayer(id);
    std::snprintf(p.name, sizeof p.name, "%s", name);
    p.subId = subId;
    p.flags = PF_LOGGED_IN;
}

/// The battle and its chat system, on a configuration that holds an empty chat format.
inline void seatChatBattle()
{
    theConfiguration.append("chatFormat = \"\"");
    initPlayers();
    clearContacts();
    mySubId = ME;
    std::strcpy(mySubHandle, "Me");
    setMyPlayerId(1, 1);
    setPlayer(1, "Me", ME);
    setPlayer(2, "Bob", BOB);
    setPlayer(3, "Alice", ALICE);
    addContact(BOB, "Bob", CONTACT_PRESENT | CONTACT_BATTLE);
    addContact(ALICE, "Alice", CONTACT_PRESENT | CONTACT_ALLY);
    inBattleMode = 1;
    initChatSystem();
}

/// Everything seatChatBattle set, back as a program starts.
inline void leaveChatBattle()
{
    shutdownChatSystem();
    inBattleMode = 0;
    clearContacts();
    mySubId = -1;
    mySubHandle[0] = '\0';
    setMyPlayerId(0, 0);
    initPlayers();
}

} // namespace chattest
