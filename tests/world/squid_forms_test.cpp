/// @file Form squids and contained lists: content slots, depend links, process forms and
/// the queries over a squid's contents.
#include "squid_fixture.h"

using namespace squidtest;

namespace
{

// Records each watched event instead of acting on it. The list is static so that it can be read
// whatever becomes of the squid, which is why each test must start by clearing it.
struct Watcher : MainSquid
{
    static inline std::vector<std::pair<int, int>> events; ///< (watched, form)
    void onWatchedEvent(int watchedSid, int dependFormSid) override { events.push_back({watchedSid, dependFormSid}); }
};

class SquidForms : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        Watcher::events.clear();
    }

    /// The contained list of a squid, head first, checked for consistent back links.
    static std::vector<int> listOf(int sid)
    {
        // Every node is checked on the way: its prevSid must name the node just visited (0 at the
        // head), its parentSid the container, and it must count itself as contained.
        std::vector<int> out;
        int prev = 0;
        for (int c = getSquid(sid)->head; c != 0; c = getSquid(c)->next)
        {
            EXPECT_EQ(getSquid(c)->prevSid, prev) << "back link of " << c;
            EXPECT_EQ(getSquid(c)->parentSid, sid);
            EXPECT_TRUE(getSquid(c)->isContained());
            out.push_back(c);
            prev = c;
            // A damaged list could loop for ever, so the walk gives up after 101 entries and the
            // comparison in the caller fails instead of hanging.
            if (out.size() > 100)
                break;
        }
        return out;
    }

    // Slots in the order of the given sids, not in list order, so callers can check each form by
    // name.
    static std::vector<int> slotsOf(const std::vector<int>& sids)
    {
        std::vector<int> out;
        for (int s : sids)
            out.push_back(getContentForm(s)->slot);
        return out;
    }
};

TEST_F(SquidForms, ContentFormsTakeTheFirstFreeSlotOfTheirKind)
{
    MainSquid* carrier = popNew(tDude, 20.5f, 20.5f);
    const int c = carrier->getSid();
    int a = carrier->addContainedType(tIsle, 0, 0, 0, 0);
    int b = carrier->addContainedType(tIsle, 0, 0, 0, 0);
    int d = carrier->addContainedType(tIsle, 0, 0, 0, 0);
    EXPECT_EQ(listOf(c), (std::vector<int>{a, b, d}));
    EXPECT_EQ(slotsOf({a, b, d}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(getContentForm(a)->contentFlags, CFF_WHOLE) << "flags 0 mean the default";

    // Taking out the middle form frees slot 1. The next form of that kind fills the gap and is
    // linked between its neighbours, so the list follows slot order rather than the order of
    // insertion.
    getSquid(b)->destroySquid(0);
    EXPECT_EQ(listOf(c), (std::vector<int>{a, d}));
    int e = carrier->addContainedType(tIsle, 0, 0, 0, 0);
    EXPECT_EQ(listOf(c), (std::vector<int>{a, e, d}));
    EXPECT_EQ(getContentForm(e)->slot, 1);

    // Another kind numbers its own slots; the temporary bits do not make a kind.
    int other = carrier->addContainedType(tIsle, 0, CFF_CARGO, 0, 0);
    // The kind comes from the flags without CFF_NEW, and the content type plays no part: this
    // bridge shares the numbering of the three islands in slots 0 to 2 and so gets 3.
    int sameKind = carrier->addContainedType(tBridge, 0, CFF_WHOLE | CFF_NEW, 0, 0);
    EXPECT_EQ(getContentForm(other)->slot, 0);
    EXPECT_EQ(getContentForm(sameKind)->slot, 3);

    // A 0 for the flags or the type matches anything. Four islands are counted here, three whole
    // ones and the cargo one, while the bridge is left out.
    EXPECT_EQ(carrier->countContainedType(0, tIsle), 4);
    EXPECT_EQ(carrier->countContainedType(CFF_CARGO, 0), 1);
    // The last argument is a zero-based index among the matches in list order. With four islands,
    // index 4 is past the end and gives 0, but with no filter the same index reaches the fifth
    // form, the bridge.
    EXPECT_EQ(carrier->findContainedType(0, tIsle, 1), e);
    EXPECT_EQ(carrier->findContainedType(CFF_CARGO, tIsle, 0), other);
    EXPECT_EQ(carrier->findContainedType(0, tIsle, 4), 0);
    EXPECT_EQ(carrier->findContainedTypeNum(0, 0, 4), tBridge);
    EXPECT_TRUE(carrier->checkForms());

    // Only forms of the given kind go, whatever their content type, so the bridge is destroyed
    // with the islands and the cargo form stays.
    Squid::destroyContents(c, CFF_WHOLE);
    EXPECT_EQ(listOf(c), (std::vector<int>{other}));
}

TEST_F(SquidForms, ContentTypesFromRecordsAreChecked)
{
    MainSquid* carrier = popNew(tDude, 20.5f, 20.5f);
    // A refused type gives sid 0 and must leave nothing linked in the carrier, which the check of
    // head confirms after the loop.
    for (int bad : {0, -1, int(numTypes), 300})
        EXPECT_EQ(carrier->addContainedType(bad, 0, 0, 0, 0), 0) << bad;
    EXPECT_EQ(carrier->head, 0);
    int sid = carrier->addContainedType(tIsle, 0, 0, 0, 0);
    // Writing the field directly gets past the check in addContainedType, so dump and isAffordable
    // have to cope with a number that has no type behind it.
    getContentForm(sid)->contentType = 9999; // as a damaged record would leave it
    getSquid(sid)->dump();
    EXPECT_EQ(getContentForm(sid)->isAffordable(), 1);
}

TEST_F(SquidForms, AMovedFormLeavesItsOldList)
{
    MainSquid* first = popNew(tDude, 20.5f, 20.5f);
    MainSquid* second = popNew(tDude, 22.5f, 20.5f);
    Squid* g1 = createSquid(gumpFormType, allocSERVER);
    Squid* g2 = createSquid(gumpFormType, allocSERVER);
    g1->insertInto(first->getSid(), 0);
    g2->insertInto(first->getSid(), 0);
    // No removal comes first: insertInto itself has to unlink the form from its old list. A form
    // has one next and one prevSid, so it cannot sit in two lists at once.
    g1->insertInto(second->getSid(), 0);
    EXPECT_EQ(listOf(first->getSid()), (std::vector<int>{g2->getSid()}));
    EXPECT_EQ(listOf(second->getSid()), (std::vector<int>{g1->getSid()}));
}

TEST_F(SquidForms, DestroyingTheWatchedSquidTellsTheWatcherOnce)
{
    // The factory must be set before the squid is made, because it decides which class is built.
    setSquidFactory(tResidence, &buildSquidClass<Watcher>);
    MainSquid* watcher = popNew(tResidence, 30.5f, 30.5f);
    MainSquid* watched = popNew(tDude, 40.5f, 30.5f);
    const int w = watcher->getSid(), d = watched->getSid();
    // The watched sid goes first and the watcher second. Each of the two gets one form in its
    // list, yet hasDepend answers only in the direction of the link.
    addDepend(d, w);
    EXPECT_EQ(hasDepend(d, w), 1);
    EXPECT_EQ(hasDepend(w, d), 0);
    ASSERT_EQ(listOf(w).size(), 1u);
    ASSERT_EQ(listOf(d).size(), 1u);
    // Read before the destroy, since the event must name this form and the list is gone
    // afterwards.
    const int formInWatched = listOf(d)[0];

    watched->destroySquid(0);
    ASSERT_EQ(Watcher::events.size(), 1u);
    EXPECT_EQ(Watcher::events[0], std::make_pair(d, formInWatched));
    EXPECT_TRUE(listOf(w).empty()) << "the partner form went too";
    EXPECT_EQ(getSquid(w)->head, 0);
    // The factory would otherwise go on building Watchers for this type.
    setSquidFactory(tResidence, nullptr);
}

TEST_F(SquidForms, APlaceholderGoesWithTheProcessFormItWatches)
{
    MainSquid* owner = popNew(tDude, 30.5f, 30.5f, allocCLIENT);
    Squid* form = createSquid(processFormType, allocCLIENT);
    form->insertInto(owner->getSid(), 0);
    MainSquid* placeholder = popNew(particlePlaceHolderType, 30.5f, 30.5f, allocCLIENT);
    ASSERT_NE(dynamic_cast<MinimalSquid*>(placeholder), nullptr);
    const int placeholderSid = placeholder->getSid();
    // The watched squid is here itself a contained form. Its end must free the placeholder,
    // whereas in the test above the watcher outlives the squid it watched.
    addDepend(form->getSid(), placeholderSid);
    form->destroySquid(0);
    EXPECT_TRUE(getSquid(placeholderSid)->isFree());
    EXPECT_EQ(owner->head, 0);
    EXPECT_TRUE(indexesMatchRecount());
    EXPECT_EQ(reports(), 0);
}

TEST_F(SquidForms, RemoveDependTakesOnlyTheLinksToThatWatcher)
{
    MainSquid* a = popNew(tDude, 30.5f, 30.5f);
    MainSquid* b = popNew(tDude, 31.5f, 30.5f);
    MainSquid* watched = popNew(tDude, 40.5f, 30.5f);
    addDepend(watched->getSid(), a->getSid());
    addDepend(watched->getSid(), b->getSid());
    // The argument order is the reverse of addDepend: the watcher comes first, then the watched
    // squid.
    removeDepend(a->getSid(), watched->getSid(), 0);
    EXPECT_EQ(hasDepend(watched->getSid(), a->getSid()), 0);
    EXPECT_EQ(hasDepend(watched->getSid(), b->getSid()), 1);
    EXPECT_TRUE(listOf(a->getSid()).empty());
    EXPECT_EQ(listOf(watched->getSid()).size(), 1u);

    // Nothing happens on a dead watched squid.
    watched->listFlags |= lfDEAD;
    // The dead mark is set by hand only around this call, so the link to b must still be there
    // once it is cleared.
    removeDepend(b->getSid(), watched->getSid(), 0);
    watched->listFlags &= ~lfDEAD;
    EXPECT_EQ(hasDepend(watched->getSid(), b->getSid()), 1);
}

TEST_F(SquidForms, ProcessFormsCarryTheirPidAndType)
{
    MainSquid* owner = popNew(tDude, 30.5f, 30.5f);
    Squid* s = createSquid(processFormType, allocSERVER);
    auto* form = dynamic_cast<ProcessForm*>(s);
    ASSERT_NE(form, nullptr);
    form->setProcessType(regularProcessType);
    EXPECT_EQ(form->typeNum, regularProcessType);
    // A number that is not a process type is ignored and the earlier type stays.
    form->setProcessType(5);
    EXPECT_EQ(form->typeNum, regularProcessType) << "only process types";
    form->pid = 12;
    form->attach(owner->getSid(), 0);
    EXPECT_EQ(listOf(owner->getSid()), (std::vector<int>{form->getSid()}));
    EXPECT_EQ(form->getProcess(), nullptr) << "no kernel process with that pid";
}

TEST_F(SquidForms, ContentFormPeriodicCallbackPutsItselfBack)
{
    MainSquid* carrier = popNew(tDude, 20.5f, 20.5f);
    int sid = carrier->addContainedType(tIsle, 0, CFF_WHOLE | CFF_UNAVAILABLE, 0, 0);
    ContentForm* f = getContentForm(sid);
    // With 0 as second argument the call returns the period it was given, 2.5. With 1 it clears
    // CFF_UNAVAILABLE and returns 0, and the form keeps its place in the list.
    EXPECT_EQ(f->handleMessage(0, 0, 2.5f), 2.5f);
    EXPECT_EQ(f->handleMessage(0, 1, 2.5f), 0.0f);
    EXPECT_EQ(f->contentFlags, CFF_WHOLE);
    EXPECT_EQ(listOf(carrier->getSid()), (std::vector<int>{sid}));

    for (int flags : {CFF_WHOLE, CFF_TECHNOLOGY, CFF_PRODUCT, CFF_CARGO, CFF_TELEPORT})
    {
        f->contentFlags = static_cast<uint16_t>(flags);
        // A kind is expected to be saved when it has a bit of the mask 0x34; the result is
        // compared as exactly 1 or 0.
        EXPECT_EQ(f->isSaved(), (flags & 0x34) ? 1 : 0) << flags;
    }
    int before = reports();
    f->contentFlags = CFF_WORLD | CFF_WHOLE;
    f->isSaved();
    EXPECT_GT(reports(), before) << "a world form is reported when saved";
}

} // namespace
