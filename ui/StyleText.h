/// @file Styled text as the rest of the interface sees it: the one-line label of runs.
#pragma once

#include "ui/Gump.h"

#include <string>
#include <vector>

inline constexpr int GUMP_TYPE_STYLE_LABEL = 45;

/// One unwrapped line of text runs, each in its own context; the label's own context
/// has the given font and colour.
class StyleLabelGump : public Gump // STAND-IN: plain runs only, until styled text exists
{
public:
    StyleLabelGump(float w, float h, int font, int colour);

    /// Appends a run of text shown as it stands ("~" is no escape here); length -1: to
    /// the end. Nothing for an empty text.
    void addRun(const char* text, const TextContext& context, int length = -1);
    void clear();
    /// The size of the line's extent plus the margins.
    void fitToText(int marginW, int marginH);
    void paint() override;

private:
    struct Run
    {
        std::string text;
        TextContext context;
    };
    std::vector<Run> runs;
};
