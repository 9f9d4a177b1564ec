/// @file Framed panels over the board with the data set's corner pieces, which reach
/// beyond the panel: what a panel leaves behind when it goes, and what a redraw of a
/// rectangle that meets only a corner piece shows.
#include "dataset_harness.h"

#include "ui/TextureGump.h"

#include <algorithm>
#include <vector>

using namespace uitest;

namespace
{

class FramedCorners : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        defaultPanelType = fortGumpType;
        defaultPanelFrame = 0;
        // The whole screen is board: every redrawn rectangle gets its background.
        viewRect = ViewArea{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    }

    /// The screen as a full redraw shows it now, over a screen cleared to a colour
    /// nothing draws.
    static std::vector<uint8_t> fresh()
    {
        std::fill_n(dibSurf->pixels(), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, UNDRAWN);
        fullFrame();
        return pixels();
    }
    /// Pixels that differ between two screens.
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
    static constexpr uint8_t UNDRAWN = 251;
};

TEST_F(FramedCorners, APanelThatGoesOrMovesLeavesNoCornerPieceBehind)
{
    struct
    {
        float w, h;
        bool moves; ///< moved away instead of closed
    } cases[] = {{100, 60, false}, {8, 6, false}, {150, 90, true}};
    for (const auto& c : cases)
    {
        auto* panel = new FramedGump(c.w, c.h);
        panel->place(200, 150, rootGump);
        fullFrame();
        if (c.moves)
            panel->moveTo(20, 20);
        else
        {
            panel->kill();
            flushGumpKillList();
        }
        renderFrame();
        rendererPresent();
        const std::vector<uint8_t> left = pixels();
        EXPECT_EQ(differing(left, fresh()), 0) << c.w << " x " << c.h << (c.moves ? " moved" : " closed");
        if (c.moves)
            panel->kill();
        flushGumpKillList();
    }
}

TEST_F(FramedCorners, ARedrawBesideThePanelKeepsTheCornerPiecesThatReachIntoIt)
{
    auto* panel = new FramedGump(100, 60);
    panel->place(200, 150, rootGump);
    const std::vector<uint8_t> whole = fresh();
    // Rectangles that meet the corner pieces but not the panel: left of it, above it,
    // right of it and below it.
    const DirtyRect beside[] = {{180, 140, 200, 220}, {190, 130, 310, 150}, {300, 140, 320, 220}, {190, 210, 310, 230}};
    for (const DirtyRect& d : beside)
    {
        theRenderer->addDirtyRect(d.left, d.top, d.right, d.bottom, 0);
        renderFrame();
        rendererPresent();
        EXPECT_EQ(differing(pixels(), whole), 0) << d.left << ", " << d.top << " - " << d.right << ", " << d.bottom;
    }
}

} // namespace
