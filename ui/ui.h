/// @file Tells and the dialogs and status lines the rest of the
/// program opens.
#pragma once

#include "core/format.h"

class Gump;
class MuxletStream;
struct MxPacket;

// --- Tells ----------------------------------------------------------------------------------
//
// A tell is a named text of the configuration ("section.key", the mission's tells, or the
// tell file that "missionSpec" names for "tell") shown in a box. "Name(a,b)" gives the
// text the arguments as {param.1}, {param.2}; arguments are shown as they stand, never
// read as references, mark-up, escapes or directives. The text's "$" directives make
// buttons, menus, a time-out and an exit action that post commands.

/// Whether tells open boxes: 0 in a process without an interface (the headless battle),
/// where nobody could answer a box and its text goes to the trace instead.
extern int interfaceOpensTells;
/// Shows the tell of that name (and "BLANK": the start screen without a current fort,
/// else the blank fort state); answers the box, null when it shows nothing.
Gump* showTell(const char* name);
/// Looks a tell up like showTell but opens no box: only its embedded commands act.
Gump* runTell(const char* name);
/// A tell box of a text of the program's own at the requested size (0, 0: its own);
/// answers its handle, 0 when the text holds nothing readable.
int openTellBox(const char* text, int width, int height);
/// A tell box that shows a text as it stands (another peer's words): no reference,
/// mark-up, escape or directive in it acts; line breaks stay. Answers its handle.
int openTellText(const char* text, int width, int height);
/// The tell's text in a new page gump (not placed); answers its handle, 0 when none.
int openTellHtml(const char* name);
/// The name of the tell whose box opened last ("" when none).
const char* lastTellName();
/// The handle of the tell box opened last (0 when none or when it showed nothing).
int openTellGumpHandle();
/// Whether a tell box is open.
bool tellOpen();
/// A formatted message box (the translated format; text arguments are shown as they
/// stand) with a button that leaves the battle, unless the text starts with "~." or has
/// a "$Button". While the previous message box is open it takes the new text.
int tellMessageArgs(const char* format, const FormatArg* args, int count);
template <class... A>
int tellMessage(const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return tellMessageArgs(format, list, static_cast<int>(sizeof...(A)));
}
/// Kills the message box of tellMessage and forgets its handle.
void closeTellMessage();
/// "Command#argument" (the name may also end at ',', ';' or '>', the argument at ';' or
/// '>'): the command looked up by name and posted with the argument as both values, a
/// number when it begins with a digit, else a kept text. An unknown name posts nothing.
void postCommandString(const char* text);
/// The tell texts are read again at the next tell (the data or the language changed).
void forgetTellTexts();

/// The game server makes a player show the tell of that name (with its arguments); a
/// text of 256 bytes or more with its terminator is refused. onTellPacket: packet 112,
/// taken from the game server only; it shows only a tell of the mission's or the tell
/// file with a bare name, and runs no command tag or "cmd:" link of it.
void sendTellPacket(int playerId, const char* text);
void onTellPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);

// --- Dialogs and screens --------------------------------------------------------------------

/// The start screen's row of buttons, full screen as a dialog; answers its handle.
int openStartMenu();

// The text-entry dialogs (ui/dialogs.h) open centred on the screen in front of every
// other dialog. Each answer takes the field's text up to its first line break.

/// The fort name: "Save Fortress As?" when saveFort (the name becomes the current
/// fort's), else a new game's name (posted with ReadFort). A name whose fort file exists
/// is refused with the tell "NameRequired", as is cancelling unless mayCancel.
void openNameDialog(int saveFort, int mayCancel, const char* initialName);
/// The local player's handle under parent (null: the root), prefilled with text (null:
/// the current fort's name); a handle with a blank or a character of HANDLE_REFUSED is
/// refused. Accepting posts UpdateMultiplayerOptions.
void openHandleDialog(Gump* parent, const char* text);
/// The description of the challenge battle the local player leads.
void openDescriptionDialog(const char* text);
/// A root server's address, port and nickname, one after another; the entry goes into
/// the root server list, which is saved, and becomes "curServer".
void openAddServerDialog();
/// The network settings dialog, modal.
void openNetworkSettingsDialog();
/// The menu of fort files; mode 2 is its edit mode.
int openFortChooser(int mode);
/// Moves the top dialog to screen edges by letters, applied in this order: "b" the
/// bottom (y = 480 - its height), "t" the top, "r" the right (x = 640 - its width),
/// "l" the left. Nothing without a dialog (command MoveDialog).
void moveTopDialog(const char* letters);
/// Kinds of the network status lines.
enum : int
{
    NET_MESSAGE_REFRESH = 0,       ///< with all zero: the column is drawn again
    NET_MESSAGE_SERVER_SILENT = 1,
    NET_MESSAGE_PLAYER_SILENT = 2,
    NET_MESSAGE_PLAYER_BACK = 3,
    NET_MESSAGE_MONEY_RECEIVED = 4,
    NET_MESSAGE_PLAYER_LEFT = 5,
    NET_MESSAGE_DRAW_OFFERED = 6,
    NET_MESSAGE_ALLIANCE_MADE = 7,
    NET_MESSAGE_ALLIANCE_BROKEN = 8,
    NET_MESSAGE_GAME_STARTED = 9,
    NET_MESSAGE_GAME_OVER = 10,
    NET_MESSAGE_PAUSE = 11,
};
/// Shows (show 1) or removes one line of the network status lines at the right edge.
void showNetMessage(int kind, int playerId, int show, int otherPlayerId);
