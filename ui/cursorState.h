/// @file The pointer's one set of state, shared by its pick-up and drop, its ghost and
/// its drawing.
#pragma once

#include "display/TextContext.h"
#include "pieces/Mana.h"
#include "ui/StyleText.h"
#include "ui/cursor.h"
#include "world/BoardCoord.h"

class BaseProcess;
class Gump;
struct RiftType;

/// Refusal messages: the index of each.
enum CursorMessage : int
{
    MSG_PRIEST_CANNOT_REACH = 0,
    MSG_OVER_ARTIFACT = 1,
    MSG_CANNOT_PLACE = 2,
    MSG_NO_ENERGY = 3,
    MSG_NOT_CONTROLLED = 4,
    NUM_CURSOR_MESSAGES = 5,
    MSG_NONE = -1,
};
extern const char* const cursorMessages[NUM_CURSOR_MESSAGES];

struct CursorState
{
    int sid = 0;
    int typeNum = 0;
    const RiftType* type = nullptr;
    int frame = 0;
    int rotation = 0;
    int savedFlags = 0;
    int flags = 0;
    /// What the form was at pick-up: a reused sid is no longer the carried piece.
    int contentType = 0;
    int containerSid = 0;

    int hideCount = 1;
    BoardCoord ghost{-10000.0f, -10000.0f};
    int screenX = 0, screenY = 0;

    bool dropOk = false, placeOk = false, manaOk = false, connectedOk = false,
         islandControlled = false;
    int boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
    int hot0X = 0, hot0Y = 0, w0 = 0, h0 = 0;
    int targetGump = 0; ///< handle of the gump under the ghost
    int legalGump = 0;  ///< handle of the gump that takes the piece

    int sids[MAX_CURSOR_SIDS] = {};
    int numSids = 0;
    /// The display process by its pid, with the object it was: a process that ended
    /// on its own (its squid went) is not followed.
    int manaPid = 0;
    BaseProcess* manaProcess = nullptr;
    ManaString manaString;

    int messageWidth = 0, messageHeight = 0;
    char price[32] = {};
    int priceTextWidth = 0, priceTextHeight = 0;
    int iconWidth = 0, iconHeight = 0, iconHotX = 0, iconHotY = 0;
    int priceWidth = 0, priceHeight = 0;

    bool blinkOn = true;
    double nextCheck = 0.0, nextBlink = 0.0;
    int lastViewX = 0, lastViewY = 0, lastScreenX = 0, lastScreenY = 0;
    TextContext messageText, priceText;
};

extern CursorState cursor;

/// The carried form while its sid still holds it (same type and container), or null.
class ContentForm;
ContentForm* carriedForm();
/// The drop state of the ghost's point, and the ghost box.
void updateDropState();
/// The connection test of CUR_MUST_CONNECT.
bool cursorConnectionTest();
/// Creates or moves the ghost squids (every show).
void buildCursorGhost();
/// Invalidates the ghost; with destroy (or CUR_BRIDGE) its squids go.
void deleteCursorGhost(int destroyAll);
void invalidateCursorGhost();
/// The message the state shows, MSG_NONE for none.
int cursorMessageIndex();
/// The display process of the carried piece while it still runs, else null.
BaseProcess* liveManaProcess();
/// Takes a display process as the carried piece's (null: none).
void setManaProcess(BaseProcess* process);
/// The gump of a handle while it lives, else null.
Gump* liveGump(int handle);
