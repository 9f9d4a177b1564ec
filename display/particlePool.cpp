/// @file The particle pool and the placeholder particle system.
#include "display/particlePool.h"

#include "core/mxassert.h"
#include "world/MainSquid.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>

// Hands out particle records from one fixed array, and gives an effect without a squid one of its
// own at a board point. Records go out in index order as totalParticles rises; only clear lowers
// it, and a full pool can at best give a dead record again. The placeholder constructors pass 0 to
// the base class so that place can create the squid first and then start the process on it.
void ParticlePool::allocate(int n)
{
    maxParticles = std::max(n, 0);
    particles = std::make_unique<ParticleRecord[]>(size_t(maxParticles));
    clear();
}

void ParticlePool::clear()
{
    if (!MX_ASSERT_TEXT(particles != nullptr || maxParticles == 0, "particles"))
        return;
    std::fill_n(particles.get(), maxParticles, ParticleRecord{});
    totalParticles = 0;
}

ParticleRecord* ParticlePool::add()
{
    if (totalParticles >= maxParticles)
        return nullptr;
    return &particles[size_t(totalParticles++)];
}

ParticleRecord* ParticlePool::addOrReuse()
{
    if (ParticleRecord* p = add())
        return p;
    // Reached only when every record was handed out. The record comes back with its old contents,
    // so the caller must set a positive life, or the next call may return the same one.
    for (int i = 0; i < maxParticles; ++i)
        if (!isAlive(particles[size_t(i)]))
            return &particles[size_t(i)];
    return nullptr;
}

PlaceHolderParticleSystem::PlaceHolderParticleSystem(float x, float y, int processType)
    : PooledParticleSystem(0, processType)
{
    place(x, y, 0, processType);
}

PlaceHolderParticleSystem::PlaceHolderParticleSystem(int sid, int processType) : PooledParticleSystem(0, processType)
{
    // The position is read once, and the process hangs on the placeholder, not on sid.
    const Squid& s = *getSquid(sid);
    place(s.x, s.y, pfCLIENT_POP, processType);
}

void PlaceHolderParticleSystem::place(float x, float y, int popFlags, int processType)
{
    Squid* s = createSquid(particlePlaceHolderType, allocCLIENT);
    MainSquid* holder = s ? s->asMainSquid() : nullptr;
    // Without a squid the system never becomes a process; keepIfRunning deletes it.
    if (!MX_ASSERT_TEXT(holder != nullptr, "placeholder squid"))
        return;
    holder->popTo(x, y, popFlags);
    const int holderSid = holder->getSid();
    // On 0 the squid must be destroyed here, because the dependency that would remove it is added
    // only after success.
    if (initProcess(processType, holderSid, 0, pfCLIENT_POP) == 0)
    {
        holder->destroySquid(0);
        return;
    }
    // When the process ends its form goes, and the placeholder with it.
    addDepend(formSid, holderSid);
}

bool PlaceHolderParticleSystem::placeHolderAlive() const
{
    const Squid& s = *getSquid(attachToSid);
    return s.isValid() && !s.isFree() && !s.isDead();
}
