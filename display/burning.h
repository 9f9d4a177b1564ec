/// @file Burning: flames rising from fire sources scattered over a damaged squid's
/// picture, more of them the lower its hit points, drifting with the wind.
#pragma once

#include "display/shrapnel.h"

#include <memory>

class BurningProcess : public PooledParticleSystem
{
public:
    static constexpr int POOL_SIZE = 150;
    /// The life of a fire source: it never ages.
    static constexpr float SOURCE_LIFE = 9999.0f;
    /// The link word of a fire source; flames carry NO_LINK.
    static constexpr int32_t SOURCE_MARK = -2;
    /// The most flames that can be in the air, for the sprite's oldest colour.
    static constexpr float FLAME_LIFE_MAX = 9.0f;

    explicit BurningProcess(int sid);

    void step() override;
    void draw(int screenX, int screenY) override;

    /// The bands the squid's hit points ask for.
    int wantedBands() const;
    /// Fire sources now in the pool.
    int sourceCount() const;

    int stage = 0;  ///< 0 before the first step, 1 after it, 2 from the third step on
    PictureBuffer picture;
    int width = 0, height = 0, hotX = 0, hotY = 0;
    /// One byte per diagonal band (x + y) / 5 of the picture: 1 where it burns.
    std::unique_ptr<uint8_t[]> rowTaken;
    int bandSlots = 0;    ///< entries of rowTaken
    int bands = 0;        ///< bands counted as burning
    int frozen = 0;       ///< out of view: the next visible step restarts the timer
    bool fallbackLit = false; ///< the picture's first opaque pixels were set alight

private:
    void takePicture();
    void adjustSources();
    void lightBands(int wanted);
    void putOutBand();
    bool opaque(int x, int y) const;
    void addSource(int x, int y);
};
