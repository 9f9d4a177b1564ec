/// @file The selected squid, the multiple selection of units, the pending reselection
/// of a unit being replaced, the cursor mode that says what a click on the board does,
/// and picking the squid under a screen point.
#pragma once

#include "world/BoardCoord.h"

struct IntList;

/// Units a multiple selection holds at most.
inline constexpr int MULTIPLE_SELECTION_SIZE = 30;

/// Cursor modes.
enum CursorMode : int
{
    CURSOR_NORMAL = 0,
    CURSOR_COPY_SQUID = 1,
    CURSOR_UNIT_ORDER = 2,
    CURSOR_OTHER3 = 3,
    CURSOR_OTHER4 = 4,
    CURSOR_ORDER_ANCHORED = 5, ///< unit orders anchored on the selected unit
    CURSOR_ISLAND_MOVE = 6,
};

/// Registers the multiple selection with the lists every new game empties.
void initSelection();

int getSelectedSid();
/// Selects a squid (0 deselects); answers the sid selected or 0. A type that may not
/// be selected is only selected with force; allowOrderCursor lets a unit of the local
/// player start unit orders.
int selectSquid(int sid, int force = 0, int allowOrderCursor = 1);
/// While selection is enabled: empties the multiple selection, selects nothing and
/// returns to cursor mode 0.
void deselect();
void clearMultipleSelection();
/// on: 1 add, 0 remove, -1 toggle.
void toggleMultiSelect(int sid, int on);
/// Every listed unit gets the order to the point; the list empties.
void orderSelectedUnits(const BoardCoord& point);
bool hasMultipleSelection();
/// The listed sids.
const IntList& multipleSelection();

void setPendingSelection(float x, float y, int typeNum);
void clearPendingSelection();
void reselectPending();
/// Selects the local player's next unit after the selected one (wrapping) and centres
/// the view on it; with shift it joins the multiple selection instead when a unit is
/// selected.
void selectNextUnit(bool shift);

/// The squid under a screen point, 0 for none or while paused. any also offers what
/// is not real, not selectable, or another player's invisible squid.
int pickSquid(int x, int y, int any);

void setCursorMode(int mode);
int getCursorMode();
/// The pointer's last position and inside flag (written by the input handler).
extern int pointerLastX;
extern int pointerLastY;
extern int pointerLastInside;

/// Every gump linked to the squid through a gump form gets ContentsChanged (x, y).
void sendEventToSquidGumps(int sid, int x, int y);

/// Forgets the selection (tests and a new run).
void resetSelection();
