/// @file Shrapnel in its three styles, the pictures that effects break into pixels, and
/// the shattering, crumbling and explosions the game starts.
#include "display/shrapnel.h"

#include "core/mxassert.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/ShapeToBuffer.h"
#include "display/effectSquids.h"
#include "display/effects.h"
#include "units/Dude.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Breaks a squid's picture into pixel particles that move, fall and expire. createShrapnel picks a
// style, takes the picture and cuts it once; the style's emitPixel sets speed and life, and
// emitChunk turns a small block of pixels into particles. From then on each tick moves them
// through fly, and draw looks up each particle's colour in the picture by its link. The effect
// ends itself when no particle is left. In pictures the value 255 means no pixel.
RandomGenerator shrapnelRandom(1);

int shrapnelRand()
{
    return shrapnelRandom.next() >> 1;
}

namespace
{

constexpr float RAND_SCALE = 1.0f / 32767;
/// Half the width of the square each particle repaints around itself.
constexpr int SHRAPNEL_REACH = 3;

// Scales the draw so that 32767 becomes 1.
float unitRand()
{
    return float(shrapnelRand()) * RAND_SCALE;
}

/// Flies apart from the picture's middle and falls fast.
class BurstShrapnel : public ShrapnelProcess
{
public:
    explicit BurstShrapnel(int sid) : ShrapnelProcess(sid, ShrapnelStyle::Burst) {}
    // Speed grows with the distance from the middle: in a picture 40 wide, x = 0 gives vx -6 and x
    // = 30 gives 3. The 20 to 26 taken from vy throws the pieces upwards first, since y grows
    // downwards.
    void emitPixel(uint8_t* copy, float ox, float oy, int x, int y, int w, int h) override
    {
        const float vx = float(x - w / 2) * 0.3f;
        const float vy = float(y - h / 2) * 0.3f - randomFloat(20, 26);
        emitChunk(copy, ox, oy, x, y, vx, vy, unitRand() * 5 + 0.5f);
    }
};

/// Sinks where it stands; the lower the row, the sooner it is gone.
class CollapseShrapnel : public ShrapnelProcess
{
public:
    explicit CollapseShrapnel(int sid) : ShrapnelProcess(sid, ShrapnelStyle::Collapse) {}
    void emitPixel(uint8_t* copy, float ox, float oy, int x, int y, int, int h) override
    {
        // The root shortens life towards the bottom: with h = 16, row 1 has factor 1 and lives 1
        // to 25, row 13 has factor 0.5 and lives 0.5 to 12.5. The + 1 keeps the lowest row above
        // zero.
        const float life = (unitRand() * 2.4f + 0.1f) * std::sqrt(float(h - y + 1) / float(h)) * 10;
        emitChunk(copy, ox, oy, x, y, 0, 0, life);
    }
};

/// Falls away; the upper rows live longest and the lower ones drift sideways.
class CrumbleShrapnel : public ShrapnelProcess
{
public:
    explicit CrumbleShrapnel(int sid) : ShrapnelProcess(sid, ShrapnelStyle::Crumble) {}
    void emitPixel(uint8_t* copy, float ox, float oy, int x, int y, int, int h) override
    {
        const float row = float(y) / float(h);
        // The upper limit of life: 24.5 at row 0 and 18.5 halfway down, never below the 3.5 that
        // every piece gets. The row fraction also serves as the sideways speed.
        const float longest = (1 - row) * 12 + 12.5f;
        emitChunk(copy, ox, oy, x, y, row, 0, 3.5f + unitRand() * (longest - 3.5f));
    }
};

float gravityOf(ShrapnelStyle style)
{
    switch (style)
    {
    case ShrapnelStyle::Burst:
        return 6.0f;
    case ShrapnelStyle::Collapse:
        return 0.24f;
    default:
        return 1.2f;
    }
}

} // namespace

// --- pictures broken into pixels ------------------------------------------------------

void PictureParticles::takePicture(int sid)
{
    picture.reset(shapeToBuffer(sid, &width, &height, &hotX, &hotY));
    // Zero sizes keep the loops over the picture from running when there is none.
    if (!picture)
        width = height = 0;
}

int PictureParticles::opaquePixels() const
{
    const uint8_t* p = picture.get();
    return p ? int(std::count_if(p, p + size_t(width) * height, [](uint8_t c) { return c != 255; })) : 0;
}

void PictureParticles::fly(float fall, float before, float after)
{
    const PixelPoint at = squidPixelPoint(attachToSid);
    // Starts at the squid's own point, so the bounds contain it however far the pieces fly.
    PixelBox box{at.x, at.y, at.x, at.y};
    bool alive = false;
    for (int i = 0; i < pool.maxParticles; ++i)
    {
        ParticleRecord& p = pool.particles[size_t(i)];
        if (!isAlive(p))
            continue;
        // Set before life is reduced, so a particle that expires in this step still counts towards
        // the bounds and its last place is repainted. The effect is killed one tick later.
        alive = true;
        p.life -= timer.delta;
        // The speed changes before the move: vy -23 with a fall of 3 moves at -20 in this step.
        p.vy += fall;
        p.x += p.vx * timer.scaledDelta;
        p.y += p.vy * timer.scaledDelta;
        const float px = float(truncPixel(p.x)), py = float(truncPixel(p.y));
        box.left = std::min(box.left, px - before);
        box.top = std::min(box.top, py - before);
        box.right = std::max(box.right, px + after);
        box.bottom = std::max(box.bottom, py + after);
    }
    if (!alive)
    {
        kill(0);
        return;
    }
    setBounds(box);
}

void PictureParticles::draw(int, int)
{
    if (!pool.isConsistent() || !picture)
        return;
    // Particles are kept in board pixels; subtracting the scroll gives the screen position.
    const int sx = publishedView.scrollPixX, sy = publishedView.scrollPixY;
    const int pixels = width * height;
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        const ParticleRecord& p = pool.particles[size_t(i)];
        if (isAlive(p) && p.link >= 0 && p.link < pixels)
            setPixel(truncPixel(p.x) - sx, truncPixel(p.y) - sy, picture.get()[p.link]);
    }
}

// --- shrapnel ---------------------------------------------------------------------------

ShrapnelProcess::ShrapnelProcess(int sid, ShrapnelStyle style)
    : PictureParticles(sid, flyingShrapnelSystemProcessType), gravity(gravityOf(style))
{
}

// Gives a block of pixels at (x, y) one common velocity, so they fly as a piece; each gets up to 1
// of extra life, so the piece frays as it expires.
void ShrapnelProcess::emitChunk(uint8_t* copy, float originX, float originY, int x, int y, float vx, float vy,
                                float life)
{
    // The bounds are drawn again at every test, so chunks are ragged.
    for (int i = 0; i < 3 + shrapnelRand() % 3; ++i)
        for (int j = 0; j < 3 + shrapnelRand() % 3; ++j)
        {
            const int px = x + i, py = y + j;
            if (px <= 0 || px >= width || py <= 0 || py >= height)
                continue;
            uint8_t& taken = copy[size_t(py) * width + px];
            if (taken == 255)
                continue;
            // Marks the pixel as used in the copy. Each pixel thus yields at most one particle,
            // which is why a pool sized by opaquePixels is large enough.
            taken = 255;
            if (ParticleRecord* p = pool.add())
                *p = ParticleRecord{originX + float(px), originY + float(py), vx, vy, life + unitRand(),
                                    py * width + px};
        }
}

void ShrapnelProcess::cut(float originX, float originY)
{
    // Allocated even without a picture, with room for at least one particle, so that fly has a
    // pool to walk.
    pool.allocate(std::max(opaquePixels(), 1));
    if (!picture)
        return;
    // The marks go into a copy because draw still needs the colours of the picture itself.
    std::vector<uint8_t> copy(picture.get(), picture.get() + size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (copy[size_t(y) * width + x] != 255)
                emitPixel(copy.data(), originX, originY, x, y, width, height);
}

void ShrapnelProcess::tick()
{
    // With its placeholder gone early, the effect waits for the kernel to delete it.
    if (!placeHolderAlive())
        return;
    // Comes first, since both the gravity step and fly use the time it measures.
    timer.update();
    fly(gravity * timer.delta, SHRAPNEL_REACH, SHRAPNEL_REACH);
}

ShrapnelProcess* createShrapnel(int sid, int style)
{
    if (!MX_ASSERT_TEXT(style >= 0 && style <= 2, "0"))
        return nullptr;
    const MainSquid* source = getMainSquid(sid);
    if (!source || source->isFree())
        return nullptr;
    ShrapnelProcess* process = nullptr;
    switch (style)
    {
    case 0:
        process = new BurstShrapnel(sid);
        break;
    case 1:
        process = new CollapseShrapnel(sid);
        break;
    default:
        process = new CrumbleShrapnel(sid);
        break;
    }
    // A null answer means that the process is not running, and it is not touched again.
    process = keepIfRunning(process);
    if (!process)
        return nullptr;
    // Must come before the cut, which needs the picture, its size and the hot spot. The cut runs
    // here and not in the base constructor, where emitPixel would not yet reach the style's
    // version.
    process->takePicture(sid);
    const PixelPoint at = squidPixelPoint(process->attachToSid);
    process->setBounds(at.x, at.y, at.x, at.y);
    // Passes the board position of the picture's corner: a squid at (200, 100) with hot spot (16,
    // 24) gives (184, 76).
    process->cut(at.x - float(process->hotX), at.y - float(process->hotY));
    process->timer.reset();
    // Crumbling pieces fall behind what stood beside them.
    process->depth = source->depth + (style == 2 ? 1 : 0);
    return process;
}

// --- what the game starts ---------------------------------------------------------------

void shatterSquid(int sid)
{
    spawnAnimAtSquid(sid, ANIM_SHATTER, 0.04f);
    // The result is not used: for a free squid createShrapnel answers null and no shrapnel
    // appears.
    createShrapnel(sid, 0);
}

void shatterSquidOutward(int sid)
{
    // Style 1 is the collapse: the pieces start at rest and sink, with no outward speed.
    createShrapnel(sid, 1);
}

void crumbleSquid(int sid)
{
    createShrapnel(sid, 2);
}

void kaboomAt(float x, float y)
{
    BoardCoord at(x, y);
    // Clamped first, so that the scare and the explosion share one point on the board.
    at.clampToBoard();
    scareDudesNear(at.x, at.y);
    spawnAnim(at.x, at.y, ANIM_EXPLOSION, 0.02f);
}
