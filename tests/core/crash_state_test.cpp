/// @file The crash-recovery state file: its byte layout, the round trip, files that
/// are refused before anything is applied, and the start-up offer's time window.
#include "state_test_support.h"

#include "core/clock.h"
#include "core/BaseFile.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "support/test_files.h"

#include <cstdio>
#include <filesystem>
#include <cstring>

namespace
{
// Checks the state file from both sides: the bytes that are written, and what reading them back
// restores. SetUp fills two players, writes the file, keeps its bytes in image and then blanks the
// players and the money, so a value seen after readStateFile must come from the file. Tests look
// into image with this function, or change a copy with putIntAt and put it on disk with
// writeBytes. Integers are stored low byte first and are put together byte by byte, so the host's
// byte order does not matter.
int32_t intAt(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// The inverse of intAt: 1234 becomes the bytes D2 04 00 00. The cast to unsigned comes before the
// shift so that negative values split into bytes as well. The string must already reach four bytes
// past the offset.
void putIntAt(std::string& bytes, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

/// The state file as the file layer finds it under the test's directory.
const char* const kStatePath = "d/!state.dat";

// Opening with "wb" empties the old file first, so a shorter image leaves no old bytes behind it,
// and no byte is translated as a line end.
void writeBytes(const std::string& bytes)
{
    std::FILE* f = std::fopen(kStatePath, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class CrashStateTest : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        setMyPlayerId(1, 1);
        setCurFort("Skyhold");
        // All eight slots are blanked first, so players 1 and 2 are the only ones logged in when
        // the file is written.
        for (int id = 1; id <= 8; ++id)
            *getPlayer(id) = Player{};
        for (int id : {1, 2})
        {
            Player& p = *getPlayer(id);
            p.subId = 1000 + id;
            std::snprintf(p.name, sizeof p.name, "Player%d", id);
            std::snprintf(p.address, sizeof p.address, "10.0.0.%d", id);
            // The ready flag is set so that the round trip can show it is dropped on reading.
            p.flags = PF_LOGGED_IN | PF_READY;
            p.coreData.totalGames = static_cast<uint16_t>(id);
        }
        // The fraction is there to be lost: the file holds whole money, so 250.7 comes back as
        // 250.
        setMoney(250.7f);
        ASSERT_EQ(writeStateFile(), 1);
        image = readFile(kStatePath);
        for (int id = 1; id <= 8; ++id)
            *getPlayer(id) = Player{};
        setMoney(0.0f);
    }
    // The undamaged file contents; tests change copies of it.
    std::string image;
};
} // namespace

TEST_F(CrashStateTest, FileHasTheFixedLayout)
{
    ASSERT_EQ(image.size(), 944u);
    EXPECT_EQ(intAt(image, 0), 655397);
    EXPECT_EQ(image.substr(4, 8), std::string("Skyhold\0", 8));
    // The name field is 256 bytes from offset 4: eight for "Skyhold" and its terminator, then 248
    // zeros, which ends it at 260 where the player id starts.
    EXPECT_EQ(image.substr(12, 248), std::string(248, '\0')) << "the fort name is zero-padded";
    EXPECT_EQ(intAt(image, 260), myPlayerId());
    EXPECT_EQ(intAt(image, 268), 250);
    // Entries start at 272 and are 82 bytes apart, so the second begins at 354. Within an entry
    // the name is at 8 and the address at 38.
    EXPECT_EQ(intAt(image, 272 + 82), 2) << "second entry's player id";
    EXPECT_EQ(intAt(image, 272 + 82 + 4), 1002);
    EXPECT_EQ(image.substr(272 + 82 + 8, 8), std::string("Player2\0", 8));
    EXPECT_EQ(image.substr(272 + 82 + 38, 9), std::string("10.0.0.2\0", 9));
    EXPECT_EQ(intAt(image, 940), 0) << "no login wait";
}

TEST_F(CrashStateTest, RoundTripRestoresRecordsMoneyAndFortName)
{
    int t = readStateFile();
    // A successful read returns the time stored at offset 264, and a refused file returns 0.
    EXPECT_EQ(t, intAt(image, 264));
    EXPECT_EQ(getPlayer(2)->subId, 1002);
    EXPECT_STREQ(getPlayer(2)->name, "Player2");
    EXPECT_EQ(getPlayer(2)->flags, PF_LOGGED_IN) << "the ready flag is cleared";
    EXPECT_EQ(getPlayer(2)->coreData.totalGames, 2);
    EXPECT_EQ(getMoney(), 250.0f);
    // The fort name is handed over as the pending one.
    EXPECT_STREQ(pendingFortName(), "Skyhold");
    EXPECT_EQ(savedPlayerId, 1);
}

TEST_F(CrashStateTest, LeavingForgetsTheIdentityTheFileRestored)
{
    // Without a restored identity the checks below would prove nothing.
    ASSERT_NE(readStateFile(), 0);
    ASSERT_EQ(savedPlayerId, 1);
    deleteStateFile();
    clearStateFileBattleMarker();
    EXPECT_EQ(savedPlayerId, -1) << "a later migration must not log in as the left battle's player";
    EXPECT_EQ(savedSubId, 0);
    EXPECT_STREQ(savedHandle, "");
}

TEST_F(CrashStateTest, TheFileIsFoundUnderTheBasePathWhereverTheCurrentDirectoryIs)
{
    // The current directory is the per-user one in play; the file layer decides.
    const std::filesystem::path here = std::filesystem::current_path();
    setBasePath(here.string().c_str());
    std::filesystem::create_directories(here / "elsewhere");
    // A path relative to the current directory would now miss the file, so reading and deleting
    // must both go through the base path.
    std::filesystem::current_path(here / "elsewhere");
    EXPECT_EQ(readStateFile(), intAt(image, 264));
    deleteStateFile();
    EXPECT_FALSE(std::filesystem::exists(here / kStatePath));
    // kStatePath is relative, so the directory has to be restored for whatever uses it next.
    std::filesystem::current_path(here);
    setBasePath("");
}

TEST_F(CrashStateTest, DamagedOrForeignFilesAreRefusedBeforeAnythingChanges)
{
    struct Case
    {
        const char* what;
        void (*damage)(std::string&);
    } cases[] = {
        {"truncated", [](std::string& b) { b.resize(900); }},
        {"too long", [](std::string& b) { b.push_back('x'); }},
        {"wrong magic", [](std::string& b) { putIntAt(b, 0, 1234); }},
        {"dot in the fort name", [](std::string& b) { b[6] = '.'; }},
        {"player id out of range", [](std::string& b) { putIntAt(b, 260, 9); }},
        {"entry id out of range", [](std::string& b) { putIntAt(b, 272 + 82, 77); }},
        {"login wait running", [](std::string& b) { putIntAt(b, 940, 1); }},
        {"one live player", [](std::string& b) { putIntAt(b, 272 + 82 + 68, 0); }},
    };
    for (const Case& c : cases)
    {
        // Each case damages a fresh copy, so one fault alone must be enough for a refusal.
        std::string bytes = image;
        c.damage(bytes);
        writeBytes(bytes);
        // These values differ from those in the file (250, 1002 and "Skyhold"), so a file applied
        // in part before its refusal would show.
        setMoney(7.0f);
        *getPlayer(2) = Player{};
        setPendingFortName("Untouched");
        EXPECT_EQ(readStateFile(), 0) << c.what;
        EXPECT_EQ(getMoney(), 7.0f) << c.what;
        EXPECT_EQ(getPlayer(2)->subId, 0) << c.what;
        EXPECT_STREQ(pendingFortName(), "Untouched") << c.what;
    }
}

TEST_F(CrashStateTest, UnterminatedTextsAreCutAtTheirFields)
{
    std::string bytes = image;
    // Fills the whole 30-byte name field with no terminator. The address follows directly, so a
    // read past the field would add its letters to the name.
    std::memset(&bytes[272 + 82 + 8], 'N', 30);
    std::memset(&bytes[272 + 82 + 38], 'A', 30);
    writeBytes(bytes);
    ASSERT_NE(readStateFile(), 0);
    EXPECT_EQ(std::string(getPlayer(2)->name), std::string(30, 'N'));
    EXPECT_EQ(std::string(getPlayer(2)->address), std::string(30, 'A'));
}

TEST_F(CrashStateTest, StartupOfferOnlyForARecentBattle)
{
    setConfigString("startupStateCheck", "1");
    struct Case
    {
        // Ten minutes is recent enough, 46 is too old, and -5 puts the file's time in the future,
        // which is refused as well.
        double minutesAgo;
        int offered;
    } cases[] = {{10, 1}, {46, 0}, {-5, 0}};
    for (const Case& c : cases)
    {
        std::string bytes = image;
        putIntAt(bytes, 264, static_cast<int32_t>(now() - c.minutesAgo * 60.0));
        writeBytes(bytes);
        EXPECT_EQ(startupStateCheck(), c.offered) << c.minutesAgo;
    }
    setConfigString("startupStateCheck", "0");
    EXPECT_EQ(startupStateCheck(), 0);
}

TEST_F(CrashStateTest, NoFileInSinglePlayOrBeforeThePlayerIsKnownAndTheTickWritesInBattle)
{
    // Removes the file SetUp wrote, so that one found later must be a new one.
    deleteStateFile();
    inSingle = 1;
    EXPECT_EQ(writeStateFile(), 0);
    inSingle = 0;
    playerIdKnown = 0;
    EXPECT_EQ(writeStateFile(), 0);
    EXPECT_FALSE(canOpenForRead(stateFileName()));

    playerIdKnown = 1;
    inBattleMode = 1;
    // A timer in the past makes the write due on the next tick, which then moves it more than nine
    // seconds ahead.
    stateFileTimer = now() - 1.0;
    stateFileTick();
    EXPECT_TRUE(canOpenForRead(stateFileName()));
    EXPECT_GT(stateFileTimer, now() + 9.0);
    // The flag is global and would otherwise stay set for later tests.
    inBattleMode = 0;
}
