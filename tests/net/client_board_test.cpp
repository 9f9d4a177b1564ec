/// @file The client's mirror taken from packets handed to its handlers: what a good
/// update builds, a table of updates and forms with bad sids, types, owners, positions,
/// frames, containers and senders that change nothing, destroys, and the verification
/// walk over the sids the server skipped.
#include "world/squid_fixture.h"

#include "support/trace_capture.h"

#include "net/ClientBoard.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/squidCoder.h"
#include "display/Renderer.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace squidtest;

namespace
{

/// A snapshot of the table's common fields, to show that nothing changed.
std::vector<uint8_t> tableBytes()
{
    // Slot 0 is left out. The bytes are copied raw, so any change to a common field shows, and a
    // change in the number of slots shows as a different length; fields that only a derived type
    // has are not covered.
    std::vector<uint8_t> out;
    for (int sid = 1; sid < numSquids; ++sid)
    {
        const SquidCommon& c = *getSquid(sid);
        const auto* b = reinterpret_cast<const uint8_t*>(&c);
        out.insert(out.end(), b, b + sizeof(SquidCommon));
    }
    return out;
}

// The packets are built in local buffers and given straight to the handlers, with no connection
// between, so a test chooses the sender simply by passing its id.
class ClientBoardTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        // Done so that updates may name a frame of this type: frame 2 is accepted below, and 250
        // is the one past its end.
        giveAllFrames(tDude);
        // A container of the server's own made before this peer became a client.
        holder = popNew(tResidence, 40.0f, 40.0f);
        // From here on this process is a client; the handlers refuse a full update while server is
        // set.
        server = boss = 0;
        // The tests compare the difference count with absolute numbers, so it must start from
        // nothing each time.
        resetVerification();
        resetCompressionDecoder();
    }

public:
    // These helpers are public because the case table's lambdas call them through a
    // ClientBoardTest reference, which a test class derived from this one couldn't do with
    // protected members.
    void full(int from, uint16_t sid, int type, float x, float y, int owner, uint8_t listFlags = 0, int frame = 0)
    {
        uint8_t buffer[MxSquidUpdate::FIXED_SIZE];
        MxSquidUpdate u(buffer, sizeof buffer);
        SquidUpdate s;
        s.sid = sid;
        s.x = x;
        s.y = y;
        // Type and owner travel as single bytes, so a case can pass bad values only up to 255; a
        // larger one would wrap into another, possibly valid, number.
        s.typeNum = static_cast<uint8_t>(type);
        s.owner = static_cast<uint8_t>(owner);
        s.listFlags = listFlags;
        s.hitPoints = 11;
        s.frame = static_cast<uint8_t>(frame);
        s.stateFlags = 0x80;
        s.writeTo(u);
        handleSquidUpdate(from, nullptr, u.packet());
    }
    void content(int from, uint16_t sid, uint16_t container, uint16_t contentType)
    {
        uint8_t buffer[MxContentFormUpdate::FIXED_SIZE];
        MxContentFormUpdate c(buffer, sizeof buffer);
        c.sid(sid);
        // The quantity of 300 here and the aux of 7 below are fixed so that a test can read them
        // back from the form that was built.
        c.q(300);
        c.contentType(contentType);
        c.contentFlags(CFF_CARGO);
        c.aux(7);
        c.containerSid(container);
        c.value(0);
        c.listFlags(lfCONTAINED | xmitJustCreatedFlag);
        handleContentFormUpdate(from, nullptr, c.packet());
    }
    void depend(uint16_t sid, uint16_t holderSid, uint16_t watcher, uint16_t watched)
    {
        uint8_t buffer[MxDependFormUpdate::FIXED_SIZE];
        MxDependFormUpdate d(buffer, sizeof buffer);
        d.sid(sid);
        d.holderSid(holderSid);
        d.listFlags(lfCONTAINED);
        // A pair is two forms that name each other, each filling one of these two fields and
        // leaving the other 0: 6801 gives 6802 as watched, and 6802 gives 6801 as watcher.
        d.partnerSid(watcher);
        d.partnerHolderSid(watched);
        handleDependFormUpdate(GAME_SERVER_ID, nullptr, d.packet());
    }
    void destroy(uint16_t sid, uint16_t flags = 0)
    {
        uint8_t buffer[MxSquidDestroy::FIXED_SIZE];
        MxSquidDestroy d(buffer, sizeof buffer);
        d.sid(sid);
        d.destroyFlags(flags);
        handleSquidDestroy(GAME_SERVER_ID, nullptr, d.packet());
    }
    void next(uint16_t sid)
    {
        uint8_t buffer[MxVerifyNext::FIXED_SIZE];
        MxVerifyNext v(buffer, sizeof buffer);
        v.sid(sid);
        handleVerifyNext(GAME_SERVER_ID, nullptr, v.packet());
    }

protected:
    MainSquid* holder = nullptr;
};

TEST_F(ClientBoardTest, AFullUpdateBuildsTheServersSquidAtItsSid)
{
    full(GAME_SERVER_ID, 6500, tDude, 12.5f, 20.25f, 3, 0, 2);
    MainSquid* m = getMainSquid(6500);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->isFree() || m->isVoid());
    EXPECT_EQ(m->getType(), tDude);
    EXPECT_EQ(m->x, 12.5f);
    // The pixel position is the tile position times 11, rounded to the nearest: 20.25 * 11 + 0.5
    // is 223.25, stored as 223.
    EXPECT_EQ(m->pixelY, static_cast<uint16_t>(20.25f * 11.0f + 0.5f));
    EXPECT_EQ(m->getOwner(), 3);
    EXPECT_EQ(m->getHitPoints(), 11);
    EXPECT_EQ(m->getFrame(), 2);
    // A second update moves the same squid.
    full(GAME_SERVER_ID, 6500, tDude, 30.0f, 31.0f, 3);
    EXPECT_EQ(getMainSquid(6500)->x, 30.0f);
    EXPECT_EQ(stateRecordTypeBeingApplied(), 0) << "the type being applied is cleared after";
    EXPECT_EQ(reports(), 0);
}

TEST_F(ClientBoardTest, BadUpdatesAndFormsChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int holderSid = holder->getSid();
    // A form of the server's in the holder, and one inside that form.
    content(GAME_SERVER_ID, 6700, static_cast<uint16_t>(holderSid), nuggetType);
    // This makes a chain, the holder containing 6700 and 6700 containing 6701, so that the case
    // that puts 6700 into 6701 would close a loop.
    content(GAME_SERVER_ID, 6701, 6700, nuggetType);
    ASSERT_EQ(getSquid(6701)->getParentSid(), 6700);
    struct Case
    {
        const char* what;
        std::function<void(ClientBoardTest&)> send;
    };
    // Where the sid isn't the point, the full updates use 6501 and most of the content forms 6702,
    // both still free, so an update wrongly taken would fill a slot and show in the snapshot.
    const Case cases[] = {
        {"a client sid", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 5999, tDude, 5, 5, 1); }},
        {"the predictable head", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, FIRST_PREDICTABLE_SID, tDude, 5, 5, 1); }},
        {"a sid past the table", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, NUM_SQUIDS, tDude, 5, 5, 1); }},
        {"sid 65535", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 65535, tDude, 5, 5, 1); }},
        {"type 0", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, 0, 5, 5, 1); }},
        {"a form type", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, contentFormType, 5, 5, 1); }},
        {"a type past the table", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, 250, 5, 5, 1); }},
        {"owner 9", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, tDude, 5, 5, 9); }},
        {"a contained squid", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, tDude, 5, 5, 1, lfCONTAINED); }},
        {"a free squid", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, tDude, 5, 5, 1, lfFREE); }},
        {"x not a number", [nan](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, tDude, nan, 5, 1); }},
        {"a frame past the type's", [](ClientBoardTest& t) { t.full(GAME_SERVER_ID, 6501, tDude, 5, 5, 1, 0, 250); }},
        {"from a player", [](ClientBoardTest& t) { t.full(3, 6501, tDude, 5, 5, 1); }},
        {"on the game server", [](ClientBoardTest& t) {
             server = 1;
             t.full(GAME_SERVER_ID, 6501, tDude, 5, 5, 1);
             // Put back at once, or the later cases would run as the game server and could be
             // refused for that instead of for their own fault.
             server = 0;
         }},
        {"a form into a free slot", [](ClientBoardTest& t) { t.content(GAME_SERVER_ID, 6702, 6999, nuggetType); }},
        {"a form into itself", [](ClientBoardTest& t) { t.content(GAME_SERVER_ID, 6702, 6702, nuggetType); }},
        {"a form into what it holds", [](ClientBoardTest& t) { t.content(GAME_SERVER_ID, 6700, 6701, nuggetType); }},
        {"a form of content type 0", [holderSid](ClientBoardTest& t) {
             // The container is the real holder here, so the content type is the only thing wrong
             // with the form.
             t.content(GAME_SERVER_ID, 6702, static_cast<uint16_t>(holderSid), 0);
         }},
        {"a form past the type table", [holderSid](ClientBoardTest& t) {
             t.content(GAME_SERVER_ID, 6702, static_cast<uint16_t>(holderSid), 999);
         }},
        {"a form at a client sid", [holderSid](ClientBoardTest& t) {
             t.content(GAME_SERVER_ID, 100, static_cast<uint16_t>(holderSid), nuggetType);
         }},
        {"a form from a player", [holderSid](ClientBoardTest& t) {
             t.content(2, 6702, static_cast<uint16_t>(holderSid), nuggetType);
         }},
        {"a depend form held by nothing", [](ClientBoardTest& t) { t.depend(6701, 0, 6702, 0); }},
        {"a depend form with a client partner", [holderSid](ClientBoardTest& t) {
             t.depend(6701, static_cast<uint16_t>(holderSid), 77, 0);
         }},
        {"a destroy of a client sid", [](ClientBoardTest& t) { t.destroy(5); }},
        {"a destroy past the table", [](ClientBoardTest& t) { t.destroy(40000); }},
    };
    for (const Case& c : cases)
    {
        // Taken anew for each case, so one that does change the table fails alone and not every
        // case after it.
        const std::vector<uint8_t> before = tableBytes();
        const int reportsBefore = assertReportCount;
        c.send(*this);
        EXPECT_EQ(tableBytes(), before) << c.what;
        // Bad input from the wire is an expected event, to be dropped quietly; a report here would
        // mean that it had got as far as an internal check.
        EXPECT_EQ(assertReportCount, reportsBefore) << c.what << ": refused without a report";
    }
}

TEST_F(ClientBoardTest, FormsGoIntoTheirContainersAndDestroysTakeThemOut)
{
    const int holderSid = holder->getSid();
    content(GAME_SERVER_ID, 6700, static_cast<uint16_t>(holderSid), nuggetType);
    ContentForm* f = getContentForm(6700);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getParentSid(), holderSid);
    EXPECT_EQ(f->contentType, nuggetType);
    EXPECT_EQ(f->aux, 7);
    EXPECT_EQ(f->getQ(), 300);
    EXPECT_FALSE(f->isVoid());

    full(GAME_SERVER_ID, 6800, tDude, 8.0f, 8.0f, 2);
    // This form names 6802 before that exists, so a form has to be accepted while its partner is
    // still to come; the next line supplies it.
    depend(6801, 6800, 0, 6802);
    depend(6802, static_cast<uint16_t>(holderSid), 6801, 0);
    EXPECT_EQ(getSquid(6801)->getParentSid(), 6800);
    EXPECT_EQ(getSquid(6802)->getParentSid(), holderSid);

    // Capturing starts before the first destroy, so the count of 1 below also shows that a destroy
    // of a live squid traces no such line.
    TraceCapture capture;
    destroy(6800);
    EXPECT_TRUE(getSquid(6800)->isFree());
    EXPECT_TRUE(getSquid(6801)->isFree()) << "the depend pair goes with its holder";
    destroy(6800);
    EXPECT_EQ(capture.linesStartingWith("~rdouble destroy").size(), 1u);
    destroy(6801);
    EXPECT_EQ(capture.linesStartingWith("~rdouble destroy").size(), 1u) << "a depend form's second destroy is quiet";
}

TEST_F(ClientBoardTest, TheWalkChecksTheSidsTheServerSkipped)
{
    full(GAME_SERVER_ID, 6001, tDude, 5.0f, 5.0f, 1);
    full(GAME_SERVER_ID, 6003, tDude, 6.0f, 5.0f, 1);
    // Naming a sid makes its next full update a comparison instead of a change, and verifyingSid
    // stays true until that update has come.
    next(6001);
    ASSERT_TRUE(verifyingSid());
    full(GAME_SERVER_ID, 6001, tDude, 5.0f, 5.0f, 1);
    EXPECT_FALSE(verifyingSid());
    EXPECT_EQ(verifyDifferences(), 0);
    EXPECT_EQ(getMainSquid(6001)->x, 5.0f) << "a compared update is not applied";

    // 6002 and 6004 are free here, but 6003 holds a squid the server did not name.
    next(6005);
    // The step from 6001 to 6005 passes over 6002, 6003 and 6004, which the server thereby says
    // are free; only 6003 holds something here, so the count rises by 1.
    EXPECT_EQ(verifyDifferences(), 1);
    full(GAME_SERVER_ID, 6005, tDude, 5.0f, 5.0f, 2);
    EXPECT_EQ(verifyDifferences(), 4) << "the type, owner and free flag of a squid this peer lacks";

    // A free sid the server reports with the type its slot kept: compared where this
    // peer held a squid there too.
    full(GAME_SERVER_ID, 6010, tDude, 9.0f, 9.0f, 1);
    // The slot is freed but keeps its old type, tDude, which is what the report of tBlocker below
    // is compared with.
    destroy(6010);
    uint8_t buffer[MxVerifyFreeSid::FIXED_SIZE];
    MxVerifyFreeSid v(buffer, sizeof buffer);
    v.sid(6010);
    v.typeNum(tBlocker);
    handleVerifyFreeSid(GAME_SERVER_ID, nullptr, v.packet());
    EXPECT_EQ(verifyDifferences(), 5) << "a slot of another type";
    v.sid(6020);
    // The same type is reported for a slot that never held a squid, so there is nothing to compare
    // and the count stays at 5.
    handleVerifyFreeSid(GAME_SERVER_ID, nullptr, v.packet());
    EXPECT_EQ(verifyDifferences(), 5) << "a slot this peer never used";
    EXPECT_FALSE(verifyingSid());
}

TEST_F(ClientBoardTest, ALapsEndChecksTheSidsPastItsLastAndTheNextLapStartsAfresh)
{
    // One step of the server's walk: the sid is named, then its state follows. The x given must be
    // the one the squid was made with, or the step itself would count as a difference.
    auto verified = [this](uint16_t sid, float x) {
        next(sid);
        full(GAME_SERVER_ID, sid, tDude, x, 5.0f, 1);
    };
    full(GAME_SERVER_ID, 6001, tDude, 5.0f, 5.0f, 1);
    full(GAME_SERVER_ID, 6003, tDude, 6.0f, 5.0f, 1);
    verified(6001, 5.0f);
    verified(6003, 6.0f);
    // Ending the lap checks what lies past 6003, the last sid named, and nothing does yet.
    endVerificationLap();
    EXPECT_EQ(verifyDifferences(), 0);

    // The server makes a squid past the lap's last sid: the next lap names it in turn,
    // and its first sid does not wrap round over it.
    full(GAME_SERVER_ID, 6900, tDude, 7.0f, 5.0f, 1);
    // Had 6003 been kept as the last sid over the lap's end, everything after it would count as
    // skipped here, and 6900 would be a false difference.
    verified(6001, 5.0f);
    EXPECT_EQ(verifyDifferences(), 0);
    verified(6003, 6.0f);
    // Here 6900 is named in its turn, so the gap checked runs only from 6004 to 6899 and is empty.
    verified(6900, 7.0f);
    EXPECT_EQ(verifyDifferences(), 0);

    // A squid past the last sid named that the server never had is found at the end.
    full(GAME_SERVER_ID, 6950, tDude, 8.0f, 5.0f, 1);
    // No further sid will be named to uncover 6950, so only the lap's end can find it.
    endVerificationLap();
    EXPECT_EQ(verifyDifferences(), 1);
}

TEST_F(ClientBoardTest, TheTileDrawListStopsAtItsRowsAndItsRoom)
{
    // The ground below is made with popNew, as a server makes its squids, so the client part that
    // SetUp set is given up.
    server = boss = 1;
    // Ground on 60 rows of 3 tiles: more rows than the list takes.
    for (int y = 1; y <= 60; ++y)
        for (int x = 1; x <= 3; ++x)
            popNew(tIsle, static_cast<float>(x), static_cast<float>(y));
    std::vector<DrawRecord> records(400);
    TileRow rows[MAX_TILE_ROWS + 1];
    int cover = -1;
    // The ground is 60 * 3 = 180 tiles and the room is 400 records, so it is the row table that
    // runs out first.
    EXPECT_EQ(buildDrawList(1, 1, 3, 60, rows, records.data(), 400, &cover), MAX_TILE_ROWS);
    EXPECT_EQ(cover, 0) << "the cells around the ground are empty";
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_EQ(reports(), 1) << "the full row table is reported once";

    const int before = reports();
    DrawRecord guard[12];
    // The room is 10 of the array's 12 records. Three rows of 3 tiles take 9, so a fourth row can
    // at most be begun.
    EXPECT_LE(buildDrawList(1, 1, 3, 60, rows, guard, 10, nullptr), 4);
    int total = 0;
    for (int i = 0; i < 4; ++i)
        total += rows[i].records >= guard && rows[i].records < guard + 10 ? rows[i].count : 0;
    EXPECT_LE(total, 10) << "no record past the room";
    EXPECT_GE(reports(), before + 1);
}

} // namespace
