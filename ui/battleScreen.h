/// @file The battle screen: the root gump of the game's screen, which divides the
/// screen into the board view and the panels around it with three panel bars, moves the
/// panels when the mode changes and keeps the board view rectangle.
#pragma once

#include "ui/Gump.h"

class UberGump;
class MinimapGump;
class BackgroundGump;

/// A rectangle of screen pixels: left, top, right, bottom (right and bottom exclusive).
struct PanelRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};
/// The board view as floats, the same edges.
struct PanelRectF
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

/// Where the bars start and how far they go.
inline constexpr int LEFT_BAR_X = 80, LEFT_BAR_MIN_X = 60, LEFT_BAR_MAX_X = 130;
inline constexpr int LEFT_BAR_META_X = 170;
inline constexpr int CROSS_BAR_Y = 400, CROSS_BAR_MODE_Y_FROM_BOTTOM = 80, CROSS_BAR_RANGE_FROM_BOTTOM = 123;
inline constexpr int BOTTOM_BAR_X = 85, BOTTOM_BAR_Y_FROM_BOTTOM = 96, BOTTOM_BAR_MARGIN = 25;
inline constexpr int BAR_THICKNESS = 5;
/// Panel flags of the bars' faces.
inline constexpr uint32_t LEFT_BAR_FACE = 0x3400000, CROSS_BAR_FACE = 0x2a00000;
/// Depth of the screen picture's dialog.
inline constexpr int SCREEN_PICTURE_DEPTH = -100;
inline constexpr int GUMP_TYPE_BATTLE_SCREEN = 30;

class BattleScreenGump : public Gump
{
public:
    BattleScreenGump();
    ~BattleScreenGump() override;

    int handleEvent(const InputEvent& event, int px, int py) override;

    /// The panels by handle (they may be killed under the screen); null when gone.
    UberGump* leftBar() const;
    UberGump* crossBar() const;
    UberGump* bottomBar() const;
    MinimapGump* minimap() const;
    Gump* money() const;
    Gump* chat() const;
    Gump* battleStatus() const;

    int leftBarHandle = 0, crossBarHandle = 0, bottomBarHandle = 0;
    int minimapHandle = 0, moneyHandle = 0, chatHandle = 0, battleStatusHandle = 0;
    int pictureHandle = 0;

    /// Docks the chat window to the bars.
    void dockChat(Gump* chatWindow);

private:
    void changeMode(int mode);
    void barMoved(int handle);
    void toggleBottom(int value);
};

/// The battle screen while it is the root (or being built), else null.
BattleScreenGump* battleScreen();
/// The rectangle below the left cross bar (the minimap's column; all 0 without one).
PanelRect battleScreenPanelRect();
/// The board view rectangle as floats.
PanelRectF boardViewRectF();
/// Creates the battle screen with its panels, moves the children of the first root
/// under it and makes it the root gump; once at start-up after initGumps.
void initUberGump();
/// Kills the root, flushes the kill list and installs a new battle screen root.
void rebuildRootGump();
/// Docks the chat window in its place on the screen (the bottom left corner of the
/// root while there is no battle screen).
void dockChatGump(Gump* chat);

/// Rank limits from the `icon` type's orientations: the minor steps (frames of its
/// second), the major ranks (frames of its third), and majors x minors - 1.
int maxMinorRank();
int maxMajorRank();
int getMaxRank();
