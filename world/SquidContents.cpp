/// @file Queries over a squid's contained list: content forms by type and flags, the
/// regular processes attached to it, and the consistency check of its forms.
#include "world/Squid.h"

#include "core/mxassert.h"
#include "core/BaseProcess.h"
#include "core/Kernel.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

// Searches and edits the list that starts at a squid's head and continues through next, where
// content forms and process forms are mixed. Content queries share findContent, which hands each
// content form to a test and stops at the first acceptance; process queries share findProcess,
// which compares process keys. addContainedType builds a content form and puts it in, and
// destroyContents removes forms by flag. In the queries a flags mask of 0 accepts any form,
// otherwise one common bit is enough.
bool flagsMatch(const ContentForm& f, int flagsMask)
{
    return flagsMask == 0 || (f.contentFlags & flagsMask);
}

/// Calls fn on each content form of the list until it answers true; answers that form.
template <class F>
ContentForm* findContent(const Squid& container, F&& fn)
{
    // Bounds the walk by the table size, so a list whose links form a ring cannot hold it forever.
    int guard = numSquids;
    for (int c = container.head; c != 0 && guard-- > 0;)
    {
        Squid& s = *getSquid(c);
        // Advances before the test runs, so skipping an entry with `continue` still moves on.
        c = s.next;
        if (s.typeNum != contentFormType)
            continue;
        if (auto* f = dynamic_cast<ContentForm*>(&s); f && fn(*f))
            return f;
    }
    return nullptr;
}

// Needs every requested bit, unlike flagsMatch: asking for 0x6 rejects a type with 0x4 and accepts
// one with 0x7. Numbers outside 1..170 never match.
bool typeHasAllFlags(int typeNum, uint32_t typeFlags)
{
    if (typeNum <= 0 || typeNum >= numTypes)
        return false;
    return (getType(typeNum)->typeFlags & typeFlags) == typeFlags;
}

template <class F>
BaseProcess* findProcess(const Squid& container, F&& keyMatches)
{
    for (int c = container.head; c != 0; c = getSquid(c)->next)
    {
        Squid& s = *getSquid(c);
        // Only these two process types are looked at; other process forms in the list are passed
        // over.
        if (s.typeNum != regularProcessType && s.typeNum != sharedRegularProcessType)
            continue;
        if (auto* f = dynamic_cast<ProcessForm*>(&s))
            if (BaseProcess* p = f->getProcess(); p && keyMatches(p->getKey()))
                return p;
    }
    return nullptr;
}

} // namespace

int Squid::addContainedType(int contentType, int qValue, int contentFlags, int allocFlags, int value)
{
    if (!MX_ASSERT(0 < contentType && contentType < numTypes))
        return 0;
    // Predictable wins over client when both bits are given, and server is the default.
    int flags = (allocFlags & addPREDICTABLE) ? allocPREDICTABLE : (allocFlags & addCLIENT) ? allocCLIENT : allocSERVER;
    Squid* s = createSquid(contentFormType, flags);
    auto* form = dynamic_cast<ContentForm*>(s);
    if (!form)
    {
        // A null squid just means that creation failed; only a squid of the wrong class is
        // reported. Both give 0.
        MX_ASSERT_TEXT(s == nullptr, "content form class");
        return 0;
    }
    form->contentType = static_cast<uint16_t>(contentType);
    form->setQ(qValue);
    // A form without flags would match no nonzero mask and could not be removed by
    // destroyContents, so 0 becomes CFF_WHOLE.
    form->contentFlags = static_cast<uint16_t>(contentFlags ? contentFlags : CFF_WHOLE);
    form->value = static_cast<uint8_t>(value);
    // Comes after the fields are filled in, because entering a container can transmit the form.
    // The same flags word also serves as the pop flags.
    form->putInto(getSid(), allocFlags);
    return form->getSid();
}

int Squid::findContainedType(int flagsMask, int contentType, int n) const
{
    ContentForm* f = findContent(*this, [&](const ContentForm& c) {
        // The countdown stands last, so only forms passing the other tests use it up: n = 0 is the
        // first match, n = 1 the second.
        return (contentType == 0 || c.contentType == contentType) && flagsMatch(c, flagsMask) && n-- == 0;
    });
    return f ? f->getSid() : 0;
}

// Useful with contentType 0, which accepts any type: the answer then tells which type the n-th
// match holds.
int Squid::findContainedTypeNum(int flagsMask, int contentType, int n) const
{
    int sid = findContainedType(flagsMask, contentType, n);
    return sid ? getContentForm(sid)->contentType : 0;
}

int Squid::findContainedByTypeFlags(int flagsMask, uint32_t typeFlags, int n) const
{
    ContentForm* f = findContent(*this, [&](const ContentForm& c) {
        return typeHasAllFlags(c.contentType, typeFlags) && flagsMatch(c, flagsMask) && n-- == 0;
    });
    return f ? f->getSid() : 0;
}

int Squid::countContainedType(int flagsMask, int contentType) const
{
    int count = 0;
    findContent(*this, [&](const ContentForm& c) {
        if ((contentType == 0 || c.contentType == contentType) && flagsMatch(c, flagsMask))
            ++count;
        // Refusing every form makes findContent walk the whole list.
        return false;
    });
    return count;
}

void Squid::destroyContents(int sid, int flagsMask)
{
    Squid& container = *getSquid(sid);
    if (!container.isValid())
        return;
    // Each round searches again from the head, since a destroy can change more of the list than
    // the one form.
    for (;;)
    {
        ContentForm* f = findContent(container, [&](const ContentForm& c) {
            // A mask of 0 selects nothing here, unlike in the queries. Dead forms are skipped
            // because destroying them again has no effect.
            return (c.contentFlags & flagsMask) && !c.isDead();
        });
        if (!f)
            return;
        int before = f->getSid();
        f->destroySquid(0);
        // A form that refused to go (a client facing a server form) ends the loop.
        if (!getSquid(before)->isFree() && getSquid(before)->isContained() && getSquid(before)->parentSid == sid)
            return;
    }
}

BaseProcess* Squid::findRegularProcess(int key) const
{
    return findProcess(*this, [&](int k) { return k == key; });
}

BaseProcess* Squid::findRegularProcessMasked(int mask, int value) const
{
    // The value must lie within the mask: mask 0xF0 with value 0x30 finds key 0x35, but value 0x35
    // can match no key.
    return findProcess(*this, [&](int k) { return (k & mask) == value; });
}

// Answers 1 for a world squid whose listed entries are all forms in use and not void; an empty
// list passes too. Forms, free squids and void squids themselves give 0.
int Squid::checkForms() const
{
    if (isForm() || isFree() || isVoid())
        return 0;
    int guard = numSquids;
    for (int c = head; c != 0 && guard-- > 0; c = getSquid(c)->next)
    {
        const Squid& s = *getSquid(c);
        if (!s.isForm() || s.isFree() || s.isVoid())
            return 0;
    }
    return 1;
}
