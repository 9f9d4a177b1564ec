/// @file The edit field: construction, texts and buffers, scrolling and its bars, the
/// key table with the Shift selection, and the caret's blinking.
#include "ui/EditGump.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "ui/EditBuffer.h"
#include "ui/ScrollGump.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int32_t KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_NEWLINE = 10;
// These codes lie above the 0x20 to 0xFF range that handleKey() inserts as text, so none of them
// can be typed into the field by accident.
constexpr int32_t KEY_END = 0x230000, KEY_HOME = 0x240000, KEY_LEFT = 0x250000, KEY_RIGHT = 0x270000;
constexpr int32_t KEY_INSERT = 0x2D0000, KEY_DELETE = 0x2E0000;
/// The bars' sides: a vertical bar's width and a horizontal bar's height.
constexpr float BAR_SIDE = 10, BAR_LENGTH = 100;

} // namespace

EditGump::EditGump(float w, float h, const char* text, int font, uint32_t flagsOfPanel, int colour)
    : EditGump(GUMP_TYPE_EDIT, w, h, text, font, flagsOfPanel, colour)
{
}

EditGump::EditGump(int gumpClass, float w, float h, const char* text, int font, uint32_t flagsOfPanel, int colour)
    : TextureGump(gumpClass, w, h, flagsOfPanel, GF_SHOWN | GF_KEYS | GF_CLIP, 0, 0)
{
    buffer = new EditBuffer;
    MX_ASSERT_TEXT(buffer != nullptr, "buff != NULL");
    blinkTime = now() + CARET_BLINK_INTERVAL;
    textContext = TextContext{};
    textContext.font = font;
    textContext.color = colour;
    textContext.shadowDx = textContext.shadowDy = 1;
    setIdling(true);
    // A null text is accepted and leaves the buffer empty.
    buffer->setText(text);
    const int barColour = findNearestColor(181, 140, 111), arrowColour = findNearestColor(0, 0, 0);
    verticalBar = new ScrollBarGump(BAR_SIDE, BAR_LENGTH, barColour, arrowColour);
    horizontalBar = new ScrollBarGump(BAR_LENGTH, BAR_SIDE, barColour, arrowColour);
    // Both bars start hidden; place() decides whether the vertical one shows.
    verticalBar->flags &= ~GF_SHOWN;
    horizontalBar->flags &= ~GF_SHOWN;
    verticalBar->place(w - BAR_SIDE, 0, this, PLACE_NO_CLAMP);
    horizontalBar->place(0, h - BAR_SIDE, this, PLACE_NO_CLAMP);
    // scrollTo() reads the buffer's line count and sets the vertical bar, so both must exist by
    // now.
    scrollTo(0, 0);
    if (text)
    {
        // A given text starts fully selected, so the first typed character replaces it. The
        // anchors are set to match, which lets a Shift move shrink or extend this selection.
        buffer->setSelection(0, buffer->length());
        anchorStart = 0;
        anchorEnd = buffer->length();
    }
}

EditGump::~EditGump()
{
    // A buffer handed to setBuffer() without ownership stays with its owner and must outlive its
    // use here.
    if (ownsBuffer)
        delete buffer;
}

void EditGump::setText(const char* text)
{
    buffer->setText(text);
    invalidate();
}

void EditGump::insertText(const char* text)
{
    // Neither maxLength nor the illegal characters are applied to text set from code; handleKey()
    // applies them to typing and pasting.
    buffer->insert(text);
    invalidate();
}

void EditGump::appendText(const char* text, bool keepSelection)
{
    const int start = buffer->selectionStart(), end = buffer->selectionEnd();
    // Collapsing the selection to the end makes insert() append rather than replace. The saved
    // offsets stay valid afterwards, since the text only grows behind them.
    buffer->setSelection(buffer->length(), buffer->length());
    buffer->insert(text);
    if (keepSelection)
        buffer->setSelection(start, end);
    invalidate();
}

int EditGump::getText(char* destination, int size) const
{
    return buffer->getText(destination, size);
}

void EditGump::setIllegalChars(const char* chars)
{
    illegalChars = chars ? chars : "";
    // A newline is dropped from the list, so naming one here does not make it illegal.
    illegalChars.erase(std::remove(illegalChars.begin(), illegalChars.end(), '\n'), illegalChars.end());
}

void EditGump::setBuffer(EditBuffer* newBuffer, bool owns)
{
    if (!MX_ASSERT_TEXT(newBuffer != nullptr, "a_buffer != NULL"))
        return;
    // Passing the current buffer again only changes who owns it; deleting it here would leave the
    // field with a dangling pointer.
    if (ownsBuffer && newBuffer != buffer)
        delete buffer;
    buffer = newBuffer;
    ownsBuffer = owns ? 1 : 0;
    invalidate();
}

int EditGump::lineHeight() const
{
    int w = 0, h = 0;
    // The height of "M" in the field's text context stands for every line, and scrolling counts in
    // it.
    textExtent("M", w, h);
    return h;
}

void EditGump::scrollTo(int line, int)
{
    const int lines = buffer->lineCount();
    // lineCount() is at least 1 even for an empty text, so the upper bound never falls below 0.
    topLine = std::clamp(line, 0, lines - 1);
    // Keeps the page size from dividing by zero if the font reports no height.
    const int lh = std::max(1, lineHeight());
    verticalBar->setRange(0, lines - 1);
    verticalBar->setPageSize(int(height) / lh);
    verticalBar->setValue(topLine);
    // The value is read back from the bar, so any limit the bar puts on it holds for the text too.
    topLine = verticalBar->value;
    invalidate();
}

void EditGump::scrollBy(int lines, int columns)
{
    scrollTo(topLine + lines, leftColumn + columns);
}

void EditGump::scrollToEnd()
{
    const int lh = std::max(1, lineHeight());
    // A text shorter than the field gives a negative line, which scrollTo() clamps to 0: 3 lines
    // where 10 fit ask for line -8.
    scrollTo(buffer->lineCount() - int(height) / lh - 1, leftColumn);
}

void EditGump::setShowScrollBars(bool show)
{
    showScrollBars = show ? 1 : 0;
    // A field that is not placed only records the setting; place() reads it and shows or hides the
    // vertical bar.
    if (flags & GF_VOID)
        return;
    makeVoid();
    reposition();
}

void EditGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    // The constructor has already placed the bars, so they are made void before being resized and
    // placed against the field's new size.
    voidIfPlaced(verticalBar);
    voidIfPlaced(horizontalBar);
    verticalBar->setSize(verticalBar->width, height);
    horizontalBar->setSize(width, horizontalBar->height);
    if (showScrollBars)
        verticalBar->flags |= GF_SHOWN;
    else
        verticalBar->flags &= ~GF_SHOWN;
    horizontalBar->flags &= ~GF_SHOWN;
    verticalBar->place(width - verticalBar->width, 0, this, PLACE_NO_CLAMP);
    horizontalBar->place(0, height - horizontalBar->height, this, PLACE_NO_CLAMP);
    // Comes last because the page size depends on the height this placing settled; it also clamps
    // the top line again.
    scrollTo(topLine, leftColumn);
}

bool EditGump::isKeyEvent(const InputEvent& event)
{
    const int32_t key = event.code & EVENT_WITHOUT_MODIFIERS;
    // Commands, releases and the two mouse buttons are not keys. Other codes count as keys, and
    // handleKey() answers 0 for those it does not use.
    return !(event.code & (COMMAND_BIT | IE_RELEASE)) && key != IE_LEFT_BUTTON && key != IE_RIGHT_BUTTON;
}

void EditGump::extendSelection(int to)
{
    // anchorStart stays put while anchorEnd moves, and setSelection() orders the two, so a
    // selection can cross its anchor. From a caret at 5, two Shift+Left steps select 3 to 5, and a
    // Shift+Right then leaves 4 to 5.
    anchorEnd = std::clamp(to, 0, buffer->length());
    buffer->setSelection(anchorStart, anchorEnd);
}

void EditGump::deleteAround(int before, int after)
{
    // An existing selection is deleted alone. Otherwise the range is widened and clamped to the
    // text, so Backspace at offset 0 selects 0 to 0 and deletes nothing.
    if (buffer->selectionEmpty())
        buffer->setSelection(buffer->selectionStart() - before, buffer->selectionEnd() + after);
    buffer->insert("");
}

int EditGump::handleKey(const InputEvent& event, int px, int py)
{
    const int32_t key = event.code & EVENT_WITHOUT_MODIFIERS;
    const bool shift = (event.code & IE_SHIFT) != 0, ctrl = (event.code & IE_CTRL) != 0;
    // A copy, because Enter may change the code that is passed up at the end.
    InputEvent passed = event;
    int result = 1;
    // A Shift move starts from the caret when nothing is selected.
    if (shift && buffer->selectionEmpty() && (key == KEY_END || key == KEY_HOME || key == KEY_LEFT || key == KEY_RIGHT))
        anchorStart = anchorEnd = buffer->selectionStart();
    switch (key)
    {
    case KEY_BACKSPACE:
        if (ctrl)
            buffer->clear();
        else
            deleteAround(1, 0);
        break;
    case KEY_ENTER:
        if (newlineOnEnter)
        {
            buffer->insert("\n");
            // Panels that receive passed keys see the newline code here, not the Enter code, when
            // Enter added a line.
            passed.code = KEY_NEWLINE;
        }
        // Sent whether or not a newline was inserted; the handle tells the receiver which field it
        // came from.
        passEventUp(cmdEGReturn, uniqueHandle, 0);
        break;
    case KEY_END:
        // One past the end is enough, as extendSelection() clamps it; Home uses -1 in the same
        // way.
        if (shift)
            extendSelection(buffer->length() + 1);
        else
            buffer->setSelection(buffer->length(), buffer->length());
        break;
    case KEY_HOME:
        if (shift)
            extendSelection(-1);
        else
            buffer->setSelection(0, 0);
        break;
    case KEY_LEFT:
        // Without Shift, Left steps from the selection's start and Right from its end: with 3 to 6
        // selected, the caret goes to 2 or 7.
        if (shift)
            extendSelection(anchorEnd - 1);
        else
            buffer->setSelection(buffer->selectionStart() - 1, buffer->selectionStart() - 1);
        break;
    case KEY_RIGHT:
        if (shift)
            extendSelection(anchorEnd + 1);
        else
            buffer->setSelection(buffer->selectionEnd() + 1, buffer->selectionEnd() + 1);
        break;
    case KEY_INSERT:
        // Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts. Insert alone does nothing
        // but still counts as taken.
        if (ctrl)
            buffer->copy();
        else if (shift)
            buffer->paste(getIllegalChars(), maxLength);
        break;
    case KEY_DELETE:
        if (shift)
            buffer->cut();
        else
            deleteAround(0, 1);
        break;
    default:
        if (key >= 0x20 && key <= 0xFF)
        {
            // maxLength leaves room for a terminator: with 10, a ninth character still goes in at
            // length 8, but nothing more at length 9.
            if (maxLength > 0 && buffer->length() + 1 >= maxLength)
                break; // full: taken, but nothing is inserted
            // Unlike a key typed into a full field, an illegal character is answered with 0, so it
            // also sends no cmdEGModify.
            if (!illegalChars.empty() && illegalChars.find(char(key)) != std::string::npos)
            {
                result = 0;
                break;
            }
            const char typed[2] = {char(key), '\0'};
            buffer->insert(typed);
        }
        else
            result = 0; // Tab, Escape, Up, Down and the rest
        break;
    }
    // result says that the key was taken, not that the text changed: caret moves send cmdEGModify
    // too, so a receiver must compare the text if it needs to know.
    if (result && sendModify)
        passEventUp(cmdEGModify, 0, 0);
    invalidate();
    // With passEvents set the key goes up even when the field had no use for it, and the answer to
    // that does not alter the result.
    if (passEvents)
        passEventUp(passed, px, py);
    return result;
}

int EditGump::handleEvent(const InputEvent& event, int px, int py)
{
    // Handled ahead of the readOnly test, so a read-only field can still be scrolled by its bars.
    if ((event.code & EVENT_WITHOUT_MODIFIERS) == cmdSGValChanged)
    {
        if (event.x == verticalBar->uniqueHandle)
            scrollTo(verticalBar->value, leftColumn);
        else if (event.x == horizontalBar->uniqueHandle)
            scrollTo(topLine, horizontalBar->value);
        else
        {
            MX_ASSERT_TEXT(false, "FALSE");
            return 0;
        }
        return 1;
    }
    if (!isKeyEvent(event))
        return Gump::handleEvent(event, px, py);
    if (readOnly)
        return 0;
    return handleKey(event, px, py);
}

void EditGump::idle()
{
    if ((flags & GF_DEAD) || readOnly)
        return;
    const double t = now();
    if (t < blinkTime)
        return;
    ++blinkCount;
    invalidate();
    // Counted from the current time, so a long pause is followed by a single blink step and not by
    // a burst of missed ones.
    blinkTime = t + CARET_BLINK_INTERVAL;
}

// --- CompletionEditGump -----------------------------------------------------------------------

CompletionEditGump::CompletionEditGump(float w, float h, const char* text, int font, uint32_t flagsOfPanel, int colour)
    : EditGump(GUMP_TYPE_COMPLETION_EDIT, w, h, text, font, flagsOfPanel, colour)
{
    colourKeys = 1;
}

int CompletionEditGump::handleEvent(const InputEvent& event, int px, int py)
{
    constexpr int32_t KEY_TAB = 9, KEY_SHIFT = 0x100000;
    if (!isKeyEvent(event) || readOnly)
        return EditGump::handleEvent(event, px, py);
    const int32_t key = event.code & EVENT_WITHOUT_MODIFIERS;
    if (key == KEY_TAB)
    {
        // Tab is taken even when there is nothing to complete, so it does not reach the base
        // class's key handling.
        if (!buffer->selectionEmpty() || !completion)
            return 1;
        const char* answer;
        const bool backwards = (event.code & IE_SHIFT) != 0;
        // The first Tab looks up the word before the caret. Further Tabs pass a null text,
        // carrying on with the same lookup until another key sets fresh again.
        if (fresh)
        {
            const char* text = buffer->text();
            const int caret = buffer->selectionStart();
            wordStart = caret;
            // The colon is a separator, so a name after a prefix is completed by itself: in "to:
            // ab" with the caret at 6 the word starts at 4 and its length is 2. The callback needs
            // that length because the text does not end at the caret.
            while (wordStart > 0 && !std::strchr(" \t\n\r:", text[wordStart - 1]))
                --wordStart;
            completionLength = caret - wordStart;
            answer = completion(text + wordStart, completionLength, backwards);
        }
        else
            answer = completion(nullptr, completionLength, backwards);
        if (!answer)
            return 1;
        // Replaces the word or the previous answer. If "ab" at 4 became "abcde", completionLength
        // is 5 and the next Tab replaces 4 to 9.
        buffer->setSelection(wordStart, wordStart + completionLength);
        buffer->insert(answer);
        completionLength = int(std::strlen(answer));
        // Cleared only once an answer is in the text, so a first Tab without one leaves the next
        // Tab to look the word up anew.
        fresh = 0;
        invalidate();
        return 1;
    }
    // Runs before the base class handles Enter, so the callback sees the text without the new line
    // and ahead of cmdEGReturn.
    if (key == KEY_ENTER && onEnter)
        onEnter(buffer->text());
    // Pressing Shift arrives as a key of its own. If it set fresh, reaching for Shift+Tab would
    // restart the completion instead of stepping backwards through it.
    if (key != KEY_SHIFT)
        fresh = 1;
    return EditGump::handleEvent(event, px, py);
}
