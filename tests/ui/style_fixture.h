/// @file The styled text tests' fixture on the widget fixture: every colour a colour
/// letter names at an index of its own, and a picture type ("nugget") with frames of
/// known sizes standing on their feet: 0 (4 x 6), 1 (3 x 14, its picture frame), 2
/// (130 x 100), in groups A (0, 1) and B (2).
#pragma once

#include "widget_fixture.h"

#include "core/InputEvent.h"
#include "core/commands.h"
#include "display/VFXDraw.h"
#include "ui/Markup.h"
#include "ui/StyleText.h"

#include <string>
#include <vector>

namespace uitest
{

/// Palette indices of the colours beside the widget fixture's.
enum : int
{
    INK_BLUE = 200,
    INK_GREEN,
    INK_PALE_YELLOW,
    INK_CREAM,
    INK_PALE_CYAN,
    INK_MAGENTA,
    INK_ORANGE,
    INK_SAND,
    INK_RED,
    INK_DARK_BROWN,
    /// The picture type's inks, one per frame.
    PICTURE_INK = 220,
};

/// What a run of a line holds, for comparing lines as data.
struct RunData
{
    std::string text; ///< "<pic type.frame>" for a picture
    int font = 0, colour = 0, style = 0, flags = 0, link = 0;

    bool operator==(const RunData&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RunData& r)
{
    return os << "{\"" << r.text << "\" font " << r.font << " colour " << r.colour << " style " << r.style
              << " flags " << r.flags << " link " << r.link << "}";
}

inline std::vector<RunData> runsOf(const MarkupLine& line)
{
    std::vector<RunData> out;
    for (const auto& e : line)
    {
        if (e->isText())
        {
            const auto& t = static_cast<const TextRun&>(*e);
            out.push_back(RunData{t.text, t.context.font, t.context.color, t.context.style, t.context.flags, t.link});
        }
        else if (const auto* p = dynamic_cast<const PictureElement*>(e.get()))
            out.push_back(RunData{"<pic " + std::to_string(p->typeNum) + "." + std::to_string(p->frame) + ">", 0, 0,
                                  0, 0, p->link});
    }
    return out;
}

class StyleFixture : public WidgetFixture
{
public:
    /// The context a pane or a label of font 0 in white starts from.
    static TextContext plain(int font = 0, int colour = INK_WHITE)
    {
        TextContext c;
        c.font = font;
        c.color = colour;
        c.shadowDx = c.shadowDy = 1;
        return c;
    }

protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        auto set = [](int i, int r, int g, int b) {
            logicalPalette[i] = LogPaletteEntry{uint8_t(r), uint8_t(g), uint8_t(b), 0};
        };
        set(INK_BLUE, 22, 22, 255);
        set(INK_GREEN, 22, 255, 22);
        set(INK_PALE_YELLOW, 249, 233, 145);
        set(INK_CREAM, 233, 214, 186);
        set(INK_PALE_CYAN, 151, 215, 210);
        set(INK_MAGENTA, 255, 22, 255);
        set(INK_ORANGE, 240, 61, 0);
        set(INK_SAND, 200, 175, 144);
        set(INK_RED, 255, 22, 22);
        set(INK_DARK_BROWN, 47, 24, 17);
        computeNamedColors();
        installPictures();
        RiftType* stock = getType(fortGumpType);
        stock->orientationCount = 3;
    }

    static std::vector<RunData> labelRuns(const char* text, const TextContext& start = plain(),
                                          LinkOrigin origin = LinkOrigin::LocalData)
    {
        MarkupLine line;
        parseLabelEscapes(line, text, start, origin);
        return runsOf(line);
    }

    /// Draws a line straight onto the screen's buffer at (x, y).
    static void drawLineNow(const MarkupLine& line, int x, int y)
    {
        drawNow([&] { drawMarkupLine(line, x, y); });
    }

    /// The commands waiting in the input ring as "Name#value;" (a kept text in place of
    /// its handle); the ring is emptied.
    static std::string postedCommands()
    {
        std::string all;
        for (InputEvent e = getNextEvent(false); e.code; e = getNextEvent(false))
        {
            const char* name = commandName(e.code);
            const char* text = commandText(e.y);
            all += std::string(name ? name : "?") + "#" + (text ? text : std::to_string(e.y)) + ";";
        }
        return all;
    }

private:
    static void installPictures()
    {
        static std::vector<uint8_t> block;
        if (block.empty())
        {
            auto solid = [](int w, int h, int ink) { return std::vector<std::vector<int>>(size_t(h), std::vector<int>(size_t(w), ink)); };
            std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> frames;
            frames.push_back(frameFrom(solid(4, 6, PICTURE_INK), 0, 6));
            frames.push_back(frameFrom(solid(3, 14, PICTURE_INK + 1), 0, 14));
            frames.push_back(frameFrom(solid(130, 100, PICTURE_INK + 2), 0, 100));
            block = masterBlock(frames);
        }
        RiftType* t = getType(nuggetType);
        t->shapes = block.data();
        t->shapesSize = block.size();
        t->numFrames = 3;
        t->defaultFrame = 0;
        t->gumpFrame = 1;
        t->firstFrameOf[0] = 0;
        t->frameCountOf[0] = 2;
        t->firstFrameOf[1] = 2;
        t->frameCountOf[1] = 1;
        t->orientationCount = 2;
    }
};

} // namespace uitest
