/// @file The particle system registry, the boxes systems repaint, the throttle, and the
/// collection and drawing of systems for the renderer.
#include "display/particleSystem.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "display/Renderer.h"
#include "world/squidTable.h"

#include <cmath>
#include <vector>

namespace
{

/// Systems by id; a null entry is a free slot. Grows, never shrinks.
std::vector<ParticleSystem*> systems;

int registerSystem(ParticleSystem* system)
{
    for (size_t i = 0; i < systems.size(); ++i)
        if (!systems[i])
        {
            systems[i] = system;
            return int(i);
        }
    const size_t id = systems.size();
    systems.resize(id + SYSTEM_REGISTRY_STEP, nullptr);
    systems[id] = system;
    return int(id);
}

/// The box as a screen rectangle widened by one pixel, repainted.
void repaint(const PixelBox& b)
{
    const int sx = publishedView.scrollPixX, sy = publishedView.scrollPixY;
    invalidateBox(truncPixel(b.left) - sx - 1, truncPixel(b.top) - sy - 1, truncPixel(b.right) - sx + 1,
                  truncPixel(b.bottom) - sy + 1, 0);
}

bool wellFormed(float left, float top, float right, float bottom)
{
    return right >= left && bottom >= top;
}

} // namespace

int truncPixel(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= float(PIXEL_LIMIT))
        return PIXEL_LIMIT;
    if (value <= -float(PIXEL_LIMIT))
        return -PIXEL_LIMIT;
    return int(value);
}

PixelPoint squidPixelPoint(int sid)
{
    const Squid& s = *getSquid(sid);
    return {s.x * rendererTileWidth(), s.y * rendererTileHeight()};
}

ParticleSystem::ParticleSystem(int attachToSid, int processType)
{
    id_ = registerSystem(this);
    if (attachToSid != 0)
    {
        depth = getSquid(attachToSid)->depth;
        initProcess(processType, attachToSid, 0, pfCLIENT_POP);
    }
    else
    {
        // The empty entry's depth, until the subclass sets its own.
        depth = getSquid(0)->depth;
    }
}

ParticleSystem::~ParticleSystem()
{
    if (MX_ASSERT_TEXT(0 <= id_ && id_ < int(systems.size()), "0 <= id && id < totalSystemsAllocated") &&
        MX_ASSERT_TEXT(systems[size_t(id_)] == this, "systems[id] == this"))
        systems[size_t(id_)] = nullptr;
}

void ParticleSystem::onKill(int)
{
    repaint(box_);
}

void ParticleSystem::tick()
{
    // XOR with the id spreads the throttled systems over the four phases.
    if (id_ >= UNTHROTTLED_SYSTEMS && ((frameCount ^ id_) & 3) != 0)
        return;
    step();
}

void ParticleSystem::setBounds(float left, float top, float right, float bottom)
{
    repaint(box_);
    box_ = PixelBox{left, top, right, bottom};
    repaint(box_);
}

PixelBox ParticleSystem::getBoundsInTiles() const
{
    const float w = rendererTileWidth(), h = rendererTileHeight();
    return {box_.left / w, box_.top / h, box_.right / w, box_.bottom / h};
}

int collectVisibleSystems(float left, float top, float right, float bottom, DrawRecord* out, int max)
{
    int n = 0;
    if (!wellFormed(left, top, right, bottom))
        return 0;
    for (ParticleSystem* system : systems)
    {
        if (n >= max)
            break;
        // A killed system waits for its deletion with its squid gone.
        if (!system || system->isKilled())
            continue;
        const PixelBox b = system->getBoundsInTiles();
        if (!wellFormed(b.left, b.top, b.right, b.bottom))
            continue;
        if (!(left < b.right && right > b.left && top < b.bottom && bottom > b.top))
            continue;
        const Squid& s = *getSquid(system->attachToSid);
        // Just behind its squid in y, so that at equal depth the effect is drawn over it.
        out[n++] = DrawRecord{s.x, s.y + 0.001f, system, int16_t(system->depth), DK_SYSTEM, 0};
    }
    return n;
}

void drawSystemRecord(ParticleSystem* system)
{
    if (!system)
        return;
    const Squid& s = *getSquid(system->attachToSid);
    ScreenPos at;
    at.fromBoard(s.x, s.y);
    system->draw(at.x, at.y);
}

bool isWorldBoxVisible(float left, float top, float right, float bottom, int margin)
{
    const int sx = publishedView.scrollPixX, sy = publishedView.scrollPixY;
    return rectMeetsView(truncPixel(left) - sx, truncPixel(top) - sy, truncPixel(right) - sx, truncPixel(bottom) - sy,
                         margin);
}

int particleSystemSlots()
{
    return int(systems.size());
}

ParticleSystem* particleSystemAt(int id)
{
    return id >= 0 && id < int(systems.size()) ? systems[size_t(id)] : nullptr;
}
