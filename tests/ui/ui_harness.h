/// @file The interface tests' harness: a fake clock, the screen's real 8-bit buffer on
/// the null window with the renderer over an empty board, a fresh gump table with its
/// root, an event feeder that goes through the window procedure and the input handler,
/// and probe gumps that log what reaches them and paint one colour.
#pragma once

#include "core/ClientMainWindow.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/options.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/Surface.h"
#include "display/pointer.h"
#include "platform/window.h"
#include "tests/support/trace_capture.h"
#include "ui/Gump.h"
#include "world/RiftTypeNumbers.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uitest
{

/// One event as a probe saw it.
struct Seen
{
    std::string gump;
    int32_t code = 0;
    int x = 0, y = 0;
};

/// What every probe saw, in order, and the probes destroyed, in order.
inline std::vector<Seen> seen;
inline std::vector<std::string> destroyed;

/// The names of the probes that saw events, in order.
inline std::vector<std::string> seenBy()
{
    std::vector<std::string> names;
    for (const Seen& s : seen)
        names.push_back(s.gump);
    return names;
}

/// A gump that logs every event offered to it and answers `answer` (or what onEvent
/// answers), counts its idle calls and paints its screen rectangle, grown by
/// `overpaint`, in `colour` (0: nothing).
class ProbeGump : public Gump
{
public:
    ProbeGump(std::string probeName, float w, float h, int gumpFlags, int paintColour = 0)
        : Gump(100, w, h, gumpFlags), name(std::move(probeName)), colour(paintColour)
    {
    }
    ~ProbeGump() override { destroyed.push_back(name); }

    int handleEvent(const InputEvent& event, int px, int py) override
    {
        seen.push_back(Seen{name, event.code, px, py});
        if (onEvent)
            return onEvent(event, px, py);
        return answer < 0 ? Gump::handleEvent(event, px, py) : answer;
    }
    void paint() override
    {
        if (!colour)
            return;
        const GumpRect r = screenRect();
        fillRect(r.left - overpaint, r.top - overpaint, r.right + overpaint, r.bottom + overpaint, colour);
    }
    int showLook(const InputEvent& event, int px, int py) override
    {
        ++looks;
        return Gump::showLook(event, px, py);
    }
    void idle() override
    {
        ++idles;
        if (onIdle)
            onIdle();
    }

    std::string name;
    int colour = 0;
    /// Pixels painted beyond the rectangle on every side (what GF_CLIP cuts off).
    int overpaint = 0;
    /// The answer to every event; -1 answers as the base gump does.
    int answer = 1;
    std::function<int(const InputEvent&, int, int)> onEvent;
    std::function<void()> onIdle;
    int idles = 0;
    int looks = 0;
};

/// The harness. Every test starts at the fake clock's epoch with an empty screen, the
/// view at scroll 0, 0, an empty squid table and a root gump of 640 x 480.
class UiHarness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trace = std::make_unique<TraceCapture>();
        theConfiguration.clear();
        theConfiguration.append("initWindowPos = 0");
        fakeMs = 1'000'000;
        setClockSources(fakeTicks, fakeWall);
        calibrateClockNow();

        window = createNullWindow(SCREEN_WIDTH, SCREEN_HEIGHT);
        initScreen(window.get());
        initDibSection();
        ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
        createRenderer();
        theRenderer->resetView();
        theRenderer->dirtyCount = 0;
        viewRect = ViewArea{};
        viewBox = ViewBox{};
        redrawAll = noMergeDirtyRects = fillDirtyRects = showDirtyRects = hideBuildings = 0;
        backgroundColor = BACKGROUND;

        resetTypeTable();
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();

        clearWindowMessages();
        clearInputEvents();
        edgeScroll = 0; // the tests point near the edges too
        pointTo(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2);

        seen.clear();
        destroyed.clear();
        initGumps();
    }

    void TearDown() override
    {
        shutdownGumps();
        clearInputEvents();
        edgeScroll = 1;
        initSquids(0);
        resetTypeTable();
        shutdownScreen();
        freePointerShapes();
        window.reset();
        setClockSources(nullptr, nullptr);
        calibrateClockNow();
        theConfiguration.clear();
        trace.reset();
    }

    // --- The clock ---------------------------------------------------------------------------

    /// Moves the fake clock on and takes the frame times.
    static void advance(double seconds)
    {
        fakeMs += static_cast<uint64_t>(seconds * 1000.0 + 0.5);
        updateFrameClock();
    }

    // --- The event feeder --------------------------------------------------------------------

    enum Button
    {
        LEFT,
        RIGHT,
        MIDDLE
    };

    /// The pointer moves to a client point (the window's move message).
    static void pointTo(int px, int py)
    {
        windowPointerX = px;
        windowPointerY = py;
        windowProc(WM_MOUSEMOVE, 0, at(px, py));
    }
    static void press(int px, int py, Button b = LEFT)
    {
        pointTo(px, py);
        windowProc(b == LEFT ? WM_LBUTTONDOWN : b == RIGHT ? WM_RBUTTONDOWN : WM_MBUTTONDOWN, 0, at(px, py));
    }
    static void release(int px, int py, Button b = LEFT)
    {
        pointTo(px, py);
        windowProc(b == LEFT ? WM_LBUTTONUP : b == RIGHT ? WM_RBUTTONUP : WM_MBUTTONUP, 0, at(px, py));
    }
    /// A key or character event at the pointer, as the window's key handlers post them.
    static void key(int32_t code) { postInputEvent(code, windowPointerX, windowPointerY); }
    /// One pass of the input handler over what was fed.
    static int pass() { return processInput(); }
    /// One frame as the main loop runs it: the clock, the input pass, the kill list,
    /// the idling gumps, then the renderer's frame and its present.
    static void frame(double seconds = 1.0 / 30)
    {
        advance(seconds);
        pass();
        flushGumpKillList();
        idleGumps();
        renderFrame();
        rendererPresent();
    }
    /// An event straight to the gumps, without the handler around it.
    static Gump* deliver(int32_t code, int px, int py, int includeHidden = 0)
    {
        return dispatchGumpEvent(InputEvent{code, px, py}, px, py, includeHidden);
    }

    // --- The buffer --------------------------------------------------------------------------

    /// The screen's 8-bit picture after the last present.
    static std::vector<uint8_t> pixels()
    {
        const uint8_t* p = dibSurf->pixels();
        return std::vector<uint8_t>(p, p + size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    }
    static uint8_t pixel(int px, int py) { return dibSurf->pixels()[size_t(py) * SCREEN_WIDTH + px]; }
    /// Everything redrawn and presented.
    static void fullFrame()
    {
        invalidateAll();
        renderFrame();
        rendererPresent();
    }

    // --- Gumps -------------------------------------------------------------------------------

    /// A shown probe placed at (x, y) under parent (null: the root).
    static ProbeGump* probe(const char* name, float px, float py, float w, float h, int gumpFlags = GF_MOUSE,
                            Gump* parent = nullptr, int colour = 0)
    {
        auto* g = new ProbeGump(name, w, h, GF_SHOWN | gumpFlags, colour);
        g->place(px, py, parent ? parent : rootGump, 0);
        return g;
    }
    /// A world squid at a board point (void: only its position matters to gumps).
    static int squidAt(float bx, float by)
    {
        Squid* s = createSquid(dudeType, allocCLIENT);
        if (!s)
            return 0;
        s->x = bx;
        s->y = by;
        return s->getSid();
    }
    int reports() const { return trace->reports(); }
    std::string traced() const { return trace->text(); }

    static constexpr int BACKGROUND = 7;

private:
    static int64_t at(int px, int py) { return int64_t(uint16_t(px)) | int64_t(uint16_t(py)) << 16; }
    static uint64_t fakeTicks() { return fakeMs; }
    static int64_t fakeWall() { return 1'000'000'000; }

    static inline uint64_t fakeMs = 1'000'000;
    std::unique_ptr<PlatformWindow> window;
    std::unique_ptr<TraceCapture> trace;
};

} // namespace uitest
