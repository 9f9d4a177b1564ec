/// @file Piece cells and slot grids: a cell shows one content form as the pictures of
/// its piece; a slot grid lays out a cell for every form of its container squid that
/// its view mask shows and takes pieces dropped on it from the pointer.
#pragma once

#include "ui/Gump.h"

inline constexpr int GUMP_TYPE_COMBAT = 70;
inline constexpr int GUMP_TYPE_SLOT_GRID = 71;

/// Picture styles of a cell: plain, on the pointer, not affordable (the picture flags
/// of the same numbers: dark and highlighted).
inline constexpr int CELL_STYLE_PLAIN = 0;
inline constexpr int CELL_STYLE_CARRIED = 1;
inline constexpr int CELL_STYLE_UNAFFORDABLE = 2;
/// Forms whose cells show as unaffordable when the player cannot pay: deck, bridge and
/// piece choice entries.
inline constexpr int CFF_PRICED = 0x418;
/// Content flag of an entry of the piece choice.
inline constexpr int CFF_CHOICE = 0x400;
/// Content flag of a form the info menu offers for salvage.
inline constexpr int CFF_SALVAGEABLE = 0x20;
/// Half-steps of a new form's blink and their length.
inline constexpr int CELL_BLINK_STEPS = 4;
inline constexpr double CELL_BLINK_SECONDS = 0.1;

/// The cell of one content form.
class CombatGump : public Gump
{
  public:
    CombatGump(float w, float h, int formSid);

    /// Lays the pictures out again, then places the cell.
    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void idle() override;

    /// The pictures of the form's piece, fitted and centred, and its stock label.
    void layout();
    /// The style the form's pictures take now.
    int pictureStyle() const;
    /// The fancy menu of the form: its type's lines, price, salvage and help.
    void openInfoMenu(int x, int y);

    int contentSid = 0;
    float fixedScale = 0.0f; ///< 0: fit the cell
    bool hitsOnPicturesOnly = false;
    bool highlight = false;
    int flashCount = 0; ///< blink half-steps left
    double nextFlash = 0.0;
    float pictureScale = 1.0f; ///< the scale the pictures took

  private:
    bool hitsPicture(int px, int py) const;
};

/// A grid of the cells of a container's forms.
class SlotGridGump : public Gump
{
  public:
    /// columns and rows are minimums, or the layout with fixedLayout.
    SlotGridGump(int columns, int rows, int viewMask);

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    /// The new minimum (or fixed) columns and rows, laid out again.
    void resize(int columns, int rows);
    /// Follows another container squid (asserts it took the sid).
    void attach(int sid);
    /// Kills the cells and makes one for every form the view mask shows.
    void layout();

    int minColumns = 1, minRows = 1;
    int columns = 1, rows = 1;
    bool fixedLayout = false;
    int viewMask = 0;
    int acceptedMask = 0;
    float cellScale = 0.0f;
    bool hitsOnPicturesOnly = false;
    float cellWidth = 0.0f, cellHeight = 0.0f;
};

/// The columns and rows of an automatic grid of n slots in a w x h box: c from
/// sqrt(n) and the aspect, r to hold the rest; a single column takes at least
/// minRows, a single row at least minColumns. A box without height counts as square.
void slotGridLayout(int n, float w, float h, int minColumns, int minRows, int& columns, int& rows);
