/// @file Shrapnel: a squid's picture cut into chunks of pixels that burst apart,
/// collapse or crumble under gravity, one particle per pixel.
#pragma once

#include "core/random.h"
#include "display/particlePool.h"

#include <cstdlib>
#include <memory>

/// The ways a picture breaks.
enum class ShrapnelStyle
{
    Burst = 0,    ///< flies apart and falls fast
    Collapse = 1, ///< sinks in place, the lower rows vanishing first
    Crumble = 2,  ///< falls away, the lower rows drifting sideways
};

/// The generator of the chunk sizes and lives: 15-bit values of its own, apart from the
/// program-wide generator (shrapnel is never seen by other peers).
extern RandomGenerator shrapnelRandom;
/// 0..32767 from shrapnelRandom.
int shrapnelRand();

/// A picture owned as the malloc block shapeToBuffer answers.
struct FreeDeleter
{
    void operator()(uint8_t* p) const { std::free(p); }
};
using PictureBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

/// The pixels of a picture, each drawn where its particle is. Particles carry the index
/// of their pixel in the link word.
class PictureParticles : public PlaceHolderParticleSystem
{
public:
    using PlaceHolderParticleSystem::PlaceHolderParticleSystem;

    /// The squid's picture at the present zoom.
    void takePicture(int sid);
    /// Opaque (not 255) pixels of the picture.
    int opaquePixels() const;
    /// One pixel per live particle in its picture's colour.
    void draw(int screenX, int screenY) override;
    /// One step of the flight: every live pixel ages and moves, fall added to its
    /// vertical speed first; the box, from the placeholder's point, takes in each from
    /// `before` pixels above and left of it to `after` below and right. When none
    /// lived, the effect ends.
    void fly(float fall, float before, float after);

    PictureBuffer picture;
    int width = 0, height = 0, hotX = 0, hotY = 0;
};

class ShrapnelProcess : public PictureParticles
{
public:
    ShrapnelProcess(int sid, ShrapnelStyle style);

    /// Gravity, the flight and the end; never throttled.
    void tick() override;
    /// How the chunk at pixel (x, y) of a w x h picture whose top-left corner lies at
    /// (originX, originY) flies; copy marks the pixels already taken with 255.
    virtual void emitPixel(uint8_t* copy, float originX, float originY, int x, int y, int w, int h) = 0;

    /// Cuts the picture into chunks with its top-left corner at (originX, originY).
    void cut(float originX, float originY);

    float gravity = 0; ///< added to vy per tenth of a second

protected:
    /// The chunk of 3 to 5 by 3 to 5 pixels from (x, y), every pixel strictly inside the
    /// picture and not yet taken becoming a particle of this speed and life.
    void emitChunk(uint8_t* copy, float originX, float originY, int x, int y, float vx, float vy, float life);
};

/// The pieces of squid sid in a style; null (and an assertion report) for a style
/// outside 0..2, or when no process could be made.
ShrapnelProcess* createShrapnel(int sid, int style);
