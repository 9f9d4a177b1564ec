/// @file The context menu of a world squid and the information lines of squids and types.
#include "world/MainSquid.h"

#include "core/ConfigInterface.h"
#include "core/format.h"
#include "core/gameTexts.h"
#include "core/options.h"
#include "core/InputEvent.h"
#include "core/state.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "units/carrier.h"
#include "units/priest.h"
#include "core/snart.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "net/playerIdent.h"
#include "world/squidTable.h"

namespace
{

/// Genus of the types whose information shows a level line.
constexpr uint32_t LEVELLED_GENUS = gALTAR | gEMPLACEMENT | gBALLOON | gWALKER | gFACTORY; // 0x80074000

// Only the format is translated here; a and b are inserted as given, so the caller translates them
// where needed. b stays null for a format with a single %s.
void addFormattedText(const char* format, const char* a, const char* b = nullptr)
{
    char line[256];
    xlatSprintf(line, translateText(format), a, b);
    addMenuText(line);
}

} // namespace

void showTypeInfo(int typeNum, int level, int owner)
{
    // Record 0 is the empty record, so it is turned away along with numbers outside the table.
    if (typeNum <= 0 || typeNum >= numTypes)
        return;
    RiftType* type = getType(typeNum);
    addMenuTitle(type->getDescription());
    // An altar shows one level less than it is given: 3 is shown as 2. A level of 0 becomes -1
    // here, which the title below raises to 0 again.
    if (type->genus & gALTAR)
        --level;
    if (type->className[0] && (type->genus & LEVELLED_GENUS))
    {
        char title[64];
        xlatSprintf(title, translateText(" Уровень %s"), romanNumeral(level > 0 ? level : 0));
        addMenuTitle(title);
    }
    // A nugget is shown as unowned whatever owner was passed in, so its line names nobody.
    if (type->genus & gNUGGET)
        owner = 0;
    const int me = myPlayerId();
    char name[64] = {};
    if (owner == 0)
        xlatSprintf(name, "%s", translateText("Никто"));
    else
        nameFromPlayerId(name, owner);
    // The record may be null for an owner without a player; such an owner is labelled an enemy
    // unless it is the local player. Owner 0 takes the owner label, which pairs with the "nobody"
    // name above.
    const Player* record = getPlayer(owner);
    const char* relation = (owner == me || owner == 0) ? "Хозяин" : (record && record->isAlly(me)) ? "Союзник" : "Враг";
    addFormattedText("\n%s: ~i%s~.", translateText(relation), name);
    if (type->className[0])
    {
        addFormattedText("\nСтихия   : ~i%s~.", elementName(type->theme));
        addFormattedText("\nКласс: ~i%s~.", expandConfigText(translateText(type->className), 1024));
    }
    addMenuText("\n");
}

// Adds to the menu that is currently being built. The type's lines come first because they carry
// the title; a sid without a world squid adds nothing.
void showSquidInfo(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!m)
        return;
    showTypeInfo(m->typeNum, m->getLevel(), m->owner);
    char line[128];
    if (m->stateFlags & sfINVISIBLE)
    {
        xlatSprintf(line, translateText("~y~[I%d.*]Невидимый!~.\n"), static_cast<int>(bombInvisibleType));
        addMenuText(line);
    }
    if (m->stateFlags & sfPARALYZED)
    {
        xlatSprintf(line, translateText("~y~[I%d.*]Парализ. !~.\n"), static_cast<int>(bombParalyzeType));
        addMenuText(line);
    }
    addPriestStatusLine(sid);
}

// Adds the items below the information lines that onClick has already placed. Only the help item
// is unconditional: destroying and changing the owner need edit mode, and the player submenu needs
// an owner.
void MainSquid::buildMenu()
{
    const int sid = getSid();
    if (inEditMode)
        addMenuItem(translateText("Destroy"), cmdDestroyPiece, sid, 1, 1);
    addMenuItem(helpWord.c_str(), cmdForceHelp, typeNum, 1, 1);
    if (inEditMode)
        addMenuTellItem(translateText("CHEAT Set Owner"), "SetOwner", 1, 1);
    if (owner)
        addSubMenu(translateText("Игрок"), buildPlayerMenu(getPlayer(owner) ? getPlayer(owner)->subId : INVALID_SUBSCRIBER_ID), 1, 0);
}

// Answers 0 for an abstract squid, which gets no menu, and 1 once a menu has been opened.
int MainSquid::onClick(const InputEvent& event)
{
    if (isAbstract())
        return 0;
    // A dais hands the click to the altar standing on it and returns the altar's answer. Without
    // an altar it goes on to show its own menu.
    if (getGenus() & gDAIS)
    {
        if (int altar = findAltarHere())
            if (MainSquid* a = getMainSquid(altar))
                return a->onClick(event);
    }
    const int sid = getSid();
    // The new menu has to be started before any line or item is added, and it is shown only after
    // both are in place.
    pushFancyMenu();
    showSquidInfo(sid);
    buildMenu();
    // Carriers and bombs open the container menu, which takes no click point; other squids show
    // theirs at the click.
    if (getGenus() & (gCARRIER | gBOMB))
        openContainerMenu(sid);
    else
        showMenuOnSid(sid, event.x, event.y);
    return 1;
}
