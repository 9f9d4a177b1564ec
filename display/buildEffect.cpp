/// @file The build effect: seeds along the bottom of the picture, each revealed pixel
/// spreading to its right, left and upper neighbours as the piece's hit points grow.
#include "display/buildEffect.h"

#include "core/mxassert.h"
#include "core/random.h"
#include "display/ColorSort.h"
#include "display/Screen.h"
#include "display/ShapeToBuffer.h"
#include "display/particleColors.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <cstdlib>
#include <utility>

namespace
{

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

} // namespace

const ParticleColors& buildColors()
{
    static ParticleColors colors;
    static bool built = false;
    // The flag stays false while the list is empty, so a later call tries again.
    if (!built)
    {
        // Blue to white in 8 picks, white to grey (128 / 255) in 3.
        buildColorsFromRamps(colors, {0, 0, 255, 255, 255, 255, 8}, {255, 255, 255, 128, 128, 128, 3});
        built = colors.totalColors() > 0;
    }
    return colors;
}

// Without a live piece or a picture, source and shown stay empty, and tick and draw then return at
// once.
BuildParticleProcess::BuildParticleProcess(int sid, float lowest, float highest)
    : ParticleSystem(sid, buildSystemProcessType), lowest_(lowest), highest_(highest)
{
    buildColors();
    const Squid& s = *getSquid(sid);
    if (!isLive(s) || !getMainSquid(sid))
        return;
    int w = 0, h = 0, hx = 0, hy = 0;
    uint8_t* picture = shapeToBuffer(sid, &w, &h, &hx, &hy);
    if (picture && w > 0 && h > 0)
        takePicture(std::vector<uint8_t>(picture, picture + size_t(w) * size_t(h)), w, h, hx, hy);
    // The vector made above holds its own copy, so the buffer can be released here; freeing null
    // does nothing.
    std::free(picture);
    depth = s.depth;
}

// source holds the pixels still to be taken. A pixel that goes to shown or to a particle is
// overwritten with 255 there, so it can't be taken twice.
void BuildParticleProcess::takePicture(std::vector<uint8_t> picture, int w, int h, int hx, int hy)
{
    particles.clear();
    opaque = added = activated = 0;
    if (w <= 0 || h <= 0 || picture.size() != size_t(w) * size_t(h))
    {
        source.clear();
        shown.clear();
        width = height = 0;
        return;
    }
    source = std::move(picture);
    width = w;
    height = h;
    hotX = hx;
    hotY = hy;
    shown.assign(source.size(), 255);
    updateBox();
    for (uint8_t p : source)
        opaque += p != 255;
    // 6000 opaque pixels allow 1000 particles at a time; 2400 would allow 400 and get the minimum
    // of 500.
    capacity = std::max(opaque / 6, MIN_CAPACITY);
    particles.reserve(size_t(capacity));

    // The bottom-right pixel shows at once.
    const size_t last = source.size() - 1;
    shown[last] = source[last];
    source[last] = 255;

    // Seeds from the bottom, columns outward from the centre, below the upper third.
    int column = (width - 1) / 2;
    // The offset is added to the previous column, not to the centre, so the steps grow and change
    // sides: a width of 9 visits 4, 5, 3, 6, 2, 7, 1, 8, 0.
    for (int i = 0; i < width && 2 * width >= int(particles.size()); ++i)
    {
        column = (i % 2 == 0) ? column - i : column + i;
        if (column < 0 || column >= width)
            continue;
        // Each column gives at most one seed, its lowest opaque pixel. With a height of 30 the
        // search covers rows 29 down to 11.
        for (int row = height - 1; row > height / 3; --row)
            if (source[size_t(row * width + column)] != 255)
            {
                addParticle(row * width + column);
                break;
            }
    }
    const int count = int(particles.size());
    for (int i = 0; i < width && count > 1; ++i)
        std::swap(particles[size_t(randomInt(count))], particles[size_t(randomInt(count))]);
}

void BuildParticleProcess::addParticle(int pixel)
{
    // A pixel refused because the list is full stays in source, so another neighbour can still
    // bring it in later.
    if (int(particles.size()) >= capacity || pixel < 0 || pixel >= int(source.size()))
        return;
    Particle p;
    p.life = randomFloat(lowest_, highest_);
    p.pixel = pixel;
    p.colour = source[size_t(pixel)];
    source[size_t(pixel)] = 255;
    particles.push_back(p);
    ++added;
}

void BuildParticleProcess::spreadFrom(int pixel)
{
    // Only pixels strictly between these bounds spread, which keeps all three neighbour indices
    // inside source. For a picture 10 wide and 8 high these are pixels 11 to 69.
    const int bottomRow = width * (height - 1);
    if (!(width < pixel && pixel < bottomRow))
        return;
    for (int neighbour : {pixel + 1, pixel - 1, pixel - width})
        if (source[size_t(neighbour)] != 255)
            addParticle(neighbour);
}

void BuildParticleProcess::updateBox()
{
    const PixelPoint at = squidPixelPoint(attachToSid);
    const float left = at.x - float(hotX), top = at.y - float(hotY);
    setBounds(left, top, left + float(width), top + float(height));
}

void BuildParticleProcess::tick()
{
    MainSquid* piece = getMainSquid(attachToSid);
    if (source.empty() || !piece || !isLive(*piece))
        return;
    if (!started_)
    {
        // Lives start to run at the first tick, so the time since construction is not taken off
        // them.
        timer_.reset();
        started_ = true;
    }
    timer_.update();
    const float dt = timer_.delta;
    const ParticleColors& colors = buildColors();

    // Reveal as far as the hit points have come; a piece of one hit point shows whole
    // only when it is finished.
    const int max = piece->getMaxHitPoints();
    // All opaque pixels are due one hit point before the maximum: with a maximum of 101 and 3000
    // opaque pixels, 50 hit points ask for 1500 and 100 for all 3000.
    const int target = max > 1 ? int(float(piece->getHitPoints()) / float(max - 1) * float(opaque)) : 0;
    // Particles before index activated are activated, the rest wait. Activating one adds up to
    // three neighbours to the waiting part; one that adds none still uses up a waiting particle,
    // so the loop ends.
    while (added < target && int(particles.size()) > activated && int(particles.size()) < capacity)
    {
        const int pick = activated + randomInt(int(particles.size()) - activated);
        spreadFrom(particles[size_t(pick)].pixel);
        particles[size_t(pick)].state = 1;
        std::swap(particles[size_t(pick)], particles[size_t(activated)]);
        ++activated;
    }
    // i moves on only past a survivor, because a removal puts a particle in slot i that has not
    // been aged yet.
    for (int i = 0; i < activated;)
    {
        Particle& p = particles[size_t(i)];
        p.life -= dt;
        if (p.life > 0)
        {
            paint(p, colors.pick(p.life, highest_));
            ++i;
            continue;
        }
        // Paint first: p refers to the slot that is overwritten next. This colour stays in shown,
        // as no later particle can hold the pixel.
        paint(p, p.colour);
        // The last activated particle takes the slot, the last particle its place.
        particles[size_t(i)] = particles[size_t(activated - 1)];
        // Both moves keep the two parts contiguous: with 5 activated of 8, removing slot 1 moves
        // slot 4 to 1 and slot 7 to 4, leaving 4 of 7.
        particles[size_t(activated - 1)] = particles.back();
        particles.pop_back();
        --activated;
    }
    // Waiting particles get a new life when theirs runs out, so they go on twinkling and can't
    // settle before they are activated.
    for (size_t i = size_t(activated); i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        p.life -= dt;
        if (p.life <= 0)
            p.life += randomFloat(0.0f, highest_ + dt);
        paint(p, colors.pick(p.life, highest_));
    }
    updateBox();
    // The effect ends when the piece stops being abstract, not when its pixels run out.
    if (!piece->isAbstract())
        kill(pfCLIENT_POP);
}

void BuildParticleProcess::draw(int screenX, int screenY)
{
    MX_ASSERT_TEXT(int(particles.size()) <= capacity, "totalParticles <= maxParticles");
    if (shown.empty())
        return;
    // shown keeps its pixels between ticks, so drawing only copies it, shifted to put the hot spot
    // on the given point.
    screenBltFromBufferWithClear(screenX - hotX, screenY - hotY, shown.data(), width, 0, 0, width, height);
}

BuildParticleProcess* startBuildEffect(int sid)
{
    return keepIfRunning(
        new BuildParticleProcess(sid, BuildParticleProcess::DEFAULT_LOWEST, BuildParticleProcess::DEFAULT_HIGHEST));
}

// Lives of 0.13 to 0.2 s instead of 0.2 to 0.9 s, so activated pixels settle sooner.
BuildParticleProcess* startTimedBuildEffect(int sid)
{
    return keepIfRunning(
        new BuildParticleProcess(sid, BuildParticleProcess::TIMED_LOWEST, BuildParticleProcess::TIMED_HIGHEST));
}
