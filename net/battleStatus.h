/// @file The lobby's side panel: the players of the zone, or the slots of the local
/// player's battle with their ready boxes, the master's start button and kick-off menu,
/// and the battle's options with its excluded pieces, which the master edits.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <vector>

class StyleTextGump;
class StyleLabelGump;
class CheckBoxGump;
class TextButtonGump;
class TextureGump;

inline constexpr int GUMP_TYPE_BATTLE_STATUS = 80;
inline constexpr int GUMP_TYPE_BATTLE_SLOT_ROW = 81;
inline constexpr int GUMP_TYPE_BATTLE_OPTIONS = 82;
inline constexpr int GUMP_TYPE_EXCLUSION_PICKER = 83;
/// Link of the free lines of the excluded list: opens the picker.
inline constexpr int EXCLUDED_FREE_LINK = 1000;

/// One slot of the battle: its player's ready box, text, and the master's start
/// button (or the label that names the master).
class BattleSlotRow : public Gump
{
public:
    explicit BattleSlotRow(float w);

    /// Fills the row for a player (0: an empty slot) of the battle's slot and lays it
    /// out; the row's height follows its parts.
    void fill(int slot, int playerId);
    int handleEvent(const InputEvent& event, int px, int py) override;

    StyleTextGump* text = nullptr;
    CheckBoxGump* ready = nullptr;
    StyleLabelGump* masterLabel = nullptr;
    TextButtonGump* start = nullptr;
    int playerId = 0;
    bool startSent = false; ///< the start went out for this row's player
};

/// The battle's options and excluded pieces; links only for its master.
class BattleOptionsView : public Gump
{
public:
    explicit BattleOptionsView(float w, float h);

    void fill(int battleId, bool isMaster);
    int handleEvent(const InputEvent& event, int px, int py) override;

    StyleTextGump* options = nullptr;
    StyleLabelGump* title = nullptr;
    StyleTextGump* excluded = nullptr;
    int battle = 0;
    bool master = false;

private:
    bool editable() const;
    void optionsChanged();
};

/// The list of piece types a master may exclude; a choice posts ExcludeTypeFromBattle.
class ExclusionPicker : public Gump
{
public:
    ExclusionPicker();
    int handleEvent(const InputEvent& event, int px, int py) override;

    StyleTextGump* list = nullptr;
    int closeHandle = 0;
};

class BattleStatusGump : public Gump
{
public:
    BattleStatusGump(float w, float h);

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;

    TextureGump* frame = nullptr;
    StyleTextGump* playerList = nullptr;
    StyleTextGump* title = nullptr;
    TextureGump* separators[2] = {};
    BattleOptionsView* optionsView = nullptr;
    BattleSlotRow* rows[8] = {};

private:
    void placeBattleView(int battleId);
    void placePlayerList();
    /// The title from a format of the server's name and the zone.
    void placeTitle(const char* format);
    void nameView(const char* look, const char* help);
};

/// Creates the panel hidden (the battle screen shows and places it) and remembers it.
BattleStatusGump* createBattleStatusGump(float w, float h);
/// The panel, or null.
BattleStatusGump* battleStatusGump();
/// Takes the panel out of view and places it again at its position, which rebuilds
/// every part from the lobby; nothing when there is none.
void refreshBattleStatusGump();
/// The piece types the picker offers a battle whose options exclude those of the
/// battle's record, sorted by name.
std::vector<int> excludableTypes(const uint8_t* options);
