/// @file Burning squids: fire sources in diagonal bands of the picture, set alight and
/// put out as the hit points change, and the flames they give off.
#include "display/burning.h"

#include "core/mxassert.h"
#include "core/options.h"
#include "core/random.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/ShapeToBuffer.h"
#include "display/effectColors.h"
#include "display/effects.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

/// A band is a diagonal strip of the picture this many pixels across.
constexpr int BAND_WIDTH = 5;
constexpr int LIGHTING_ATTEMPTS = 300;
/// Sources a band needs to count as burning.
constexpr int SOURCES_PER_BAND = 4;
/// Sources set on the first opaque pixels when no band could be lit.
constexpr int FALLBACK_SOURCES = 7;
constexpr float FLAME_RISE = -2.0f;
/// A source gives off a flame in a step of delta tenths with chance delta / 1.4.
constexpr float EMISSION_SPAN = 1.4f;
/// The box around the flames: the sprite's reach right, below and above its point, and
/// the least width of the box.
constexpr float SPRITE_RIGHT = 2, SPRITE_BELOW = 1, SPRITE_ABOVE = 2, LEAST_WIDTH = 17;
/// Frozen effects within this many pixels of the view's edge, with showFrozenParticles.
constexpr int FROZEN_MARGIN = 100;

void include(PixelBox& box, float x, float y)
{
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x);
    box.bottom = std::max(box.bottom, y);
}

bool insideClip(int x, int y)
{
    return x >= clipRect.left && x < clipRect.right && y >= clipRect.top && y < clipRect.bottom;
}

} // namespace

BurningProcess::BurningProcess(int sid) : PooledParticleSystem(sid, burningSystemProcessType)
{
    pool.allocate(POOL_SIZE);
}

bool BurningProcess::opaque(int x, int y) const
{
    return picture && x >= 0 && x < width && y >= 0 && y < height && picture.get()[size_t(y) * width + x] != 255;
}

void BurningProcess::takePicture()
{
    picture.reset();
    rowTaken.reset();
    width = height = hotX = hotY = bandSlots = 0;
    pool.clear();
    const MainSquid* s = getMainSquid(attachToSid);
    if (s && !s->isFree() && s->hasHitPoints())
    {
        picture.reset(shapeToBuffer(attachToSid, &width, &height, &hotX, &hotY));
        if (!picture)
            width = height = 0;
        // One more entry than there are whole bands: the last, partial band has an
        // index too.
        bandSlots = (width + height) / BAND_WIDTH + 1;
        rowTaken = std::make_unique<uint8_t[]>(size_t(bandSlots));
    }
    bands = 0;
    fallbackLit = false;
}

int BurningProcess::wantedBands() const
{
    const MainSquid& s = *getMainSquid(attachToSid);
    if (s.getGenus() & gGUY)
        return 1;
    const int hp = s.getHitPoints(), most = s.getMaxHitPoints();
    // 6 at no hit points, 4 at a quarter, 1 or less from half of the maximum up. A type
    // without a maximum burns with one band.
    const int divisor = (2 * most) / 4 - most;
    int wanted = divisor != 0 ? 6 + (5 * hp) / divisor : 1;
    wanted = std::min(wanted, (width + height) / BAND_WIDTH);
    return std::max(wanted, 1);
}

int BurningProcess::sourceCount() const
{
    int n = 0;
    for (int i = 0; i < pool.totalParticles; ++i)
        n += isAlive(pool.particles[size_t(i)]) && pool.particles[size_t(i)].link == SOURCE_MARK;
    return n;
}

void BurningProcess::addSource(int x, int y)
{
    if (ParticleRecord* p = pool.addOrReuse())
        *p = ParticleRecord{float(x), float(y), 0, 0, SOURCE_LIFE, SOURCE_MARK};
}

void BurningProcess::lightBands(int wanted)
{
    const int xmax = std::min(std::max(width - 7, 8), width - 1);
    const int limit = std::min((height - 1 + xmax - 2) / BAND_WIDTH, wanted);
    int attempts = 0;
    // A picture one pixel wide or three high leaves no point to try.
    if (xmax > 0 && height - 1 > 2)
        for (; attempts < LIGHTING_ATTEMPTS && bands < limit; ++attempts)
        {
            const int x = randomRange(0, xmax), y = randomRange(2, height - 1);
            const int band = (x + y) / BAND_WIDTH;
            if (!opaque(x, y + 1) || band >= bandSlots || rowTaken[size_t(band)])
                continue;
            const int n = randomRange(6, 10);
            int added = 0;
            for (int j = 0; j < n; ++j)
            {
                const int sx = x + j / 2, sy = y - j / 2;
                if (sx < width - 1 && sy >= 0 && opaque(sx, sy))
                {
                    addSource(sx, sy);
                    ++added;
                }
            }
            rowTaken[size_t(band)] = 1;
            if (added >= SOURCES_PER_BAND)
                ++bands;
        }
    // No band could be lit: the first opaque pixels burn instead, once, so that later
    // steps do not fill the pool with sources on the same pixels.
    if (bands < limit && (attempts == LIGHTING_ATTEMPTS || attempts == 0) && !fallbackLit)
    {
        fallbackLit = true;
        int added = 0;
        for (int y = 0; y < height - 1 && added < FALLBACK_SOURCES; ++y)
            for (int x = 0; x < width && added < FALLBACK_SOURCES; ++x)
                if (opaque(x, y))
                {
                    addSource(x, y);
                    ++added;
                }
    }
}

void BurningProcess::putOutBand()
{
    const ParticleRecord* first = nullptr;
    for (int i = 0; i < pool.totalParticles && !first; ++i)
        if (isAlive(pool.particles[size_t(i)]) && pool.particles[size_t(i)].link == SOURCE_MARK)
            first = &pool.particles[size_t(i)];
    if (!first)
        return;
    auto bandOf = [](const ParticleRecord& p) { return (truncPixel(p.x) + truncPixel(p.y)) / BAND_WIDTH; };
    const int band = bandOf(*first);
    const bool marked = band >= 0 && band < bandSlots && rowTaken[size_t(band)] == 1;
    MX_ASSERT_TEXT(marked, "rowTaken[killRow] == 1");
    if (band >= 0 && band < bandSlots)
        rowTaken[size_t(band)] = 0;
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        ParticleRecord& p = pool.particles[size_t(i)];
        if (isAlive(p) && p.link == SOURCE_MARK && bandOf(p) == band)
        {
            p.life = 0;
            p.link = NO_LINK;
        }
    }
    --bands;
}

void BurningProcess::adjustSources()
{
    const int wanted = wantedBands();
    if (wanted == bands)
        return;
    if (height < 3)
        bands = wanted;
    else if (wanted > bands)
        lightBands(wanted);
    else
        putOutBand();
}

void BurningProcess::step()
{
    if (stage == 0)
    {
        timer.reset();
        takePicture();
        stage = 1;
        return;
    }
    const MainSquid* s = getMainSquid(attachToSid);
    if (!s || s->isFree() || !s->hasHitPoints())
        return;
    const PixelPoint at = squidPixelPoint(attachToSid);
    if (std::isnan(at.x) || std::isnan(at.y))
        return;
    depth = s->depth - 1;
    // The box holds the picture, where flames are born, and every flame.
    const float left = at.x - float(hotX), top = at.y - float(hotY);
    PixelBox box{left, top, left + float(width), top + float(height)};
    include(box, at.x, at.y);
    if (stage == 1)
    {
        frozen = 1;
        stage = 2;
        setBounds(box);
        return;
    }
    const PixelBox& last = getBounds();
    if (!isWorldBoxVisible(last.left, last.top, last.right, last.bottom, showFrozenParticles ? FROZEN_MARGIN : 0))
    {
        frozen = 1;
        return;
    }
    // Time spent out of view is skipped, not caught up.
    if (frozen)
    {
        timer.last = frameGameTime;
        frozen = 0;
    }
    timer.update();
    adjustSources();

    for (int i = 0; i < pool.maxParticles; ++i)
    {
        ParticleRecord& p = pool.particles[size_t(i)];
        if (!isAlive(p))
            continue;
        if (p.link == SOURCE_MARK)
        {
            if (randomFloat(0, EMISSION_SPAN) < timer.delta)
                if (ParticleRecord* flame = pool.addOrReuse())
                {
                    *flame = ParticleRecord{p.x - float(hotX) + at.x, p.y - float(hotY) + at.y, 0, FLAME_RISE,
                                            randomFloat(4, 9), NO_LINK};
                    include(box, flame->x, flame->y);
                    include(box, flame->x + 1, flame->y + 1);
                }
            continue;
        }
        p.life -= timer.delta;
        // The wind pushes once a step, whatever the step's length.
        p.vx += windX;
        p.x += p.vx * timer.delta;
        p.y += p.vy * timer.delta;
        include(box, p.x, p.y);
        include(box, p.x + 1, p.y + 1);
    }
    box.right += SPRITE_RIGHT;
    box.bottom += SPRITE_BELOW;
    box.left = std::min(box.left, box.right - LEAST_WIDTH);
    box.top -= SPRITE_ABOVE;
    setBounds(box);
}

void BurningProcess::draw(int, int)
{
    if (!pool.isConsistent() || !screenBits)
        return;
    const ParticleColors& colours = fireColors();
    const int scrollX = truncPixel(publishedView.scrollPixXf), scrollY = truncPixel(publishedView.scrollPixYf);
    for (int i = 0; i < pool.totalParticles; ++i)
    {
        const ParticleRecord& p = pool.particles[size_t(i)];
        if (!isAlive(p) || p.link == SOURCE_MARK)
            continue;
        const int sx = truncPixel(p.x) - scrollX, sy = truncPixel(p.y) - scrollY;
        if (!insideClip(sx, sy) || !insideClip(sx + 1, sy) || !insideClip(sx, sy - 2))
            continue;
        // A flame: two pixels wide at its foot and its middle, one at its tip.
        const uint8_t c = uint8_t(colours.pick(p.life, FLAME_LIFE_MAX));
        uint8_t* row = screenBits + size_t(sy) * screenPitch + sx;
        row[0] = row[1] = c;
        row -= screenPitch;
        row[0] = row[1] = c;
        row -= screenPitch;
        row[0] = c;
    }
}

namespace
{

int startOn(int sid)
{
    const MainSquid* s = getMainSquid(sid);
    if (!s || s->isFree() || s->isDead())
        return 0;
    BurningProcess* b = keepIfRunning(new BurningProcess(sid));
    return b ? b->formSid : 0;
}

} // namespace

int startBurning(int sid)
{
    return startOn(sid);
}

int startSmallBurning(int sid)
{
    return startOn(sid);
}

int startBurningFromCommand(int sid)
{
    return startOn(sid);
}
