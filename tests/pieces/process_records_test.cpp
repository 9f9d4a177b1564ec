/// @file Process-data records: the bytes of full, changed-only and empty records, the
/// reader, and the client's handler creating, updating and refusing copies, including
/// the create records a player who logs in late receives.
#include "world/squid_fixture.h"

#include "core/Kernel.h"
#include "core/options.h"
#include "net/MuxletListener.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"
#include "net/serverboard.h"
#include "pieces/processRecords.h"
#include "support/trace_capture.h"
#include "world/transmit.h"

#include <memory>
#include <vector>

namespace
{

using namespace squidtest;
using Bytes = std::vector<uint8_t>;

/// A process with the gun's block, as every replicated process is built.
class RecordedGun : public GunProcessData, public BaseProcess
{
public:
    static constexpr const char* RECORD_NAME = "gun record";
    /// The game server's process on a squid.
    explicit RecordedGun(int attachTo)
    {
        // The fields are filled before initProcess, because starting the process puts its form
        // into the squid and that sends the first record, which has to carry these values already.
        setField<TIMER>(2.5);
        setField<TARGET>(0x1234);
        setField<STATE>(3);
        setField<GROUP>(1);
        initProcess(gunProcessType, attachTo, 0, 0);
    }
    // Builds a bare block: initProcess is not called, so the object has no form and no squid, and
    // its bytes can be written and read on their own. The sid argument is ignored.
    RecordedGun(ProcessRecordTag, int) {}
    int writeData(uint8_t* buffer, int capacity, int moving, int full) override
    {
        // The object is the field block and the process at once, so it is handed over for both.
        return writeProcessRecord(*this, *this, buffer, capacity, moving, full);
    }
    int writeAt(uint8_t* out, bool full, int attach)
    {
        // The form sid is fixed at 0x1770, which is 6000 and appears in the bytes as 0x70, 0x17.
        // The caller's buffer needs room for a complete record of 31 bytes.
        return GunProcessData::write(out, 2048, 0x1770, attach, full);
    }
    std::vector<int> hooks; ///< flags of each hook call, negative before the copy

protected:
    // The sign keeps the two calls apart in one list: a complete record leaves -0xFF and then
    // 0xFF, which shows both the order and the bits of the read.
    void onFieldsChanged(int flags, bool before) override { hooks.push_back(before ? -flags : flags); }
};

Bytes bytesOf(const uint8_t* p, int n)
{
    return Bytes(p, p + n);
}

// One block is written again and again here. Each step depends on the change bits the previous
// write left behind, so the steps cannot be reordered.
TEST(ProcessRecordBytes, FullChangedAndEmptyRecordsOfTheGunBlock)
{
    RecordedGun gun{ProcessRecordTag{}, 0};
    gun.setField<GunProcessData::TIMER>(2.5);
    gun.setField<GunProcessData::TARGET>(0x1234);
    gun.setField<GunProcessData::STATE>(3);
    gun.setField<GunProcessData::GROUP>(1);
    uint8_t out[64];

    // A new block is complete: header, attach sid 6001, timer 2.5, target, state, group.
    ASSERT_EQ(gun.writeAt(out, false, 6001), 31);
    // The length adds up as 9 bytes of header, 4 of attach sid, 8 of timer, 2 of target, 4 of
    // state and 4 of group. Numbers are little-endian, the record's length sits in bytes 2 and 3,
    // the form sid in bytes 4 to 7 and the flags in byte 8.
    EXPECT_EQ(bytesOf(out, 31), (Bytes{1, 58, 31, 0, 0x70, 0x17, 0, 0, 0xFF,       //
                                       0x71, 0x17, 0, 0,                           // attach
                                       0, 0, 0, 0, 0, 0, 0x04, 0x40,               // 2.5
                                       0x34, 0x12, 3, 0, 0, 0, 1, 0, 0, 0}));      // target..group
    EXPECT_EQ(gun.changeFlags(), 0) << "writing clears the change bits";

    // Nothing changed: the bare header with flag byte 0.
    ASSERT_EQ(gun.writeAt(out, false, 0), 9);
    EXPECT_EQ(bytesOf(out, 9), (Bytes{1, 58, 9, 0, 0x70, 0x17, 0, 0, 0}));

    // Only the state: 13 bytes, bit 3.
    gun.setField<GunProcessData::STATE>(-2);
    // The header's 9 bytes and the 4 of the state make 13; without an attach sid there is no
    // attach field.
    ASSERT_EQ(gun.writeAt(out, false, 0), 13);
    // -2 as a signed 32-bit number is FE FF FF FF, lowest byte first.
    EXPECT_EQ(bytesOf(out, 13), (Bytes{1, 58, 13, 0, 0x70, 0x17, 0, 0, 0x08, 0xFE, 0xFF, 0xFF, 0xFF}));

    // Full after only the state changed: complete again.
    gun.setField<GunProcessData::STATE>(4);
    // With full set the change bits do not matter: every field is written although the state alone
    // had changed.
    ASSERT_EQ(gun.writeAt(out, true, 6001), 31);
    EXPECT_EQ(out[8], 0xFF);
    // The state starts at byte 23: header 9, attach 4, timer 8, target 2.
    EXPECT_EQ(out[23], 4);

    // A buffer too small takes nothing and keeps the bits.
    gun.setField<GunProcessData::TARGET>(7);
    // The target alone needs 9 + 2 = 11 bytes, so a capacity of 10 is one short. The call goes
    // past writeAt because that passes a fixed, larger capacity.
    EXPECT_EQ(gun.GunProcessData::write(out, 10, 6000, 0, false), 0);
    // The target's bit is still set, so the next write with enough room sends the change that did
    // not fit.
    EXPECT_EQ(gun.changeFlags(), 0x04);
}

// One block writes, a second one reads, and the reader's fields and hook calls show what was taken
// from a record and what was refused.
TEST(ProcessRecordBytes, TheReaderTakesTheFieldsItsBitsNameAndRefusesAWrongLength)
{
    RecordedGun from{ProcessRecordTag{}, 0}, to{ProcessRecordTag{}, 0};
    from.setField<GunProcessData::TIMER>(9.75);
    from.setField<GunProcessData::TARGET>(6100);
    from.setField<GunProcessData::STATE>(2);
    from.setField<GunProcessData::GROUP>(1);
    uint8_t full[64], state[64];
    const int fullLength = from.writeAt(full, false, 6001);
    // The complete record above cleared the change bits, so this change makes the second record
    // one of the state alone, 13 bytes long.
    from.setField<GunProcessData::STATE>(5);
    const int stateLength = from.writeAt(state, false, 0);

    int attach = -1;
    ASSERT_TRUE(to.read(full, fullLength, &attach));
    EXPECT_EQ(attach, 6001);
    EXPECT_EQ(to.field<GunProcessData::TIMER>(), 9.75);
    EXPECT_EQ(to.field<GunProcessData::TARGET>(), 6100);
    EXPECT_EQ(to.field<GunProcessData::GROUP>(), 1);
    // The hook runs once before the fields are copied and once after, with the record's flag byte.
    EXPECT_EQ(to.hooks, (std::vector<int>{-0xFF, 0xFF}));

    ASSERT_TRUE(to.read(state, stateLength, &attach));
    // The variable still held 6001 from the first read. A record without an attach field sets it
    // to 0, so a caller cannot mistake an old sid for a new one.
    EXPECT_EQ(attach, 0);
    EXPECT_EQ(to.field<GunProcessData::STATE>(), 5);
    EXPECT_EQ(to.field<GunProcessData::TIMER>(), 9.75) << "fields without their bit stay";
    EXPECT_EQ(to.field<GunProcessData::TARGET>(), 6100);

    // A record shorter or longer than its bits say changes nothing.
    struct Case
    {
        // The flag byte decides the length a record must have: 0xFF asks for 31 bytes and gets 30,
        // 0x08 asks for 13 and gets 14, 0x0C asks for 9 + 2 + 4 = 15 and gets 13. Eight bytes do
        // not even reach the flag byte.
        const char* what;
        int length;
        uint8_t flags;
    } cases[] = {{"one byte short", fullLength - 1, 0xFF},
                 {"a byte more", stateLength + 1, 0x08},
                 {"bits of fields it lacks", stateLength, 0x0C},
                 {"shorter than a header", 8, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint8_t record[64] = {};
        // The bytes are those of the complete record, and a case changes just the flag byte and
        // the length given to the reader.
        std::copy(full, full + fullLength, record);
        record[8] = c.flags;
        // The earlier reads left four entries; with the list emptied, any hook call by a refused
        // record would show.
        to.hooks.clear();
        EXPECT_FALSE(to.read(record, c.length, &attach));
        EXPECT_TRUE(to.hooks.empty());
        // The complete record's state is 2 and the reader holds 5 from the second record, so a
        // partial copy would be noticed.
        EXPECT_EQ(to.field<GunProcessData::STATE>(), 5);
    }
}

/// The client's handler of the test's gun records.
void handleGunRecord(int id, MuxletStream* stream, MxPacket* packet)
{
    handleProcessRecord<RecordedGun, GunProcessData, gunProcessType>(id, stream, packet);
}

// Calls the record handler directly as a client, with two squids on the board: one to attach
// copies to and one whose sid is taken but holds no process.
class ProcessRecordHandler : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initKernel();
        gun = popNew(tResidence, 20.5f, 20.5f);
        other = popNew(tDude, 30.5f, 30.5f);
        // Both squids are placed before the role changes to a client's, which is the side that
        // takes these records.
        server = boss = 0;
    }
    void TearDown() override
    {
        initKernel();
        SquidTest::TearDown();
    }

    /// A record of a gun whose form is formSid: a create record, or one of the state alone.
    static Bytes record(int formSid, int attach, bool full, int state = 3)
    {
        RecordedGun g{ProcessRecordTag{}, 0};
        g.setField<GunProcessData::TIMER>(1.0);
        uint8_t out[64];
        // A new block counts as changed throughout, so a first write is thrown away to clear its
        // bits. The write below then holds the state alone: record(7000, 0, false, 8) gives 13
        // bytes with flag byte 0x08.
        if (!full)
            g.GunProcessData::write(out, sizeof out, formSid, 0, false);
        g.setField<GunProcessData::STATE>(state);
        const int n = g.GunProcessData::write(out, sizeof out, formSid, attach, full);
        return bytesOf(out, n);
    }
    static void deliver(Bytes bytes, int from = GAME_SERVER_ID)
    {
        // The bytes come by value, so the packet is a view of a buffer that belongs to this call
        // and lives until the handler returns.
        handleGunRecord(from, nullptr, MxPacket::at(bytes.data()));
    }
    static RecordedGun* copyAt(int formSid)
    {
        ProcessForm* f = getProcessForm(formSid);
        // A sid without a form, a free form and a process of another class all give null, so a
        // test can ask for a copy before it knows that one exists.
        return f && !f->isFree() ? dynamic_cast<RecordedGun*>(f->getProcess()) : nullptr;
    }

    // Made from the residence type; the tests need no more of it than a valid sid to attach to.
    MainSquid* gun = nullptr;
    MainSquid* other = nullptr; ///< a squid that is no process form
};

TEST_F(ProcessRecordHandler, ACreateRecordStartsTheCopyAndLaterRecordsUpdateIt)
{
    deliver(record(7000, gun->getSid(), true, 3));
    RecordedGun* copy = copyAt(7000);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->attachToSid, gun->getSid());
    EXPECT_EQ(getSquid(7000)->getParentSid(), gun->getSid());
    EXPECT_EQ(copy->field<GunProcessData::STATE>(), 3);
    EXPECT_EQ(copy->field<GunProcessData::TIMER>(), 1.0);

    // An update names no attach sid, so the handler has to find the copy by the form sid alone.
    deliver(record(7000, 0, false, 8));
    EXPECT_EQ(copyAt(7000), copy) << "the running copy, not a second one";
    EXPECT_EQ(copy->field<GunProcessData::STATE>(), 8);
    EXPECT_EQ(countProcesses(), 1);
    EXPECT_EQ(reports(), 0);
}

// Every refusal must name its reason in the trace, start no process and leave slot 7000 free.
TEST_F(ProcessRecordHandler, RecordsThatDoNotHoldAreRefusedWithTheirReason)
{
    // The header's length is corrected to the 30 bytes that remain, so the header agrees with the
    // data and the record fails against its flag bits, which ask for 31.
    Bytes cut = record(7000, gun->getSid(), true);
    cut.pop_back();
    cut[2] = static_cast<uint8_t>(cut.size());
    struct Case
    {
        // A create record with attach sid 0 gets the same reason as an update for a free slot:
        // with nothing to attach to, it cannot start a copy.
        const char* what;
        Bytes bytes;
        int from;
        const char* reason;
    } cases[] = {
        {"from a player", record(7000, gun->getSid(), true), 3, "not from the game server"},
        {"a client's form sid", record(200, gun->getSid(), true), GAME_SERVER_ID, "form sid outside"},
        {"a sid past the table", record(40000, gun->getSid(), true), GAME_SERVER_ID, "form sid outside"},
        {"a negative sid", record(-6000, gun->getSid(), true), GAME_SERVER_ID, "form sid outside"},
        {"an update for a free slot", record(7000, 0, false), GAME_SERVER_ID, "does not have"},
        {"no squid to attach to", record(7000, 9000, true), GAME_SERVER_ID, "attach sid"},
        {"attached to nothing", record(7000, 0, true), GAME_SERVER_ID, "does not have"},
        {"cut short", cut, GAME_SERVER_ID, "length does not match"},
        {"a squid, not a gun form", record(other->getSid(), gun->getSid(), true), GAME_SERVER_ID, "no running process"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the reason found is this record's and not an earlier
        // one's.
        TraceCapture trace;
        deliver(c.bytes, c.from);
        EXPECT_NE(trace.text().find(c.reason), std::string::npos) << trace.text();
        EXPECT_EQ(countProcesses(), 0);
        EXPECT_TRUE(getSquid(7000)->isFree());
        EXPECT_EQ(trace.reports(), 0) << "a peer's bad record is no failed invariant";
    }
    // The record that named this squid as its form must not have replaced it.
    EXPECT_EQ(other->getType(), tDude);
}

TEST_F(ProcessRecordHandler, ACreateRecordForARunningCopyUpdatesItWithoutMovingIt)
{
    deliver(record(7000, gun->getSid(), true, 3));
    // The capture starts after the first record, so the message about the attach field can come
    // from the second one alone.
    TraceCapture trace;
    deliver(record(7000, other->getSid(), true, 6));
    RecordedGun* copy = copyAt(7000);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->field<GunProcessData::STATE>(), 6);
    // The fields of the second record are taken, its new parent is not.
    EXPECT_EQ(getSquid(7000)->getParentSid(), gun->getSid());
    EXPECT_NE(trace.text().find("attach field for a running process"), std::string::npos);
    EXPECT_EQ(countProcesses(), 1);
}

/// The game server's side: records go to the players when a form is put into its
/// parent, and a player who logs in later gets a create record of every process.
class ProcessRecordSending : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initKernel();
        listener = std::make_unique<MuxletListener>("mxlocal,*:7721,s", 65536);
        far.openSocket(SocketAddress("mxlocal,*:7721,c"));
        // The far end has to be open before the accept, which turns it into a pending stream. That
        // stream then becomes player 2's connection and leaves the pending list.
        listener->accept();
        setTransceiver(2, getPendingStream(-1));
        removePending(-1);
        // Player 2 has to count as logged in for the process's records to be sent to it.
        getPlayer(2)->flags |= PF_LOGGED_IN;
        csOption = 0;
    }
    void TearDown() override
    {
        initKernel();
        closeTransceiver(2);
        far.close();
        listener.reset();
        getPlayer(2)->flags = 0;
        csOption = 1;
        SquidTest::TearDown();
    }
    /// The records of type 58 player 2 received so far.
    std::vector<Bytes> gunRecords()
    {
        // Records wait in the transceiver until it is flushed, so without this the read below
        // could find nothing.
        flushTransceivers();
        uint8_t chunk[4096];
        for (int n; (n = far.read(chunk, sizeof chunk, SOCKET_READ_POLL)) > 0;)
            waiting.insert(waiting.end(), chunk, chunk + n);
        std::vector<Bytes> out;
        for (size_t at = 0; at + 4 <= waiting.size();)
        {
            const size_t n = waiting[at + 2] | waiting[at + 3] << 8;
            // Stops at a packet whose end has not arrived yet. A length below 4 ends the walk too,
            // since a length of 0 would keep it at the same place forever.
            if (n < 4 || at + n > waiting.size())
                break;
            if (waiting[at + 1] == 58)
                out.emplace_back(waiting.begin() + long(at), waiting.begin() + long(at + n));
            at += n;
        }
        // The received bytes are kept between calls, so the result is the whole history: the test
        // sees one record, then two, then three.
        return out;
    }

    std::unique_ptr<MuxletListener> listener;
    Socket far;
    Bytes waiting;
};

TEST_F(ProcessRecordSending, TheFirstRecordIsCompleteLaterOnesCarryChangesAndALoginGetsCreates)
{
    MainSquid* gun = popNew(tResidence, 20.5f, 20.5f);
    auto* process = new RecordedGun(gun->getSid());
    ASSERT_GT(process->getPid(), 0);
    std::vector<Bytes> got = gunRecords();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 31u);
    EXPECT_EQ(got[0][8], 0xFF) << "the first record of a process is a create record";

    process->setField<GunProcessData::TARGET>(6200);
    // Setting a field just marks it as changed; putting the form into its parent again is what
    // sends the record.
    process->repopParent();
    got = gunRecords();
    ASSERT_EQ(got.size(), 2u);
    // 9 bytes of header and 2 of target make 11, and 6200 is 0x1838, sent as 0x38, 0x18. Just the
    // low two bytes of the form sid are taken from the process, the upper two are 0.
    EXPECT_EQ(got[1], (Bytes{1, 58, 11, 0, uint8_t(process->formSid), uint8_t(process->formSid >> 8), 0, 0, 0x04,
                             0x38, 0x18}));

    // A late joiner: the board sent at its login holds a create record of the process.
    transmitBoardSquids(2);
    got = gunRecords();
    ASSERT_EQ(got.size(), 3u);
    const Bytes create = got[2];
    // No field has changed since the last record, so 31 bytes show that the login asks for a
    // complete one.
    EXPECT_EQ(create.size(), 31u);
    EXPECT_EQ(create[8], 0xFF);

    // On the joiner's machine the record builds the copy with the server's fields.
    const int formSid = process->formSid, gunSid = gun->getSid();
    initKernel();
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    server = boss = 0;
    // The gun's squid has to stand at the same sid as on the server, or the record's attach sid
    // would name nothing here.
    Squid* mirror = takeServerSid(tResidence, gunSid);
    ASSERT_NE(mirror, nullptr);
    mirror->asMainSquid()->popTo(20.5f, 20.5f, pfSERVER_POP | pfCREATE);
    Bytes bytes = create;
    handleGunRecord(GAME_SERVER_ID, nullptr, MxPacket::at(bytes.data()));
    ProcessForm* form = getProcessForm(formSid);
    ASSERT_NE(form, nullptr);
    auto* copy = dynamic_cast<RecordedGun*>(form->getProcess());
    ASSERT_NE(copy, nullptr);
    // The target is the value set after the process started, so the login record carries the
    // current fields and not those of the first record.
    EXPECT_EQ(copy->field<GunProcessData::TARGET>(), 6200);
    EXPECT_EQ(copy->field<GunProcessData::STATE>(), 3);
    EXPECT_EQ(copy->attachToSid, gunSid);
    EXPECT_EQ(reports(), 0);
}

} // namespace
