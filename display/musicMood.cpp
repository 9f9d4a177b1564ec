/// @file The choice of music by the game's situation: the four battle moods with their
/// tracks, palettes and sounds, the victory and defeat holds, the lobby tracks.
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/options.h"
#include "core/path.h"
#include "net/ch.h"
#include "pieces/dais.h"
#include "ui/piecegump.h"
#include "core/random.h"
#include "core/state.h"
#include "core/strutil.h"
#include "display/Renderer.h"
#include "display/cloudLayer.h"
#include "display/music.h"
#include "display/palette.h"
#include "display/sound.h"
#include "net/Player.h"

namespace
{

// Chooses the track to play and the time of the next change. updateMusic compares now() with
// nextMusicChange and, once due, steps the battle mood or asks for a lobby track. Every track
// request here goes through requestMusic, which may refuse it and otherwise sets the next change
// time. moodIndex picks the row of MOODS and the matching background colour.
struct Mood
{
    const char* palette;
    const char* track;
    const char* sound; ///< null: none
};

constexpr Mood MOODS[4] = {
    {"windy.col", "wind22.mus", nullptr},
    {"rainy.col", "rain22.mus", nullptr},
    {"thundery.col", "thu22.mus", "thunderCrack.wav"},
    {"sunny.col", "sun22.mus", nullptr},
};
constexpr int THUNDER_MOOD = 2;
/// Tracks shorter than this are followed by the next change after CHANGE_INTERVAL.
constexpr double SHORT_TRACK = 30.0;
constexpr double CHANGE_INTERVAL = 180.0;

int moodIndex = 3;
// Both hold times are on the now() clock and count only while their own track is still the current
// one.
double fanfareHoldUntil = 0.0;
double defeatHoldUntil = 0.0;
double nextMusicChange = 0.0;

bool isCurrent(const char* name)
{
    return strEqualNoCase(currentMusicName(), name);
}

} // namespace

bool isVictoryMusicHolding()
{
    return (isCurrent("fanfare.mus") && now() < fanfareHoldUntil) || (isCurrent("defeat.mus") && now() < defeatHoldUntil);
}

void requestMusic(const char* name)
{
    // Asking for the current track returns before nextMusicChange moves, so a change that is due
    // stays due.
    if (!name || isCurrent(name))
        return;
    if (isVictoryMusicHolding() && !strEqualNoCase(name, "anticipation.mus"))
        return;
    const bool fanfare = strEqualNoCase(name, "fanfare.mus");
    if (fanfare && battleResult != 1)
        return;
    playMusic(name);
    const double length = getMusicLength();
    if (fanfare)
        fanfareHoldUntil = now() + length;
    else if (strEqualNoCase(name, "defeat.mus"))
        defeatHoldUntil = now() + length;
    // A 45 s track is followed by a change after 45 s, a 20 s one after 180 s; a length of 0, when
    // no track is open, also gives 180 s.
    nextMusicChange = now() + (length > SHORT_TRACK ? length : CHANGE_INTERVAL);
}

void nextMusicMood()
{
    // The mood advances even if the track request below is refused or the sacrifice track is
    // chosen; 3 wraps to 0.
    moodIndex = (moodIndex + 1) % 4;
    if (playerIdKnown && isPriestSacrificing(myPlayerId()))
    {
        requestMusic("sacrifice.mus");
        // Returning here skips applyMusicMood, so palette and background keep the earlier mood's
        // look.
        return;
    }
    requestMusic(MOODS[moodIndex].track);
    applyMusicMood();
}

void applyMusicMood()
{
    refreshMoneyGump();
    if (configIntEquals("ascendancyPalette", 1))
    {
        backgroundColor = moodBackgroundColors[moodIndex];
        loadPalette(buildPath(FS_DIR, "d", FS_NAME, MOODS[moodIndex].palette, 0));
        invalidateAll();
    }
    if (const char* sound = MOODS[moodIndex].sound)
    {
        if (moodIndex == THUNDER_MOOD)
            startCloudFlash(0);
        playSound(sound);
    }
}

void updateMusic()
{
    if (now() < nextMusicChange)
        return;
    if (inBattleMode)
        nextMusicMood();
    else
        requestMusic(inChalBattle() ? "anticipation.mus" : "ser22.mus");
}

void resetMusicMood()
{
    if (inBattleMode)
    {
        // nextMusicMood steps once more from the number drawn: 2500 gives 2, and the battle opens
        // with mood 3.
        moodIndex = randomRange(0, 4000) / 1000;
        nextMusicMood();
    }
    else
    {
        moodIndex = 3;
        requestMusic("ser22.mus");
    }
    updateMusic();
    // Needed because applyMusicMood sets the colour only with the ascendancyPalette option on, and
    // the lobby branch does not call it.
    backgroundColor = moodBackgroundColors[moodIndex];
}

int getMusicMood()
{
    return moodIndex;
}

void setMusicMood(int mood)
{
    // Changes the index alone; track and palette follow when applyMusicMood or nextMusicMood runs,
    // and the latter first steps on by one.
    if (mood >= 0 && mood < 4)
        moodIndex = mood;
}

double nextMusicChangeTime()
{
    return nextMusicChange;
}
