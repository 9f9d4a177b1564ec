/// @file A kernel process that gives a squid a sound of its own while it lives: a loop
/// that follows the squid in the view, a loop heard everywhere, or one shot.
#pragma once

#include "core/BaseProcess.h"

#include <cstdint>

class Sound;

/// Flags of a sound process.
inline constexpr int SPF_POSITIONAL = 1; ///< follows the squid's board position
inline constexpr int SPF_ALT_SOUND = 2;  ///< altSound while the squid's q word is not 0
inline constexpr int SPF_ONE_SHOT = 4;   ///< plays once, then ends; otherwise loops
inline constexpr int SPF_FORCE = 8;      ///< plays even at the simultaneous-sound limit

class SoundProcess : public BaseProcess
{
public:
    /// Registers a local process (its form takes a client sid) attached to sid.
    SoundProcess(int sid, Sound* sound, Sound* altSound, int flags);

    /// A looping process stops its voice; a one-shot leaves it to finish.
    void onKill(int popFlags) override;
    /// At most one sound is started or renewed per squid type and frame.
    void tick() override;

    Sound* currentSound = nullptr; ///< the voice started by this process
    Sound* sound = nullptr;
    Sound* altSound = nullptr;
    int32_t flags = 0;
    double startTime = 0.0; ///< now() before which the process does nothing
};

/// The frame counter at the last sound start or renewal made for a squid of the type
/// (-1 before any).
int soundFrameStamp(int typeNum);
/// Forgets every stamp (tests, a new game).
void clearSoundFrameStamps();
