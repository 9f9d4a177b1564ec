/// @file Island dwellers: the small people who walk between a player's residences and
/// mana producers, pour out of hit pieces, flee explosions and fall off lost ground.
/// They are decoration of this peer only (client sids, never sent, never saved).
#pragma once

#include "world/BoardCoord.h"
#include "world/MainSquid.h"

/// A dweller's tasks: the event codes of its one timer, and its q word.
enum DudeTask : int
{
    TEND_MANA_PRODUCERS = 0x5101, ///< what a dweller does after its pop
    GO_HOME = 0x5102,             ///< walk to a mana producer
    GO_TO = 0x5103,               ///< walk to the owner's nearest residence
    FALL = 0x5104,                ///< come out of the nearest residence and run to where it appeared
    BLEED = 0x5105,               ///< fall off the island and vanish
    RunBurning = 0x5106,          ///< burn for about two seconds and vanish
    SCARED = 0x5107,              ///< run fast to a mana producer
};

/// The timer of a dweller is the regular process whose key has this in its upper bits.
inline constexpr int DUDE_TIMER_KEY = 0x5100;
inline constexpr int DUDE_TIMER_MASK = 0xFFF0;
/// The most dwellers in the world at once.
inline constexpr int DUDE_LIST_CAPACITY = 30;

class Dude : public MainSquid
{
public:
    void postDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    /// Asked at every step of a walk: a dweller on ground that is gone starts to bleed,
    /// one inside a structure burns; either stops the walk.
    int checkHalt() override;
    /// The end of a walk: a dweller tending producers walks on, any other goes in.
    int arrive(int geyserTarget, int receiverTarget) override;
    /// The task step of the timer.
    float handleMessage(int kind, int count, float interval) override;
    int isSaved() override { return 0; }
    void dump() override;

    int task() const { return q; }

private:
    /// The fall off the island, one call of the timer (count c).
    float bleedStep(int c);
    /// The next mana producer by the shared cursor walked to; false when none starts.
    bool walkToNextProducer(bool fast);
    /// Goes: answers what the timer is to answer then.
    float vanish();
};

/// Registers the dweller list (once however often start-up runs) so that every game
/// reset empties it.
void initDudeList();
/// Empties the dweller list (the squid table was cleared without destroy hooks).
void clearDudeList();
/// The number of dwellers in the world.
int liveDudeCount();
/// The dweller at index i of the list (0 outside it).
int dudeAt(int index);

/// Where a dweller stands at a squid; invalidCoord for no squid (callers treat that as
/// a walk that failed).
BoardCoord dudeSpot(int sid);
/// A dweller of the owner at (x, y) with frame 0; 0 while the list is full or when no
/// squid could be made.
int spawnDude(float x, float y, int owner);
/// Gives the dweller a task whose first step comes after delay seconds; nothing for a
/// squid that is no live dweller, and a bleeding dweller keeps bleeding.
void setDudeTask(int sid, int task, float delay);
/// Fort mode only, while fewer dwellers live than there are mana producers: a
/// dweller at the squid that walks to a producer.
void spawnDudeGoingHome(int sid);
/// A dweller at a random point of the squid's footprint that walks to a residence
/// after index x 0.1 s.
void spawnDudeGoingTo(int sid, int index);
/// A dweller at the squid that runs out of the nearest residence to it after
/// index x 0.7 s.
void spawnFallingDude(int sid, int index);
/// The dwellers within 4 tiles of a board point catch fire and run for a residence.
void scareDudesNear(float x, float y);
/// Starts a walk of the dweller to (x, y), fast at double speed; answers 1 when it
/// started or the dweller already walks there, 0 when it failed.
int walkTo(int sid, float x, float y, int fast);
/// walkTo the dweller's spot at the squid; 0 for a squid that is not live.
int walkToSquid(int sid, int targetSid, int fast);

/// Registers the dweller class with the type table.
void registerDudeClass();
