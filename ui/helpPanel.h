/// @file The help panel: topics and piece descriptions from the help file in a dialog
/// with the piece's picture, a history of topics walked back by "Назад" and a return
/// action for when it is used up; the panel doubles as the confirmation of a sacrifice;
/// and the piece list written from the same pages.
#pragma once

#include "ui/Gump.h"

#include <string>
#include <vector>

class FramedGump;
class HtmlGump;
class PictureGump;
class TextButtonGump;
class TextureGump;

inline constexpr int HELP_W = 450, HELP_H = 350;
/// The panel's depth from the default depth of a gump.
inline constexpr int HELP_DEPTH_CHANGE = -76;
inline constexpr int HELP_TOP = 40;
/// The frame of a piece's picture and the picture inside it.
inline constexpr int HELP_PICTURE_X = 15, HELP_PICTURE_Y = 17, HELP_PICTURE_W = 157, HELP_PICTURE_H = 126;
inline constexpr int HELP_PICTURE_INSET = 2;
/// Characters kept of the return action's text.
inline constexpr int HELP_RETURN_TEXT = 80;
/// Pixels the arrow keys scroll the text.
inline constexpr int HELP_ARROW_STEP = 10;
inline constexpr int GUMP_TYPE_HELP = 31;
/// The file the piece list is written to.
inline constexpr const char* PIECE_LIST_FILE = "CirrovexPieceList.html";

class HelpGump : public Gump
{
public:
    /// A panel confirming the sacrifice for a technology (0: plain help).
    explicit HelpGump(int sacrificeTechnology);
    ~HelpGump() override;

    /// Closing forgets the history and the return action.
    void close(int arg) override;
    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;

    /// Shows the topic of a type number (t > 0) or a name; the default topic of the
    /// mode without either.
    void showTopic(int typeNum, const char* name);

    FramedGump* background = nullptr;
    TextureGump* textFrame = nullptr;
    TextureGump* pictureFrame = nullptr;
    TextureGump* buttonFrame = nullptr;
    HtmlGump* text = nullptr;
    PictureGump* picture = nullptr;
    TextButtonGump* okButton = nullptr;
    TextButtonGump* backButton = nullptr;
    TextButtonGump* cancelButton = nullptr;
    int sacrificeTechnology = 0;
    /// The piece list's text while it is written (null otherwise).
    std::string* dump = nullptr;

private:
    void layOut();
    void back();
    void scrollText(int pixels);
};

/// Opens (or reuses) the help panel and shows the topic (a type number below 256 as
/// digits, a topic name, or null for the mode's default topic); the panel confirms a
/// sacrifice for a technology when one is given. Nothing opens while another dialog
/// than the help panel is open: the open panel (or null) is answered.
HelpGump* openHelp(const char* topic, int force, int sacrificeTechnology = 0);
/// The open help panel, or null.
HelpGump* helpPanel();
/// The action "Назад" posts when the history is used up: a command with a text.
void setHelpReturn(int command, const char* text);
/// Writes the piece list (one section per type with a genus) and shows the tell
/// "pieceDump"; the debug command CreateHelpList.
void dumpPieceList();

// --- Pages (ui/helpPages.cpp) ----------------------------------------------------------------

/// The help file's text, loaded once from the file "Quick Help Spec" names (empty when
/// it cannot be read).
const std::string& helpFileText();
/// Forgets the loaded help file (tests, a new data set).
void forgetHelpFile();
/// The topic's stem with a trailing "type" or "help" dropped, and the type it names
/// (itself, with "sun" or with "wind" in front), 0 for none.
int typeOfTopic(const char* topic);
/// Whether the help file has a section of that topic.
bool helpTopicExists(const char* topic);
/// The topic shown without one: by the mode.
const char* defaultHelpTopic();
/// The piece description lines of a type, in page mark-up.
std::string pieceDescription(int typeNum);
/// The topic's page converted into styled text (4096 bytes at most), links into the
/// table; "No help information available" when the help file has none. With a dump
/// the description and the section's raw text are appended to it.
void buildHelpPage(const char* topic, int typeNum, char* converted, int convertedSize, char* links,
                   int linksSize, std::string* dump);
/// The topic history, newest first.
std::vector<std::string>& helpHistory();
