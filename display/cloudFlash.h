/// @file The cloud flash process: the cloud colours of the palette brightened at once
/// and faded back step by step.
#pragma once

#include "core/BaseProcess.h"

#include <cstdint>

class CloudFlashProcess : public BaseProcess
{
public:
    /// Brightens every channel by offset (not 0); the fade lasts 0.5 s in full screen
    /// and 1/60 s in a window, where the palette is left alone.
    explicit CloudFlashProcess(int offset);
    ~CloudFlashProcess() override;

    void start() override;
    /// Fades by the steps that fit into the time since the last one; shows them in full
    /// screen, and ends after the last one with the loaded colours back.
    void tick() override;

    /// Palette entries (blue, green, red, spare) of the range before and during the flash.
    uint8_t savedEntries[256 * 4] = {};
    uint8_t workingEntries[256 * 4] = {};
    double stepTime = 0;
    double lastTime = 0;
    int first;
    int count;
    int offset_;
    double interval;
    int stepsLeft = 0;
    int applied = 0;
};
