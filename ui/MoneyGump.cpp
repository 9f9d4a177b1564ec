/// @file The money gump: the money label counting toward the money, the bridge and deck
/// grids of the local player's pieces, and the events that put them on the pointer.
#include "ui/piecegump.h"

#include "core/clock.h"
#include "core/commands.h"
#include "core/options.h"
#include "core/state.h"
#include "display/Screen.h"
#include "display/sound.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "ui/CombatGump.h"
#include "ui/TextureGump.h"
#include "ui/cursor.h"
#include "ui/look.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "ui/gameOptions.h"
#include "pieces/deck.h"
#include "pieces/Mana.h"
#include "core/debugFlags.h"
#include "core/random.h"
#include "world/CanonDecoder.h"
#include "world/typeCounts.h"
#include "core/mxassert.h"
#include "core/format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr float MONEY_GUMP_WIDTH = 40.0f;
constexpr float STRIP_HEIGHT = 23.0f;
constexpr float LABEL_Y = 2.0f;
constexpr float BRIDGE_GRID_Y = 26.0f;
constexpr float BRIDGE_ROW_HEIGHT = 22.0f;
constexpr float BRIDGE_CELL_SCALE = 0.63f;
constexpr float DECK_GRID_HEIGHT = 250.0f;
constexpr float GRID_GAP = 4.0f;
constexpr double FLASH_SECONDS = 0.15;
constexpr int FLASH_STEPS = 10;
constexpr int LABEL_FONT = 3;
/// Pointer flags of a piece taken from the gump: a deck piece is paid for on its drop.
constexpr int TAKE_FLAGS = 0x01;
constexpr int TAKE_DECK_FLAGS = 0x41;

// A handle is kept instead of a pointer, so that a gump killed elsewhere is noticed by the lookup
// in findMoneyGump.
int moneyGumpHandle = 0;

bool isCommand(const InputEvent& e, int command)
{
    return (e.code & EVENT_WITHOUT_MODIFIERS) == command;
}

Squid* mySquid()
{
    // Null stands for no player squid as well as for a free or dead one, so callers test just the
    // pointer.
    const int sid = getMySid();
    Squid* s = sid ? getSquid(sid) : nullptr;
    return s && !s->isFree() && !s->isDead() ? s : nullptr;
}

/// The slots of the bridge grid by the game options: 2 x the slots row + 2.
int bridgeSlots()
{
    return 2 * globalBattleOptions.value(OPTION_BRIDGE_SLOTS) + 2;
}

int restockSpeed()
{
    return globalBattleOptions.value(OPTION_RESTOCK_SPEED);
}

/// Calls fn(form) for each content form of the squid with a bit of mask; fn may destroy
/// the form it is given.
template <class F> void forEachForm(Squid& container, int mask, F&& fn)
{
    // The next link is read before fn runs, because a destroyed form's link can no longer be
    // relied on. The guard ends the walk after numSquids steps even if the list loops.
    for (int c = container.head, guard = numSquids; c != 0 && guard-- > 0;)
    {
        const int following = getSquid(c)->next;
        if (ContentForm* f = getContentForm(c); f && (f->contentFlags & mask) && !f->isDead())
            fn(*f);
        c = following;
    }
}

void destroyForm(ContentForm& f)
{
    // The pointer may be carrying this form, so it lets go before the squid is destroyed.
    clearCursorIfSid(f.getSid());
    f.destroySquid(0);
}

SlotGridGump* makeGrid(MoneyGump& owner, int columns, int rows, int mask, float y, float h,
                       TextureGump*& frame)
{
    frame = new TextureGump(MONEY_GUMP_WIDTH, h, TF_SUNKEN_PANEL, GF_SHOWN, interfacePanelType(),
                            defaultPanelFrame);
    frame->place(0, y, &owner, PLACE_NO_CLAMP);
    auto* grid = new SlotGridGump(columns, rows, mask);
    grid->setSize(MONEY_GUMP_WIDTH, h);
    grid->setLookMessage("Окно Продукции");
    grid->setHelpName("teleportView");
    grid->place(0, y, &owner, PLACE_NO_CLAMP);
    return grid;
}

} // namespace

// The count is global and not part of the gump, so the rhythm of canon 0 deals carries on when the
// gump is created anew.
int bridgeDealCount = 0;

MoneyGump::MoneyGump()
    : Gump(GUMP_TYPE_MONEY, MONEY_GUMP_WIDTH, float(SCREEN_HEIGHT),
           GF_SHOWN | GF_MOUSE | GF_KEYS | GF_COMMANDS)
{
    strip = new TextureGump(MONEY_GUMP_WIDTH, STRIP_HEIGHT, TF_RAISED_PANEL, GF_SHOWN,
                            interfacePanelType(), defaultPanelFrame);
    strip->place(0, 0, this, PLACE_NO_CLAMP);
    moneyLabel = new StyleLabelGump(MONEY_GUMP_WIDTH, STRIP_HEIGHT - LABEL_Y, LABEL_FONT, 0);
    moneyLabel->setLookMessage("Доступно Энергии");
    moneyLabel->setHelpName("moneyGump");
    moneyLabel->place(0, LABEL_Y, this, PLACE_NO_CLAMP);

    // The number of rows is fixed when the gump is built. An option value of 2 gives 6 slots, so 3
    // rows of 22 make the bridge grid 66 high and the deck grid starts at 26 + 66 + 4 = 96.
    const int slots = bridgeSlots();
    const float bridgeHeight = float(slots / 2) * BRIDGE_ROW_HEIGHT;
    bridgeGrid =
        makeGrid(*this, 2, slots / 2, CFF_BRIDGE_PIECE, BRIDGE_GRID_Y, bridgeHeight, bridgeFrame);
    bridgeGrid->fixedLayout = true;
    bridgeGrid->cellScale = BRIDGE_CELL_SCALE;
    deckGrid = makeGrid(*this, 1, 6, CFF_TELEPORT, BRIDGE_GRID_Y + bridgeHeight + GRID_GAP,
                        DECK_GRID_HEIGHT, deckFrame);
    setIdling(true);
}

MoneyGump::~MoneyGump()
{
    // Only the gump's own handle is cleared, so an old gump destroyed after its replacement was
    // recorded does not wipe the new handle.
    if (moneyGumpHandle == uniqueHandle) moneyGumpHandle = 0;
}

void MoneyGump::paint()
{
    // The left bar docks the gump to the column's width, which its panels need not fill:
    // the rest is the panel's face, for outside the board view nothing else draws there.
    const GumpRect r = screenRect();
    drawPanel(r.left, r.top, r.right, r.bottom, TF_TEXTURED, interfacePanelType(), defaultPanelFrame);
}

void MoneyGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    // The base call comes first because the strip and the label are laid out from the width it
    // leaves.
    Gump::place(px, py, newParent, placeFlags);
    // The strip under the label spans the column; the label is centred in it again.
    const float w = std::max(MONEY_GUMP_WIDTH, width);
    if (strip->width != w)
    {
        voidIfPlaced(strip);
        strip->setSize(w, STRIP_HEIGHT);
        strip->place(0, 0, this, PLACE_NO_CLAMP);
    }
    placeMoneyLabel();
}

void MoneyGump::placeMoneyLabel()
{
    // A value wider than the column starts at its left edge, so that no digit is lost.
    const float lx = std::max(0.0f, (width - moneyLabel->width) / 2.0f);
    // A label 30 wide in a column of 40 goes to 5, and one 50 wide goes to 0 instead of -5. A
    // label already there is left alone, but a void one is placed even when its x has not changed,
    // which stepMoneyLabel depends on.
    if (!(moneyLabel->flags & GF_VOID) && moneyLabel->x == lx)
        return;
    voidIfPlaced(moneyLabel);
    moneyLabel->place(lx, LABEL_Y, this, PLACE_NO_CLAMP);
}

void MoneyGump::attachGrids()
{
    const int sid = getMySid();
    // The sid is recorded even when no live squid is found, so frameStep calls this again only
    // once the sid differs. A mode change calls it regardless.
    lastPlayerSid = sid;
    if (!sid || !mySquid()) return;
    bridgeGrid->attach(sid);
    deckGrid->attach(sid);
}

void MoneyGump::rebuildDeckPieces()
{
    Squid* me = mySquid();
    const Player* player = getPlayer(myPlayerId());
    if (!me || !player) return;
    Deck* deck = getMyDeck();
    bool had[256] = {};
    forEachForm(*me, CFF_TELEPORT,
                [&](ContentForm& f)
                {
                    // The type is marked before its form may be destroyed, so the loop over the
                    // deck below does not put back in the same pass what was just removed.
                    had[f.contentType & 0xFF] = true;
                    const RiftType& t = *getType(f.contentType);
                    // Bridge types do not depend on the deck entries: they stay as long as the
                    // player has a first temple.
                    if (t.genus & gBRIDGE)
                    {
                        if (player->firstTempleSid == 0) destroyForm(f);
                        return;
                    }
                    const DeckEntry* e = deck ? deck->findEntry(f.contentType) : nullptr;
                    // With fullDeck each remaining form stays. Otherwise it needs a deck entry of
                    // positive power, so without a deck they all go.
                    if (!fullDeck && (!e || e->power <= 0)) destroyForm(f);
                });
    if (!deck) return;
    for (int i = 0; i < deck->totalEntries && i < Deck::MAX_ENTRIES; ++i)
    {
        const int type = deck->entry[i].type;
        // Setting the mark after each addition also means that a type listed twice in the deck is
        // added once.
        if (type <= 0 || type >= numTypes || had[type]) continue;
        MX_ASSERT_TEXT(!me->findContainedType(CFF_TELEPORT, type, 0),
                       "!me.findContainedType( CFF_TELEPORT, type )");
        me->addContainedType(type, 0, CFF_TELEPORT, addCLIENT, DECK_PIECE_STOCK);
        had[type] = true;
    }
}

void MoneyGump::stepMoneyLabel()
{
    const int target = int(std::lround(getMoney()));
    if (inFortMode)
        shownMoney = target;
    else if (shownMoney != target)
    {
        // One step is taken per call, and it is always smaller than the distance that selects it
        // or equal to 1, so the label cannot overshoot. A distance of 450 takes 2 steps of 100, 22
        // steps of 10 and then 30 steps of 1.
        const int distance = std::abs(target - shownMoney);
        const int step = distance > 300 ? 100 : distance > 30 ? 10 : 1;
        shownMoney += target > shownMoney ? step : -step;
    }
    // Odd step counts blank the text below. Starting from 10, the label vanishes at 9, 7, 5, 3 and
    // 1 and ends visible at 0, each phase lasting at least FLASH_SECONDS.
    if (flashSteps > 0 && now() >= nextFlash)
    {
        --flashSteps;
        nextFlash = now() + FLASH_SECONDS;
    }
    std::string text;
    if (!inEditMode && !(flashSteps & 1))
    {
        const char colour = shownMoney <= MONEY_RED_UP_TO      ? 'r'
                            : shownMoney <= MONEY_YELLOW_UP_TO ? 'y'
                                                               : 'w';
        text = formatString("~3~E~%c%d~[I%d.3]", colour, shownMoney, int(fortGumpType));
    }
    // The string holds the colour as well as the number, so this one comparison catches each
    // visible change and spares the label a new layout on the other frames.
    if (text == labelText) return;
    labelText = text;
    moneyLabel->clear();
    moneyLabel->addStyledText(labelText.c_str());
    moneyLabel->invalidate();
    // The label is taken out before its size changes; placeMoneyLabel then puts it back centred
    // for the new width.
    voidIfPlaced(moneyLabel);
    moneyLabel->fitToText(0, 0);
    placeMoneyLabel();
}

void MoneyGump::idle()
{
    if (inFortMode || inBattleMode || inMetamapMode) frameStep();
}

void MoneyGump::frameStep()
{
    Squid* me = mySquid();
    Player* player = getPlayer(myPlayerId());
    if (economyChangeCount != lastEconomyCount)
    {
        lastEconomyCount = economyChangeCount;
        if (me)
        {
            // The deck is updated first because rebuildDeckPieces reads its entries to decide
            // which pieces stay.
            updateDeck(myPlayerId());
            rebuildDeckPieces();
        }
    }
    if (!inEditMode && getMySid() != lastPlayerSid) attachGrids();
    stepMoneyLabel();
    if (!me || !player) return;

    int bridges = 0, canonZero = 0;
    forEachForm(*me, CFF_BRIDGE_PIECE,
                [&](ContentForm& f)
                {
                    ++bridges;
                    canonZero += f.getQ() == 0;
                });
    // This acts only on the step from having a first temple to having none, which is why the
    // previous sid is kept in lastTempleSid.
    if (!inEditMode && lastTempleSid != 0 && player->firstTempleSid == 0)
    {
        forEachForm(*me, CFF_BRIDGE_PIECE, destroyForm);
        bridges = canonZero = 0;
    }
    lastTempleSid = player->firstTempleSid;

    // Bridges are dealt to a human player holding a temple (or editing).
    const bool computer = player->flags & PF_IS_AI;
    if (!computer && (player->firstTempleSid != 0 || inEditMode) &&
        (now() >= nextDeal || debugGeneratorTimer == 0))
    {
        // The next deal is scheduled even when the grid is full, so a slot freed later waits out
        // the running interval. With debugGeneratorTimer 0 the wait is skipped altogether.
        nextDeal = now() + double(bridgeDrawRate);
        if (bridges < bridgeSlots())
        {
            int canon = pickBridgeCanon(randomInt(10000));
            // The deal count starts at 0, so the first deal gives canon 0 if the player holds
            // none, and so does each BRIDGE_CANON_ZERO_EVERY-th deal after it. A nonzero
            // alwaysUseBridgeCanon overrides both this and the random pick.
            if (bridgeDealCount % BRIDGE_CANON_ZERO_EVERY == 0 && canonZero == 0) canon = 0;
            ++bridgeDealCount;
            if (alwaysUseBridgeCanon) canon = alwaysUseBridgeCanon;
            me->addContainedType(bridgeType, canon, CFF_BRIDGE_PIECE, addCLIENT, 0);
        }
    }

    bool aged = false;
    if (!inEditMode)
        forEachForm(*me, CFF_BRIDGE_PIECE,
                    [&](ContentForm& f)
                    {
                        // For a bridge piece, value is its age. An expired timer moves it from 0
                        // to 1 and starts a second wait, after which it becomes 2 and stays there;
                        // simpleBridgeReplace goes from 0 straight to 2. Unavailable pieces do not
                        // age.
                        if ((f.contentFlags & CFF_UNAVAILABLE) || !f.timer.expired() ||
                            f.value >= 2)
                            return;
                        if (f.value == 0 && !simpleBridgeReplace)
                        {
                            f.value = 1;
                            f.timer.start(BRIDGE_AGE_TENTHS);
                        }
                        else
                            f.value = 2;
                        aged = true;
                    });

    bool stockGrew = false;
    if (useProductTimers)
        forEachForm(*me, CFF_TELEPORT,
                    [&](ContentForm& f)
                    {
                        // For a deck piece, value is the stock, and each type has its own due
                        // time. The timer restarts even at the limit, so a piece used from a full
                        // stock is replaced when the current interval ends. In edit mode the stock
                        // can grow on each call.
                        double& due = restockTime[f.contentType & 0xFF];
                        if (now() < due) return;
                        due = inEditMode ? now() : now() + RESTOCK_SECONDS[restockSpeed()];
                        // A limit of 0 means no limit of its own, so the cap of 255 applies; a
                        // limit of 300 is also cut to 255.
                        const int limit = inventoryLimit ? std::min(inventoryLimit, 255) : 255;
                        if (f.value < limit)
                        {
                            ++f.value;
                            stockGrew = true;
                        }
                    });

    int affordabilityChanged = 0;
    const float money = getMoney();
    // Affordability can only flip when the money changes, so the walk is skipped otherwise. The
    // check for types not allowed in battle sits inside it and runs at the same moments.
    if (money != lastMoney)
    {
        forEachForm(*me, CFF_TELEPORT,
                    [&](ContentForm& f)
                    {
                        if (inBattleMode && !isTypeAllowed(f.contentType))
                        {
                            destroyForm(f);
                            return;
                        }
                        const float cost = getTypeCost(f.contentType);
                        // The old answer comes from lastMoney, which must therefore be updated
                        // after the walk. A piece costing 50 was out of reach at 40, so it counts
                        // as soon as canAfford accepts it.
                        if ((cost <= lastMoney) != canAfford(cost)) ++affordabilityChanged;
                    });
        lastMoney = money;
    }
    // The layouts wait until all walks are done, so several changed pieces cost each grid one
    // layout.
    if (stockGrew || affordabilityChanged) deckGrid->layout();
    if (aged) bridgeGrid->layout();
}

int MoneyGump::handleEvent(const InputEvent& event, int px, int py)
{
    if (isCommand(event, cmdCanonGumpSelected))
    {
        // The event carries the form's sid in x and the handle of the chosen cell in y. If the
        // cell is gone, the messages below use the money gump itself.
        ContentForm* f = getContentForm(event.x);
        if (!f || f->isFree() || (f->contentFlags & CFF_UNAVAILABLE) || cursorGhostShown())
            return 1;
        const bool deckPiece = f->contentFlags & CFF_TELEPORT;
        Gump* cell = findGump(event.y);
        const GumpRect r = cell ? cell->screenRect() : screenRect();
        if (deckPiece && !f->isAffordable())
        {
            flashMoneyGump();
            showNoEnergyLook(r.left, r.top, cell ? cell : this);
            return 1;
        }
        // Cost is tested before stock, so a piece that fails both reports the lack of money.
        // Bridge pieces skip both tests, since their value is an age and 0 is a fresh piece.
        if (deckPiece && useProductTimers && f->value == 0)
        {
            showNoneInInventoryLook(r.left, r.top, cell ? cell : this);
            return 1;
        }
        if (f->contentType > 0 && f->contentType < numTypes)
        {
            setCursorSid(f->getSid(), deckPiece ? TAKE_DECK_FLAGS : TAKE_FLAGS);
            playSound("getPiece.wav");
        }
        return 1;
    }
    if (isCommand(event, cmdSelectBridge))
    {
        // Here x is a slot number and not a sid. The walk cannot stop early, so the test of found
        // keeps the first match.
        Squid* me = mySquid();
        int found = 0;
        if (me)
            forEachForm(*me, CFF_BRIDGE_PIECE,
                        [&](ContentForm& f)
                        {
                            if (!found && f.slot == event.x && !(f.contentFlags & CFF_UNAVAILABLE))
                                found = f.getSid();
                        });
        if (found)
        {
            setCursorSid(found, 0);
            playSound("getPiece.wav");
        }
        return 1;
    }
    if (isCommand(event, cmdFlushStuffGump))
    {
        if (Squid* me = mySquid()) forEachForm(*me, CFF_TELEPORT, destroyForm);
        return 1;
    }
    if (isCommand(event, cmdModeChange))
    {
        if (inFortMode || inBattleMode) attachGrids();
        if (event.y == 1) rebuildDeckPieces();
        // Unlike the commands above, this one answers 0, so the gump does not claim the event.
        return 0;
    }
    return Gump::handleEvent(event, px, py);
}

// --- Finding and refreshing ---------------------------------------------------------------------

MoneyGump* createMoneyGump(Gump* parent)
{
    if (!parent) parent = rootGump;
    if (!parent) return nullptr;
    if (MoneyGump* old = findMoneyGump()) old->kill();
    auto* g = new MoneyGump();
    // The handle is recorded before placing, so a lookup made during place already finds the new
    // gump.
    moneyGumpHandle = g->uniqueHandle;
    g->place(0, 0, parent, 0);
    return g;
}

MoneyGump* findMoneyGump()
{
    Gump* g = moneyGumpHandle ? findGump(moneyGumpHandle) : nullptr;
    // The type is checked before the cast, and a gump already marked dead counts as absent.
    return g && g->gumpType == GUMP_TYPE_MONEY && !g->isDead() ? static_cast<MoneyGump*>(g)
                                                               : nullptr;
}

void refreshMoneyGump()
{
    MoneyGump* g = findMoneyGump();
    if (!g || (g->flags & GF_VOID)) return;
    // Taking the gump out and placing it again must not change its depth. GF_OWN_DEPTH is forced
    // on only around place; afterwards the former bit and depth are put back.
    const int kept = g->depth;
    const int own = g->flags & GF_OWN_DEPTH;
    g->makeVoid();
    g->flags |= GF_OWN_DEPTH;
    g->place(g->x, g->y, nullptr, 0);
    g->flags = (g->flags & ~GF_OWN_DEPTH) | own;
    g->setDepth(kept);
}

void flashMoneyGump()
{
    if (MoneyGump* g = findMoneyGump())
    {
        // A new call restarts a flash in progress. As 10 is even, the label stays visible for the
        // first interval.
        g->flashSteps = FLASH_STEPS;
        g->nextFlash = now() + FLASH_SECONDS;
    }
}
