/// @file The page gump: help and tell pages written in the page mark-up, converted and
/// shown in a scrolling text pane whose links the page's owner follows.
#pragma once

#include "core/winUtil.h"
#include "ui/Gump.h"
#include "ui/HtmlConverter.h"

#include <string>

class StyleTextGump;

inline constexpr int GUMP_TYPE_HTML = 20;
inline constexpr float HTML_GUMP_W = 320, HTML_GUMP_H = 240;

/// A left press on a link of the page passes "STGTextLeftClicked" up from the pane with
/// the link number as y; linkTarget gives its target and followLink follows it by the
/// rules of the page's origin.
class HtmlGump : public Gump
{
public:
    HtmlGump();

    /// Converts the mark-up and shows it.
    void setHtml(const char* text, LinkOrigin origin = LinkOrigin::LocalData);
    /// Shows text that is already styled text, in a new pane scrolled to the top.
    void showText(const char* converted);
    /// Kills the pane.
    void clear();
    /// The target of a link number of the page, or null.
    const char* linkTarget(int number) const;
    /// Opens the target of a link number (nothing for none).
    void followLink(int number) const;

    /// Places the page and makes the pane fill it.
    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;

    StyleTextGump* textGump = nullptr;
    std::string background;
    LinkOrigin origin = LinkOrigin::LocalData;
    char converted[HTML_TEXT_SIZE] = {};
    char links[HTML_LINKS_SIZE] = {};
    int linksUsed = 1; ///< bytes of the link table in use, the empty entry 0 included
};
