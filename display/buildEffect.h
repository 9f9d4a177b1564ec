/// @file The build effect: a piece under construction revealed pixel by pixel from the
/// bottom up, each pixel twinkling blue, white and grey before it shows its own colour.
#pragma once

#include "core/clock.h"
#include "display/particleSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ParticleColors;

class BuildParticleProcess : public ParticleSystem
{
public:
    /// Lives in tenths of a second: the default effect, and the timed one.
    static constexpr float DEFAULT_LOWEST = 2.0f, DEFAULT_HIGHEST = 9.0f;
    static constexpr float TIMED_LOWEST = 1.3f, TIMED_HIGHEST = 2.0f;
    static constexpr int MIN_CAPACITY = 500;

    struct Particle
    {
        uint8_t state = 0; ///< 0 waiting, 1 activated
        uint8_t colour = 0;
        float life = 0;
        int pixel = 0; ///< index into the shown picture
    };

    BuildParticleProcess(int sid, float lowest, float highest);

    /// Starts the effect over on a picture of w x h palette indices (255 transparent)
    /// with its hot spot: the counts, the capacity, the first pixel shown and the seeds
    /// along the bottom. The constructor gives it the piece's own frame.
    void takePicture(std::vector<uint8_t> picture, int w, int h, int hx, int hy);

    void tick() override;
    void draw(int screenX, int screenY) override;

    /// What the effect shows: width x height palette indices, 255 transparent.
    std::vector<uint8_t> source, shown;
    int width = 0, height = 0, hotX = 0, hotY = 0;
    int opaque = 0, added = 0, activated = 0, capacity = 0;
    std::vector<Particle> particles;

private:
    void addParticle(int pixel);
    void spreadFrom(int pixel);
    void paint(const Particle& p, int colour) { shown[size_t(p.pixel)] = uint8_t(colour); }
    void updateBox();

    float lowest_, highest_;
    StepTimer timer_;
    bool started_ = false;
};

/// The effect with the default lives, and the timed one; null when none started.
BuildParticleProcess* startBuildEffect(int sid);
BuildParticleProcess* startTimedBuildEffect(int sid);
/// The blue, white and grey list every build effect shares, built on first use.
const ParticleColors& buildColors();
