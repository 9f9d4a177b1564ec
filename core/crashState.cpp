/// @file The crash-recovery state file: 944 little-endian bytes written field by
/// field, read whole and checked before any of it is applied.
#include "core/crashState.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/path.h"
#include "core/battleLogin.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "ui/ui.h"
#include "units/gem.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "ui/fortSpec.h"

#include <cstdlib>
#include <cstring>

// Keeps a small snapshot of the running battle on disk, so that a restarted program can offer to
// go back into it. stateFileTick has writeStateFile renew it during battle. At start-up
// startupStateCheck calls readStateFile, which parses the image into a StoredState, checks it and
// only then lets applyStateFile touch the player records and battle values. The saved id, sub-id
// and handle are shared: writing and applying both set them, and clearStateFileBattleMarker resets
// them.
int savedPlayerId = -1;
int savedSubId = 0;
char savedHandle[40] = {};
double stateFileTimer = 0.0;
bool stateCheckOffered = false;

namespace
{
constexpr int NAME_OFFSET = 4;
constexpr int FORT_NAME_SIZE = 256;
constexpr int ENTRIES_OFFSET = 272;
// 272 + 8 * 82 = 928, where four integers follow; 928 + 16 gives the 944 bytes that the assertion
// checks.
constexpr int TAIL_OFFSET = ENTRIES_OFFSET + STATE_FILE_PLAYERS * STATE_ENTRY_SIZE;
constexpr int TEXT_SIZE = 30;
constexpr double OFFER_MINUTES = 45.0;
static_assert(TAIL_OFFSET + 16 == STATE_FILE_SIZE);

void putInt(uint8_t* at, int32_t value)
{
    // Shifting an unsigned copy makes the bytes independent of the host's byte order: 258 is
    // stored as 2, 1, 0, 0 and -1 as four bytes of 255.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t getInt(const uint8_t* at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

void putText(uint8_t* at, const char* text, int size)
{
    // Clearing first zeroes the unused rest of the field. A text as long as the field is stored
    // without a terminator, which getText allows for.
    std::memset(at, 0, size);
    for (int i = 0; text && text[i] && i < size; ++i)
        at[i] = static_cast<uint8_t>(text[i]);
}

/// A text field as a terminated string (a full field is cut at its size).
void getText(char* out, const uint8_t* at, int size)
{
    int n = 0;
    while (n < size && at[n])
        ++n;
    std::memcpy(out, at, n);
    out[n] = '\0';
}

struct StoredPlayer
{
    int32_t id;
    int32_t subId;
    char name[TEXT_SIZE + 1];
    char address[TEXT_SIZE + 1];
    int32_t flags;
    uint8_t core[CORE_DATA_BYTES];
};

struct StoredState
{
    char fortName[FORT_NAME_SIZE + 1];
    int32_t playerId;
    int32_t time;
    int32_t money;
    StoredPlayer players[STATE_FILE_PLAYERS];
    int32_t buriedDrops;
    int32_t wonTechnology;
    int32_t pauseMs;
    int32_t loginWait;
};

/// Parses and checks the whole image; false leaves out unchanged in meaning.
bool parseStateFile(const uint8_t* bytes, int64_t size, StoredState& out)
{
    // The size is tested first, so that the fixed offsets read from here on lie inside the buffer.
    if (size != STATE_FILE_SIZE || getInt(bytes) != STATE_FILE_MAGIC)
        return false;
    getText(out.fortName, bytes + NAME_OFFSET, FORT_NAME_SIZE);
    if (std::strchr(out.fortName, '.'))
        return false;
    out.playerId = getInt(bytes + 260);
    out.time = getInt(bytes + 264);
    out.money = getInt(bytes + 268);
    if (out.playerId < 1 || out.playerId > STATE_FILE_PLAYERS)
        return false;
    for (int i = 0; i < STATE_FILE_PLAYERS; ++i)
    {
        const uint8_t* at = bytes + ENTRIES_OFFSET + i * STATE_ENTRY_SIZE;
        StoredPlayer& p = out.players[i];
        p.id = getInt(at);
        // Id 0 is accepted as an empty entry, which countLivePlayers and applyStateFile pass over.
        if (p.id < 0 || p.id > STATE_FILE_PLAYERS)
            return false;
        p.subId = getInt(at + 4);
        getText(p.name, at + 8, TEXT_SIZE);
        getText(p.address, at + 38, TEXT_SIZE);
        p.flags = getInt(at + 68);
        std::memcpy(p.core, at + 72, CORE_DATA_BYTES);
    }
    out.buriedDrops = getInt(bytes + TAIL_OFFSET);
    out.wonTechnology = getInt(bytes + TAIL_OFFSET + 4);
    out.pauseMs = getInt(bytes + TAIL_OFFSET + 8);
    out.loginWait = getInt(bytes + TAIL_OFFSET + 12);
    return true;
}

int countLivePlayers(const StoredState& state)
{
    int live = 0;
    for (const StoredPlayer& p : state.players)
        if (p.id != 0 && (uint32_t(p.flags) & PF_LOGGED_IN) && !(uint32_t(p.flags) & PF_NOT_SERVER))
            ++live;
    return live;
}

void applyStateFile(const StoredState& state)
{
    setPendingFortName(state.fortName);
    savedPlayerId = state.playerId;
    setMoney(static_cast<float>(state.money));
    for (const StoredPlayer& p : state.players)
    {
        if (p.id == 0)
            continue;
        Player* record = getPlayer(p.id);
        if (!record)
            continue;
        record->subId = p.subId;
        if (p.id == savedPlayerId)
        {
            savedSubId = p.subId;
            // Copied before the record's name is overwritten below, so it keeps the name the
            // record had until now.
            xlatSnprintf(savedHandle, sizeof savedHandle, "%s", record->name);
        }
        xlatSnprintf(record->name, sizeof record->name, "%s", p.name);
        xlatSnprintf(record->address, sizeof record->address, "%s", p.address);
        record->flags = uint32_t(p.flags) & ~PF_READY;
        record->coreData.fromBytes(p.core);
        setPlayerCoreRecord(p.id, p.subId, record->coreData);
    }
    pendingBuriedDrops = state.buriedDrops;
    wonTechnologyType = state.wonTechnology;
    setPausedTime(state.pauseMs / 1000.0);
}
} // namespace

const char* stateFileName()
{
    char name[32];
    xlatSnprintf(name, sizeof name, "!%s.dat", "state");
    return buildPath(FS_DIR, "d", FS_NAME, name, 0);
}

int writeStateFile()
{
    if (inSingle || !playerIdKnown)
        return 0;
    uint8_t bytes[STATE_FILE_SIZE] = {};
    int me = myPlayerId();
    putInt(bytes, STATE_FILE_MAGIC);
    // One byte less than the field, so its last byte stays 0 from the initialiser even when the
    // name has 255 characters or more.
    putText(bytes + NAME_OFFSET, curFortName(), FORT_NAME_SIZE - 1);
    putInt(bytes + 260, me);
    putInt(bytes + 264, static_cast<int32_t>(now()));
    putInt(bytes + 268, static_cast<int32_t>(getMoney()));
    // Ids run from 1 while entries count from 0: id 3 starts at 272 + 2 * 82 = 436. Each id is
    // written, logged in or not, and the flags tell them apart on reading.
    for (int id = 1; id <= STATE_FILE_PLAYERS; ++id)
    {
        const Player& record = *getPlayer(id);
        uint8_t* at = bytes + ENTRIES_OFFSET + (id - 1) * STATE_ENTRY_SIZE;
        putInt(at, id);
        putInt(at + 4, record.subId);
        putText(at + 8, record.name, TEXT_SIZE);
        putText(at + 38, record.address, TEXT_SIZE);
        putInt(at + 68, static_cast<int32_t>(record.flags));
        record.coreData.toBytes(at + 72);
    }
    putInt(bytes + TAIL_OFFSET, pendingBuriedDrops);
    putInt(bytes + TAIL_OFFSET + 4, wonTechnologyType);
    // Stored as whole milliseconds, which applyStateFile divides by 1000 again: 12.5 s becomes
    // 12500 and comes back as 12.5.
    putInt(bytes + TAIL_OFFSET + 8, static_cast<int32_t>(getPausedTime() * 1000.0));
    putInt(bytes + TAIL_OFFSET + 12, isLoginWaitRunning() ? 1 : 0);
    savedPlayerId = me;
    savedSubId = mySubId;
    xlatSnprintf(savedHandle, sizeof savedHandle, "%s", mySubHandle);
    return saveWholeFile(stateFileName(), bytes, STATE_FILE_SIZE) ? 1 : 0;
}

void stateFileTick()
{
    if (!inBattleMode || now() < stateFileTimer)
        return;
    writeStateFile();
    // Counted from the end of the write, and set even when nothing was written, so a failing save
    // is tried again after 10 s and not on the next frame.
    stateFileTimer = now() + 10.0;
}

int readStateFile()
{
    // Looked for where it is written: under the base path, not the current directory.
    const char* name = stateFileName();
    int64_t size = 0;
    char* bytes = loadWholeFile(name, true, &size);
    if (!bytes)
        return 0;
    StoredState state{};
    bool valid = parseStateFile(reinterpret_cast<const uint8_t*>(bytes), size, state);
    // parseStateFile has copied what it needs into state, so the buffer can be freed before the
    // verdict is looked at, on both paths.
    std::free(bytes);
    if (!valid)
    {
        trace(19, "The state file %s is not one this program wrote; ignored.\n", name);
        return 0;
    }
    // A battle saved during its login wait is refused, and so is one with fewer than two live
    // players, meaning logged in with PF_NOT_SERVER clear. Nothing has been applied up to here.
    if (state.loginWait != 0 || countLivePlayers(state) <= 1)
        return 0;
    applyStateFile(state);
    return state.time;
}

void deleteStateFile()
{
    const char* name = stateFileName();
    if (findFileLocation(name) == FL_LOOSE_1)
        removeFile(name);
}

int startupStateCheck()
{
    stateCheckOffered = false;
    if (getConfigInt("startupStateCheck") == 0)
        return 0;
    int t = readStateFile();
    // The age of the file: t = 1000 and now() = 1600 give 10 minutes. Exactly 45 is no longer
    // offered, nor is a time in the future, which comes out negative. With t = 0 the figure means
    // nothing, and the next test turns it down.
    float minutes = static_cast<float>((now() - t) / 60.0);
    if (t == 0 || !(minutes > 0.0f && minutes < OFFER_MINUTES))
        return 0;
    char buttons[160];
    // The button markup becomes part of the box's text, through the %s that closes the message.
    xlatSnprintf(buttons, sizeof buttons, "$Button=%s,StateReconnect,0 $Button=%s,DelStateFile,0 ",
                 translateText("Да"), translateText("Нет"));
    char text[512];
    xlatSnprintf(text, sizeof text,
                 translateText("Битва началась %2.1f минут назад, но не все ее покинули. Попытаться подсоединиться?%s"),
                 minutes, buttons);
    openTellBox(text, 0, 0);
    stateCheckOffered = true;
    return 1;
}

void stateReconnectCommand()
{
    startServerMigration();
}

void delStateFileCommand()
{
    deleteStateFile();
}

/// The battle the file named lives on in memory as the identity it restored: once the
/// player has left that battle, nothing may rejoin it under that identity.
void clearStateFileBattleMarker()
{
    savedPlayerId = -1;
    savedSubId = 0;
    savedHandle[0] = '\0';
}
