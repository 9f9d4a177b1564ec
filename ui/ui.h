/// @file Tells, the title screen, and the dialogs and status lines the rest of the
/// program opens.
#pragma once

class Gump;

/// Shows the tell of that name; null when it shows nothing (no tells are loaded yet).
Gump* showTell(const char* name);
/// Looks a tell up like showTell but opens no box: only its embedded commands act.
Gump* runTell(const char* name);
/// A message box with the text and an OK button (0, 0: the default size); answers its
/// gump handle.
int openTellBox(const char* text, int width, int height);
/// The handle of the tell shown last (0 when none).
int openTellGumpHandle();
/// Kills the connection message box and forgets its handle.
void closeTellMessage();
/// "Command#argument": the command looked up by name and posted with its argument.
void postCommandString(const char* text);

/// Shows the title screen's pictures and palettes.
void showTitleScreen();
/// Repaints the title picture last shown (black when none).
void redrawTitleScreen();
/// Whether the title screen is up (the window procedure repaints it then).
bool titleScreenShown();

/// The name entry dialog: "Save Fortress As?" when saveFort, else the new game name.
void openNameDialog(int saveFort, int mayCancel, const char* initialName);
/// The name dialog for the local player's handle, prefilled with text.
void openHandleDialog(Gump* parent, const char* text);
/// The battle description dialog.
void openDescriptionDialog(const char* text);
/// The server address dialog.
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
