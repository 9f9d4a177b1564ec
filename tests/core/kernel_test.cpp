/// @file The process kernel: pid assignment and reuse, the per-frame tick order with
/// kills and births during the pass, a full table, type iteration and the summary file.
#include "world/squid_fixture.h"

#include "core/BaseProcess.h"
#include "core/Kernel.h"

#include <fstream>
#include <functional>
#include <sstream>

using namespace squidtest;

namespace
{

/// What the probes saw: the pids ticked, in order, and how many probe objects ended.
struct ProbeLog
{
    // Emptied by frame() before each pass, so it holds one pass only when that helper is used.
    std::vector<int> ticks;
    // Counted by the destructor and kept across passes, as the objects can no longer be asked once
    // they are gone.
    int deleted = 0;
};
ProbeLog probeLog;

/// A process that records its ticks and runs an optional action inside them.
class Probe : public BaseProcess
{
public:
    explicit Probe(int attachTo, int processType = constructionProcessType,
                   std::function<void(Probe&)> onTick = nullptr)
        : onTick_(std::move(onTick))
    {
        // Registration happens inside the constructor, so a refused probe still exists as an
        // object, with pid 0. The kernel owns the probes in either case, and no test deletes one.
        pid = initProcess(processType, attachTo, 0, pfCLIENT_POP | pfDONT_TRANSMIT);
    }
    ~Probe() override { ++probeLog.deleted; }

    void tick() override
    {
        // Recorded before the action runs, so a probe that kills itself still counts as ticked.
        probeLog.ticks.push_back(getPid());
        if (onTick_)
            onTick_(*this);
    }

    int pid = 0;
    std::function<void(Probe&)> onTick_;
};

class KernelTest : public SquidTest
{
protected:
    void SetUp() override
    {
        // The squid world must exist before the holder is popped into it; TearDown goes the other
        // way round and resets the kernel first.
        SquidTest::SetUp();
        initKernel();
        probeLog = ProbeLog();
        holder = popNew(tDude, 30.5f, 30.5f, allocCLIENT)->getSid();
    }
    void TearDown() override
    {
        initKernel();
        SquidTest::TearDown();
    }

    // Runs one pass and returns the pids it ticked, in order.
    std::vector<int> frame()
    {
        probeLog.ticks.clear();
        runProcesses();
        return probeLog.ticks;
    }

    int holder = 0;
};

TEST_F(KernelTest, PidsAreTheLowestFreeOnesAndComeBackAfterAKill)
{
    auto* a = new Probe(holder);
    auto* b = new Probe(holder);
    auto* c = new Probe(holder);
    // Numbering starts at 1, because pid 0 means "no process".
    EXPECT_EQ(a->pid, 1);
    EXPECT_EQ(b->pid, 2);
    EXPECT_EQ(c->pid, 3);
    EXPECT_EQ(addProcess(b), 2) << "a process registered twice keeps its pid";
    EXPECT_EQ(countProcesses(), 3);

    ProcessForm* form = getProcessForm(a->formSid);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->pid, 1);
    EXPECT_EQ(form->getParentSid(), holder);
    EXPECT_EQ(form->getType(), constructionProcessType);
    EXPECT_TRUE(form->isClientSid());

    a->kill(0);
    EXPECT_EQ(getProcess(1), nullptr);
    EXPECT_EQ(probeLog.deleted, 1);
    EXPECT_TRUE(getSquid(form->getSid())->isFree()) << "killing a process destroys its form";
    auto* d = new Probe(holder);
    // Pids 2 and 3 are still in use, so the freed 1 is the lowest and is handed out again. A
    // stored pid can therefore come to name a different process.
    EXPECT_EQ(d->pid, 1);
    EXPECT_EQ(getProcess(-1), nullptr);
    // MAX_PROCESSES is one past the last valid pid. Lookups outside the range give null and file
    // no report.
    EXPECT_EQ(getProcess(MAX_PROCESSES), nullptr);
    EXPECT_EQ(reports(), 0);
}

TEST_F(KernelTest, EachPassTicksInPidOrderAndSeesKillsAndBirthsOfThatPass)
{
    auto* first = new Probe(holder);
    auto* second = new Probe(holder);
    new Probe(holder);
    EXPECT_EQ(frame(), (std::vector<int>{1, 2, 3}));

    // A tick that kills the next process: that one is not ticked in this pass.
    first->onTick_ = [&](Probe&) {
        second->kill(0);
        // Each action removes itself, so the following pass runs without it.
        first->onTick_ = nullptr;
    };
    EXPECT_EQ(frame(), (std::vector<int>{1, 3}));
    EXPECT_EQ(probeLog.deleted, 1);

    // A process born during the pass at a higher pid is ticked in the same pass, one at
    // a lower pid first in the next.
    auto* third = static_cast<Probe*>(getProcess(3));
    // Pid 2 is free since the kill above, so the first birth takes it and the second takes 4. The
    // pass stands at 3 and only moves up: it still reaches 4 but has gone by 2.
    third->onTick_ = [&](Probe& self) {
        new Probe(holder); // pid 2, below the running one
        new Probe(holder); // pid 4
        self.onTick_ = nullptr;
    };
    EXPECT_EQ(frame(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(frame(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(KernelTest, AProcessKilledInsideItsOwnTickIsDeletedAfterTheTick)
{
    struct Case
    {
        const char* name;
        // Each entry ends the process by a different route, and all must come to the same result:
        // the object outlives its tick and is deleted exactly once.
        std::function<void(Probe&)> kill;
    };
    const Case cases[] = {
        {"by its own kill", [](Probe& self) { self.kill(0); }},
        {"by destroying its form", [](Probe& self) { getSquid(self.formSid)->destroySquid(0); }},
        {"by destroying the squid it is attached to",
         [](Probe& self) { getSquid(self.attachToSid)->destroySquid(0); }},
        {"by the kernel directly", [](Probe& self) { killProcess(self.getPid()); }},
        {"by killing every process", [](Probe&) { killAllProcesses(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        initKernel();
        probeLog = ProbeLog();
        // A fresh squid for each case, because one of the cases destroys the squid the probe is
        // attached to.
        int parent = popNew(tDude, 40.5f, 40.5f, allocCLIENT)->getSid();
        bool aliveAfterKill = false;
        bool killedSeen = false;
        int pid = 0;
        new Probe(parent, constructionProcessType, [&](Probe& self) {
            pid = self.getPid();
            // After this call the probe's members are still read, which is valid only because
            // deletion waits for the tick to return.
            c.kill(self);
            // The object is still there: the kernel deletes it when the tick returns.
            aliveAfterKill = probeLog.deleted == 0;
            killedSeen = self.isKilled();
        });
        runProcesses();
        EXPECT_TRUE(aliveAfterKill);
        EXPECT_TRUE(killedSeen);
        EXPECT_EQ(probeLog.deleted, 1);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(countProcesses(), 0);
        // A second pass must find nothing to tick.
        EXPECT_EQ(frame(), std::vector<int>{});
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(KernelTest, AFullTableRefusesNewProcessesAndNeverOverwritesPidZero)
{
    // Fills pids 1 to MAX_PROCESSES - 2. The next probe takes the last one, so the table holds
    // MAX_PROCESSES - 1 processes in all.
    for (int n = 1; n < MAX_PROCESSES - 1; ++n)
        ASSERT_EQ((new Probe(holder))->pid, n);
    // Given another type so that the search by type below has to go all the way to the last pid.
    auto* last = new Probe(holder, dudeProcessType);
    ASSERT_EQ(last->pid, MAX_PROCESSES - 1);
    const int live = countProcesses();

    auto* refused = new Probe(holder);
    // A second refusal shows that the first one left the table as it was; each files a report of
    // its own.
    auto* refusedAgain = new Probe(holder);
    EXPECT_EQ(refused->pid, 0);
    EXPECT_EQ(refusedAgain->pid, 0);
    EXPECT_EQ(refused->formSid, 0) << "a refused process gets no form";
    EXPECT_EQ(getProcess(0), nullptr);
    EXPECT_EQ(countProcesses(), live);
    EXPECT_EQ(reports(), 2);
    EXPECT_EQ(getProcess(MAX_PROCESSES - 1), last) << "the last process still names its own pid";

    std::ifstream report("assert.txt");
    std::stringstream reportText;
    reportText << report.rdbuf();
    EXPECT_NE(reportText.str().find("Out of processes"), std::string::npos);
    // Running out of processes also writes the summary, with one line for each live process and
    // none for the refused ones.
    std::ifstream summary("procSumm.txt");
    std::string line;
    int lines = 0;
    while (std::getline(summary, line))
    {
        if (lines == 0)
        {
            EXPECT_EQ(line, formatString("pType=constructionProcessType sid=%d, attachToType=dude", holder));
        }
        ++lines;
    }
    EXPECT_EQ(lines, MAX_PROCESSES - 1);

    // The refused objects end once their constructors are over: at the next pass.
    EXPECT_EQ(probeLog.deleted, 0);
    runProcesses();
    EXPECT_EQ(probeLog.deleted, 2);
    // The refused probes are deleted without being ticked, so the count is that of the registered
    // ones.
    EXPECT_EQ(static_cast<int>(probeLog.ticks.size()), MAX_PROCESSES - 1);

    // Iteration by type, up to the last pid.
    int iterator = 1;
    // The iterator is both input and output: the search starts at it and leaves it one past the
    // pid found. A find at the last pid leaves it at MAX_PROCESSES, from where the next call
    // returns -1.
    EXPECT_EQ(findNextProcessOfType(dudeProcessType, iterator), MAX_PROCESSES - 1);
    EXPECT_EQ(iterator, MAX_PROCESSES);
    EXPECT_EQ(findNextProcessOfType(dudeProcessType, iterator), -1);
    iterator = MAX_PROCESSES - 1;
    EXPECT_EQ(findNextProcessOfType(constructionProcessType, iterator), -1);
    // A failed search moves the iterator to the end as well, so calling again does not repeat the
    // scan.
    EXPECT_EQ(iterator, MAX_PROCESSES);
}

TEST_F(KernelTest, TypeIterationVisitsEveryProcessOfTheTypeOnce)
{
    const int types[] = {dudeProcessType, gunProcessType, dudeProcessType, dudeProcessType, gunProcessType};
    for (int type : types)
        new Probe(holder, type);
    std::vector<int> dudes;
    // The loop must not advance the iterator itself, since the search already does. Among the
    // types given, pids 1, 3 and 4 match.
    for (int it = 1, pid; (pid = findNextProcessOfType(dudeProcessType, it)) != -1;)
        dudes.push_back(pid);
    EXPECT_EQ(dudes, (std::vector<int>{1, 3, 4}));
}

TEST_F(KernelTest, KillingEveryProcessLeavesTheFormsToTheSquidTableReset)
{
    auto* a = new Probe(holder);
    const int form = a->formSid;
    new Probe(0); // attached to no squid: its form stays out of every list
    killAllProcesses();
    EXPECT_EQ(countProcesses(), 0);
    // No tick is running, so the objects are deleted at once and not at the next pass.
    EXPECT_EQ(probeLog.deleted, 2);
    // Unlike kill(), this leaves the form squid in place. The form must then give null for its
    // process, or it would point to a deleted object.
    EXPECT_FALSE(getSquid(form)->isFree());
    EXPECT_EQ(getProcessForm(form)->getProcess(), nullptr);
    EXPECT_EQ(reports(), 0);
}

TEST_F(KernelTest, TheSummaryNamesEachProcessTypeAndItsSquid)
{
    new Probe(holder, gunProcessType);
    new Probe(0, dudeProcessType);
    // Lines follow pid order, and a process attached to no squid is written with sid 0 and the
    // type NULL.
    EXPECT_EQ(processSummaryText(), formatString("pType=gunProcessType sid=%d, attachToType=dude\n"
                                                 "pType=dudeProcessType sid=0, attachToType=NULL\n",
                                                 holder));
    ASSERT_EQ(dumpProcessSummary(), 1);
    // Opened in binary so that the bytes compare exactly, without line end translation.
    std::ifstream in("procSumm.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), processSummaryText());
}

TEST_F(KernelTest, AProcessIsNotAttachedToAFreeOrDeadSquid)
{
    MainSquid* gone = popNew(tDude, 50.5f, 50.5f, allocCLIENT);
    // The sid is read before the squid is destroyed, so the probe gets a number that was valid a
    // moment ago.
    const int sid = gone->getSid();
    gone->destroySquid(0);
    auto* p = new Probe(sid);
    EXPECT_EQ(p->pid, 0);
    EXPECT_EQ(p->formSid, 0);
    EXPECT_EQ(countProcesses(), 0);
    EXPECT_GE(reports(), 1);
    runProcesses();
    // Like a probe refused by a full table, this one is deleted by the next pass, so the caller
    // must not keep its pointer beyond that.
    EXPECT_EQ(probeLog.deleted, 1);
}

} // namespace
