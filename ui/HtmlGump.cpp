/// @file The page gump: conversion, its text pane and its links.
#include "ui/HtmlGump.h"

#include "display/palette.h"
#include "ui/StyleText.h"

#include <cstring>

namespace
{

constexpr int PAGE_FONT = 5;

} // namespace

HtmlGump::HtmlGump() : Gump(GUMP_TYPE_HTML, HTML_GUMP_W, HTML_GUMP_H, GF_SHOWN) {}

void HtmlGump::setHtml(const char* text, LinkOrigin from)
{
    origin = from;
    std::memset(links, 0, sizeof links);
    HtmlConverter converter(converted, sizeof converted, links, sizeof links, origin);
    converter.convert(text ? text : "");
    background = converter.background;
    showText(converted);
}

void HtmlGump::showText(const char* text)
{
    clear();
    textGump = new StyleTextGump(0, 0, PAGE_FONT, findNearestColor(219, 213, 203));
    textGump->place(0, 0, this, PLACE_NO_CLAMP);
    // The conversion of a remote page left it no escape that plays a sound: its own "~"
    // are doubled and its tags write style codes, pictures and links only.
    textGump->parseStyleEscapes(text ? text : "", LinkOrigin::LocalData);
    textGump->scrollTo(0);
    textGump->setScrollBarShown(true);
    textGump->setScrollBarEnabled(true);
    if (!(flags & GF_VOID))
    {
        makeVoid();
        reposition();
    }
}

void HtmlGump::clear()
{
    if (textGump)
        textGump->kill();
    textGump = nullptr;
}

const char* HtmlGump::linkTarget(int number) const
{
    return linkTableTarget(links, HTML_LINKS_SIZE, number);
}

void HtmlGump::followLink(int number) const
{
    if (const char* target = linkTarget(number))
        autoOpenUrl(target, origin);
}

void HtmlGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    if (!textGump)
        return;
    voidIfPlaced(textGump);
    textGump->setSize(width, height);
    textGump->place(0, 0, this, PLACE_NO_CLAMP);
}
