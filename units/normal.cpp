/// @file The normal mission and its criteria.
#include "units/normal.h"

#include "core/BaseFile.h"
#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/chat.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "units/nugget.h"
#include "world/DamageableMoney.h"
#include "world/RiftType.h"
#include "world/typeCounts.h"

#include <cstring>
#include <string>

namespace
{

// Plays a mission that is described by configuration keys alone. Stages 0 to 2 show the objective,
// enter the fort and post the prepared commands; stage 3 turns keys into rules and criterion
// objects. Stage 4 then polls the criteria and keeps a countdown in successTime, and its verdict
// travels in the mission flags to stage 5, which shows the result. Stage 3 has to run before stage
// 4, because a mission with no criteria counts as fulfilled. The destructor undoes the rules,
// which are global.
class DeadlineCriterion : public Criterion
{
public:
    explicit DeadlineCriterion(double seconds) : deadline(gameTime() + seconds) {}
    // Pending does not hold back success in stage 4, so a deadline works purely as a limit on the
    // other criteria. The moment of the deadline itself already fails.
    int evaluate() override { return gameTime() < deadline ? CRITERION_PENDING : CRITERION_FAILED; }

private:
    double deadline;
};

/// Met when the test holds for every listed type.
template <class Test>
class TypesCriterion : public Criterion
{
public:
    TypesCriterion(const std::vector<int>& list, Test test) : types(list), holds(test) {}
    int evaluate() override
    {
        // An empty list would count as met at once; stage 3 makes no criterion from one.
        for (int type : types)
            if (!holds(type))
                return CRITERION_UNMET;
        return CRITERION_MET;
    }

private:
    std::vector<int> types;
    Test holds;
};

// Deduces the type of the lambda, which the callers cannot write out.
template <class Test>
std::unique_ptr<Criterion> typesCriterion(const std::vector<int>& types, Test test)
{
    return std::make_unique<TypesCriterion<Test>>(types, test);
}

class MoneyCriterion : public Criterion
{
public:
    explicit MoneyCriterion(float wanted) : amount(wanted) {}
    // Reads the money afresh, so spending it during the success delay makes the criterion unmet
    // again and cancels the countdown.
    int evaluate() override { return getMoney() >= amount ? CRITERION_MET : CRITERION_UNMET; }

private:
    float amount;
};

} // namespace

std::unique_ptr<Criterion> makeDeadlineCriterion(double seconds)
{
    return std::make_unique<DeadlineCriterion>(seconds);
}

std::unique_ptr<Criterion> makeBuildCriterion(const std::vector<int>& types)
{
    return typesCriterion(types, [](int type) { return getBuiltTypeCount(type) > 0; });
}

std::unique_ptr<Criterion> makeResearchCriterion(const std::vector<int>& types)
{
    return typesCriterion(types, [](int type) { return hasDeckEntry(type); });
}

std::unique_ptr<Criterion> makeMoneyCriterion(float amount)
{
    return std::make_unique<MoneyCriterion>(amount);
}

// --- The mission ------------------------------------------------------------------------------

Mission* makeNormalMission()
{
    return new NormalMission;
}

NormalMission::~NormalMission()
{
    for (auto& c : criteria)
        c.reset();
    // The rules set by stage 3 belong to the whole program, not to this object, and would
    // otherwise carry over into the next game.
    excludeAllTypes(1);
    denySalvage = 0;
    denyAscend = 0;
}

// Takes the first empty slot. When all 20 are taken, the criterion is destroyed on return, because
// it was passed by value.
void NormalMission::addCriterion(std::unique_ptr<Criterion> criterion)
{
    for (auto& slot : criteria)
        if (!slot)
        {
            slot = std::move(criterion);
            return;
        }
    MX_ASSERT_TEXT(false, "0");
}

int NormalMission::criterionCount() const
{
    int n = 0;
    for (const auto& c : criteria)
        n += c != nullptr;
    return n;
}

// Two limits apply in turn: 30 names are read, unknown ones included, then up to 20 known types
// are kept. Of 35 names whose first 12 are unknown, 30 are read and 18 kept.
std::vector<int> NormalMission::typeList(const char* key)
{
    std::vector<std::string> items = listItems(get(key));
    if (items.size() > size_t(CRITERION_TYPES_READ))
        items.resize(size_t(CRITERION_TYPES_READ));
    std::vector<int> types;
    for (const std::string& item : items)
    {
        const int type = findTypeNum(item.c_str());
        if (type <= 0)
            trace(19, "The mission %s names the type \"%s\" in %s, which does not exist; skipped.\n", name, item,
                  key);
        else if (types.size() < size_t(CRITERION_TYPES_KEPT))
            types.push_back(type);
    }
    return types;
}

void NormalMission::stage0()
{
    showTell("Objective");
    // Shown again from a later stage, the objective must not set the flag, or that stage would be
    // cut short.
    if (stage == 0)
        flags |= ADVANCE;
}

void NormalMission::stage1()
{
    // Outside a battle the mission would judge a fort that earns nothing: entering the
    // fort with a mission running starts the mission's local battle on it.
    if (inFortMode && !inBattleMode)
    {
        // Copied, because get answers a pointer into a buffer that the next read overwrites.
        const std::string fort = get("loadFort", name);
        if (std::strcmp(curFortName(), fort.c_str()) != 0)
            setCurFort(fort.c_str());
        setPendingFortName(fort.c_str());
        trace(29, "The mission %s starts its battle on the fort %s.\n", name, fort);
        gotoFortMeta();
    }
    flags |= ADVANCE;
}

void NormalMission::stage2()
{
    const std::string fort = get("saveFort");
    if (!fort.empty())
    {
        // Checked before the name is turned into a file location.
        if (!isValidFortName(fort.c_str()))
            trace(19, "The mission %s would save the fort \"%s\", which is no fort name.\n", name, fort);
        else if (canOpenForRead(fortSpecName(fort.c_str())))
            openNameDialog(1, 1, fort.c_str());
        else
            setCurFort(fort.c_str());
    }
    // Numbering must have no gaps: with Run0, Run1 and Run3 set, the loop stops at the missing
    // Run2 and Run3 is not posted.
    for (int n = 0;; ++n)
    {
        const std::string command = get(formatString("Run%d", n).c_str());
        if (command.empty())
            break;
        // The ring keeps one slot free; what does not fit is lost, so say so.
        if (pendingInputEvents() >= INPUT_RING_SIZE - 1)
            trace(19, "The mission %s cannot post Run%d (%s): the input ring is full.\n", name, n, command);
        postCommandString(command.c_str());
    }
    flags |= ADVANCE;
}

void NormalMission::stage3()
{
    // Reads the key "tech", not the "techAllowed" of applyTechAllowed.
    applyTechList("tech");
    denySalvage = getInt("denySalvage");
    denyAscend = getInt("denyAscend");
    // An absent key reads as 0 and sets no deadline. The time counts from this stage, not from the
    // launch.
    const float deadline = getFloat("deadline");
    if (deadline > 0)
        addCriterion(makeDeadlineCriterion(deadline));
    const std::vector<int> build = typeList("buildCriteria");
    if (!build.empty())
        addCriterion(makeBuildCriterion(build));
    const std::vector<int> research = typeList("researchCriteria");
    if (!research.empty())
        addCriterion(makeResearchCriterion(research));
    const float money = getFloat("moneyCriteria");
    if (money != 0)
        addCriterion(makeMoneyCriterion(money));
    // Without the key the player starts with no money. Set before stage 4 first judges, so the
    // money criterion sees the starting amount.
    setMoney(getFloat("initialMoney"));
    successDelay = getFloat("successDelay");
    // An absent delay and a delay of 0 look alike here; both become 2.5.
    if (successDelay == 0)
        successDelay = DEFAULT_SUCCESS_DELAY;
    if (getInt("stormGeysers"))
        createInitialGeysers();
    trace(29, "The mission %s judges %d criteria; the money is %d.\n", name, criterionCount(), int(getMoney()));
    // Moves on directly instead of through the flag, so stage is already 4 on return.
    advanceNow();
}

void NormalMission::stage4()
{
    // Empty slots leave this true, so a mission without criteria succeeds once the delay has
    // passed.
    bool allMet = true;
    for (const auto& c : criteria)
    {
        if (!c)
            continue;
        const int answer = c->evaluate();
        // Failure returns before the countdown is looked at, so it wins even in the frame in which
        // success would fall due.
        if (answer == CRITERION_FAILED)
        {
            flags |= ADVANCE | FINISHED;
            return;
        }
        if (answer == CRITERION_UNMET)
            allMet = false;
    }
    const double t = gameTime();
    // Zero means that no countdown runs. With a delay of 2.5, all met at 100 sets 102.5; one unmet
    // at 101 clears it; all met again at 101.5 sets 104.
    if (successTime != 0)
    {
        if (!allMet)
            successTime = 0;
        else if (t >= successTime)
            flags |= ADVANCE | FINISHED | SUCCESS;
    }
    else if (allMet)
        successTime = t + successDelay;
}

void NormalMission::stage5()
{
    // Without the SUCCESS flag the result is a failure, which includes a mission ended by stop
    // during stage 4.
    trace(29, "The mission %s ends in %s.\n", name, flags & SUCCESS ? "success" : "failure");
    showTell(flags & SUCCESS ? "Success" : "Failure");
    flags |= ADVANCE;
}

void NormalMission::idle()
{
    // The full delay starts over at each call, so success cannot fall due behind an open dialog.
    if (successTime != 0)
        successTime = gameTime() + successDelay;
}

void NormalMission::stop()
{
    chatPrintf("Stop the mission.\n");
    advanceNow();
}
