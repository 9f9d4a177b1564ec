/// @file Behaviour shared by the form squids, the gump form, the class lookups and the
/// registration of the form factories.
#include "world/forms.h"
#include "net/PlayerSquid.h"

#include "core/mxassert.h"
#include "ui/Gump.h"
#include "core/trace.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

// Gives the form squids their common behaviour and looks them up by class. registerFormFactories
// ties type numbers to the classes to be built, and the lookups test that real class at run time
// rather than the type number. A gump form closes its gump when its container is destroyed.
void FormSquid::checkWorldOnly()
{
    MX_ASSERT_TEXT(false, "0");
}

void FormSquid::attach(int intoSid, int popFlags)
{
    insertInto(intoSid, popFlags);
}

void GumpForm::onDestroy(int popFlags)
{
    FormSquid::onDestroy(popFlags);
}

void GumpForm::onContainerDestroy(int containerSid)
{
    // A handle of 0 means there is no gump to close.
    if (handle)
        closeGump(handle, parentSid);
}

void GumpForm::dump()
{
    dumpBaseLine();
    squidDumpLine("~1     Form parent=~y%04d~n %s\n", parentSid,
          prevSid ? formatString("prev=~y%04d~n ", prevSid) : std::string());
}

namespace
{

template <class T>
T* formOf(int sid)
{
    // Sid 0 stands for no squid, and a squid of another class gives null too, so callers have to
    // test the result.
    return sid ? dynamic_cast<T*>(getSquid(sid)) : nullptr;
}

} // namespace

DependForm* getDependForm(int sid)
{
    return formOf<DependForm>(sid);
}

ProcessForm* getProcessForm(int sid)
{
    return formOf<ProcessForm>(sid);
}

GumpForm* getGumpForm(int sid)
{
    return formOf<GumpForm>(sid);
}

ContentForm* getContentForm(int sid)
{
    return formOf<ContentForm>(sid);
}

void registerFormFactories()
{
    setSquidFactory(dependFormType, &buildSquidClass<DependForm>);
    setSquidFactory(processFormType, &buildSquidClass<ProcessForm>);
    setSquidFactory(gumpFormType, &buildSquidClass<GumpForm>);
    setSquidFactory(playerSquidType, &buildSquidClass<PlayerSquid>);
    setSquidFactory(contentFormType, &buildSquidClass<ContentForm>);
    setSquidFactory(particlePlaceHolderType, &buildSquidClass<MinimalSquid>);
}
