/// @file The chat window: the history pane over a backdrop, and the input line below it
/// that keeps the addressee prefix ("names:") from one line to the next.
#pragma once

#include "ui/Gump.h"

#include <string>

class CompletionEditGump;
class StyleText;
class StyleTextGump;
class TextureGump;

inline constexpr int GUMP_TYPE_CHAT = 62;
/// The chat window's font, the input line's length and the saved prefix's size.
inline constexpr int CHAT_FONT = 5;
inline constexpr int CHAT_INPUT_LENGTH = 80;
inline constexpr int CHAT_SAVED_PREFIX_SIZE = 128;

/// editAddressees operations.
enum : int
{
    ADD_TO = 0,
    REMOVE_FROM = 1,
};

class ChatGump : public Gump
{
public:
    /// The pane shows the shared history; the input line starts hidden.
    ChatGump(float w, float h, StyleText* history);
    ~ChatGump() override;

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;

    /// The input's text before its first ":" becomes the saved prefix when its names
    /// are players or channels, else the saved prefix is emptied.
    void keepPrefix();
    /// The input becomes the saved prefix, normalised to "names:" and the message.
    void restorePrefix();
    /// Adds a name to the input's addressees (unless it is one already) or removes it.
    void editAddressees(const char* name, int op);
    /// The input's text.
    std::string inputText() const;
    void setInputText(const char* text);

    TextureGump* backdrop = nullptr;
    StyleTextGump* pane = nullptr;
    CompletionEditGump* input = nullptr;
    int left = 0;
    std::string savedPrefix;

private:
    void enterLine();
};
