/// @file Scroll bars: a value within a range with a page size, shown as two arrow
/// buttons and a sunken track with a raised thumb. The bar scrolls nothing itself: it
/// offers its owner "SGChangeRequest" (x the bar's handle, y 1 a line forward, 2 a line
/// back, 3 a page forward, 4 a page back) and reports every change with "SGValChanged"
/// (x the bar's handle, y 0).
#pragma once

#include "ui/ButtonGump.h"
#include "ui/TextureGump.h"

/// Request codes of "SGChangeRequest".
enum : int
{
    SCROLL_LINE_FORWARD = 1,
    SCROLL_LINE_BACK = 2,
    SCROLL_PAGE_FORWARD = 3,
    SCROLL_PAGE_BACK = 4,
};

/// Directions of an arrow button.
enum : int
{
    ARROW_UP = 0,
    ARROW_RIGHT = 1,
    ARROW_DOWN = 2,
    ARROW_LEFT = 3,
};

inline constexpr int GUMP_TYPE_SCROLL_BAR = 39;
inline constexpr int GUMP_TYPE_SCROLL_TRACK = 51;

class ScrollBarGump;

/// A square text button without a label that shows a triangle in its text colour.
class ArrowButtonGump : public TextButtonGump
{
public:
    ArrowButtonGump(float side, int direction, int arrowColour);

    void paint() override;

    int direction = ARROW_UP;
};

/// The sunken trough with the raised thumb; a press beside the thumb asks for a page,
/// a press on it drags it (vertical bars only).
class ScrollTrackGump : public TextureGump
{
public:
    explicit ScrollTrackGump(ScrollBarGump* bar);

    void paint() override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void trackPointer(const InputEvent& event, int px, int py) override;

    GumpRect thumb;       ///< in the track's own coordinates
    int dragY = 0;        ///< the pointer's screen y at the last drag step
    ScrollBarGump* bar;

private:
    bool isVertical() const { return width <= height; }
};

class ScrollBarGump : public Gump
{
public:
    /// A width or height of 0 becomes 40; the bar lies horizontally when lower than
    /// wide. colour has no visible effect; arrowColour colours the triangles. The range
    /// starts as 0..100, the page 10 and the value 50.
    ScrollBarGump(float w, float h, int colour, int arrowColour);

    /// The range from the smaller to the larger (a range of one value becomes a..a + 1);
    /// page and value are fitted into it again.
    void setRange(int a, int b);
    /// The page, at most the range's length; the value is fitted again.
    void setPageSize(int n);
    /// The value, raised to min and lowered so that a whole page stays in the range; a
    /// placed bar is placed again so that the thumb follows.
    void setValue(int v);
    /// Moves a vertical bar's value by a drag of dy pixels from the thumb's top (nothing
    /// for a horizontal bar, or one too short to have a track).
    void dragBy(int dy);

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    /// Answers 0 always, so that the event goes on to the owner.
    int handleEvent(const InputEvent& event, int px, int py) override;

    int min = 0, max = 100;
    int value = 50;
    int page = 10;
    int horizontal = 0;
    int step = 1;
    ArrowButtonGump* arrow1 = nullptr; ///< up, or left
    ArrowButtonGump* arrow2 = nullptr; ///< down, or right
    ScrollTrackGump* track = nullptr;

private:
    int thickness() const { return int(horizontal ? height : width); }
    void layout();
    /// Offers the owner a request and reports the change it led to.
    void request(int code, int ownMove);
};
