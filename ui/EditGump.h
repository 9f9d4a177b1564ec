/// @file Edit fields: a text over a panel with a blinking caret, a Shift selection, the
/// clipboard keys, a length limit and refused characters, reporting "EGReturn" on Enter
/// and, when asked, "EGModify" after each key; and the field that completes the word
/// left of the caret on Tab.
#pragma once

#include "ui/TextureGump.h"

#include <functional>
#include <string>

class EditBuffer;
class ScrollBarGump;

inline constexpr int GUMP_TYPE_COMPLETION_EDIT = 10;
inline constexpr int GUMP_TYPE_EDIT = 15;
/// Seconds between two steps of the caret's blinking.
inline constexpr double CARET_BLINK_INTERVAL = 0.5;
/// Characters of a line that paint shows; the rest of a longer line is cut off.
inline constexpr int EDIT_SHOWN_LINE = 1023;

class EditGump : public TextureGump
{
public:
    /// A field of the size over a panel of those flags (no texture), its text in the
    /// font and colour; a given text starts wholly selected.
    EditGump(float w, float h, const char* text, int font, uint32_t panelFlags, int colour);
    ~EditGump() override;

    /// The whole text replaced; the caret after it.
    void setText(const char* text);
    /// The selection replaced.
    void insertText(const char* text);
    /// Inserted at the end; keepSelection puts the selection back as it was.
    void appendText(const char* text, bool keepSelection);
    int getText(char* destination, int size) const;
    /// Characters that typing refuses (null: none); a newline is never refused.
    void setIllegalChars(const char* chars);
    const char* getIllegalChars() const { return illegalChars.empty() ? nullptr : illegalChars.c_str(); }
    /// Another buffer (not null); an owned old one is deleted.
    void setBuffer(EditBuffer* newBuffer, bool owns);
    /// The first line shown, clamped so that the vertical bar keeps a page in range.
    /// column has no effect.
    void scrollTo(int line, int column);
    void scrollBy(int lines, int columns);
    void scrollToEnd();
    void setShowScrollBars(bool show);
    /// The height of "M" in the field's text.
    int lineHeight() const;

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void idle() override;
    void paint() override;

    ScrollBarGump* verticalBar = nullptr;
    ScrollBarGump* horizontalBar = nullptr; ///< always hidden; its value has no effect
    EditBuffer* buffer = nullptr;
    int ownsBuffer = 1;
    double blinkTime = 0;
    int blinkCount = 0; ///< the caret shows while it is odd
    int readOnly = 0;
    int anchorStart = 0, anchorEnd = 0; ///< the fixed and the moving end of a Shift selection
    int topLine = 0;
    int leftColumn = 0;
    int showScrollBars = 0;
    int passEvents = 0;     ///< every handled key also goes to the ancestors
    int newlineOnEnter = 1;
    int sendModify = 0;     ///< "EGModify" after each handled key
    int colourKeys = 0;     ///< a valid chat addressee prefix shows in yellow
    int maxLength = 0;      ///< 0: none; else the text stays shorter

protected:
    EditGump(int gumpType, float w, float h, const char* text, int font, uint32_t panelFlags, int colour);
    /// The key table; answers whether the key was taken.
    int handleKey(const InputEvent& event, int px, int py);
    static bool isKeyEvent(const InputEvent& event);

private:
    /// A Shift move: the anchor starts at the caret, its moving end goes to `to`.
    void extendSelection(int to);
    void deleteAround(int before, int after);
    void paintLine(const char* text, int n, const int selection[2], int x0, int y, int& lineH);

    std::string illegalChars;
};

/// Completes the word left of the caret (back to a blank or ':') through a callback
/// that is given the word (null for the next candidate), its length and whether Shift is
/// held, and answers the replacement or null; repeated Tabs cycle in place.
class CompletionEditGump : public EditGump
{
public:
    CompletionEditGump(float w, float h, const char* text, int font, uint32_t panelFlags, int colour);

    int handleEvent(const InputEvent& event, int px, int py) override;

    std::function<const char*(const char* word, int length, bool backwards)> completion;
    std::function<void(const char* text)> onEnter;
    int fresh = 1; ///< the next Tab starts a new completion
    int completionLength = 0;
    int wordStart = 0;
};
