/// @file The normal mission: a mission defined by its file alone, an objective, preparing
/// commands, rules and the criteria that judge it.
#pragma once

#include "units/mission.h"

#include <memory>
#include <vector>

inline constexpr int MAX_CRITERIA = 20;
/// Types a build or research list reads and keeps at most.
inline constexpr int CRITERION_TYPES_READ = 30;
inline constexpr int CRITERION_TYPES_KEPT = 20;
inline constexpr float DEFAULT_SUCCESS_DELAY = 2.5f;

/// What a criterion answers.
enum CriterionAnswer
{
    CRITERION_UNMET = 0,
    CRITERION_MET = 1,
    CRITERION_FAILED = 2,
    /// Met, and not waited for: a deadline that has not passed.
    CRITERION_PENDING = 3,
};

/// One condition of success or failure.
class Criterion
{
public:
    virtual ~Criterion() = default;
    virtual int evaluate() = 0;
};

/// Fails once the game clock passes now + seconds (taken when it is made).
std::unique_ptr<Criterion> makeDeadlineCriterion(double seconds);
/// Met while the local player has a piece of every listed type standing.
std::unique_ptr<Criterion> makeBuildCriterion(const std::vector<int>& types);
/// Met while every listed type is in the local player's deck.
std::unique_ptr<Criterion> makeResearchCriterion(const std::vector<int>& types);
/// Met while the local player's money is at least the amount.
std::unique_ptr<Criterion> makeMoneyCriterion(float amount);

class NormalMission : public Mission
{
public:
    ~NormalMission() override;

    /// The tell "Objective" (also on a review, which does not advance).
    void stage0() override;
    /// Begun on the fort screen or the start screen: enters the mission's fort, which
    /// starts the mission's battle on it. Advances.
    void stage1() override;
    /// The fort "saveFort", then the commands "Run0", "Run1", ... posted in order.
    void stage2() override;
    /// The rules and the criteria; advances at once.
    void stage3() override;
    /// Judging, every frame: a failure wins; success once everything was met for the
    /// success delay.
    void stage4() override;
    /// The tell "Success" or "Failure".
    void stage5() override;
    /// A running success time waits while the player reads.
    void idle() override;
    /// Says so in the chat window and advances.
    virtual void stop();

    /// Adds a criterion; a 21st is reported and dropped.
    void addCriterion(std::unique_ptr<Criterion> criterion);
    int criterionCount() const;

    std::unique_ptr<Criterion> criteria[MAX_CRITERIA];
    double successTime = 0.0;
    float successDelay = DEFAULT_SUCCESS_DELAY;

private:
    /// The type numbers of a list (unknown names traced and skipped).
    std::vector<int> typeList(const char* key);
};

Mission* makeNormalMission();
