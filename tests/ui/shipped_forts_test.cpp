/// @file The forts the lessons begin on, as the data set ships them: each read through the
/// game's own fort reader, its home territory's squids made, and what a lesson needs
/// found among them.
#include "dataset_harness.h"

#include "core/state.h"
#include "units/mission.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <string>

namespace
{

class ShippedMissionsForts : public uitest::DataSetHarness
{
protected:
    void TearDown() override
    {
        // The squids go as the game removes them (hash, lists, timers): a test that
        // later writes a fort must not meet them.
        forEachSquidEntry([](int, Squid& squid) {
            if (!squid.isFree() && squid.asMainSquid())
                squid.destroySquid(0);
        });
        reader.close();
        dropTypeConversion();
        inMission = 0;
        server = 0;
        templateSquidMode = 0;
        templateChunkVersion = TEMPLATE_CHUNK_VERSION;
        uitest::DataSetHarness::TearDown();
    }

    /// The squids of the fort's home territory, made at their places as a battle reads
    /// them (owners as the records give them); answers false when the fort or its
    /// territory cannot be read.
    bool readHomeSquids(const std::string& fort)
    {
        Template& t = reader;
        t.readOnly = true;
        if (!t.open(("d/" + fort + ".fort").c_str()))
            return ADD_FAILURE() << "not opened", false;
        Section* s = t.file->selectSection("Terr00", true);
        if (!s || s->isEmpty())
            return ADD_FAILURE() << "no territory", false;
        t.loadTypeConversion();
        inMission = 1;
        server = 1; // as the game server makes a battle's squids
        templateChunkVersion = s->stream.readByte();
        templateSquidMode = 1;
        // Every cell's squids at one cell inside the board: only what they are counts here.
        while (s->stream.remaining())
            if (!readChunkCell(s->stream, 16, 16, 1))
                return ADD_FAILURE() << "broken at " << s->stream.pos, false;
        return true;
    }

    /// The squids made of the genus, and those of them that owner has.
    std::pair<int, int> count(uint32_t genus, int owner)
    {
        int all = 0, owned = 0;
        forEachSquidEntry([&](int, Squid& squid) {
            const MainSquid* m = squid.asMainSquid();
            if (!m || m->getType() <= 0 || !(m->getGenus() & genus))
                return;
            ++all;
            owned += m->getOwner() == owner;
        });
        return {all, owned};
    }

    Template reader; ///< a slot of no player's: the players' slots stay as they were
};

/// One lesson a run, each in a board of its own.
class ShippedMissionsLessonForts : public ShippedMissionsForts, public ::testing::WithParamInterface<int>
{
};

TEST_P(ShippedMissionsLessonForts, GiveThePlayerAPriestAndResidences)
{
    const std::string fort = "Lesson" + std::to_string(GetParam());
    ASSERT_TRUE(readHomeSquids(fort));
    EXPECT_EQ(count(gPRIEST, 1), std::make_pair(1, 1)) << "one priest, the player's";
    const auto [residences, own] = count(gRESIDENCE, 1);
    EXPECT_GE(residences, 1);
    EXPECT_EQ(own, residences) << "every residence the player's";
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, ShippedMissionsLessonForts, ::testing::Range(1, 7));

} // namespace
