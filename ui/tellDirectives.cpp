/// @file The "$" directives of a tell's text: buttons, instant buttons, menus and check
/// items, the time-out, the exit action and keys, each found by its pattern, acted on
/// and taken out of the text.
#include "ui/TellGump.h"

#include "core/RegExp.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/options.h"
#include "core/trace.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "ui/tellText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

enum DirectiveKind
{
    BUTTON,
    BUTTON_INSTANT,
    MENU,
    CHECKED,
    TIMEOUT,
    ON_EXIT,
    KEY,
};

/// Tried in this order on the whole remaining text, so that every "$Button" is taken
/// before any "$ButtonInstant", and so on. "[ \t]" holds a real tab.
struct Directive
{
    DirectiveKind kind;
    const char* pattern;
    int fields;
};
const Directive DIRECTIVES[] = {
    {BUTTON, "\\$Button[ \t]*=[ \t]*([^,]+),([^,]+),([^$ ]+)", 3},
    {BUTTON_INSTANT, "\\$ButtonInstant[ \t]*=[ \t]*([^,]+),([^,]+),([^$ ]+)", 3},
    {MENU, "\\$Menu[ \t]*=[ \t]*([^,]+),([^,]+),([^$ ]+)", 3},
    {CHECKED, "\\$Checked[ \t]*=[ \t]*([^,]+),([^,]+),([^,]+),([^,]+),([^$ ]+)", 5},
    {TIMEOUT, "\\$Timeout[ \t]*=[ \t]*([^,]+),([^,]+),([^$ ]+)", 3},
    {ON_EXIT, "\\$OnExit[ \t]*=[ \t]*([^,]+),([^,]+),([^$ ]+)", 3},
    {KEY, "\\$Key[ \t]*=[ \t]*([^,]+),([^,]+),([^$ ]+)", 3},
};
constexpr int NUM_DIRECTIVES = int(sizeof DIRECTIVES / sizeof DIRECTIVES[0]);

/// Characters kept of a label or command, and of the other fields.
constexpr int NAME_FIELD = 80, VALUE_FIELD = 256;
/// Above this many forts the fort list stands in two columns.
constexpr int FORTS_IN_ONE_COLUMN = 15;

RegExp& compiled(int index)
{
    static RegExp* programs[NUM_DIRECTIVES] = {};
    if (!programs[index])
        programs[index] = new RegExp(DIRECTIVES[index].pattern);
    return *programs[index];
}

std::string trimmed(const char* text)
{
    std::string s = text;
    const size_t first = s.find_first_not_of(" \t");
    const size_t last = s.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

/// The matched directive out of the text: from its "$" to the next "$", line break or
/// end, a line break with it.
void removeDirective(std::string& text, size_t start)
{
    size_t end = text.find_first_of("$\n", start + 1);
    if (end == std::string::npos)
        end = text.size();
    else if (text[end] == '\n')
        ++end;
    text.erase(start, end - start);
}

} // namespace

TellAction tellAction(const char* command, const char* argument)
{
    TellAction action;
    const std::string name = trimmed(command ? command : "");
    action.command = lookupCommand(name.c_str());
    if (action.command < 0)
    {
        trace(29, "ERROR: Command \"%s\" not found.\n", name);
        action.command = 0;
    }
    std::string value = trimmed(argument ? argument : "");
    restoreLiteralMarks(value);
    if (value.empty() || std::isdigit(static_cast<unsigned char>(value[0])))
        action.number = std::atoi(value.c_str());
    else
    {
        action.hasText = true;
        action.text = value;
    }
    return action;
}

void TellGump::addMenuDirective(const char* label, const char* command, const char* argument)
{
    if (menuCount == 0)
        pushTellMenu();
    const TellAction action = tellAction(command, argument);
    if (std::strcmp(label, "*FORTLIST*") == 0)
    {
        const int forts = buildFortList(action.number);
        for (int index = 0; index < forts;)
        {
            if (forts > FORTS_IN_ONE_COLUMN && index == forts / 2 && menuCount < 2)
                pushTellMenu();
            const int before = index;
            addFortListItem(index);
            if (index <= before)
                break;
        }
    }
    else if (std::strcmp(label, "*TECHLIST*") == 0)
        addTechnologyMenu(action.number);
    else if (std::strcmp(label, "*THEMETECHLIST*") == 0)
        addThemeTechnologies(action.number & 0xFFFF, action.number >> 16);
    else if (label[0] == '@')
        addFileListMenu(label + 1, action.command, action.hasText ? action.text.c_str() : argument);
    else
    {
        std::string shown = label;
        restoreLiteralMarks(shown);
        addMenuItem(shown.c_str(), action.command, action.value(), 1, 1);
    }
}

bool TellGump::parseDirectives(std::string& text)
{
    killButtons();
    bool madeMenu = false;
    for (;;)
    {
        int index = 0;
        while (index < NUM_DIRECTIVES && !compiled(index).match(text.c_str()))
            ++index;
        if (index == NUM_DIRECTIVES)
            break;
        RegExp& re = compiled(index);
        char field[6][VALUE_FIELD];
        for (int i = 1; i <= DIRECTIVES[index].fields; ++i)
        {
            re.getSubMatch(i, field[i], i <= 2 ? NAME_FIELD : VALUE_FIELD);
            // A value ends at its line, where the pattern would run on to the next blank.
            field[i][std::strcspn(field[i], "\r\n")] = '\0';
        }
        const size_t start = size_t(re.subMatchOffset(0));
        switch (DIRECTIVES[index].kind)
        {
        case BUTTON:
        case BUTTON_INSTANT:
            addButton(plainTellLabel(field[1]).c_str(), tellAction(field[2], field[3]),
                      DIRECTIVES[index].kind == BUTTON_INSTANT);
            break;
        case MENU:
            addMenuDirective(field[1], field[2], field[3]);
            madeMenu = true;
            break;
        case CHECKED:
        {
            if (menuCount == 0)
                pushTellMenu();
            std::string label = field[1];
            restoreLiteralMarks(label);
            const TellAction action = tellAction(field[2], field[3]);
            const bool enabled = std::atoi(field[5]) != 0 || cheatMode();
            addMenuCheckItem(std::atoi(field[4]) != 0, label.c_str(), action.command, action.value(), 1, enabled);
            madeMenu = true;
            break;
        }
        case TIMEOUT:
            timeoutAt = now() + std::atof(field[1]);
            timeoutAction = tellAction(field[2], field[3]);
            setIdling(true);
            break;
        case ON_EXIT:
            exitAction = tellAction(field[2], field[3]);
            break;
        case KEY:
            // Recognised and taken out; no key is bound.
            tellAction(field[2], field[3]);
            break;
        }
        removeDirective(text, start);
    }
    return numButtons > 0 || madeMenu;
}
