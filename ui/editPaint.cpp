/// @file How an edit field looks: its panel, the lines from the first one shown, the
/// selection in reversed colours, a valid chat addressee prefix in yellow, and the caret.
#include "ui/EditGump.h"

#include "display/Screen.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "net/chat.h"
#include "ui/EditBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

/// Draws n characters at (x, y) in the context and answers the x after them.
int drawPart(const char* text, int n, int x, int y, const TextContext& context)
{
    if (n <= 0)
        return x;
    int w = 0, h = 0;
    measureText(text, w, h, context, n);
    drawText(text, x, y, context, n);
    return x + w;
}

} // namespace

void EditGump::paintLine(const char* text, int n, const int selection[2], int x0, int y, int& lineH)
{
    int lineW = 0;
    measureText(text, lineW, lineH, textContext, n);
    const int first = selection[0], second = selection[1];
    if (first == -1 || first >= second)
    {
        const char* colon = colourKeys ? static_cast<const char*>(std::memchr(text, ':', size_t(n))) : nullptr;
        int x = x0;
        if (colon)
        {
            const int prefix = int(colon - text) + 1;
            TextContext keyContext = textContext;
            if (validateChatRecipients(std::string(text, size_t(prefix - 1)).c_str()))
                keyContext.color = findNearestColor(255, 255, 22);
            x = drawPart(text, prefix, x, y, keyContext);
            text += prefix;
            n -= prefix;
        }
        drawPart(text, n, x, y, textContext);
    }
    else
    {
        int x = drawPart(text, first, x0, y, textContext);
        int selectedW = 0, selectedH = 0;
        measureText(text + first, selectedW, selectedH, textContext, second - first);
        fillRect(x, y, x + selectedW, y + selectedH, textContext.color);
        TextContext reversed = textContext;
        reversed.color = int(panelFlags & TF_COLOUR_MASK);
        x = drawPart(text + first, second - first, x, y, reversed);
        drawPart(text + second, n - second, x, y, textContext);
    }
    if (first != -1 && first == second && (blinkCount & 1) && !readOnly)
    {
        int caretX = 0, caretH = 0;
        measureText(text, caretX, caretH, textContext, first);
        const int lh = lineHeight();
        fillRect(x0 + caretX, y, x0 + caretX + 1, y + lh, textContext.color);
    }
}

void EditGump::paint()
{
    TextureGump::paint();
    const int lh = lineHeight();
    if (lh <= 0)
        return;
    int x0, y0;
    screenPos(x0, y0);
    const int shown = (int(height) + lh - 1) / lh;
    const int lines = buffer->lineCount();
    std::vector<char> line;
    int y = 0;
    for (int i = topLine; i < lines && i < topLine + shown; ++i)
    {
        const int n = buffer->lineLength(i);
        line.assign(size_t(n) + 2, '\0');
        int selection[2] = {-1, -1};
        if (buffer->getLine(i, line.data(), n + 1, selection) < 0)
            break;
        // A final newline shows as a blank, an empty line as one blank; only the first
        // characters of a very long line are drawn.
        int shownN = n;
        if (shownN > 0 && line[size_t(shownN) - 1] == '\n')
            line[size_t(shownN) - 1] = ' ';
        if (shownN == 0)
        {
            line[0] = ' ';
            shownN = 1;
        }
        shownN = std::min(shownN, EDIT_SHOWN_LINE);
        for (int& s : selection)
            if (s > shownN)
                s = shownN;
        int lineH = lh;
        paintLine(line.data(), shownN, selection, x0, y0 + y, lineH);
        y += lineH;
    }
}
