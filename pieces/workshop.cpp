/// @file Workshops: the product list shared by mana users, the workshop's level
/// pictures, timers and ghost picture of an upgrade, its research menu and commands,
/// and the products that replace the provisional ones; the Reject command.
#include "pieces/workshop.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/options.h"
#include "core/random.h"
#include "core/snart.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/effectSquids.h"
#include "display/sound.h"
#include "net/Player.h"
#include "pieces/Mana.h"
#include "pieces/construction.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "ui/cursor.h"
#include "ui/gameOptions.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "ui/helpPanel.h"
#include "units/technology.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/template.h"
#include "world/typeCounts.h"

namespace
{

/// The workshop's picture group of a level: orientation index = level.
int levelGroupFirstFrame(const RiftType& type, int level)
{
    // Level 0 reads index 0, level 1 index 1 and so on. The clamp keeps an odd level inside the
    // array. The entry may be negative, so showLevelFrame tests it before use.
    return type.firstFrameOf[std::clamp(level, 0, numOrientationLetters - 1)];
}

/// The product forms of a squid in content order.
std::vector<const ContentForm*> productsOf(int sid)
{
    // The pointers stay owned by the contained squids, so use the list before any product is
    // destroyed.
    std::vector<const ContentForm*> out;
    ContainedFinder walk;
    for (int more = walk.firstContent(sid); more; more = walk.nextContent())
        if (const ContentForm* form = getContentForm(walk.current); form && (form->contentFlags & CFF_PRODUCT))
            out.push_back(form);
    return out;
}

/// Kills every timer of the event on the squid.
void killTimers(const Squid& s, int event)
{
    // A killed process leaves its squid at once; the bound only guards a broken list.
    for (int guard = 0; guard < 16; ++guard)
    {
        // Searched afresh after each kill, because several timers of one event can sit on the same
        // squid.
        BaseProcess* p = s.findRegularProcess(event);
        if (!p)
            return;
        p->kill(0);
    }
}

/// The ghost pictures of upgrades linked to the workshop: squids of its type, astral
/// and with client sids, that watch it.
std::vector<int> upgradePictures(const MainSquid& workshop)
{
    // Collecting the sids first lets finishUpgrade destroy the pictures without altering the
    // dependency list while it is being walked.
    std::vector<int> out;
    for (int c = workshop.head; c; c = getSquid(c)->next)
    {
        const DependForm* link = getDependForm(c);
        if (!link)
            continue;
        // A link may have no partner (0). Type, astral flag and client sid together tell an
        // upgrade picture from anything else linked to the workshop.
        const int partner = link->getPartnerParent();
        const MainSquid* m = partner ? getMainSquid(partner) : nullptr;
        if (m && !m->isFree() && m->getType() == workshop.getType() && m->isAstral() && isClientSid(partner))
            out.push_back(partner);
    }
    return out;
}

} // namespace

// --- mana users ----------------------------------------------------------------------------

void ManaUser::onContentsChanged(int contentSid, int change)
{
    const ContentForm* form = getContentForm(contentSid);
    if (!form || !(form->contentFlags & CFF_PRODUCT) || templateReadDepth > 0)
        return;
    // Counted for every product change outside a template load, whatever the value of change; the
    // deck below is rebuilt only for an arrival (1).
    ++economyChangeCount;
    if (change == 1 && !(stateFlags & (sfABSTRACT | sfASTRAL)) && getDeck(owner) && (inFortMode || inBattleMode))
        updateDeck(owner);
}

void ManaUser::setLevel(int n)
{
    MainSquid::setLevel(n);
    draw();
}

// Returns productSlots() minus the distinct product types. A level 1 workshop has 3 slots, so
// products A, A and B leave 1. The result can fall below zero, so callers compare with 0 instead
// of testing for equality.
int ManaUser::listProducts(int mode)
{
    if (mode == 2)
    {
        // Everything added from here goes into a child menu until the popMenu below; both calls
        // depend on mode 2 and must stay paired.
        pushFancyMenu();
        addMenuTitle(translateText("Текущая Продукция\n"));
    }
    int free = productSlots();
    int items = 0;
    std::vector<int> counted;
    for (const ContentForm* form : productsOf(getSid()))
    {
        const int t = form->contentType;
        // A type that is not allowed gets no menu line but still takes a slot, because the
        // counting below stands outside this test.
        if (isTypeAllowed(t) && mode != 0)
        {
            char label[200];
            xlatSprintf(label, translateText("%s~i%s%s~."), "", "", ::getType(t)->getDescription());
            addMenuItem(label, cmdForceHelp, t, 1, 1);
            ++items;
        }
        if (std::find(counted.begin(), counted.end(), t) == counted.end())
        {
            counted.push_back(t);
            --free;
        }
    }
    if (mode == 2)
    {
        if (items == 0)
            addMenuText(translateText("Еще Нет Продукции.\n"));
        addMenuItem(helpWord.c_str(), cmdForceHelp, keepCommandText("researchHelp"), 1, 1);
        MenuGump* child = popMenu();
        addSubMenu(translateText("Показать продукцию"), child, 1, 0);
    }
    return free;
}

// --- workshops -------------------------------------------------------------------------------

Workshop::Workshop()
{
    stateFlags |= sfOVDRAW;
}

bool Workshop::isOutpost() const
{
    return getType() == outpostType;
}

int Workshop::productSlots()
{
    return workshopSlots(getLevel());
}

int Workshop::getBaseFrame()
{
    return levelGroupFirstFrame(*getRiftType(), getLevel());
}

void Workshop::drawExtra(int screenX, int screenY)
{
    drawTypeFrame(screenX, screenY, getRiftType(), frame);
}

const char* Workshop::getDescription()
{
    // Static so that the returned pointer outlives the call. The next call on any workshop
    // overwrites the text, so a caller that needs it longer has to copy it.
    static std::string text;
    char level[80];
    xlatSprintf(level, translateText(" Уровень %s"), romanNumeral(getLevel() + 1));
    text = std::string(getRiftType()->getDescription()) + level;
    return text.c_str();
}

void Workshop::showLevelFrame()
{
    if (isOutpost())
        return;
    const RiftType& type = *getRiftType();
    const int level = std::clamp(getLevel(), 0, numOrientationLetters - 1);
    // The level's frames run from first up to, but not including, first + count. With first 10 and
    // count 4, frames 10 to 13 are left alone, so a running animation is not reset, and any other
    // frame jumps to 10.
    const int first = type.firstFrameOf[level];
    if (first >= 0 && (frame < first || frame >= first + type.frameCountOf[level]))
        setFrame(first, pfANIM_DIRTY);
}

void Workshop::postPop(int popFlags)
{
    const int sid = getSid();
    // The animation timers start only on the creating pop; a later pop of the same workshop would
    // otherwise stack a second timer on it.
    if (popFlags & pfCREATE)
    {
        if (getType() == sunFactoryType)
            new RegularProcess(WORKSHOP_SUN_EVENT, sid, 8.0f);
        else if (getType() == rainFactoryType)
            new RegularProcess(WORKSHOP_RAIN_EVENT, sid, 0.5f);
    }
    Damageable::postPop(popFlags);
    showLevelFrame();
    if (!server)
        return;
    // One workshop of a type per tile: the game server removes any other.
    const int tx = int(x), ty = int(y);
    // The sids are gathered first and destroyed after the search, so that the finder does not walk
    // over squids that vanish under it.
    std::vector<int> extra;
    SquidFinder f;
    for (int ok = f.init(tx, ty, tx, ty); ok; ok = f.next())
    {
        // Positions are cut to whole tiles, so 12.2 and 12.7 share tile 12. The workshop just
        // popped stays and the others go. Comparing the astral flags keeps an upgrade picture and
        // its workshop, which share a place, from removing each other.
        const MainSquid* other = getMainSquid(f.current);
        if (f.current != sid && other && !other->isFree() && !other->isDead() && other->getType() == getType() &&
            int(other->x) == tx && int(other->y) == ty && other->isAstral() == isAstral())
            extra.push_back(f.current);
    }
    for (int other : extra)
    {
        trace(9, "WARNING!  Extra workshop destroyed at (%d,%d)\n", tx, ty);
        getSquid(other)->destroySquid(0);
    }
}

void Workshop::setOwner(int playerId)
{
    // Abstract and astral squids, such as the upgrade picture, do not count as a change of the
    // economy.
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
        ++economyChangeCount;
    MainSquid::setOwner(playerId);
}

// Each peer builds its own picture under a client sid. The status flags are set before setOwner
// and popTo on purpose: setOwner then leaves the economy count alone, and the duplicate check in
// postPop sees an astral squid.
void Workshop::makeUpgradePicture(float interval)
{
    Squid* s = createSquid(getType(), allocCLIENT);
    MainSquid* picture = s ? s->asMainSquid() : nullptr;
    if (!picture)
        return;
    // One level above the workshop's, so the picture shows what the upgrade will become.
    picture->setLevel(std::min(getLevel() + 1, WORKSHOP_MAX_LEVEL));
    picture->stateFlags |= sfASTRAL;
    MX_ASSERT_TEXT(picture->isVoid(), "isVoid()");
    picture->stateFlags |= sfABSTRACT;
    picture->setQ(0);
    picture->setOwner(owner);
    picture->popTo(x, y + 0.001f, pfSTATUS_ABSTRACT | pfSTATUS_ASTRAL | pfCLIENT_POP);
    trace(29, "making the client upgrade picture\n");
    startConstruction(picture->getSid(), interval);
    // This link is how upgradePictures finds the picture again. Without it isUpgradeRunning would
    // miss the picture and finishUpgrade would leave it standing.
    addDepend(getSid(), picture->getSid());
}

// The return value drives the timer: the interval asks for another message, 0 ends it.
float Workshop::handleMessage(int kind, int count, float interval)
{
    switch (kind)
    {
    case WORKSHOP_RAIN_EVENT:
        stepFrame(1, pfANIM_DIRTY);
        return interval;
    case WORKSHOP_SUN_EVENT:
    {
        const int level = std::clamp(getLevel(), 0, numOrientationLetters - 1);
        const RiftType& type = *getRiftType();
        // A level without frames is skipped, so randomInt never gets an empty range.
        if (type.firstFrameOf[level] >= 0 && type.frameCountOf[level] > 0)
            setFrame(type.firstFrameOf[level] + randomInt(type.frameCountOf[level]), pfANIM_DIRTY);
        return interval;
    }
    case WORKSHOP_UPGRADE_EVENT:
        // The first message puts up the picture and asks for one more; the next one, an interval
        // later, completes the upgrade.
        if (count == 0)
        {
            makeUpgradePicture(interval);
            stepFrame(1, pfANIM_DIRTY);
            return interval;
        }
        trace(29, "Апгрейд!\n");
        finishUpgrade();
        if (isComputerOwned())
            aiOnUpgradeDone(owner, getSid());
        return 0.0f;
    case WORKSHOP_REQUEST_EVENT:
        // The marker does nothing when it fires. Its existence alone makes isUpgrading true, which
        // stops a second request until the upgrade finishes or the marker runs out.
        return count == 0 ? interval : 0.0f;
    default:
        return Damageable::handleMessage(kind, count, interval);
    }
}

void Workshop::finishUpgrade()
{
    if (isOutpost())
        return;
    setLevel(std::min(getLevel() + 1, WORKSHOP_MAX_LEVEL));
    setHitPoints(getMaxHitPoints());
    // Has to follow setLevel, since it picks the frame range from the new level.
    showLevelFrame();
    draw();
    playSoundAt(getPos(), "upgradeDone.wav");
    if (owner == myPlayerId())
        playSound("upgradeComplete.wav");
    spawnFlaresDefault(getSid(), 6, 2);
    // Request marker, upgrade timer and pictures all have to go, or isUpgrading would stay true
    // and block the next upgrade.
    killTimers(*this, WORKSHOP_REQUEST_EVENT);
    killTimers(*this, WORKSHOP_UPGRADE_EVENT);
    for (int picture : upgradePictures(*this))
        getSquid(picture)->destroySquid(0);
    ++economyChangeCount;
}

bool Workshop::isUpgradeRunning() const
{
    // The request marker is left out on purpose. On a host that also plays, startUpgrade has
    // already set the marker when handleUpgrade runs, and counting it would make the host refuse
    // its own request.
    return findRegularProcess(WORKSHOP_UPGRADE_EVENT) || !upgradePictures(*this).empty();
}

bool Workshop::isUpgrading() const
{
    return isUpgradeRunning() || findRegularProcess(WORKSHOP_REQUEST_EVENT);
}

void Workshop::addProduct(int typeNum, int popFlags)
{
    // The provisional product goes first; it would otherwise hold a slot and make the type look
    // present, so the lasting product could not be added.
    if (const int provisional = findContainedType(CFF_PRODUCT, typeNum, 0); provisional && ::isClientSid(provisional))
        getSquid(provisional)->destroySquid(0);
    const int free = listProducts(0);
    trace(29, "%d: slotsRemaining/B=%d\n", owner, free);
    if (free > 0 && !findContainedType(CFF_PRODUCT, typeNum, 0))
        addContainedType(typeNum, 0, CFF_PRODUCT, popFlags, 0);
}

void Workshop::onContentsChanged(int contentSid, int change)
{
    const ContentForm* form = getContentForm(contentSid);
    if (change == 1 && form && (form->contentFlags & CFF_PRODUCT))
    {
        spawnFlaresDefault(getSid(), 6, 2);
        // The game server's product replaces the provisional one.
        const int first = findContainedType(CFF_PRODUCT, form->contentType, 0);
        // The test against contentSid keeps a provisional product from destroying itself on its
        // own arrival.
        if (first && first != contentSid && ::isClientSid(first))
            getSquid(first)->destroySquid(0);
    }
    // Called last, so the deck is rebuilt after the provisional product has been dealt with.
    ManaUser::onContentsChanged(contentSid, change);
}

bool isResearchType(const Workshop& workshop, int typeNum)
{
    if (typeNum < firstObjectType || typeNum >= numTypes || typeNum == sunWalkerType || workshop.isOutpost())
        return false;
    const RiftType* t = ::getType(typeNum);
    if (t->group == NO_GROUP)
        return false;
    // The sun workshop takes types of its own theme and batteries of any theme; the other
    // workshops take their own theme only.
    const int theme = workshop.getRiftType()->theme;
    return theme == themeSUN ? (t->theme == theme || (t->genus & gBATTERY)) : t->theme == theme;
}

void Workshop::researchMenu()
{
    const int free = listProducts(2);
    trace(29, "%d: slotsRemaining/C=%d\n", owner, free);
    pushFancyMenu();
    addMenuTitle(translateText("Доступно Знаний\n"));
    std::string slots;
    if (free <= 0)
        slots = translateText("Нету");
    else
    {
        ManaString marks;
        marks.fill('?', free);
        marks.toIcons(0);
        slots = marks.c_str();
    }
    char line[400];
    xlatSprintf(line, translateText("Доступно производств. мест: %s\n"), slots.c_str());
    addMenuText(line);

    std::vector<TypeMenuEntry> entries;
    const Squid* me = getMySid() ? getSquid(getMySid()) : nullptr;
    // Walks the technologies held by the local player's squid, the n-th on each pass, until none
    // is found. Without such a squid the list stays empty.
    for (int n = 0; me; ++n)
    {
        const int form = me->findContainedType(CFF_TECHNOLOGY, 0, n);
        if (!form)
            break;
        const int t = getContentForm(form)->contentType;
        if (!isResearchType(*this, t))
            continue;
        TypeMenuEntry e;
        e.set(t, 1, free);
        entries.push_back(e);
    }
    std::stable_sort(entries.begin(), entries.end());
    const int sid = getSid();
    int offered = 0;
    for (const TypeMenuEntry& e : entries)
    {
        if (e.marked)
            continue;
        // The value packs the type above the low 16 bits and the sid into them: type 5 and sid 300
        // give 327980. Excluded types are passed with 0 instead of 1.
        addMenuItem(formatString("%s%s", e.description, "").c_str(), cmdResearch, (e.type << 16) | sid,
                    globalBattleOptions.isExcluded(e.type) ? 0 : 1, e.affordable ? 1 : 0);
        ++offered;
    }
    if (offered == 0)
        addMenuItem(translateText("Все Знания использованы"), cmdDoNothing, 0, 1, 0);
    MenuGump* child = popMenu();
    addSubMenu(translateText("Запустить Объект в производство"), child, 1, 0);

    if (getLevel() < WORKSHOP_MAX_LEVEL)
    {
        // Too little money only puts ~r before the price; the item still works, and doMenuCommand
        // answers it with a tell.
        const int cost = int(getTypeCost(getType()));
        char label[200];
        xlatSprintf(label, translateText("Цена Усоверш. %s%d~[IfortGump.3]"), canAfford(float(cost)) ? "" : "~r", cost);
        addMenuItem(label, cmdUpgrade, sid, 1, 1);
    }
}

void Workshop::buildMenu()
{
    if (!isOutpost() && owner == myPlayerId() && owner != INVALID_PLAYER_ID)
        researchMenu();
    Damageable::buildMenu();
}

int Workshop::doMenuCommand(const InputEvent& event)
{
    // Only the low 26 bits identify the command, so the constants below are masked the same way
    // before comparing.
    const int command = event.code & 0x03FFFFFF;
    const int value = event.y;
    if (command == (cmdFactoryLevel & 0x03FFFFFF))
    {
        setLevel((getLevel() + 1) % (WORKSHOP_MAX_LEVEL + 1));
        showLevelFrame();
    }
    else if (command == (cmdUpgrade & 0x03FFFFFF))
    {
        // Money is only checked here. The payment happens in beginUpgrade, once the game server
        // has accepted the request.
        if (!canAfford(float(int(getTypeCost(getType())))))
            showTell("upgradeNoBucks");
        else if (isUpgrading())
            showTell("alreadyUpgrading");
        else
            startUpgrade(getSid());
    }
    else if (command == (cmdResearch & 0x03FFFFFF))
    {
        // A value up to 0xFFFF carries no type in its upper half and opens the help instead.
        if (value > 0xFFFF)
        {
            const int free = listProducts(0);
            trace(29, "%d: slotsRemaining/A=%d\n", owner, free);
            const int type = value >> 16;
            if (free > 0 && isResearchType(*this, type))
            {
                // The provisional product shows at once, before the game server answers; its own
                // product later replaces this one.
                addProduct(type, addCLIENT);
                sendResearchRequest(getSid(), type);
            }
        }
        else
            openHelp("researchHelp", 1);
    }
    else
        return Damageable::doMenuCommand(event);
    return 1;
}

Workshop* getWorkshop(int sid)
{
    Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    // The cast turns away squids of other classes with null. An Outpost passes, being a Workshop,
    // so handleUpgrade tests isOutpost separately.
    auto* w = s && !s->isFree() && !s->isDead() ? dynamic_cast<Workshop*>(s) : nullptr;
    return w;
}

int getSquidLevel(int sid)
{
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    return m && !m->isFree() ? m->getLevel() : 0;
}

void rejectPiece(int sid)
{
    // Only the piece the local pointer carries: the command may come from a tell.
    const ContentForm* form = sid > 0 && sid < numSquids ? getContentForm(sid) : nullptr;
    if (!form || form->isFree() || sid != cursorSid())
    {
        trace(9, "Reject: sid %d is not the piece on the pointer\n", sid);
        return;
    }
    // Read before the squid is destroyed, because the form belongs to it.
    const int type = form->contentType;
    addMoney(-getTypeCost(type));
    // The pointer lets go before the piece is destroyed, so it does not keep a dead sid. The squid
    // may already be free afterwards, hence the test below.
    clearCursorIfSid(sid);
    if (!getSquid(sid)->isFree())
        getSquid(sid)->destroySquid(0);
}
