/// @file The local subscriber id and handle, kept in the fort and the configuration,
/// and loading or creating the current fort.
#include "core/fortIdentity.h"

#include "units/mission.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/format.h"
#include "core/path.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/playerIdent.h"
#include "pieces/money.h"
#include "world/template.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "ui/fortSpec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int mySubId = -1;
char mySubHandle[64] = {};

namespace
{
void storeHandle(const char* handle)
{
    xlatSnprintf(mySubHandle, sizeof mySubHandle, "%s", handle ? handle : "");
    setConfigString("fort.mySubHandle", mySubHandle);
    updateWindowTitle();
}

/// Reads the stored id; false when the key is missing or not a number.
bool storedRegisteredSubId(int& id)
{
    const char* text = getConfigString("registeredSubId");
    if (!text[0])
        return false;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < -1 || value > 0x7FFFFFFF)
        return false;
    id = static_cast<int>(value);
    return true;
}
} // namespace

void setFortSubHandle(int subId, const char* handle)
{
    Template& fort = myTemplate();
    if (!fort.isOpen() || !inFortMode)
        return;
    if (handle)
        storeHandle(handle);
    mySubId = subId;
    fort.writeSubscriber(mySubId, mySubHandle);
    if (!inMission)
        fort.write();
}

int renameFortHandle(const char* handle)
{
    if (!inFortMode || !myTemplate().isOpen())
        return 0;
    setFortSubHandle(mySubId, handle);
    return 1;
}

void applyRegisteredSubId()
{
    int id = -1;
    if (storedRegisteredSubId(id) && id != -1)
        setFortSubHandle(id, nullptr);
}

void ensureRegisteredSubId()
{
    if (mySubId != -1)
        return;
    int id = -1;
    if (storedRegisteredSubId(id) && id > 0)
    {
        mySubId = id;
        return;
    }
    id = generateSubId();
    // The generator may give up; the next start tries again.
    if (id <= 0)
        return;
    mySubId = id;
    char line[64];
    xlatSnprintf(line, sizeof line, "registeredSubId = \"%u\"", static_cast<unsigned>(mySubId));
    setKeyword(line);
}

int loadCurrentFort()
{
    Template& fort = myTemplate();
    int created = 0;
    for (int pass = 0;; ++pass)
    {
        const char* file = curFortSpecName();
        // Two passes at most look at files: a file that can be neither read nor moved
        // aside must not hold the fort screen in this loop.
        if (pass < 2 && canOpenForRead(file))
        {
            if (!fort.open(file))
            {
                fort.readOnly = true;
                fort.close();
                fort.readOnly = false;
                trace(29, "Game file was invalid.\n");
                if (isNewFort() || pass > 0)
                {
                    // A broken file is kept aside under another name, never lost.
                    trace(29, "Killing game file.\n");
                    int size = 0;
                    char* bytes = loadWholeFile(file, true, &size);
                    char aside[300];
                    xlatSnprintf(aside, sizeof aside, "%s.bad", file);
                    if (bytes)
                        saveWholeFile(aside, bytes, size);
                    std::free(bytes);
                    removeFile(file);
                }
                makeNewFortCurrent();
                continue;
            }
            if (fort.isEditable())
            {
                // A mission's fort is never written while the mission runs.
                if (!inMission)
                {
                    fort.getState()[0] |= FORT_STATE_LOADING;
                    fort.write();
                }
                break;
            }
            fort.close();
            setCurFort("DemoOnlineGame");
        }
        fort.create(curFortSpecName());
        fort.getState()[0] |= FORT_STATE_LOADING;
        fort.write();
        initNewFort();
        created = 1;
        break;
    }
    char handle[64];
    fort.readSubscriber(mySubId, handle, sizeof handle);
    storeHandle(handle);
    return created;
}

void initNewFort()
{
    Template& fort = myTemplate();
    mySubId = -1;
    storeHandle(translateText("Unnamed"));
    ensureRegisteredSubId();
    Terr list[NUM_TERRITORIES];
    if (!inEditMode)
    {
        seedRandomFromTime();
        initRandomTag(list[0], 7);
        list[0].setChunkCoords(1, 1);
    }
    setMoney(0.0f);
    coreDataKnown = 1;
    fort.writeCoreData();
    fort.writeSubscriber(mySubId, mySubHandle);
    storeHandle(mySubHandle);
    fort.writeTerrList(list);
    fort.getState()[17] = inEditMode ? 2 : 0;
    fort.write();
}

void showGreeting()
{
    static bool shown = false;
    const char* greeting = getConfigString("greeting");
    if (shown || !greeting[0])
        return;
    shown = true;
    char line[CONFIG_STRING_SIZE + 2];
    xlatSnprintf(line, sizeof line, "%s\n", greeting);
    chatPrintf("%s", line);
}
