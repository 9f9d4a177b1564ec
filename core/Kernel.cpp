/// @file The process kernel: the pid table, the per-frame tick and the process summary.
#include "core/Kernel.h"

#include "core/BaseProcess.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "world/squidTable.h"

#include <cstdio>
#include <vector>

namespace
{

// Keeps the live processes in an array indexed by pid and runs a pass over it that ticks each one.
// addProcess fills the lowest empty entry, and killProcess empties the entry before it deals with
// the object. Deletion can be put off in two ways: while a ProcessHold counts a user of the
// object, the last hold to go deletes it, and a process killed during its own registration waits
// in killedWhileRegistering because its constructor is still running. runProcesses holds a process
// around its tick and empties that list afterwards.
BaseProcess* processes[MAX_PROCESSES] = {};

/// Processes killed while they registered: deleted once their constructor is over,
/// that is after the tick that made them or at the start of the next pass.
std::vector<BaseProcess*> killedWhileRegistering;

constexpr const char* OUT_OF_PROCESSES_TEXT =
    "Out of processes. A process count trace has been dumped\nto procSumm.txt.  Please deliver this file with "
    "the bug report.\n";

// Pid 0 passes as an index, but addProcess stores nothing there, so looking it up gives null.
bool isPid(int pid)
{
    return pid >= 0 && pid < MAX_PROCESSES;
}

/// Deletes a killed process unless something still needs the object.
void release(BaseProcess* process, bool registering)
{
    if (registering)
        killedWhileRegistering.push_back(process);
    else
        delete process;
}

void deleteKilledWhileRegistering()
{
    while (!killedWhileRegistering.empty())
    {
        // The list is swapped out before the deletes because a destructor may discard further
        // processes. Those land in the emptied list, not in the one being walked, and the outer
        // loop takes them next.
        std::vector<BaseProcess*> batch;
        batch.swap(killedWhileRegistering);
        for (BaseProcess* p : batch)
            delete p;
    }
}

} // namespace

ProcessHold::ProcessHold(BaseProcess* process) : process_(process)
{
    if (process_)
        ++process_->holds_;
}

ProcessHold::~ProcessHold()
{
    if (!process_)
        return;
    // Holds nest: with one from runProcesses and one inside tick the count goes 2, 1, 0, and only
    // the outer one deletes the killed process.
    if (--process_->holds_ == 0 && process_->killed_)
        release(process_, process_->registering_);
}

void initKernel()
{
    for (BaseProcess*& entry : processes)
    {
        BaseProcess* p = entry;
        // The entry is cleared before the release, so a destructor that looks at the table no
        // longer finds the dying process. A process that is still held is only marked here, and
        // its last hold deletes it.
        entry = nullptr;
        if (p)
        {
            p->killed_ = true;
            if (p->holds_ == 0)
                release(p, p->registering_);
        }
    }
    deleteKilledWhileRegistering();
}

int addProcess(BaseProcess* process)
{
    if (!MX_ASSERT(process != nullptr))
        return 0;
    // 0 stands for no free entry yet. The search goes on past the first free one, because the
    // process may already sit higher: with pid 3 free and the process at 7, the answer is 7 and no
    // second entry is made.
    int firstSlot = 0;
    for (int pid = 1; pid < MAX_PROCESSES; ++pid)
    {
        if (processes[pid] == process)
            return pid;
        if (!firstSlot && !processes[pid])
            firstSlot = pid;
    }
    if (!firstSlot)
    {
        // A full table refuses the process: storing it at pid 0 would overwrite the
        // process of an earlier overflow, whose form would then name the newer one.
        dumpProcessSummary();
        setAssertExtraInfo(OUT_OF_PROCESSES_TEXT);
        MX_ASSERT_TEXT(firstSlot != 0, "firstSlot != 0");
        discardProcess(process);
        return 0;
    }
    processes[firstSlot] = process;
    process->pid_ = firstSlot;
    return firstSlot;
}

void killProcess(int pid)
{
    if (!MX_ASSERT(isPid(pid)))
        return;
    BaseProcess* p = processes[pid];
    if (!MX_ASSERT_TEXT(p != nullptr, "processes[pid] != NULL"))
        return;
    processes[pid] = nullptr;
    p->killed_ = true;
    if (p->holds_ == 0)
        release(p, p->registering_);
}

void discardProcess(BaseProcess* process)
{
    if (!process || process->killed_)
        return;
    // The mark makes a second discard do nothing. The object is always queued, never deleted on
    // the spot, since its constructor has yet to return.
    process->killed_ = true;
    if (process->holds_ == 0)
        release(process, true);
}

void forgetProcess(BaseProcess* process)
{
    // The entry is compared with the process because the pid may have passed to a newer one after
    // a kill, and that entry must stay.
    if (process && isPid(process->pid_) && processes[process->pid_] == process)
        processes[process->pid_] = nullptr;
}

void runProcesses()
{
    deleteKilledWhileRegistering();
    for (int pid = 1; pid < MAX_PROCESSES; ++pid)
    {
        // A tick may change the table. If pid 5 creates a process at 9, it ticks in this same
        // pass; one created at 3 waits for the next.
        BaseProcess* p = processes[pid];
        if (!p)
            continue;
        {
            ProcessHold hold(p);
            p->tick();
        }
        deleteKilledWhileRegistering();
    }
}

void killAllProcesses()
{
    for (int pid = 1; pid < MAX_PROCESSES; ++pid)
        if (processes[pid])
            killProcess(pid);
}

BaseProcess* getProcess(int pid)
{
    return isPid(pid) ? processes[pid] : nullptr;
}

int findNextProcessOfType(int processType, int& iterator)
{
    if (iterator >= MAX_PROCESSES)
        return -1;
    // With matches at 3 and 8 and iterator 1, the calls answer 3 (iterator 4), 8 (iterator 9),
    // then -1 with iterator at MAX_PROCESSES, so further calls end at once.
    for (int pid = iterator < 0 ? 0 : iterator; pid < MAX_PROCESSES; ++pid)
    {
        BaseProcess* p = processes[pid];
        if (p && p->getProcessType() == processType)
        {
            iterator = pid + 1;
            return pid;
        }
    }
    iterator = MAX_PROCESSES;
    return -1;
}

int countProcesses()
{
    int count = 0;
    for (BaseProcess* p : processes)
        if (p)
            ++count;
    return count;
}

std::string processSummaryText()
{
    std::string text;
    for (int pid = 1; pid < MAX_PROCESSES; ++pid)
    {
        BaseProcess* p = processes[pid];
        if (!p)
            continue;
        const char* typeName = getType(p->getProcessType())->name.c_str();
        Squid& parent = *getSquid(p->attachToSid);
        if (p->attachToSid && parent.isValid())
            text += formatString("pType=%s sid=%d, attachToType=%s\n", typeName, p->attachToSid, parent.getTypeName());
        else
            text += formatString("pType=%s sid=0, attachToType=NULL\n", typeName);
    }
    return text;
}

int dumpProcessSummary()
{
    const char* name = "procSumm.txt";
    // The text is written under a second name and renamed only when complete, so a failed write
    // leaves an earlier summary as it was.
    const char* fresh = "procSumm.txt.new";
    std::string text = processSummaryText();
    std::FILE* f = std::fopen(fresh, "wb");
    if (!f)
    {
        trace(9, "dumpProcessSummary: cannot write %s\n", fresh);
        return 0;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that it runs even after a short write. It flushes the last bytes, so
    // its failure also counts as a failed write.
    written = std::fclose(f) == 0 && written;
    if (!written || std::rename(fresh, name) != 0)
    {
        trace(9, "dumpProcessSummary: cannot write %s\n", name);
        std::remove(fresh);
        return 0;
    }
    return 1;
}
