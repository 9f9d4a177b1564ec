/// @file Look pop-ups: short-lived one-line labels (white text with a black drop shadow,
/// no background) over a squid or below a gump, gone after four seconds; and the hook a
/// gump's look message is handed to, which shows nothing.
#pragma once

#include "ui/StyleText.h"

#include <string>

class Gump;
struct InputEvent;

inline constexpr int GUMP_TYPE_LOOK = 25;
/// The depth of look pop-ups, in front of menus.
inline constexpr int zoLOOKGUMP = -100;
/// How long a pop-up stays.
inline constexpr double LOOK_SECONDS = 4.0;

/// A transient label that kills itself at closeTime.
class LookGump : public StyleLabelGump
{
public:
    /// The text is local styled text.
    explicit LookGump(const char* text);

    void idle() override;
    void paint() override;

    double closeTime = 0;
    std::string text;
    Gump* owner = nullptr; ///< the gump it was shown under (kept, never drawn through)
};

/// A pop-up of the local text over a squid's position, closed with the squid. Answers 1.
int showSquidLook(int sid, const char* text);
/// "Не хватает энергии для постройки" at (x, y + 20), closed once the pointer leaves
/// the owner.
void showNoEnergyLook(int x, int y, Gump* owner);
/// "None in inventory", the same way.
void showNoneInInventoryLook(int x, int y, Gump* owner);

/// The look-tag hook of Gump::showLook: (0, the gump's look message, the event, the
/// gump). Look messages are kept but not shown: it does nothing and answers 0.
int showGumpLook(int flags, const char* text, const InputEvent& event, Gump* gump);
/// The per-frame look step: nothing to do.
void updateLook();
