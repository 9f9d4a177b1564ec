/// @file Outposts claim their island: the player with the most outposts and temples on an
/// island owns its isles, a tie or none leaves it to nobody, and a destroyed outpost
/// gives its island back to the count of the others.
#include "world/island_fixture.h"

#include "pieces/vortex.h"
#include "pieces/workshop.h"
#include "world/RiftTypeNumbers.h"
#include "world/graph.h"

#include <vector>

namespace
{

using namespace islandtest;

class OutpostTest : public IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        graphsInUse = 0;
        defineType(outpostType, gFACTORY, 0, 1, 1);
        defineType(dudeType, gGUY, 0, 1, 1);
        registerWorkshopClasses();
        outpostList.clear();
        vortexList.clear();
        layRows(20, 20, {"AAAA", "AAAA", "AAAA", "AAAA"});
        layRows(40, 20, {"AAAA", "AAAA", "AAAA", "AAAA"});
        islandList.addIsland(0, -1);
        ASSERT_EQ(islandList.buildFromIsles(), 2);
    }
    void TearDown() override
    {
        outpostList.clear();
        vortexList.clear();
        graphsInUse = 1;
        IslandBoardTest::TearDown();
    }
    MainSquid* outpost(int owner, int tx, int ty)
    {
        MainSquid* m = make(outpostType, allocSERVER);
        m->setOwner(owner);
        m->popTo(float(tx), float(ty), pfCREATE);
        return m;
    }
    static int ownerOf(int tx, int ty) { return islandList.getIsleOwnerAtCell(tx, ty); }
};

TEST_F(OutpostTest, TheMostOutpostsAndTemplesOnAnIslandGiveItItsOwnerAndATieNobody)
{
    struct Case
    {
        const char* what;
        std::vector<int> outposts; ///< owners, one tile apart on the first island
        int temple;                ///< owner of a temple there, 0 none
        int owner;
    } cases[] = {
        {"one outpost", {2}, 0, 2},
        {"a tie of two", {2, 3}, 0, 0},
        {"two against one", {2, 3, 3}, 0, 3},
        {"a temple counts as one", {2}, 3, 0},
        {"a temple and an outpost", {2, 3}, 3, 3},
        {"an outpost of nobody", {0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<MainSquid*> made;
        if (c.temple)
        {
            MainSquid* t = make(dudeType, allocSERVER);
            t->setOwner(c.temple);
            t->popTo(23.0f, 23.0f, 0);
            vortexList.add(t->getSid());
            made.push_back(t);
        }
        int tx = 20;
        for (int owner : c.outposts)
            made.push_back(outpost(owner, tx++, 21));
        EXPECT_EQ(ownerOf(22, 22), c.owner);
        EXPECT_EQ(ownerOf(42, 22), 0) << "the other island stays";
        EXPECT_EQ(outpostList.count, int(c.outposts.size()));
        for (MainSquid* m : made)
            m->destroySquid(0);
        vortexList.clear();
        EXPECT_EQ(outpostList.count, 0);
        EXPECT_EQ(ownerOf(22, 22), 0) << "nothing left to claim it";
    }

    // A destroyed outpost leaves the island to the others' count.
    MainSquid* a = outpost(2, 40, 21);
    outpost(3, 41, 21);
    outpost(3, 42, 21);
    EXPECT_EQ(ownerOf(43, 23), 3);
    outpost(2, 43, 21);
    EXPECT_EQ(ownerOf(43, 23), 0);
    a->destroySquid(0);
    EXPECT_EQ(ownerOf(43, 23), 3);
    EXPECT_EQ(outpostList.count, 3);
}

} // namespace
