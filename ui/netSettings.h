/// @file The network settings panel from which a network game starts: the fort, the
/// player's name, the root server and the network protocol, each with a ">" button that
/// changes it, and the buttons that connect or go back to the start screen.
#pragma once

#include "ui/TextureGump.h"

class StyleLabelGump;
class TextButtonGump;

inline constexpr int GUMP_TYPE_NET_SETTINGS = 65;
inline constexpr float NET_SETTINGS_W = 250, NET_SETTINGS_H = 145;
/// The depth the panel moves by beyond its own (-40 becomes -160).
inline constexpr int NET_SETTINGS_DEPTH_STEP = 80;

/// The four lines in their order.
enum NetSettingsLine : int
{
    NET_LINE_GAME,
    NET_LINE_PLAYER,
    NET_LINE_SERVER,
    NET_LINE_PROTOCOL,
    NET_SETTINGS_LINES
};

class NetSettingsGump : public FramedGump
{
public:
    NetSettingsGump();

    /// Builds the lines from the current values and places everything.
    void layout();
    int handleEvent(const InputEvent& event, int px, int py) override;

    StyleLabelGump* title = nullptr;
    StyleLabelGump* lines[NET_SETTINGS_LINES] = {};
    TextButtonGump* change[NET_SETTINGS_LINES] = {};
    TextButtonGump* connect = nullptr;
    TextButtonGump* back = nullptr;
    TextButtonGump* testBattle = nullptr; ///< only in cheat mode (null without)
    TextButtonGump* spare = nullptr;      ///< only in cheat mode (null without); does nothing

private:
    void pressed(int handle);
};

/// The text of each line as the panel shows it now, with its escapes (names quoted).
const char* netSettingsLineText(int line);
