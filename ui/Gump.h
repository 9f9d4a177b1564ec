/// @file The table of gumps (the program's windows), their kill list and idling, the
/// routing of input through the gump tree, and the gumps' part of the renderer's frame.
#pragma once

class Gump;
struct DrawRecord;
struct InputEvent;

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
/// The gump shown over the whole screen, or null.
extern Gump* fullScreenGump;

/// The live gump with that unique handle, or null.
Gump* findGump(int uniqueHandle);
/// Calls the close operation of the gump in a table slot.
void closeGump(int handle, int arg);
/// Kills every gump but the root's kind (then flushGumpKillList frees them).
void killGumpsExceptType();
/// Kills the gump whose handle the variable holds (when it still exists) and sets the
/// variable to 0.
void killGumpAndClearHandle(int& handle);
/// Whether a child of the root is transient (pop-up menus, look tags); killing them.
bool transientGumpOpen();
void killTransientGumps();
/// Whether a gump holds the input capture.
bool captureGumpExists();

/// Delivers one input event to the gumps; non-null when a gump took it.
Gump* dispatchGumpEvent(const InputEvent& event, int x, int y, int includeHidden);
/// The same delivery, to hand a command with its argument to the gumps again.
Gump* redispatchGumpEvent(const InputEvent& event, int x, int y, int includeHidden);
/// handleEvent of the gump of a unique handle; nothing when none lives there.
void sendEventToGump(int uniqueHandle, const InputEvent& event, int x, int y);
/// The front-most shown child of the root under a screen point, or null.
Gump* pickGump(int x, int y);
/// Sends CursorOver to the front-most gump of the mouse-over list under the point;
/// nonzero when a gump set the pointer image.
int mouseOverGumps(const InputEvent& event, int x, int y);
/// trackPointer of every shown gump that tracks the pointer.
void sendPointerToTrackers(const InputEvent& event, int x, int y);

/// Draw records of the shown gumps that meet a screen rectangle; answers the number added.
int collectGumpDrawItems(int left, int top, int right, int bottom, DrawRecord* list, int max);
/// Draws the gump of one record.
void paintGump(Gump* gump);
/// Marks every shown child of the root dirty (around a scroll or a zoom).
void invalidateAllGumps();
