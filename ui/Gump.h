/// @file The gump, base of every window, panel, widget and pop-up; the table of gumps
/// with its kill list, idling, mouse-over list, dialog stack, capture and full-screen
/// gump; the routing of input through the gump tree; and the gumps' part of the
/// renderer's frame.
#pragma once

#include "core/InputEvent.h"
#include "core/format.h"
#include "display/TextContext.h"

#include <string>

struct DrawRecord;

// --- Flags ---------------------------------------------------------------------------------

/// Gump flags (Gump::flags).
inline constexpr int GF_SHOWN = 0x1;               ///< drawn, hit-tested and given events while its ancestors are too
inline constexpr int GF_DESTROYED = 0x4;           ///< set as the gump is destroyed
inline constexpr int GF_VOID = 0x8;                ///< not linked into the tree; every gump starts void
inline constexpr int GF_SCROLLED = 0x10;           ///< moveTo subtracts the scroll offset
inline constexpr int GF_LOOSE_CHILDREN = 0x20;     ///< children may lie outside the gump's rectangle
inline constexpr int GF_FORM = 0x40;               ///< a GumpForm squid links the gump to parentSid
inline constexpr int GF_IDLING = 0x80;             ///< in the idling table
inline constexpr int GF_TRACK_POINTER = 0x100;     ///< trackPointer() on every input pass
inline constexpr int GF_MOUSE = 0x200;             ///< takes left and right button events inside its rectangle
inline constexpr int GF_KEYS = 0x400;              ///< takes key events (and every pointer code but left and right)
inline constexpr int GF_COMMANDS = 0x800;          ///< takes command events
inline constexpr int GF_LOOK = 0x1000;             ///< holds a look message
inline constexpr int GF_ANCHORED = 0x2000;         ///< placed from its squid's screen position; only under the root
inline constexpr int GF_TRANSIENT = 0x4000;        ///< closed by killTransientGumps and a newer transient sibling
inline constexpr int GF_CLOSE_ON_LEAVE = 0x8000;   ///< killed when the pointer leaves pointerRect
inline constexpr int GF_DEAD = 0x10000;            ///< killed, waiting on the kill list
inline constexpr int GF_NO_CLAMP = 0x20000;        ///< place() neither clamps to the screen nor anchors
inline constexpr int GF_FIXED = 0x40000;           ///< invalidateAllGumps skips the gump's own rectangle
inline constexpr int GF_MOUSE_OVER = 0x80000;      ///< in the mouse-over list
inline constexpr int GF_UNLISTED = 0x100000;       ///< (constructor) not entered in the gump table
inline constexpr int GF_OWN_DEPTH = 0x200000;      ///< place() keeps the gump's depth
inline constexpr int GF_CLIP = 0x400000;           ///< paint() runs clipped to the gump

/// Alignment flags (Gump::alignFlags), applied in this order: a later one wins. The
/// parent's size is the screen's for a child of the root. Centring uses width and height,
/// not the displayed size.
inline constexpr int GFA_FIT_WIDTH = 0x1;
inline constexpr int GFA_FIT_HEIGHT = 0x2;
inline constexpr int GFA_CENTER_X = 0x4;
inline constexpr int GFA_CENTER_Y = 0x8;
inline constexpr int GFA_RIGHT = 0x10;
inline constexpr int GFA_BOTTOM = 0x20;
inline constexpr int GFA_SLAVE_CENTER_MAP_X = 0x40; ///< centred on the map view's centre
inline constexpr int GFA_SLAVE_CENTER_MAP_Y = 0x80;

/// An event code without the release, modifier and outside bits: what gumps compare
/// with key, button and command codes.
inline constexpr int32_t EVENT_WITHOUT_MODIFIERS = 0x03FFFFFF;

/// place() flags.
inline constexpr int PLACE_NO_CLAMP = 0x1; ///< no anchoring and no screen clamping
inline constexpr int PLACE_ALIGNED = 0x2;  ///< the position comes from the alignment flags

/// moveNextTo() flags: beside (add the other's displayed width) or below it.
inline constexpr int NEXT_BELOW = 0x4;
inline constexpr int NEXT_BESIDE = 0x8;

// --- Sizes -----------------------------------------------------------------------------------

inline constexpr int MAX_GUMPS = 1000;
inline constexpr int MAX_IDLING_GUMPS = 80;
inline constexpr int MAX_MOUSE_OVER_GUMPS = 100;
inline constexpr int MAX_DIALOG_GUMPS = 16;
/// The handle of the first gump constructed; handles are never reused.
inline constexpr int FIRST_GUMP_HANDLE = 1011;
/// The default depth of a gump (lower is nearer the viewer).
inline constexpr int zoUBERGUMP = -40;
/// The depth a child takes in front of its parent, and a new dialog in front of the last.
inline constexpr int GUMP_DEPTH_STEP = 3;
/// Longest look message or help name kept, with its terminator.
inline constexpr int GUMP_TEXT_SIZE = 100;
/// The gump class that killGumpsExceptType spares (no class has it).
inline constexpr int GUMP_TYPE_KEPT = 11;

/// A point of float screen or local pixels.
struct GumpPoint
{
    float x = 0, y = 0;
};

/// Integer screen rectangle, right and bottom exclusive.
struct GumpRect
{
    int left = 0, top = 0, right = 0, bottom = 0;

    bool contains(int px, int py) const { return left <= px && px < right && top <= py && py < bottom; }
    bool empty() const { return right <= left || bottom <= top; }
};

// --- The gump ---------------------------------------------------------------------------------

/// A gump is never deleted directly: kill() unlinks it and puts it on the kill list,
/// which flushGumpKillList empties once per frame. Code that must find a gump again in a
/// later frame keeps its uniqueHandle and looks it up with findGump.
class Gump
{
public:
    /// Zero fields, scale 1, depth zoUBERGUMP, void; the next unique handle; the first
    /// free table slot unless flags hold GF_UNLISTED (a full table leaves it unlisted).
    Gump(int gumpType, float width, float height, int flags);
    /// Frees the texts and forgets the gump in every registry that still names it.
    virtual ~Gump();
    Gump(const Gump&) = delete;
    Gump& operator=(const Gump&) = delete;

    // The operations in slot order.

    /// Closes the gump: the base kills it.
    virtual void close(int arg);
    /// Adds the screen rectangle to the dirty list while the gump is shown with every
    /// ancestor; the argument is for subclasses.
    virtual void invalidate(int arg = 0);
    /// The same, clipped to the board view.
    virtual void invalidateClipped(int arg = 0);
    /// Makes the gump void when placed and places it at (x, y) (less the scroll offset
    /// with GF_SCROLLED); a null parent keeps the current one.
    virtual void moveTo(float x, float y, Gump* newParent = nullptr);
    /// Places the gump at (dx, dy) from other (plus its displayed width with NEXT_BESIDE,
    /// its displayed height with NEXT_BELOW); from other's origin when other is not the
    /// current parent.
    virtual void moveNextTo(Gump* other, float dx, float dy, int nextFlags, Gump* newParent = nullptr);
    /// Unlinks the gump from its parent's children (the parent is kept) and invalidates
    /// the rectangle it covered.
    virtual void makeVoid();
    /// Places a void gump again at its position under its parent.
    virtual void reposition();
    /// Links a void gump into the tree as the newest child of parent (null: the current
    /// parent): its depth follows the parent's, a transient gump closes its transient
    /// siblings, a child of the root stays on the screen, and aligned children follow.
    virtual void place(float px, float py, Gump* newParent, int placeFlags = 0);
    virtual void paint();
    /// Answers nonzero when the gump took the event. The base opens the help menu on a
    /// right press when the gump has a help name.
    virtual int handleEvent(const InputEvent& event, int px, int py);
    /// Told the pointer on every input pass with GF_TRACK_POINTER; the base kills a
    /// GF_CLOSE_ON_LEAVE gump once the pointer is outside pointerRect.
    virtual void trackPointer(const InputEvent& event, int px, int py);
    virtual void idle();
    /// Whether the gump wants the event: the top dialog every event; GF_MOUSE left and
    /// right buttons inside the rectangle (and no other button event); GF_KEYS every
    /// non-command but the left and right buttons; GF_COMMANDS commands.
    virtual int accepts(const InputEvent& event, int px, int py);
    /// Hands the look message to the look-tag hook; answers its answer.
    virtual int showLook(const InputEvent& event, int px, int py);

    // Tree.

    /// Kills the children, leaves every registry, destroys the gump form, makes the gump
    /// void and puts it on the kill list. Killing a dead gump again does no harm.
    void kill();
    void killChildren();
    /// The direct child with that handle, or null.
    Gump* findChild(int handle) const;
    /// Moves the gump and all its descendants nearer (negative) or farther.
    void addDepth(int delta);
    void setDepth(int newDepth);
    /// The position from the alignment flags (GFA_FIT_* also size the gump).
    GumpPoint alignedPosition();

    // Geometry.

    /// Sets width and height; the displayed size follows at the gump's scale.
    void setSize(float w, float h);
    /// The gump's screen position (cached in screenX, screenY unless anchored).
    void screenPos(int& sx, int& sy);
    GumpRect screenRect();
    /// The screen box the gump's paint may change: its rectangle, or more for a gump
    /// whose pieces reach beyond it. Redraws collect the gump by this box.
    virtual GumpRect paintedRect() { return screenRect(); }
    /// Float offsets from the screen position, each corner truncated.
    GumpRect screenBox(float x0, float y0, float x1, float y1);
    /// A screen point in the gump's own coordinates.
    GumpPoint screenToLocal(float sx, float sy) const;
    bool isShownDeep() const;
    bool isDead() const { return (flags & GF_DEAD) != 0; }
    /// Measures in the context (null: the gump's own).
    void textExtent(const char* text, int& w, int& h, const TextContext* context = nullptr, int length = -1) const;
    /// Draws the whole text at (x, y) from the screen position.
    void drawText(const char* text, int px, int py, const TextContext* context = nullptr);

    // Texts.

    /// Formats the look message; an empty result clears it and GF_LOOK. The previous
    /// message must have been cleared first.
    template <class... A>
    void setLookMessage(const char* format, const A&... args)
    {
        char text[GUMP_TEXT_SIZE];
        xlatSprintf(text, format, args...);
        keepLookMessage(text);
    }
    /// Formats the help topic's name; a name sets GF_MOUSE, an empty result clears it.
    template <class... A>
    void setHelpName(const char* format, const A&... args)
    {
        char text[GUMP_TEXT_SIZE];
        xlatSprintf(text, format, args...);
        keepHelpName(text);
    }
    /// The texts, or null when unset.
    const char* getLookMessage() const { return lookMessage.empty() ? nullptr : lookMessage.c_str(); }
    const char* getHelpName() const { return helpName.empty() ? nullptr : helpName.c_str(); }

    // Registration.

    void setIdling(bool on);
    void setMouseOver(bool on);
    /// Pushes the gump on the dialog stack in front of the previous dialog, or takes it
    /// off; either way the pointer drops what it carries.
    void setDialog(bool on);
    void setFullScreen(bool on);
    /// Every later input event goes to this gump alone until it answers one; ignored
    /// while another gump holds the capture.
    void captureEvents();
    void closeWhenPointerLeaves(float x0, float y0, float x1, float y1);
    void setScrollOffset(float dx, float dy);
    /// Links the gump to a squid through a GumpForm: the gump closes when the squid goes.
    void attachToSid(int sid);
    /// attachToSid, and the gump is positioned from the squid's screen position.
    void anchorToSid(int sid);

    /// Offers an event to the ancestors, nearest first, until one answers nonzero;
    /// answers that, else 0. Widgets report so: x their uniqueHandle, y a value.
    int passEventUp(const InputEvent& event, int px, int py);
    int passEventUp(int32_t code, int px, int py) { return passEventUp(InputEvent{code, px, py}, px, py); }

    // Fields, in the order the gump layer documents them.

    int flags = 0;
    int alignFlags = 0;
    Gump* next = nullptr;   ///< older sibling
    Gump* prev = nullptr;   ///< newer sibling
    Gump* parent = nullptr; ///< kept while void
    Gump* child = nullptr;  ///< newest child
    int id = 0;             ///< table slot (0 for the root and unlisted gumps)
    int gumpType = 0;
    int parentSid = 0;
    int formSid = 0;
    int uniqueHandle = 0;
    int depth = zoUBERGUMP;
    int relativeDepth = 0;
    float scale = 1.0f;
    float width = 0, height = 0;
    float displayWidth = 0, displayHeight = 0;
    float x = 0, y = 0;
    float scrollOffsetX = 0, scrollOffsetY = 0;
    float pointerRect[4] = {}; ///< left, top, right, bottom for GF_CLOSE_ON_LEAVE
    int screenX = 0, screenY = 0;
    TextContext textContext;

    /// Listed gumps.
    static int numGumps;

private:
    void keepLookMessage(const char* text);
    void keepHelpName(const char* text);
    /// Unlinks from the sibling chain, when linked.
    void unlink();
    void detachForm();

    std::string lookMessage; ///< empty: none
    std::string helpName;    ///< empty: none
    Gump* nextGump = nullptr; ///< every live gump, for the parents that go before their void children
    Gump* prevGump = nullptr;
};

/// Makes a gump void when it is placed, so that it can be placed again.
inline void voidIfPlaced(Gump* g)
{
    if (!(g->flags & GF_VOID))
        g->makeVoid();
}

/// Whether the left button is held now (the key state, not the queued events).
inline bool leftButtonHeld()
{
    return !(makeKeyEvent(IE_LEFT_BUTTON).code & IE_RELEASE);
}

// --- The table and the frame ----------------------------------------------------------------------

/// The root gump (table slot 0; null until initGumps) and the gump from which drawing
/// starts (null: the root's first child).
extern Gump* rootGump;
extern Gump* fullScreenGump;

/// Empties the gump table and creates the root gump at the screen size (640 x 480).
void initGumps();
/// Kills the root and every listed gump and destroys them (the end of a run).
void shutdownGumps();
/// Kills the root, flushes the kill list and makes g the root in slot 0.
void setRootGump(Gump* g);
/// Destroys every gump on the kill list, children first; once per game frame.
void flushGumpKillList();
/// Gumps on the kill list (a killed gump stays until the next flush).
int gumpKillListCount();
/// idle() of every idling gump; every pass, also during a modal movie.
void idleGumps();
/// True when no dialog gump is open.
bool noDialogOpen();
/// The dialog that every input event goes to first (null: none).
Gump* topDialog();
/// The gump that holds the input capture (null: none).
Gump* captureGump();
bool captureGumpExists();

/// The gump of a table slot, dead or alive (null when empty).
Gump* getGump(int id);
/// The live gump with that unique handle, or null.
Gump* findGump(int uniqueHandle);
/// The same among the root's direct children.
Gump* findRootChild(int uniqueHandle);
/// Calls the close operation of the gump in a table slot (a GumpForm keeps the slot).
void closeGump(int id, int arg);
/// Kills every live gump but the root and those of GUMP_TYPE_KEPT (then
/// flushGumpKillList frees them).
void killGumpsExceptType();
/// Kills the gump whose handle the variable holds (when it still lives) and sets the
/// variable to 0.
void killGumpAndClearHandle(int& handle);
/// Whether a child of the root is transient (pop-up menus, look tags); killing them.
bool transientGumpOpen();
void killTransientGumps();
/// The front-most shown gump of g's subtree (g included), or null.
Gump* frontmostGumpIn(Gump* g);
/// The front-most shown child of the root under a screen point, or null.
Gump* pickGump(int px, int py);
/// The front-most shown descendant of the root under the point that has one of the
/// required flags (0: any); the first met wins a tie.
Gump* pickGumpDeep(int px, int py, int requiredFlags);

/// Delivers one input event to the gumps: to the capture gump alone while one holds
/// it, else depth first from the top dialog (or the root), children before their
/// parent, newest first. Answers the gump that took it, or null.
Gump* dispatchGumpEvent(const InputEvent& event, int px, int py, int includeHidden);
/// The same delivery, for a command the command switch hands to the gumps again.
Gump* redispatchGumpEvent(const InputEvent& event, int px, int py, int includeHidden);
/// handleEvent of the live gump in a table slot (as a GumpForm keeps it).
void sendEventToGump(int id, const InputEvent& event, int px, int py);
/// Sends CursorOver to the gump of the mouse-over list that is front-most under the
/// point; answers its answer (nonzero when it set the pointer image), else 0.
int mouseOverGumps(const InputEvent& event, int px, int py);
/// trackPointer of every shown, live listed gump with GF_TRACK_POINTER.
void sendPointerToTrackers(const InputEvent& event, int px, int py);
/// The command value of a help item: the text "<name>Help" kept as a command text.
int32_t helpCommandValue(const char* helpName);

/// Draw records (kind gump) of the shown gumps that meet a screen rectangle, at most
/// max; answers the number written.
int collectGumpDrawItems(int left, int top, int right, int bottom, DrawRecord* list, int max);
/// Draws the gump of one record.
void paintGump(Gump* gump);
/// Marks every shown child of the root dirty but the anchored and the fixed ones
/// (around a scroll or a zoom).
void invalidateAllGumps();
