/// @file The table of gumps (the program's windows), their kill list and idling.
#pragma once

class Gump;

/// Empties the gump table and creates the root gump at the screen size.
void initGumps();
/// Makes the battle screen the root gump.
void initUberGump();
/// Destroys every gump on the kill list; once per game frame.
void flushGumpKillList();
/// Runs the idle step of every idling gump; every pass, also during a modal movie.
void idleGumps();
/// True when no dialog gump is open.
bool noDialogOpen();
/// The gump under which top-level gumps are placed (null until initGumps).
extern Gump* rootGump;
