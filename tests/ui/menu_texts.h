/// @file What menu items show, for the tests of the game's menus: an item's text
/// without its escapes, and the text its value keeps.
#pragma once

#include "core/InputEvent.h"
#include "ui/Markup.h"
#include "ui/MenuGump.h"

#include <string>

namespace uitest
{

/// The item's text without the escapes ("-" for a separator, "<pic>" for a picture).
inline std::string shownText(const MenuItem& item)
{
    if (item.flags & MF_SEPARATOR)
        return "-";
    if (!(item.flags & MF_STYLED))
        return item.label;
    std::string text;
    for (const auto& e : item.styled)
        text += e->isText() ? static_cast<const TextRun&>(*e).text : std::string("<pic>");
    return text;
}

/// The text an item posts as its value ("" when its value is no kept text).
inline std::string valueText(const MenuItem& item)
{
    const char* text = commandText(item.value);
    return text ? text : "";
}

} // namespace uitest
