/// @file Sounds at board points: heard only near the view, attenuated and panned by
/// their place in it, and looping sounds that follow their point.
#include "core/strutil.h"
#include "core/trace.h"
#include "display/sound.h"
#include "display/soundPosition.h"
#include "display/soundState.h"
#include "platform/audio.h"
#include "world/BoardCoord.h"

using namespace soundstate;

// A sound is started in one of two ways. The play functions narrow down to playSoundRecordAt,
// which fixes volume and pan once, at the start. updateSoundAt is meant to be called repeatedly:
// the caller passes back the voice it last returned, and each call keeps, replaces, moves or stops
// it.
Sound* playSoundAt(float x, float y, const char* name, int loop)
{
    return playSoundRecordAt(x, y, findSound(name), loop, 0);
}

Sound* playSoundAt(const BoardCoord& where, const char* name, int loop)
{
    return playSoundAt(where.x, where.y, name, loop);
}

Sound* playSoundRecordAt(float x, float y, Sound* sound, int loop, int force)
{
    ScreenPos point;
    point.fromBoard(x, y);
    if (!isAudible(point))
        return nullptr;
    int volume = 0, pan = 0;
    positionToVolumePan(point.x, point.y, volume, pan);
    return Sound::play(sound, loop, volume, pan, force, 0);
}

Sound* updateSoundAt(float x, float y, Sound* current, Sound* wanted)
{
    if (!effectsEnabled())
        return nullptr;
    // The same name, whatever its case, means the running voice stays; with wanted cleared, a
    // voice that has ended is restarted from current below.
    if (current && wanted && strEqualNoCase(current->name(), wanted->name()))
        wanted = nullptr;
    if (current && wanted)
    {
        stopSound(current);
        current = nullptr;
    }

    ScreenPos point;
    point.fromBoard(x, y);
    if (!isAudible(point))
    {
        // Out of earshot the loop is stopped, not just silenced; the null result makes a later
        // call start afresh from wanted.
        if (isSoundPlaying(current))
            stopSound(current);
        return nullptr;
    }
    // The loop starts with neutral volume and pan; the block below sets the real ones in the same
    // call.
    if (!isSoundPlaying(current))
        current = Sound::play(wanted ? wanted : current, 1, 0, 0, 0, 1);
    if (isSoundPlaying(current))
    {
        int volume = 0, pan = 0;
        positionToVolumePan(point.x, point.y, volume, pan);
        AudioAccess access;
        setVoiceVolume(access.mixer(), current, volume);
        if (!access.mixer()->setPan(current->buffer, pan))
            trace(9, "Failed to set sound buffer pan [file %s, line %d]\n", __FILE__, __LINE__);
    }
    return current;
}

void positionToVolumePan(int screenX, int screenY, int& volume, int& pan)
{
    ScreenPos point;
    point.x = screenX;
    point.y = screenY;
    volume = volumeAt(point);
    pan = panAt(point);
}
