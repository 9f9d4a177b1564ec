/// @file The options that keep music and the looping wind noise playing.
#include "core/options.h"

#include "core/ConfigInterface.h"
#include "core/configSyntax.h"
#include "display/music.h"
#include "display/sound.h"

#include <cstring>

namespace
{

// Empty until a piece is named, and written only by setMusic. The name outlives a stop, so the
// same piece can be started again later.
char currentMusic[256] = "";

bool playsOnce(const char* name)
{
    return configsyntax::equalNoCase(name, "fanfare.mus") || configsyntax::equalNoCase(name, "defeat.mus");
}

} // namespace

const char* currentMusicName()
{
    return currentMusic;
}

void setMusic(const char* name, int enabled)
{
    if (!name)
        name = "";
    // With an unchanged name only enabled counts. This also keeps strncpy from copying
    // currentMusic onto itself when currentMusicName() is passed in.
    if (!configsyntax::equalNoCase(name, currentMusic))
    {
        // A missing piece leaves the current one playing.
        if (*name && *currentMusic && musicFileExists(name))
            stopMusic();
        std::strncpy(currentMusic, name, sizeof currentMusic - 1);
        currentMusic[sizeof currentMusic - 1] = '\0';
    }
    if (enabled)
        startMusic(currentMusic, playsOnce(currentMusic) ? 0 : 1);
    else
        stopMusic();
}

void playMusic(const char* name)
{
    setMusic(name, musicOption);
}

void updateLoopSoundOption(std::string& name, const char* key, int on)
{
    // Copied first, because the update may overwrite name while the old sound still has to be
    // stopped by its old name.
    std::string old = name.substr(0, 255);
    if (updateConfigStringAlloc(key, name) && !old.empty() && isSoundPlayingByName(old.c_str()))
        stopSoundByName(old.c_str());
    switchSoundLoop(on, name.c_str(), 1, 0);
}
