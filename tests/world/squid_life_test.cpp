/// @file The life of a squid: creation hooks, destroy order and transmission decisions,
/// damage, owner changes, menu commands and the per-type counts they keep.
#include "squid_fixture.h"
#include "core/InputEvent.h"
#include "core/debugFlags.h"
#include "core/state.h"
#include "net/Player.h"

using namespace squidtest;

namespace
{

/// Records every record it is asked to write and every container destroy it is told of.
struct Recorder : MainSquid
{
    // One entry of a log shared by two classes: RecordingForm adds its own destroys with kind -3
    // and listFlags 0.
    struct Event
    {
        int sid;
        int kind; ///< -2 destroy, 0 state
        int popFlags;
        int listFlags;
    };
    // Static, so the entries can still be read after the squids that wrote them are freed.
    static inline std::vector<Event> records;
    static inline std::vector<std::pair<int, int>> containerDestroys; ///< (sid, container)

    int writeStatePacket(uint8_t* buffer, int full) override
    {
        // The flags are copied at the moment of writing because some, such as xmitJustCreatedFlag,
        // are cleared again by the time popTo returns.
        records.push_back({getSid(), 0, 0, listFlags});
        return 0;
    }
    int writeDestroyPacket(uint8_t* buffer, int arg, int popFlags) override
    {
        records.push_back({getSid(), -2, popFlags, listFlags});
        return 0;
    }
};

/// A contained squid that takes itself out when its container goes.
struct SelfDestroyingForm : FormSquid
{
    static inline int destroys = 0;
    // The form unlinks itself while the container is still going through its contents, so that
    // walk must not rely on the form still being there afterwards.
    void onContainerDestroy(int containerSid) override { destroySquid(0); }
    void onDestroy(int popFlags) override
    {
        ++destroys;
        FormSquid::onDestroy(popFlags);
    }
};

// Logs both steps of its end, first the notice from the container and then its own destroy, and
// stays in place until the container destroys it.
struct RecordingForm : FormSquid
{
    void onContainerDestroy(int containerSid) override
    {
        Recorder::containerDestroys.push_back({getSid(), containerSid});
    }
    void onDestroy(int popFlags) override
    {
        Recorder::records.push_back({getSid(), -3, popFlags, 0});
        FormSquid::onDestroy(popFlags);
    }
};

class SquidLife : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        Recorder::records.clear();
        Recorder::containerDestroys.clear();
        // These must be set before a test makes its first squid, since createSquid takes the class
        // from the factory.
        setSquidFactory(tDude, &buildSquidClass<Recorder>);
        setSquidFactory(dependFormType, &buildSquidClass<RecordingForm>);
        setSquidFactory(gumpFormType, &buildSquidClass<SelfDestroyingForm>);
        SelfDestroyingForm::destroys = 0;
    }
    void TearDown() override
    {
        // Undoes the factories from SetUp: the form types get their usual classes back and the
        // dude type its default one, so later tests are not logged.
        registerFormFactories();
        setSquidFactory(tDude, nullptr);
        SquidTest::TearDown();
    }
    int countRecords(int sid, int kind) const
    {
        int n = 0;
        // Each comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : Recorder::records)
            n += e.sid == sid && e.kind == kind;
        return n;
    }
};

TEST_F(SquidLife, CreationHookTakesDepthAndHitPointsFromTheType)
{
    // The depth has to be on the type before the squid is made, as the hook copies it at creation.
    // The 20 hit points come from the fixture, and without a pop the squid stays void.
    getType(tDude)->depth = -20;
    MainSquid* m = make(tDude);
    EXPECT_EQ(m->depth, -20);
    EXPECT_EQ(m->hitPoints, 20);
    EXPECT_EQ(m->owner, 0);
    EXPECT_TRUE(m->isVoid());
    EXPECT_FALSE(m->isInWorld());
}

TEST_F(SquidLife, DestroyTakesContentsFirstAndNeverTwice)
{
    MainSquid* carrier = popNew(tDude, 20.5f, 20.5f);
    Squid* a = createSquid(dependFormType, allocSERVER);
    Squid* b = createSquid(gumpFormType, allocSERVER);
    Squid* c = createSquid(dependFormType, allocSERVER);
    const int carrierSid = carrier->getSid();
    const int aSid = a->getSid(), bSid = b->getSid(), cSid = c->getSid();
    a->insertInto(carrierSid, 0);
    b->insertInto(carrierSid, 0);
    c->insertInto(carrierSid, 0);
    // Drops the state record of the carrier's pop, leaving only what the destroy writes.
    Recorder::records.clear();

    carrier->destroySquid(0);
    // Contents in list order (c, b, a), each told of the container, each destroyed silently.
    std::vector<std::pair<int, int>> told = {{cSid, carrierSid}, {aSid, carrierSid}};
    // The middle form is missing from this list because its class destroys itself on the notice
    // instead of logging it.
    EXPECT_EQ(Recorder::containerDestroys, told);
    EXPECT_EQ(SelfDestroyingForm::destroys, 1) << "the self-destroying form went once";
    for (int sid : {aSid, cSid})
    {
        bool found = false;
        for (const auto& e : Recorder::records)
            if (e.sid == sid && e.kind == -3)
            {
                found = true;
                EXPECT_TRUE(e.popFlags & pfDONT_TRANSMIT);
            }
        EXPECT_TRUE(found) << sid;
    }
    // The contents were silent, so the carrier's single destroy record has to stand for all of
    // them.
    EXPECT_EQ(countRecords(carrierSid, -2), 1);
    for (int sid : {carrierSid, aSid, bSid, cSid})
        EXPECT_TRUE(getSquid(sid)->isFree()) << sid;

    int before = static_cast<int>(Recorder::records.size());
    // The slot is already free; a second destroy must return without writing a record or touching
    // the indexes.
    getSquid(carrierSid)->destroySquid(0);
    EXPECT_EQ(static_cast<int>(Recorder::records.size()), before);
    EXPECT_TRUE(indexesMatchRecount());
}

TEST_F(SquidLife, TransmissionDecisionsByMachineAndSid)
{
    struct Case
    {
        int serverFlag;
        int allocFlags;
        int popFlags;
        int stateRecords; ///< at the first pop
        int destroyRecords;
    };
    const Case cases[] = {
        {1, allocSERVER, 0, 1, 1},              // the game server's own squid
        {1, allocCLIENT, 0, 0, 0},              // client sids are never sent
        {1, allocSERVER, pfDONT_TRANSMIT, 0, 0}, // suppressed
        {1, allocPREDICTABLE, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        server = c.serverFlag;
        Recorder::records.clear();
        MainSquid* m = make(tDude, c.allocFlags);
        const int sid = m->getSid();
        m->popTo(5.5f, 5.5f, c.popFlags);
        EXPECT_EQ(countRecords(sid, 0), c.stateRecords) << "alloc " << c.allocFlags;
        if (c.stateRecords)
        {
            EXPECT_TRUE(Recorder::records[0].listFlags & xmitJustCreatedFlag) << "a first pop marks a creation";
        }
        // The creation mark must be gone after the first pop even when nothing was sent, or a
        // later pop would pass for a creation.
        EXPECT_FALSE(m->listFlags & xmitJustCreatedFlag);
        m->depop(0);
        Recorder::records.clear();
        m->popTo(6.5f, 6.5f, c.popFlags);
        if (c.stateRecords)
        {
            ASSERT_EQ(countRecords(sid, 0), 1);
            EXPECT_FALSE(Recorder::records[0].listFlags & xmitJustCreatedFlag) << "a later pop is no creation";
        }
        Recorder::records.clear();
        m->destroySquid(c.popFlags);
        EXPECT_EQ(countRecords(sid, -2), c.destroyRecords) << "alloc " << c.allocFlags;
        for (const auto& e : Recorder::records)
        {
            if (e.kind == -2)
            {
                // In the cases that write a destroy record the caller passed 0, so destroySquid
                // must add this flag itself. Without it a client would refuse the destroy.
                EXPECT_TRUE(e.popFlags & pfSERVER_POP);
            }
        }
        EXPECT_TRUE(getSquid(sid)->isFree());
    }
}

TEST_F(SquidLife, AClientLeavesServerSquidsToTheServersRecord)
{
    server = 0;
    // Sets up a squid under a server sid on a machine that is not the server, as if the server had
    // announced it.
    Squid* s = takeServerSid(tDude, 8000);
    s->asMainSquid()->popTo(9.5f, 9.5f, pfSERVER_POP);
    // Without pfSERVER_POP the client has no right to remove this squid, so the call has to leave
    // it fully alive and able to take the real destroy later.
    s->destroySquid(0);
    EXPECT_FALSE(s->isDead()) << "a refused destroy leaves no dead mark";
    EXPECT_FALSE(s->isFree());
    s->destroySquid(pfSERVER_POP);
    EXPECT_TRUE(getSquid(8000)->isFree()) << "the server's destroy record removes it";
    EXPECT_TRUE(indexesMatchRecount());
}

TEST_F(SquidLife, DamageDestroysOnlyOnTheGameServer)
{
    MainSquid* m = popNew(tResidence, 30.5f, 30.5f);
    EXPECT_EQ(m->hitPoints, 100);
    // The result is 1 while the squid survives and 0 once the damage has destroyed it. Here 100 -
    // 30 leaves 70.
    EXPECT_EQ(m->takeDamage(30, 3, 0), 1);
    EXPECT_EQ(m->hitPoints, 70);

    server = 0;
    // 500 is far more than the 70 left, but off the server the hit points stop at 1.
    EXPECT_EQ(m->takeDamage(500, 3, 0), 1);
    EXPECT_EQ(m->hitPoints, 1) << "a client never destroys";

    m->hitPoints = 50;
    InputEvent inflict;
    inflict.code = cmdInflictDamage;
    EXPECT_EQ(m->doMenuCommand(inflict), 1);
    EXPECT_EQ(m->hitPoints, 1);

    server = 1;
    const int sid = m->getSid();
    m->stateFlags |= sfABSTRACT;
    EXPECT_EQ(m->takeDamage(500, 3, 0), 1) << "abstract squids ignore damage";
    m->stateFlags &= ~sfABSTRACT;
    debugNoDamage = 1;
    EXPECT_EQ(m->takeDamage(500, 3, 0), 1);
    debugNoDamage = 0;
    EXPECT_EQ(m->hitPoints, 1) << "while the no-damage debug flag is set damage does nothing";
    // With both protections off and the server flag back, the same 500 points destroy the squid,
    // so only the sid saved earlier may be used from here on.
    EXPECT_EQ(m->takeDamage(500, 3, 0), 0);
    EXPECT_TRUE(getSquid(sid)->isFree());
}

TEST_F(SquidLife, AnOwnerOutsideThePlayerRangeChangesNothing)
{
    MainSquid* m = popNew(tDude, 12.5f, 12.5f);
    m->setOwner(3);
    // The value 255 would fit in a byte and -1 would turn into 255 if cast to one, so the range
    // has to be checked before the owner is stored.
    const int ids[] = {9, 40, -1, 255};
    for (int id : ids)
    {
        m->setOwner(id);
        EXPECT_EQ(m->owner, 3) << id;
    }
    m->setOwner(0);
    EXPECT_EQ(m->owner, 0);
    inMetamapMode = 1;
    m->setOwner(39);
    EXPECT_EQ(m->owner, 39);
    // Zero is a valid owner in the normal mode, as shown above, but is refused in the metamap, so
    // 39 stays.
    m->setOwner(0);
    EXPECT_EQ(m->owner, 39) << "metamap owners are 1..39";
    inMetamapMode = 0;
}

TEST_F(SquidLife, CountsFollowFirstPopsAndDestroys)
{
    const int me = myPlayerId();
    // Any player but the local one: 3 if the local player is 2, otherwise 2.
    const int other = me == 2 ? 3 : 2;
    MainSquid* mine = make(tResidence);
    // The owner must be set before the first pop, because that is when the squid is counted.
    mine->owner = static_cast<uint8_t>(me);
    mine->popTo(40.5f, 40.5f, 0);
    MainSquid* theirs = make(tResidence);
    theirs->owner = static_cast<uint8_t>(other);
    theirs->popTo(50.5f, 40.5f, 0);
    MainSquid* ghost = make(tResidence);
    ghost->owner = static_cast<uint8_t>(me);
    ghost->stateFlags |= sfABSTRACT;
    ghost->popTo(60.5f, 40.5f, 0);

    // The built and created counts cover only the local player's squid, while the live count takes
    // both owners. The abstract ghost is in none of them.
    EXPECT_EQ(getBuiltTypeCount(tResidence), 1);
    EXPECT_EQ(getCreatedTypeCount(tResidence), 1);
    EXPECT_EQ(getLiveTypeCount(tResidence), 2);

    // Moves are not first pops.
    mine->depop(0);
    mine->popTo(41.5f, 40.5f, 0);
    EXPECT_EQ(getLiveTypeCount(tResidence), 2);

    ghost->destroySquid(0);
    EXPECT_EQ(getLiveTypeCount(tResidence), 2);
    mine->destroySquid(0);
    // A destroy lowers the built count and the live count, but the created count is a running
    // total and stays at 1.
    EXPECT_EQ(getBuiltTypeCount(tResidence), 0);
    EXPECT_EQ(getCreatedTypeCount(tResidence), 1);
    EXPECT_EQ(getLiveTypeCount(tResidence), 1);
    theirs->destroySquid(0);
    EXPECT_EQ(getLiveTypeCount(tResidence), 0);
    // The only count left for this type is the created one, so the sum for its genus is 1. Genus 0
    // matches nothing.
    EXPECT_EQ(sumTypeCounts(gRESIDENCE), 1);
    EXPECT_EQ(sumTypeCounts(0), 0);
}

TEST_F(SquidLife, LevelsAndMenuCommands)
{
    MainSquid* m = popNew(tDude, 14.5f, 14.5f);
    for (int n = 0; n < 8; ++n)
    {
        m->setLevel(n);
        EXPECT_EQ(m->getLevel(), n);
        // The level shares listFlags with other bits, so the low five must still be clear after
        // each change.
        EXPECT_EQ(m->listFlags & 0x1F, 0) << "the level keeps the other list flags";
    }
    // One past the highest level leaves 7; keeping only the low three bits of 8 would have given
    // 0.
    m->setLevel(8);
    EXPECT_EQ(m->getLevel(), 7);

    InputEvent makeMine;
    makeMine.code = cmdMakeMine;
    EXPECT_EQ(m->doMenuCommand(makeMine), 1);
    EXPECT_EQ(m->owner, myPlayerId());
    InputEvent unknown;
    unknown.code = 0x03000000 + 99;
    EXPECT_EQ(m->doMenuCommand(unknown), 0);
    InputEvent destroy;
    // The command is still recognised with this extra bit set in its code.
    destroy.code = cmdDestroyPiece | 0x01000000;
    // Taken now because the command frees the squid.
    const int sid = m->getSid();
    EXPECT_EQ(m->doMenuCommand(destroy), 1);
    EXPECT_TRUE(getSquid(sid)->isFree());
}

} // namespace
