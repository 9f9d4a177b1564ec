/// @file Registration of a process with its form squid, its end, and its parent.
#include "core/BaseProcess.h"

#include "core/Kernel.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// Marks a process as registering for the length of initProcess.
class Registering
{
public:
    explicit Registering(bool& flag) : flag_(flag) { flag_ = true; }
    ~Registering() { flag_ = false; }
    Registering(const Registering&) = delete;
    Registering& operator=(const Registering&) = delete;

private:
    bool& flag_;
};

/// A squid that a form may be put into: live, not dying.
bool canHoldForm(const Squid& s)
{
    bool ok = MX_ASSERT_TEXT(!s.isFree(), "!base.isFree()");
    ok = MX_ASSERT_TEXT(!s.isDead(), "!base.isDead()") && ok;
    return ok;
}

} // namespace

BaseProcess::~BaseProcess()
{
    // A process deleted directly must not stay in the table.
    forgetProcess(this);
    formSid = -1;
    attachToSid = -1;
}

int BaseProcess::initProcess(int _processType, int _attachToSid, int _formSid, int popFlags)
{
    MX_ASSERT_TEXT(firstProcessType <= _processType && _processType < numTypes, "isProcessType(_processType)");
    Registering registering(registering_);
    processType_ = _processType;
    attachToSid = _attachToSid;
    formSid = 0;

    // A form put into a free or dying squid would be left behind in a released entry.
    if (attachToSid != 0 && !canHoldForm(*getSquid(attachToSid)))
    {
        discardProcess(this);
        return 0;
    }

    int pid = addProcess(this);
    if (pid == 0)
    {
        trace(9, "initProcess: process of type %d refused\n", _processType);
        return 0;
    }

    ProcessForm* form = nullptr;
    if (_formSid == 0)
    {
        Squid* s = createSquid(processFormType, (popFlags & pfCLIENT_POP) ? allocCLIENT : allocSERVER);
        form = s ? dynamic_cast<ProcessForm*>(s) : nullptr;
    }
    else if (getSquid(_formSid)->isFree())
    {
        Squid* s = takeServerSid(processFormType, _formSid);
        form = s ? dynamic_cast<ProcessForm*>(s) : nullptr;
    }
    else
    {
        // The entry already holds a form: it may be taken over only when its process is gone.
        ProcessForm* old = getProcessForm(_formSid);
        if (old && !old->getProcess())
            form = old;
    }
    if (!MX_ASSERT_TEXT(form != nullptr, "form"))
    {
        killProcess(pid);
        return 0;
    }

    formSid = form->getSid();
    form->setProcessType(_processType);
    form->pid = pid;
    if (attachToSid != 0 && !(form->isContained() && form->getParentSid() == attachToSid))
        form->attach(attachToSid, popFlags | pfPROCESS_DEBUG);
    MX_ASSERT_TEXT(form->getParentSid() == attachToSid, "s.getParentSid() == attachToSid");
    MX_ASSERT_TEXT(form->pid == pid, "s.getPid() == pid");

    if (!killed_)
        start();
    return killed_ ? 0 : pid;
}

void BaseProcess::kill(int popFlags)
{
    if (!boss && !isClientSid(formSid) && !(popFlags & pfCLIENT_POP))
        return;
    Squid& s = *getSquid(formSid);
    if (!MX_ASSERT_TEXT(s.isValid(), "s.isValid()") || !MX_ASSERT_TEXT(!s.isDead(), "!s.isDead()"))
        return;
    s.destroySquid(popFlags);
}

Squid& BaseProcess::getParent() const
{
    Squid& parent = *getSquid(attachToSid);
    MX_ASSERT_TEXT(parent.getHead() != 0, "parent->getHead() != 0");
    return parent;
}

void BaseProcess::repopParent()
{
    Squid& parent = *getSquid(attachToSid);
    bool ok = MX_ASSERT_TEXT(!parent.isDead(), "!parent.isDead()");
    ok = MX_ASSERT_TEXT(!parent.isFree(), "!parent.isFree()") && ok;
    ProcessForm* form = getProcessForm(formSid);
    if (!ok || !MX_ASSERT(form != nullptr) || !parent.isValid())
        return;
    if (!form->isVoid())
        form->depop(0);
    form->attach(attachToSid, 0);
}

int BaseProcess::getProcessType() const
{
    if (ProcessForm* form = getProcessForm(formSid); form && !form->isFree())
        return form->getType();
    return processType_;
}

int BaseProcess::isValid() const
{
    MX_ASSERT_TEXT(formSid == 0 || getSquid(formSid)->isValid(), "formSid == 0 || form.isValid()");
    MX_ASSERT_TEXT(attachToSid == 0 || getSquid(attachToSid)->isValid(), "attachToSid == 0 || s.isValid()");
    return 1;
}
