/// @file Fuzz target: a fort template file, opened and read chunk by chunk as the game
/// reads the local fort (identity, state, core data, badges, territory list, type
/// names, technology, money, deck, then the saved squids of every territory and the
/// chaff, created on the board); and the same bytes as the stripped image a battle
/// peer sends, checked whole before it may replace the chunks of an open fort.
#include "game_support.h"

#include "core/MemStream.h"
#include "core/fortIdentity.h"
#include "core/state.h"
#include "world/template.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    fuzzgame::loadSourceTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    fuzzgame::freshFortBoard();
    closeAllTemplates();
    Template& fort = templateSlot(1);
    fort.readOnly = true; // read as the game reads it; never written back here
    if (fort.open(fuzzgame::writeInput("d\\fuzz.fort", data, size)))
    {
        int subId = 0;
        char name[64];
        fort.readSubscriber(subId, name, sizeof name);
        fort.getSubscriberName(name, sizeof name);
        fort.getState();
        fort.readMission();
        fort.readCoreData();
        fort.readBadges();
        Terr list[NUM_TERRITORIES];
        fort.readTerrList(list);
        fort.readTechnology();
        fort.readMoney();
        fort.readDeck();
        fort.readTerritories(0, NUM_TERRITORIES);
        MemStream image;
        fort.serialize(image);
    }
    closeAllTemplates();

    // Into the same board, as a battle receives a peer's fort after its own.
    inFortMode = 0;
    inBattleMode = 1;
    Template& mine = templateSlot(1);
    mine.create("d\\mine.fort", true);
    if (mine.loadStrippedImage(data, static_cast<int>(size)))
    {
        mine.readTerritories(0, NUM_TERRITORIES);
        MemStream out;
        mine.makeStrippedImage(out);
    }
    closeAllTemplates();
    inBattleMode = 0;
    return 0;
}
