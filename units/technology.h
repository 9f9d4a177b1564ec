/// @file Technologies held by the local player: the rights to build piece and unit
/// types, kept as content forms of its player squid, their announcement and overview.
#pragma once

#include <string>

/// One type offered by a menu of types: the workshops' research, the overview and the
/// lobby's player information.
struct TypeMenuEntry
{
    int type = 0;
    int cost = 0;
    bool affordable = false; ///< in the overview: the type is held
    bool marked = false;     ///< the local deck has an entry for the type
    std::string name;        ///< the type's short name
    std::string description; ///< its display name

    /// Fills the entry; affordable when money >= cost.
    void set(int typeNum, int typeCost, int money);
    /// The order of the menus: unmarked before marked, cheaper first, then by name and
    /// display name (batteries keep their order among themselves).
    bool operator<(const TypeMenuEntry& other) const;
};

/// Whether the local player holds the technology of the type.
bool hasTechnology(int typeNum);
/// Gives the local player the technology when it lacks it (one form per type, never
/// sent); answers the form's sid, 0 for a number that is no piece or unit type.
int giveTechnology(int typeNum);
inline int ensureTechnology(int typeNum)
{
    return giveTechnology(typeNum);
}
/// Gives the technology and shows the tell "NewTech" with the type's name and picture.
void announceNewTechnology(int typeNum);
/// The command GetTechnology (a value from a tell or a link): a type number that is
/// no piece or unit type is traced and ignored.
void onGetTechnology(int typeNum);
/// Whether the local player holds a technology of the theme (0 wind .. 3 sun) whose
/// type is no battery.
bool hasTechTheme(int theme);
/// Every technology of the theme but the types that are never technologies.
void giveAllTechnologies(int theme);
/// The overview of every type a player can learn, held or not, in four rows by theme.
void showTechnologyMenu();
/// Item n (from 0) of the ';'-separated configuration value of the key; "" when there
/// are fewer items or no value.
std::string getConfigValueItem(const char* key, int n);
/// Every type the configuration list "coolFort" names (unknown names skipped); count
/// of the types given.
int giveCoolFortTechnologies();

/// Layout of the overview: menu size, row pitch, first column and gap, in pixels.
inline constexpr float TECH_MENU_WIDTH = 65.0f * 1.1f;
inline constexpr float TECH_MENU_HEIGHT = 60.0f + 46.0f;
inline constexpr float TECH_ROW_TOP = 20.0f, TECH_ROW_PITCH = 110.0f;
inline constexpr float TECH_FIRST_X = 31.0f, TECH_GAP = 2.0f;
/// Side margins of the overview's cells, and the least distance of a row squeezed to
/// fit the screen from either side of it.
inline constexpr float TECH_SIDE_MARGIN = 3.0f, TECH_SCREEN_EDGE = 2.0f;

/// The overview's first column, the width of the headings' column and that of every
/// other cell.
struct TechnologyColumns
{
    float left, headingWidth, width;
};
/// The standard columns when a heading as wide as the widest one and the longest row of
/// types fit the screen; otherwise the types' cells grow narrower, evenly, and the rows
/// start nearer the edge, so that every row ends on the screen.
TechnologyColumns technologyColumns(int mostTypesInRow, float headingWidth);

/// The overview's row of a theme: sun, wind, rain, thunder from the top.
inline int technologyRow(int theme)
{
    return (theme + 1) % 4;
}
