/// @file The lobby's side panel: the list of the zone's players, or the status of the
/// local player's battle (a row per occupied slot with the ready box, the master's start
/// button and kick-off menu), the battle's options and excluded pieces with the picker
/// the master adds them from. Every change is a request to the root server; the panel
/// only draws the lobby's mirror.
#include "net/battleStatus.h"

#include "core/ConfigInterface.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "core/options.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "display/sound.h"
#include "net/ClientBoard.h"
#include "net/ch.h"
#include "net/chat.h"
#include "net/lobbyLists.h"
#include "net/metaDisplay.h"
#include "ui/ButtonGump.h"
#include "ui/StyleText.h"
#include "ui/TextureGump.h"
#include "ui/gameOptions.h"
#include "ui/menu.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Not an owner: the gump can be killed elsewhere, leaving this pointer stale. Outside
// createBattleStatusGump it is read through battleStatusGump(), which first checks it against
// panelHandle.
BattleStatusGump* thePanel = nullptr;
int panelHandle = 0;

constexpr int PANEL_FONT = 0;
constexpr float READY_BOX_W = 16, READY_BOX_H = 15;
/// Frames of the check box's two ticks: ready, and ready and connected to the master.
constexpr int TICK_FRAME_READY = 6;
constexpr int TICK_FRAME_CONNECTED = 7;
constexpr float SEPARATOR_H = 6;
constexpr float ROW_GAP = 2;

/// The current root server's name, or the LAN server's.
std::string serverName()
{
    // The negative index is tested first, so getRootServer is not asked for it. Either failure
    // gives the translated LAN name, so the caller always has a text to print.
    char name[ROOT_SERVER_FIELD] = {};
    if (curServer < 0 || !getRootServer(curServer, nullptr, 0, name, sizeof name, nullptr))
        return translateText("LAN Сервер");
    return name;
}

/// The highlighted context is the local player's once the lobby knows it.
TextContext nameContext(const TextContext& base, bool isMe)
{
    TextContext c = base;
    c.color = isMe && playerIdKnown ? colorYellow : colorWhite;
    return c;
}

/// A slot's text and shadow colours: those of the player colour of that seat.
TextContext slotContext(const TextContext& base, int slot)
{
    TextContext c = base;
    // Colour slot 0 is skipped: seat 0 takes ramp 1, seat 2 takes ramp 3. The clamp keeps a seat
    // beyond the table on the last ramp instead of reading past it.
    const int colourSlot = std::clamp(slot + 1, 1, NUM_COLOR_SLOTS - 1);
    c.color = slotRamps[colourSlot][0];
    c.shadowColor = slotRamps[colourSlot][7];
    c.flags |= TEXT_SHADOW;
    return c;
}

// The icons are style escapes and so go through the parser. Callers add the player's handle
// afterwards with addRun, which keeps the two kinds of text apart.
void appendIcons(StyleTextGump& text, const ChalPlayer& p)
{
    std::string icons;
    if (p.flags & CPF_FAILED_DIAGS)
        icons += "~[IfortGump.L1]";
    icons += formatRankIcons(p.coreData.rank);
    text.parseStyleEscapes(icons.c_str());
}

// BattleStatusGump::place() relies on the last test: once this is true it and the two views
// dereference myChalPlayer() without another check.
bool lobbyReady()
{
    return inMetamapMode && playerIdKnown && myChalPlayer();
}

/// Whether every player of the battle is ready and connected to its master, and the
/// master is not alone unless single-player battles are allowed.
bool battleMayStart(const ChalBattle& b)
{
    // Ids without a valid record are skipped and not counted. Two players with both flags give
    // true; if one of them lacks a flag the answer is false; one player alone depends on the
    // setting.
    int players = 0;
    for (uint32_t id : b.playerIds)
    {
        const ChalPlayer* p = getChalPlayer(static_cast<int>(id));
        if (!p || !p->isValid())
            continue;
        ++players;
        if (!(p->flags & CPF_READY) || !(p->flags & CPF_CONNECTED_TO_MASTER))
            return false;
    }
    return players > 1 || getConfigInt("allowSinglePlayerBattle");
}

} // namespace

// --- a slot row -----------------------------------------------------------------------------

BattleSlotRow::BattleSlotRow(float w) : Gump(GUMP_TYPE_BATTLE_SLOT_ROW, w, 20, GF_SHOWN | GF_COMMANDS)
{
    // The parts are made once here and live as long as the row. Their positions and the row's
    // height of 20 are provisional, since fill() lays everything out again.
    textContext.font = PANEL_FONT;
    textContext.color = colorWhite;
    ready = new CheckBoxGump(READY_BOX_W, READY_BOX_H);
    ready->buttonFlags |= BMF_TOGGLE;
    ready->place(0, 0, this, PLACE_NO_CLAMP);
    text = new StyleTextGump(w - READY_BOX_W - 2, 16, PANEL_FONT, colorWhite);
    text->place(READY_BOX_W + 2, 0, this, PLACE_NO_CLAMP);
    masterLabel = new StyleLabelGump(10, 10, PANEL_FONT, colorRed);
    masterLabel->addStyledText("~r~EBATTLEMASTER");
    masterLabel->fitToText(0, 0);
    masterLabel->flags &= ~GF_SHOWN;
    masterLabel->place(0, 0, this, PLACE_NO_CLAMP);
    start = new TextButtonGump(10, 10, translateText("Начать Игру"), 0, nullptr);
    start->fitToLabel();
    start->flags &= ~GF_SHOWN;
    start->place(0, 0, this, PLACE_NO_CLAMP);
}

// Shows one seat, or an empty one when id has no valid player. The caller must have taken the row
// out of its parent first, because the row's own size changes at the end; unused rows are filled
// with 0, 0.
void BattleSlotRow::fill(int slot, int id)
{
    // A refresh for the same player keeps the start button locked after a press. It unlocks when
    // the row passes to another id, which includes the 0 given while the row is unused.
    if (id != playerId)
        startSent = false;
    playerId = id;
    text->setText("");
    masterLabel->flags &= ~GF_SHOWN;
    start->flags &= ~GF_SHOWN;
    const ChalPlayer* p = getChalPlayer(id);
    const ChalPlayer* me = myChalPlayer();
    if (p && p->isValid() && me)
    {
        ready->flags |= GF_SHOWN;
        // The box is set from the lobby's record at each fill, so a refresh replaces whatever the
        // last click left in it.
        ready->setState(p->flags & CPF_READY ? 1 : 0);
        ready->alternateTick = (p->flags & CPF_CONNECTED_TO_MASTER) ? 1 : 0;
        ready->fillColour = slotContext(textContext, slot).color;
        // Other players' boxes are display only; handleEvent checks the id once more before it
        // sends anything.
        ready->setEnabled(id == myChalPlayerId());
        const bool iAmMaster = (me->flags & CPF_MASTER) != 0, heIsMaster = (p->flags & CPF_MASTER) != 0;
        // With one master to a battle, both flags together mean this is the local master's own
        // row, which gets the start button. Everyone else sees the label on that row, and the
        // remaining rows get neither.
        if (heIsMaster && iAmMaster)
        {
            start->flags |= GF_SHOWN;
            const ChalBattle* b = getChalBattle(static_cast<int>(me->battle));
            // Evaluated at fill time only, so a change in another player's flags reaches the
            // button with the next refresh of the panel.
            start->setEnabled(b && battleMayStart(*b) && !startSent);
        }
        else if (heIsMaster)
            masterLabel->flags |= GF_SHOWN;
        appendIcons(*text, *p);
        // The handle is the player's own text: shown as it stands, a link only for the
        // master's kick-off menu.
        const int link = iAmMaster && !heIsMaster ? id : 0;
        text->addRun(p->handle, slotContext(textContext, slot), -1, link);
        text->addRun("\n", slotContext(textContext, slot));
    }
    else
    {
        text->setText(translateText("Пусто\n"));
        ready->setState(0);
        ready->setEnabled(false);
        ready->flags &= ~GF_SHOWN;
    }
    // The parts again, below each other.
    for (Gump* g : {static_cast<Gump*>(ready), static_cast<Gump*>(text), static_cast<Gump*>(masterLabel),
                    static_cast<Gump*>(start)})
        voidIfPlaced(g);
    // The text must be sized before the others, because its height decides where the button or the
    // label goes.
    ready->place(0, 0, this, PLACE_NO_CLAMP);
    text->setSize(width - READY_BOX_W - 2, 16);
    text->fitHeight();
    text->place(READY_BOX_W + 2, 0, this, PLACE_NO_CLAMP);
    // Height of the one part under the text. The button and the label exclude each other above, so
    // a single value is enough.
    float below = 0;
    if (start->flags & GF_SHOWN)
    {
        start->place(READY_BOX_W + 2 + (text->width - start->width) / 2, text->height, this, PLACE_NO_CLAMP);
        below = start->height;
    }
    else
        start->place(0, 0, this, PLACE_NO_CLAMP);
    if (masterLabel->flags & GF_SHOWN)
    {
        masterLabel->place(READY_BOX_W + 2, text->height, this, PLACE_NO_CLAMP);
        below = masterLabel->height;
    }
    else
        masterLabel->place(0, 0, this, PLACE_NO_CLAMP);
    // The larger of text and box counts, plus the part below and a margin of 2. A text 16 high
    // with a button 14 high gives 16 + 14 + 2 = 32. placeBattleView stacks the rows by this
    // height.
    setSize(width, std::max(text->height, READY_BOX_H) + below + 2);
}

// Returns 1 for an event it has dealt with, even when the click was refused, and passes the rest
// to Gump. Modifier bits are masked off first, so a click with a modifier key compares equal too.
int BattleSlotRow::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    ChalPlayer* me = myChalPlayer();
    const bool mine = me && playerId == myChalPlayerId();
    if (code == cmdButtonPress && event.x == ready->uniqueHandle && mine)
    {
        if (ready->state)
            me->flags |= CPF_READY;
        else
            me->flags &= ~CPF_READY;
        // The whole flags word travels, not just the ready bit, and the local record is changed
        // before the request goes out. The same call also carries the start and kick-off codes in
        // place of flags.
        sendChalPlayerState(static_cast<uint32_t>(mySubId), me->flags);
        return 1;
    }
    if (code == cmdButtonPress && event.x == start->uniqueHandle)
    {
        // One start a row: a second press while the first is on its way sends nothing.
        if (mine && !startSent)
        {
            startSent = true;
            sendChalPlayerState(static_cast<uint32_t>(mySubId), CHAL_STATE_START_BATTLE);
            start->setEnabled(false);
        }
        return 1;
    }
    if (code == cmdSTGTextRightClicked && event.x == text->uniqueHandle && playerId)
    {
        const ChalPlayer* p = getChalPlayer(playerId);
        // Checked again although fill() gives the link under similar conditions: the click event
        // does not prove that the player is still there or that the local player is still master.
        if (!p || !p->isValid() || !me || !(me->flags & CPF_MASTER) || playerId == myChalPlayerId())
            return 1;
        if (pushFancyMenu())
        {
            char title[160];
            // The handle is quoted so that style escapes typed into a name show as plain
            // characters. The temporary string lives until the call ends, which is long enough for
            // its c_str().
            xlatSnprintf(title, sizeof title, "Kickoff \"%s\"?\n", quoteStyleText(p->handle).c_str());
            addMenuTitle(title);
            // Both answers send the same command: Yes with the player's id, No with 0, the value
            // of an empty seat. BattleStatusGump::handleEvent receives it and sends the request.
            addMenuItem(translateText("Да"), cmdKickoffPlayer, playerId, 1, 1);
            addMenuItem(translateText("Нет"), cmdKickoffPlayer, 0, 1, 1);
            placeMenu(px, py, nullptr);
        }
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}

// --- the options view -----------------------------------------------------------------------

BattleOptionsView::BattleOptionsView(float w, float h) : Gump(GUMP_TYPE_BATTLE_OPTIONS, w, h, GF_SHOWN | GF_COMMANDS)
{
    options = new StyleTextGump(w, 10, PANEL_FONT, colorWhite);
    options->place(0, 0, this, PLACE_NO_CLAMP);
    title = new StyleLabelGump(10, 10, PANEL_FONT, colorYellow);
    title->addStyledText(translateText("~y~EИсключить Объекты:"));
    title->fitToText(0, 0);
    title->place(0, 0, this, PLACE_NO_CLAMP);
    excluded = new StyleTextGump(w, 10, PANEL_FONT, colorWhite);
    excluded->place(0, 0, this, PLACE_NO_CLAMP);
}

// Asked afresh at each edit, since the battle may have ended after the last fill(). A true answer
// also guarantees that getChalBattle(battle) is not null, which handleEvent depends on.
bool BattleOptionsView::editable() const
{
    const ChalBattle* b = getChalBattle(battle);
    return inMetamapMode && master && b && b->isValid();
}

void BattleOptionsView::fill(int battleId, bool isMaster)
{
    // Kept for later events: editable(), optionsChanged() and handleEvent work from these two
    // values, so they hold until the next fill.
    battle = battleId;
    master = isMaster;
    options->setText("");
    excluded->setText("");
    const ChalBattle* b = getChalBattle(battle);
    if (b && b->isValid())
    {
        const int linkFlags = STF_LINKS | STF_RIGHT_LINKS;
        // Everyone sees the same text, but its links are live for the master alone. The flags are
        // cleared as well as set because the same gump serves both roles when mastership changes.
        options->textFlags = master ? (options->textFlags | linkFlags) : (options->textFlags & ~linkFlags);
        excluded->textFlags = master ? (excluded->textFlags | linkFlags) : (excluded->textFlags & ~linkFlags);
        GameOptions o;
        // A working copy: GameOptions can name the values without touching the lobby's record.
        std::memcpy(o.bytes, b->options, GAME_OPTIONS_SIZE);
        std::string lines;
        char line[200];
        for (int row = 0; row < NUM_GAME_OPTIONS; ++row)
        {
            // The row is left out, but the others keep their numbers, so a link still leads back
            // to its own row.
            if (row == OPTION_KNOWLEDGE)
                continue;
            // The link is the row plus one, because 0 closes a link. Row 3 is written as link 4,
            // and handleEvent cycles row 4 - 1 = 3.
            xlatSnprintf(line, sizeof line, "~[T%u]~y~E%s:~N~w %s~[T0]\n", static_cast<unsigned>(row + 1),
                         o.optionName(row), o.valueName(row));
            lines += line;
        }
        options->parseStyleEscapes(lines.c_str());
        lines.clear();
        int position = 1;
        for (int i = 0; i < o.excludedCount(); ++i, ++position)
        {
            // A type number without a type still gets its numbered line, with an empty
            // description, so the numbering stays whole.
            const RiftType* t = getType(o.excludedType(i));
            xlatSnprintf(line, sizeof line, "~y~E%d) ~[T%u]~N~w%s~[T0]\n", position,
                         static_cast<unsigned>(o.excludedType(i)), t ? t->getDescription() : "");
            lines += line;
        }
        for (; position <= MAX_EXCLUDED_TYPES; ++position)
        {
            // The 1000 in the escape has to match EXCLUDED_FREE_LINK, by which handleEvent
            // recognises a click on a free line and opens the picker.
            xlatSnprintf(line, sizeof line, "~y~E%d) ~[T1000]~N~w%s~[T0]\n", position, translateText("Нет"));
            lines += line;
        }
        excluded->parseStyleEscapes(lines.c_str());
    }
    for (Gump* g : {static_cast<Gump*>(options), static_cast<Gump*>(title), static_cast<Gump*>(excluded)})
        voidIfPlaced(g);
    options->setSize(width, 10);
    options->fitHeight();
    options->place(0, 0, this, PLACE_NO_CLAMP);
    title->place((width - title->width) / 2, options->height + 2, this, PLACE_NO_CLAMP);
    // The list keeps to the view: what does not fit scrolls inside it.
    const float top = options->height + 2 + title->height;
    excluded->setSize(width, 10);
    excluded->fitHeight();
    // In a view 200 high with options of 90 and a title of 12, top is 104 and the list gets at
    // most 96. The floor of 10 keeps the size positive when the options alone fill the view.
    if (excluded->height > height - top)
        excluded->setSize(width, std::max(10.0f, height - top));
    excluded->place(0, top, this, PLACE_NO_CLAMP);
}

// Sends what the battle's record holds now, so the new bytes must be stored there before the call.
// The fill afterwards shows the change at once, without waiting for the server.
void BattleOptionsView::optionsChanged()
{
    ChalBattle* b = getChalBattle(battle);
    if (!b)
        return;
    sendChalBattleOptions(battle, b->options, GAME_OPTIONS_SIZE);
    fill(battle, master);
}

// Edits follow one path: copy the option bytes, change the copy, store it in the battle's record,
// then send and redraw through optionsChanged(). Clicks that merely open the picker or a menu
// return before the store.
int BattleOptionsView::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    const bool mine = code == cmdSTGTextLeftClicked &&
                      (event.x == options->uniqueHandle || event.x == excluded->uniqueHandle);
    const bool edits = code == cmdExcludeTypeFromBattle || code == cmdUnExcludeTypeFromBattle;
    if (!mine && !edits)
        return Gump::handleEvent(event, px, py);
    // The event is consumed without effect. This also covers a menu or picker answered after the
    // player lost the mastership or the battle went away.
    if (!editable())
        return 1;
    ChalBattle& b = *getChalBattle(battle);
    GameOptions o;
    std::memcpy(o.bytes, b.options, GAME_OPTIONS_SIZE);
    if (code == cmdSTGTextLeftClicked && event.x == options->uniqueHandle)
    {
        // Links count from 1, so 0 and anything above the number of options are rejected before
        // they could become a row index.
        if (event.y < 1 || event.y > NUM_GAME_OPTIONS)
            return 1;
        o.cycle(event.y - 1);
        playSound("guy.wav");
    }
    else if (code == cmdSTGTextLeftClicked)
    {
        // Tested before the type look-up so that the marker of a free line is not taken for a type
        // number.
        if (event.y == EXCLUDED_FREE_LINK)
        {
            auto* picker = new ExclusionPicker();
            // Placed in the root gump and not in this view, so refilling the view leaves the
            // picker alone. It removes itself with kill().
            picker->place(static_cast<float>(px), static_cast<float>(py), rootGump);
            return 1;
        }
        const RiftType* t = getType(event.y);
        // The order matters: the menu is begun only once the type exists and is still excluded, so
        // a refused click leaves no menu half built.
        if (!t || !o.isExcluded(event.y) || !pushFancyMenu())
            return 1;
        char title[160];
        xlatSnprintf(title, sizeof title, "Убрать запрет на    %s?\n", t->getDescription());
        addMenuTitle(title);
        // As with the kick-off menu, No sends 0 under the same command. The branches below skip 0,
        // so the option bytes stay as they were.
        addMenuItem(translateText("Да"), cmdUnExcludeTypeFromBattle, event.y, 1, 1);
        addMenuItem(translateText("Нет"), cmdUnExcludeTypeFromBattle, 0, 1, 1);
        placeMenu(px, py, nullptr);
        return 1;
    }
    else if (code == cmdExcludeTypeFromBattle && event.y != 0)
    {
        // The sound is tied to the result of exclude(), so a request it turns down stays silent.
        if (o.exclude(event.y))
            playSound("guy.wav");
    }
    else if (code == cmdUnExcludeTypeFromBattle && event.y != 0)
    {
        if (o.include(event.y))
            playSound("guy.wav");
    }
    std::memcpy(b.options, o.bytes, GAME_OPTIONS_SIZE);
    // The length is raised to cover the bytes just written but never lowered: 0 becomes
    // GAME_OPTIONS_SIZE, while a longer record keeps its length. The comparison is done in a byte,
    // so the size has to stay within 255.
    b.optionLen = std::max<uint8_t>(b.optionLen, GAME_OPTIONS_SIZE);
    optionsChanged();
    return 1;
}

// --- the exclusion picker -------------------------------------------------------------------

std::vector<int> excludableTypes(const uint8_t* optionBytes)
{
    // A null argument leaves the default-constructed options, whose exclusions then decide what is
    // left out.
    GameOptions o;
    if (optionBytes)
        std::memcpy(o.bytes, optionBytes, GAME_OPTIONS_SIZE);
    std::vector<int> out;
    for (int t = firstObjectType; t < numTypes; ++t)
    {
        const RiftType* type = getType(t);
        if (!type || t == priestType || t == sunWalkerType || o.isExcluded(t))
            continue;
        // A battery-group type or one without a group fails this test, yet is still listed when
        // its genus has the factory bit.
        const bool piece = type->group != NO_GROUP && type->group != grBATTERY;
        if (piece || (type->genus & gFACTORY))
            out.push_back(t);
    }
    // Comparison is by byte value, not by the language's alphabet. Types with equal descriptions
    // stay in type order, and getType cannot return null here because the loop kept existing types
    // only.
    std::stable_sort(out.begin(), out.end(), [](int a, int b) {
        return std::strcmp(getType(a)->getDescription(), getType(b)->getDescription()) < 0;
    });
    return out;
}

ExclusionPicker::ExclusionPicker() : Gump(GUMP_TYPE_EXCLUSION_PICKER, 200, 220, GF_SHOWN | GF_COMMANDS | GF_MOUSE)
{
    depth = -60;
    flags |= GF_TRANSIENT;
    auto* frame = new FramedGump(width, height);
    frame->place(0, 0, this, PLACE_NO_CLAMP);
    auto* heading = new StyleLabelGump(10, 10, 3, colorWhite);
    heading->addStyledText(translateText("~w~E~3Исключить объект:"));
    heading->fitToText(0, 0);
    heading->place((width - heading->width) / 2, 8, frame, PLACE_NO_CLAMP);
    list = new StyleTextGump(width - 16, height - heading->height - 40, PANEL_FONT, colorWhite);
    list->setScrollBarShown(true);
    std::string lines;
    char line[160];
    // Without a battle of the local player the list falls back on the global options. Types
    // already excluded there are not offered.
    const ChalBattle* b = nullptr;
    if (const ChalPlayer* me = myChalPlayer())
        b = getChalBattle(static_cast<int>(me->battle));
    for (int t : excludableTypes(b ? b->options : globalBattleOptions.bytes))
    {
        // The type number is the link, so a click on the line brings it back in event.y.
        xlatSnprintf(line, sizeof line, "~[T%d]~y~E%s~[T0]\n", t, getType(t)->getDescription());
        lines += line;
    }
    list->parseStyleEscapes(lines.c_str());
    list->place(8, heading->height + 12, frame, PLACE_NO_CLAMP);
    auto* close = new TextButtonGump(10, 10, translateText("Закрыть"), 0, nullptr);
    close->fitToLabel();
    close->place((width - close->width) / 2, height - close->height - 8, frame, PLACE_NO_CLAMP);
    // The button belongs to the frame, so its handle is all that is kept for recognising its
    // press.
    closeHandle = close->uniqueHandle;
}

int ExclusionPicker::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    // The lower bound drops link 0 and any other number below the object types.
    if (code == cmdSTGTextLeftClicked && event.x == list->uniqueHandle && event.y >= firstObjectType)
    {
        // The picker changes no options itself: it posts the command that
        // BattleOptionsView::handleEvent carries out. It posts before kill(), while its own handle
        // is still valid to read.
        postCommand(cmdExcludeTypeFromBattle, uniqueHandle, event.y);
        kill();
        return 1;
    }
    if (code == cmdButtonPress && event.x == closeHandle)
    {
        kill();
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}

// --- the panel --------------------------------------------------------------------------------

BattleStatusGump::BattleStatusGump(float w, float h) : Gump(GUMP_TYPE_BATTLE_STATUS, w, h, GF_COMMANDS)
{
    // All parts of both views are created here, and later calls show, hide and move them. The
    // panel itself starts without GF_SHOWN; refreshBattleStatusGump() sets it.
    textContext.font = PANEL_FONT;
    textContext.color = colorWhite;
    frame = new TextureGump(w, h, TF_TEXTURED, GF_SHOWN, defaultPanelType, defaultPanelFrame);
    frame->place(0, 0, this, PLACE_NO_CLAMP);
    title = new StyleTextGump(w - 6, 20, PANEL_FONT, colorWhite);
    title->place(3, 3, this, PLACE_NO_CLAMP);
    playerList = new StyleTextGump(w - 6, h - 30, PANEL_FONT, colorWhite);
    playerList->setScrollBarShown(true);
    playerList->setScrollBarEnabled(true);
    playerList->flags &= ~GF_SHOWN;
    playerList->place(3, 25, this, PLACE_NO_CLAMP);
    for (TextureGump*& s : separators)
    {
        s = new TextureGump(w, SEPARATOR_H, TF_TEXTURED | TF_TOP | TF_BOTTOM, 0, defaultPanelType, defaultPanelFrame);
        s->place(0, 0, this, PLACE_NO_CLAMP);
    }
    optionsView = new BattleOptionsView(w - 6, h / 2);
    optionsView->flags &= ~GF_SHOWN;
    optionsView->place(3, h / 2, this, PLACE_NO_CLAMP);
    for (BattleSlotRow*& r : rows)
    {
        r = new BattleSlotRow(w - 6);
        r->flags &= ~GF_SHOWN;
        r->place(3, 0, this, PLACE_NO_CLAMP);
    }
}

// Every placement rebuilds the contents, which is how the panel follows the lobby. Until
// lobbyReady() holds, only the frame is fitted and the other parts stay as they were.
void BattleStatusGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    voidIfPlaced(frame);
    frame->setSize(width, height);
    frame->place(0, 0, this, PLACE_NO_CLAMP);
    if (!lobbyReady())
        return;
    const ChalPlayer* me = myChalPlayer();
    const ChalBattle* b = getChalBattle(static_cast<int>(me->battle));
    if (b && b->isValid())
        placeBattleView(b->id);
    else
        placePlayerList();
}

// The format must take a string and then an integer: the server's name and the zone. Both views
// call this before laying out the rest, because they position it by the title's new height.
void BattleStatusGump::placeTitle(const char* format)
{
    char text[200];
    xlatSnprintf(text, sizeof text, format, quoteStyleText(serverName().c_str()).c_str(), lobbyZone());
    voidIfPlaced(title);
    title->setText("");
    title->parseStyleEscapes(text);
    title->setSize(width - 6, 10);
    title->fitHeight();
    title->place(3, 3, this, PLACE_NO_CLAMP);
}

void BattleStatusGump::nameView(const char* look, const char* help)
{
    setLookMessage("");
    // The text is passed as an argument and not as the format, so a percent sign in a translation
    // is printed and not interpreted.
    setLookMessage("%s", translateText(look));
    setHelpName("");
    setHelpName("%s", help);
}

// Needs a valid battle and a known local player, both dereferenced untested; place() checks them
// first. Each part is taken out, changed and placed again, hidden ones included, so that the next
// layout finds them all placed.
void BattleStatusGump::placeBattleView(int battleId)
{
    const ChalBattle& b = *getChalBattle(battleId);
    const ChalPlayer& me = *myChalPlayer();
    voidIfPlaced(playerList);
    playerList->flags &= ~GF_SHOWN;
    playerList->place(3, 25, this, PLACE_NO_CLAMP);
    placeTitle("~w~E%s\nИгроков в Битве   (Зона %d)\n");
    voidIfPlaced(separators[0]);
    separators[0]->flags |= GF_SHOWN;
    separators[0]->place(0, title->height + 3, this, PLACE_NO_CLAMP);

    // The master's row first, then the other occupied slots in slot order.
    int order[MAX_PLAYER_PER_BATTLE], n = 0, masterSlot = -1;
    // With ids 5, 0, 9, 7 and player 9 as master, masterSlot is 2 and order becomes 2, 0, 3 with n
    // = 3. Should several carry the master flag, the last is moved to the front and the others
    // keep slot order.
    for (int s = 0; s < MAX_PLAYER_PER_BATTLE; ++s)
        if (const ChalPlayer* p = getChalPlayer(static_cast<int>(b.playerIds[s])); p && (p->flags & CPF_MASTER))
            masterSlot = s;
    if (masterSlot >= 0)
        order[n++] = masterSlot;
    for (int s = 0; s < MAX_PLAYER_PER_BATTLE; ++s)
        if (b.playerIds[s] && s != masterSlot)
            order[n++] = s;
    float y = title->height + SEPARATOR_H + 3;
    for (int r = 0; r < MAX_PLAYER_PER_BATTLE; ++r)
    {
        BattleSlotRow* row = rows[r];
        voidIfPlaced(row);
        if (r < n)
        {
            row->flags |= GF_SHOWN;
            // The seat is passed, not the row number, so a player keeps the colour of the seat
            // when the master is moved to the top. It must precede the placing, since it sets the
            // height that y advances by.
            row->fill(order[r], static_cast<int>(b.playerIds[order[r]]));
            row->place(3, y, this, PLACE_NO_CLAMP);
            y += row->height + ROW_GAP;
        }
        else
        {
            // Empties the row's player id, so a hidden row cannot act for its former player, and
            // releases its start lock.
            row->fill(0, 0);
            row->flags &= ~GF_SHOWN;
            row->place(3, 0, this, PLACE_NO_CLAMP);
        }
    }
    voidIfPlaced(separators[1]);
    voidIfPlaced(optionsView);
    // The options take the lower half of the panel and are shown only when a master was found
    // among the players.
    if (masterSlot >= 0)
    {
        separators[1]->flags |= GF_SHOWN;
        separators[1]->place(0, height / 2, this, PLACE_NO_CLAMP);
        optionsView->flags |= GF_SHOWN;
        optionsView->setSize(width - 6, height / 2 - SEPARATOR_H);
        // The size must be set before this call, because fill() wraps the texts to the width and
        // cuts the exclusion list to the height.
        optionsView->fill(battleId, (me.flags & CPF_MASTER) != 0);
        optionsView->place(3, height / 2 + SEPARATOR_H, this, PLACE_NO_CLAMP);
    }
    else
    {
        separators[1]->flags &= ~GF_SHOWN;
        separators[1]->place(0, 0, this, PLACE_NO_CLAMP);
        optionsView->flags &= ~GF_SHOWN;
        optionsView->place(3, 0, this, PLACE_NO_CLAMP);
    }
    nameView("Окно Состояния Битвы", "battleStatusView");
}

void BattleStatusGump::placePlayerList()
{
    placeTitle("~w~E%s\nИгроков в Зоне  %d\n");
    voidIfPlaced(playerList);
    playerList->setText("");
    for (const ChalPlayer& p : CS.chalPlayer)
    {
        if (!p.isValid())
            continue;
        appendIcons(*playerList, p);
        const TextContext c = nameContext(playerList->textContext, p.id == static_cast<uint32_t>(myChalPlayerId()));
        // The id is the link on both the name and the line break, and comes back as event.y in
        // handleEvent.
        playerList->addRun(p.handle, c, -1, static_cast<int>(p.id));
        playerList->addRun("\n", c, -1, static_cast<int>(p.id));
    }
    playerList->flags |= GF_SHOWN;
    // The 6 is a margin of 3 above the title and 3 below the list. A panel 300 high with a title
    // of 30 gives a list of 264 starting at 33 and ending at 297.
    playerList->setSize(width - 6, height - title->height - 6);
    playerList->place(3, title->height + 3, this, PLACE_NO_CLAMP);
    for (TextureGump* s : separators)
    {
        voidIfPlaced(s);
        s->flags &= ~GF_SHOWN;
        s->place(0, 0, this, PLACE_NO_CLAMP);
    }
    voidIfPlaced(optionsView);
    optionsView->flags &= ~GF_SHOWN;
    optionsView->place(3, 0, this, PLACE_NO_CLAMP);
    for (BattleSlotRow* r : rows)
    {
        voidIfPlaced(r);
        r->fill(0, 0);
        r->flags &= ~GF_SHOWN;
        r->place(3, 0, this, PLACE_NO_CLAMP);
    }
    nameView("Окно Списка Игроков", "playerListView");
}

int BattleStatusGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    // Looked up before the command is known, so p means something only in the branches where
    // event.y is a player id.
    const ChalPlayer* p = getChalPlayer(event.y);
    const bool valid = p && p->isValid();
    if (code == cmdSTGTextRightClicked && event.x == playerList->uniqueHandle)
    {
        if (valid)
            showPlayerMenu(p->id, px, py);
        return 1;
    }
    if (code == cmdSTGTextLeftClicked && event.x == playerList->uniqueHandle)
    {
        // A sid of 0 gives nothing to centre on, so the click is just consumed.
        if (valid && p->sid)
            centerViewOnSquid(p->sid);
        return 1;
    }
    if (code == cmdKickoffPlayer)
    {
        // The conditions are tested again because the menu may be answered after the player left
        // or the mastership changed. The 0 of the No item is meant to stop at the same test.
        const ChalPlayer* me = myChalPlayer();
        // Only the master of the battle the player sits in may kick it off.
        if (valid && me && (me->flags & CPF_MASTER) && me->battle != 0 && p->battle == me->battle &&
            p->id != me->id)
        {
            playSound("chalKickedoff.wav", 0, 0, 0, 1);
            // Addressed to the target's subId, unlike the ready and start requests, which go out
            // under mySubId.
            sendChalPlayerState(p->subId, CHAL_STATE_KICK_OFF);
        }
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}

BattleStatusGump* createBattleStatusGump(float w, float h)
{
    // Keeps to one panel at a time. The old one is fetched through the checked accessor, since
    // thePanel may point to a gump that is already gone.
    if (BattleStatusGump* old = battleStatusGump())
        old->kill();
    // The new panel is neither placed nor shown yet; that is left to the caller and to
    // refreshBattleStatusGump().
    thePanel = new BattleStatusGump(w, h);
    panelHandle = thePanel->uniqueHandle;
    return thePanel;
}

BattleStatusGump* battleStatusGump()
{
    // The panel goes with the gumps of a mode: the handle tells whether it still lives.
    if (thePanel && findGump(panelHandle) == thePanel)
        return thePanel;
    // Forgetting the stale pointer makes later calls fail on the first test without a search.
    thePanel = nullptr;
    return nullptr;
}

void refreshBattleStatusGump()
{
    BattleStatusGump* g = battleStatusGump();
    // A panel that is not placed anywhere has no position to return to, so it is left alone.
    if (!g || (g->flags & GF_VOID))
        return;
    // Contents are built in place(), so a refresh takes the panel out and puts it back instead of
    // updating single parts.
    g->makeVoid();
    g->flags |= GF_SHOWN;
    g->reposition();
}
