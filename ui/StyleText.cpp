/// @file The styled text buffer: lines of elements kept like a log, and their wrapping
/// into display lines.
#include "ui/StyleText.h"

#include "core/mxassert.h"
#include "display/fonts.h"

#include <algorithm>
#include <cstring>

// A count of 0 or less still gives one slot, since the open line needs somewhere to live.
StyleText::StyleText(int maxLines) : lines(size_t(MX_ASSERT_TEXT(maxLines > 0, "_max_lines > 0") ? maxLines : 1)) {}

// Closes the open line and makes the next slot the open one. With 128 slots and 127 completed
// lines, the oldest is erased and an empty slot added at the end, so the count goes to 126 and
// back to 127 while the number of slots stays the same.
void StyleText::completeLine()
{
    // With one free slot left the oldest line goes, so the open line always has a slot.
    if (completed >= maxLines() - 1)
    {
        lines.erase(lines.begin());
        lines.emplace_back();
        --completed;
    }
    ++completed;
    MX_ASSERT_TEXT(completed < maxLines(), "line_count < max_lines");
}

void StyleText::appendText(const char* text, const TextContext& context, int length, int link)
{
    if (!MX_ASSERT_TEXT(text != nullptr, "text != NULL"))
        return;
    std::string whole = length < 0 ? std::string(text) : std::string(text, strnlen(text, size_t(length)));
    // The filter runs before the split, so newlines it adds or removes count.
    if (filter)
        whole = filter(whole);
    needsWrap = true;
    size_t from = 0;
    // "a\n\nb" completes a line holding "a" and a line without runs, then leaves "b" on the open
    // line.
    for (;;)
    {
        const size_t newline = whole.find('\n', from);
        const size_t end = newline == std::string::npos ? whole.size() : newline;
        if (end > from)
            lines[size_t(completed)].push_back(
                std::make_unique<TextRun>(whole.c_str() + from, int(end - from), context, link));
        if (newline == std::string::npos)
            return;
        completeLine();
        from = newline + 1;
    }
}

void StyleText::setText(const char* text, const TextContext& context, int length, int link)
{
    if (completed > 0)
    {
        // Brings the open line to slot 0 by moving, since the elements have single owners. With 3
        // completed lines, slot 3 goes to 0 and slots 0 to 2 go to 1 to 3, where they are cleared.
        std::rotate(lines.begin(), lines.begin() + completed, lines.begin() + completed + 1);
        for (int i = 1; i <= completed; ++i)
            lines[size_t(i)].clear();
        completed = 0;
    }
    appendText(text, context, length, link);
}

void StyleText::appendPicture(int typeNum, int frame, int link, int maxW, int maxH)
{
    auto p = std::make_unique<PictureElement>(typeNum, frame, link);
    if (maxW > 0 && maxH > 0)
        p->fitInto(maxW, maxH);
    appendElement(std::move(p));
}

void StyleText::appendElement(std::unique_ptr<MarkupElement> element)
{
    needsWrap = true;
    appendMarkupElement(lines[size_t(completed)], std::move(element));
}

void StyleText::removeLine(int index)
{
    if (!MX_ASSERT_TEXT(index >= 0 && index < maxLines() - 1, "index >= 0 && index < max_lines-1") ||
        !MX_ASSERT_TEXT(index < completed, "index < line_count"))
        return;
    // Erasing shifts the open line down by one slot, which the lower count matches; the new slot
    // at the end keeps maxLines() unchanged.
    lines.erase(lines.begin() + index);
    lines.emplace_back();
    --completed;
    needsWrap = true;
}

namespace
{

int widthOf(const std::string& s, const TextContext& c)
{
    int w = 0, h = 0;
    measureText(s.c_str(), w, h, c);
    return w;
}

/// Lays elements into soft lines of at most a width.
class Wrapper
{
public:
    Wrapper(std::vector<StyleText::SoftLine>& out, int limit, bool unlimited)
        : soft(out), width(limit), noWrap(unlimited)
    {
    }

    void startLine()
    {
        finishLine();
        soft.emplace_back();
        used = 0;
    }

    // Measures the last display line and puts it below the one before. It must run once a line has
    // all its elements, so startLine() calls it for the previous line and wrap() for the last.
    void finishLine()
    {
        if (soft.empty())
            return;
        StyleText::SoftLine& s = soft.back();
        measureMarkupLine(s.elements, s.width, s.height);
        s.y = soft.size() > 1 ? soft[soft.size() - 2].y + soft[soft.size() - 2].height : 0;
    }

    void place(const MarkupElement& e)
    {
        if (e.isText())
            placeText(static_cast<const TextRun&>(e));
        else
            placePicture(e);
    }

private:
    bool lineEmpty() const { return soft.back().elements.empty(); }
    // The comparison is strict: at width 100 with 60 used, a run of 39 fits and one of 40 does
    // not.
    bool fits(int w) const { return noWrap || used + w < width; }

    void add(std::unique_ptr<MarkupElement> e, int w)
    {
        soft.back().elements.push_back(std::move(e));
        used += w;
    }

    void addText(const TextRun& run, const std::string& s, int w)
    {
        if (!s.empty())
            add(std::make_unique<TextRun>(s.c_str(), -1, run.context, run.link), w);
    }

    // Takes line-sized pieces off the front of the run. If "aaa bbb ccc" measures 110, "aaa bbb"
    // 70 and the width is 100, the first piece is "aaa bbb" and "ccc" goes on to the next line.
    void placeText(const TextRun& run)
    {
        std::string rest = run.text;
        while (!rest.empty())
        {
            const int w = widthOf(rest, run.context);
            if (fits(w))
            {
                addText(run, rest, w);
                return;
            }
            // The longest prefix that ends before a blank and still fits.
            size_t cut = std::string::npos;
            for (size_t blank = rest.find(' '); blank != std::string::npos; blank = rest.find(' ', blank + 1))
            {
                if (blank == 0)
                    continue;
                if (!fits(widthOf(rest.substr(0, blank), run.context)))
                    break;
                cut = blank;
            }
            // Nothing fits behind what is already on the line, so the same text is tried again on
            // an empty one. There the cut below is forced, which keeps the loop from repeating
            // forever.
            if (cut == std::string::npos && !lineEmpty())
            {
                startLine();
                continue;
            }
            // Leading blanks are skipped in the search, or the cut would fall at 0 and the text
            // would never get shorter.
            if (cut == std::string::npos) // the first word keeps a line of its own
                cut = std::min(rest.find(' ', rest.find_first_not_of(' ')), rest.size());
            const std::string head = rest.substr(0, cut);
            addText(run, head, widthOf(head, run.context));
            // Blanks at the break are dropped, so the continued line starts with a word.
            const size_t next = rest.find_first_not_of(' ', cut);
            rest = next == std::string::npos ? std::string() : rest.substr(next);
            startLine();
        }
    }

    void placePicture(const MarkupElement& e)
    {
        int w, h;
        e.extent(w, h);
        // A picture wider than the whole pane stays on an empty line, since a new line would not
        // help it.
        if (!fits(w) && !lineEmpty())
            startLine();
        if (auto copy = e.clone())
            add(std::move(copy), w);
    }

    std::vector<StyleText::SoftLine>& soft;
    int width;
    bool noWrap;
    int used = 0;
};

} // namespace

// Rebuilds all display lines from copies, so the stored lines stay whole and can be wrapped again
// at another width. References into softLines() do not outlive this call.
void StyleText::wrap(int width)
{
    soft.clear();
    Wrapper w(soft, width, noWrap);
    for (int i = 0; i <= completed; ++i)
    {
        // The open line makes a display line only once it holds something.
        if (i == completed && lines[size_t(i)].empty())
            break;
        w.startLine();
        for (const auto& e : lines[size_t(i)])
            w.place(*e);
    }
    w.finishLine();
    needsWrap = false;
}

// The last line's y already holds the heights of all lines above it.
int StyleText::textHeight() const
{
    return soft.empty() ? 0 : soft.back().y + soft.back().height;
}

int StyleText::widestLine() const
{
    int widest = 0;
    for (const SoftLine& s : soft)
        widest = std::max(widest, s.width);
    return widest;
}
