/// @file Styled text: the "~" escape language that switches fonts, faces, shadows and
/// colours and inserts pictures, sounds and link numbers; the buffer that keeps styled
/// text as lines of elements and wraps them; the scrolling text pane with links; and
/// the one-line label.
///
/// Text that came from another player (a name, a chat line, a fort name) is never read
/// as escapes: parse it with LinkOrigin::Remote, or put it into a local format through
/// quoteStyleText. Its "~[W" can then play nothing and its "~[T" link nothing.
#pragma once

#include "core/winUtil.h"
#include "ui/Gump.h"
#include "ui/Markup.h"

#include <functional>
#include <string>
#include <vector>

class ScrollBarGump;

inline constexpr int GUMP_TYPE_STYLE_LABEL = 45;
inline constexpr int GUMP_TYPE_STYLE_TEXT = 46;

/// Line slots of a text pane's buffer: it keeps the newest 127 completed lines.
inline constexpr int STYLE_TEXT_LINES = 128;
/// The box a picture directive with "#" is shrunk into, and the height pictures keep
/// in a pane with small pictures.
inline constexpr int FIT_PICTURE_W = 65, FIT_PICTURE_H = 60;
inline constexpr int SMALL_PICTURE_H = 12;

// --- The escape language ----------------------------------------------------------------------

class StyleText;

/// The text with every "~" doubled: the parsers show it exactly as it stands.
std::string quoteStyleText(const char* text);

/// Appends text with escapes to the buffer, starting from the context. Picture
/// directives insert pictures (with smallPictures only those at most 12 pixels high),
/// sound directives play their sound once, now. A remote text is appended as it stands.
void parseStyleEscapes(StyleText& buffer, const char* text, const TextContext& start, bool smallPictures = false,
                       LinkOrigin origin = LinkOrigin::LocalData);
/// The same into a line of elements, as labels and menu items use it: no sound
/// directive, and "*", "#" and "&" name the type's picture frame (the last two shrunk
/// to fit 65 x 60, "&" shaded as well).
void parseLabelEscapes(MarkupLine& line, const char* text, const TextContext& start,
                       LinkOrigin origin = LinkOrigin::LocalData);

/// The frame a picture directive of the type names by "*": the frame marked as its
/// picture, else its default frame.
int pictureFrameOf(int typeNum);

// --- The buffer -----------------------------------------------------------------------------------

/// Lines of elements. Slot lineCount() is the open line that receives new elements; a
/// buffer of n slots keeps at most n - 1 completed lines and drops its oldest, like a
/// log. Wrapped display lines ("soft lines") are rebuilt by wrap().
class StyleText
{
public:
    /// A display line of copies of the elements.
    struct SoftLine
    {
        MarkupLine elements;
        int height = 0, width = 0, y = 0;
    };

    explicit StyleText(int maxLines = STYLE_TEXT_LINES);

    /// Splits the text at newlines: each part ends a line, the part after the last
    /// newline stays on the open line. length -1: to the end. Empty parts add no run.
    void appendText(const char* text, const TextContext& context, int length = -1, int link = 0);
    /// Removes every completed line (the open line keeps its runs), then appends.
    void setText(const char* text, const TextContext& context, int length = -1, int link = 0);
    /// A picture on the open line, shrunk into maxW x maxH when both are above 0.
    void appendPicture(int typeNum, int frame, int link, int maxW = 0, int maxH = 0);
    void appendElement(std::unique_ptr<MarkupElement> element);
    /// Removes a completed line.
    void removeLine(int index);
    /// Builds the soft lines for a width: runs break at blanks (a word wider than the
    /// width keeps a line of its own), pictures move to a new line when they do not fit.
    void wrap(int width);
    /// Of the soft lines.
    int textHeight() const;
    int widestLine() const;

    int maxLines() const { return int(lines.size()); }
    int lineCount() const { return completed; }
    /// A line slot (lineCount() is the open line).
    const MarkupLine& line(int index) const { return lines[size_t(index)]; }
    const std::vector<SoftLine>& softLines() const { return soft; }

    /// Runs are never broken (they still start a new line at a newline).
    bool noWrap = false;
    /// Set by every change, cleared by wrap().
    bool needsWrap = true;
    /// Sees every appended text first and answers the text to append.
    std::function<std::string(const std::string&)> filter;

private:
    void completeLine();

    std::vector<MarkupLine> lines;
    int completed = 0;
    std::vector<SoftLine> soft;
};

// --- The text pane ----------------------------------------------------------------------------

/// StyleTextGump::textFlags.
inline constexpr int STF_NEEDS_WRAP = 0x1;
inline constexpr int STF_BAR_SHOWN = 0x2;
inline constexpr int STF_SCROLLING = 0x4;
inline constexpr int STF_LINKS = 0x8;
inline constexpr int STF_RIGHT_LINKS = 0x10;

/// vscrollRequest values beside a pixel position.
inline constexpr int SCROLL_REQUEST_NONE = -1;
inline constexpr int SCROLL_REQUEST_END = -2;

/// Pointer images over a pane: scrollable text and a link.
inline constexpr int POINTER_PLAIN = 1;
inline constexpr int POINTER_SCROLL_TEXT = 15;
inline constexpr int POINTER_LINK = 16;

/// A scrolling, word-wrapped pane of styled text. A left press on linked text passes
/// "STGTextLeftClicked" (x the pane's handle, y the link number) up, a right press on
/// any element "STGTextRightClicked"; a left press elsewhere drags the text.
class StyleTextGump : public Gump
{
public:
    StyleTextGump(float w, float h, int font, int colour);
    ~StyleTextGump() override;

    /// Text with escapes, in the pane's context.
    void parseStyleEscapes(const char* text, LinkOrigin origin = LinkOrigin::LocalData);
    /// Plain text in the pane's context, never read as escapes.
    void setText(const char* text, int link = 0);
    void appendText(const char* text, int length = -1, int link = 0);
    void addRun(const char* text, const TextContext& context, int length = -1, int link = 0);
    void addPicture(int typeNum, int frame, int link, int maxW = 0, int maxH = 0);
    /// Wraps at the current width; height := text height + 1.
    void fitHeight();
    /// Unwrapped: width := the widest line + extraW (+ the bar when shown) + 1, height
    /// := text height + extraH.
    void fitSize(int extraW, int extraH);
    /// Showing the bar also enables scrolling.
    void setScrollBarShown(bool on);
    /// Disabling hides a shown bar.
    void setScrollBarEnabled(bool on);
    /// Requests, applied at the next paint.
    void scrollTo(int pixels);
    void scrollBy(int pixels);
    void scrollToEnd();
    /// Within 10 pixels of the end.
    bool isAtEnd();
    /// Soft lines wholly or partly in view.
    int linesInView();
    /// A buffer of someone else's (owned false) or handed over; an owned previous one
    /// is destroyed.
    void setBuffer(StyleText* buffer, bool owned);
    void setWrap(bool on);
    /// Clears (on) or sets GF_MOUSE.
    void ignoreMouse(bool on);
    /// The scroll position now, with any request applied.
    int scrollPosition();
    /// The element under a screen point, or null.
    const MarkupElement* elementAt(int px, int py);

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    void paint() override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void trackPointer(const InputEvent& event, int px, int py) override;

    StyleText* buffer = nullptr;
    bool ownsBuffer = true;
    ScrollBarGump* bar = nullptr;
    int scrollPos = 0;
    int vscrollRequest = SCROLL_REQUEST_NONE;
    int dragY = 0;
    bool dragging = false;
    float lastWidth = 0;
    int textFlags = STF_LINKS | STF_RIGHT_LINKS | STF_NEEDS_WRAP;
    bool smallPictures = false;

private:
    void changed();
    void setBarFlags(int set, int cleared);
    void wrapIfNeeded();
    void applyScroll(int position);
    void applyRequest();
    int wrapWidth() const;
};

// --- The label --------------------------------------------------------------------------------

/// One unwrapped line of elements.
class StyleLabelGump : public Gump
{
public:
    StyleLabelGump(float w, float h, int font, int colour);

    /// Text with escapes, parsed from the label's context.
    void addStyledText(const char* text, LinkOrigin origin = LinkOrigin::LocalData);
    /// A run shown as it stands; length -1: to the end. Nothing for an empty text.
    void addRun(const char* text, const TextContext& context, int length = -1);
    void addPicture(std::unique_ptr<PictureElement> picture);
    void clear();
    /// Size := the line's extent plus the margins.
    void fitToText(int marginW, int marginH);
    void paint() override;

    MarkupLine line;

protected:
    StyleLabelGump(int gumpType, float w, float h, int font, int colour);
};
