/// @file State of the gump layer shared by its files: the table, the kill list and the
/// registries that kill() and the destructor keep clean.
#pragma once

#include "ui/Gump.h"

#include <vector>

namespace gumpstate
{

extern Gump* table[MAX_GUMPS];
/// Gumps killed since the last flush, in kill order; an entry is null once its gump was
/// destroyed. It grows as needed, so that no killed gump is left dead in its slot.
extern std::vector<Gump*> killList;
extern Gump* idling[MAX_IDLING_GUMPS];
extern Gump* mouseOver[MAX_MOUSE_OVER_GUMPS];
/// The dialog stack, oldest first; its last entry is the top dialog.
extern std::vector<Gump*> dialogs;
extern Gump* capture;
/// The last unique handle given out.
extern int lastHandle;
/// Head of the list of every constructed gump that is not yet destroyed.
extern Gump* firstLive;

/// Empties every entry of a registry that names the gump.
template <class List>
void forget(List& list, const Gump* g)
{
    for (Gump*& entry : list)
        if (entry == g)
            entry = nullptr;
}

/// Takes the gump off the dialog stack (nothing when it is not on it).
bool removeDialog(Gump* g);
/// The screen position of a squid's board position (0, 0 for a sid without a squid).
void squidScreenPos(int sid, int& sx, int& sy);

} // namespace gumpstate
