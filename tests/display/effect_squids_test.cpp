/// @file Effect squids on a fixture board: flares scattered over a squid and the chains
/// they hand on, anims that play once, the spawn guard, the influence icon's place above
/// its piece, its arrival and its picture on a shadow, and the sounds they play.
#include "core/RegularProcess.h"
#include "display/effectSquids.h"
#include "effect_types.h"
#include "sound_support.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/template.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using namespace effecttest;

constexpr int PIECE = sunCannonType;

class EffectSquidTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        installEffectTypes();
        pictureType(PIECE, 24, 20, 12, 19, [](int, int) { return 40; });
        getType(PIECE)->footX = getType(PIECE)->footY = 2;
        getType(PIECE)->depth = 4;
    }
    void TearDown() override
    {
        templateReadDepth = 0;
        EffectsFixture::TearDown();
    }

    /// Live squids of a type in the client range.
    static std::vector<MainSquid*> live(int typeNum)
    {
        std::vector<MainSquid*> out;
        for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
            if (MainSquid* m = getMainSquid(sid); m && !m->isFree() && m->getType() == typeNum)
                out.push_back(m);
        return out;
    }
    /// Flares born while the effect runs: a flare that lives in two frames in a row is the
    /// same one (a chain's flares start and end far apart, so a sid is never reused from
    /// one frame to the next).
    static int flaresBorn(int limit = 400)
    {
        std::set<int> current;
        int births = 0;
        for (int i = 0; i < limit && countProcesses(); ++i)
        {
            std::set<int> next;
            for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
                if (MainSquid* m = getMainSquid(sid); m && !m->isFree() && m->getType() == flareType)
                {
                    next.insert(sid);
                    births += !current.count(sid);
                }
            current = next;
            gameFrame(0.03);
        }
        return births;
    }
    /// Frames until no process is left (at most limit).
    static int runOut(double seconds, int limit = 400)
    {
        int n = 0;
        while (countProcesses() && n < limit)
        {
            gameFrame(seconds);
            ++n;
        }
        return n;
    }
};

TEST_F(EffectSquidTest, FlaresAreScatteredBetweenThePicturesCornerAndTheSquidInFrontOfIt)
{
    struct Case
    {
        int genus;
        float loX, loY; ///< the near corner's offset from the plain one
    } cases[] = {{0, 0, 0}, {int(gWALKER), -0.7f, -0.1f}, {int(gBALLOON), -0.7f, -0.1f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.genus);
        getType(PIECE)->genus = uint32_t(c.genus);
        MainSquid* source = place(PIECE, 40.0f, 30.0f);
        spawnFlares(source->getSid(), 12, 1, flareType, 1);
        const std::vector<MainSquid*> flares = live(flareType);
        ASSERT_EQ(flares.size(), 12u);
        for (const MainSquid* f : flares)
        {
            // From the hot spot (12, 19) of the picture: up to 12/16 tiles left, 19/11 up.
            EXPECT_LE(f->x, 40.0f - c.loX);
            EXPECT_GE(f->x, 40.0f - c.loX - 12.0f / 16);
            EXPECT_LE(f->y, 30.0f - c.loY);
            EXPECT_GE(f->y, 30.0f - c.loY - 19.0f / 11);
            EXPECT_TRUE(f->isAstral());
            EXPECT_EQ(f->depth, source->depth - 1);
            EXPECT_EQ(f->getFrame(), getType(flareType)->firstFrameOf[1]);
            EXPECT_EQ(findChildOfType(f->getSid(), regularProcessType, 0, false) != 0, true);
        }
        runOut(0.05);
        EXPECT_EQ(live(flareType).size(), 0u);
        source->destroySquid(0);
    }
}

TEST_F(EffectSquidTest, AFlareOfKindKLeavesAChainOfKMinusOneFlares)
{
    MainSquid* source = place(PIECE, 40.0f, 30.0f);
    for (int kind : {1, 2, 4})
    {
        spawnFlares(source->getSid(), 1, kind, flareType, 0);
        EXPECT_EQ(flaresBorn(), kind) << kind;
        EXPECT_EQ(live(flareType).size(), 0u);
        EXPECT_EQ(countProcesses(), 0);
    }
    spawnFlares(source->getSid(), 0, 3, flareType, 0);
    EXPECT_EQ(live(flareType).size(), 0u) << "a count of 0 makes none";
}

TEST_F(EffectSquidTest, AboveTheProcessLimitAFlareStopsWhereItIsAndNothingIsSpawned)
{
    MainSquid* source = place(PIECE, 40.0f, 30.0f);
    spawnFlares(source->getSid(), 1, 3, flareType, 0);
    MainSquid* flare = live(flareType).at(0);
    // Still above the limit once the flare's own process has ended.
    while (countProcesses() <= MAX_PROCESSES_FOR_EFFECTS + 1)
        new RegularProcess(12345, source->getSid(), 1000.0f);
    for (int i = 0; i < 40; ++i)
        gameFrame(0.03);
    // It reached its last frame's call: it stays on the frame before, with no process.
    ASSERT_FALSE(flare->isFree());
    EXPECT_EQ(flare->getFrame(), getType(flareType)->firstFrameOf[0] + FLARE_FRAMES - 2);
    EXPECT_EQ(live(flareType).size(), 1u);
    EXPECT_EQ(findChildOfType(flare->getSid(), regularProcessType, 0, false), 0) << "its process ended";
    spawnFlaresDefault(source->getSid(), 3, 1);
    spawnAnim(20, 20, 1, 0.02f);
    EXPECT_EQ(live(flareType).size(), 1u) << "nothing is spawned above the limit";
    EXPECT_EQ(live(animType).size(), 0u);
}

TEST_F(EffectSquidTest, NothingIsSpawnedWhileSquidsAreChangedInBulk)
{
    MainSquid* source = place(PIECE, 40.0f, 30.0f);
    templateReadDepth = 1;
    spawnFlaresDefault(source->getSid(), 4, 2);
    spawnAnim(30.0f, 30.0f, ANIM_EXPLOSION, 0.02f);
    spawnAnimAtSquid(source->getSid(), ANIM_SHATTER, 0.04f);
    EXPECT_EQ(live(flareType).size() + live(animType).size(), 0u);
    templateReadDepth = 0;
    spawnAnim(30.0f, 30.0f, ANIM_EXPLOSION, 0.02f);
    EXPECT_EQ(live(animType).size(), 1u);
}

TEST_F(EffectSquidTest, AnAnimPlaysItsOrientationOnceAtItsPaceThenGoes)
{
    struct Case
    {
        int orientation;
        int frames; ///< shown before it goes
    } cases[] = {{ANIM_SHATTER, ANIM_B_FRAMES}, {ANIM_EXPLOSION, ANIM_D_FRAMES}, {0, 2}, {2, 0}, {15, 0}, {40, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        spawnAnim(30.0f, 30.0f, c.orientation, 0.1f);
        std::vector<int> shown;
        for (int i = 0; i < 60; ++i)
        {
            gameFrame(0.025);
            const std::vector<MainSquid*> a = live(animType);
            if (a.empty())
                break;
            if (shown.empty() || shown.back() != a[0]->getFrame())
                shown.push_back(a[0]->getFrame());
        }
        EXPECT_EQ(live(animType).size(), 0u);
        EXPECT_EQ(countProcesses(), 0);
        ASSERT_EQ(int(shown.size()), c.frames);
        for (int k = 0; k < c.frames; ++k)
            EXPECT_EQ(shown[size_t(k)], getType(animType)->firstFrameOf[c.orientation] + k);
    }
}

// --- the influence icon ---------------------------------------------------------------

class InfluenceIconTest : public EffectSquidTest
{
protected:
    /// A piece under construction of player 2 at (40, 30), and an icon of player 2 on
    /// its tile with stacking index q, looped by a process of kind.
    InfluenceIcon* iconOnPiece(int q, int kind, float x = 39.5f, float y = 29.5f)
    {
        if (!ghost)
        {
            // 3 x 3 tiles: the icons' places lie over its footprint.
            getType(PIECE)->footX = getType(PIECE)->footY = 3;
            ghost = place(PIECE, 40.0f, 30.0f, 2);
            ghost->stateFlags |= sfABSTRACT;
        }
        InfluenceIcon* icon = static_cast<InfluenceIcon*>(place(manaboltType, x, y, 2));
        icon->setQ(q);
        new RegularProcess(kind, icon->getSid(), 0.05f);
        return icon;
    }
    MainSquid* ghost = nullptr;
};

TEST_F(InfluenceIconTest, IconsStackAboveTheirPieceLeftOfItsPosition)
{
    InfluenceIcon* first = iconOnPiece(0, InfluenceIcon::KIND_ON_PIECE);
    InfluenceIcon* second = iconOnPiece(1, InfluenceIcon::KIND_ON_PIECE);
    EXPECT_TRUE(first->stateFlags & sfOVDRAW);
    gameFrame(0.02);
    // At 40 x 16 = 640, 30 x 11 = 330: left by the frame's w + hx (4 + 2) and 16, up by
    // 16 a step, one tile back through screenToBoard.
    ScreenPos at;
    at.fromBoard(40.0f, 30.0f);
    for (InfluenceIcon* icon : {first, second})
    {
        const BoardPoint want = screenToBoard(at.x - 6 - 16, at.y - (icon->getQ() + 1) * 16);
        EXPECT_FLOAT_EQ(icon->x, want.x) << icon->getQ();
        EXPECT_FLOAT_EQ(icon->y, want.y) << icon->getQ();
        EXPECT_EQ(icon->findPiece(), ghost->getSid());
    }
    // The icons loop their frames while the piece is being built.
    std::set<int> frames;
    for (int i = 0; i < 12; ++i)
    {
        gameFrame(0.05);
        frames.insert(first->getFrame());
    }
    EXPECT_EQ(frames.size(), size_t(ICON_FRAMES));
    // A finished piece sends them away.
    ghost->stateFlags &= uint8_t(~sfABSTRACT);
    gameFrame(0.05);
    gameFrame(0.05);
    EXPECT_EQ(live(manaboltType).size(), 0u);
    EXPECT_EQ(countProcesses(), 0);
}

TEST_F(InfluenceIconTest, AnIconFindsOnlyAPieceUnderConstructionOfItsOwnerOnItsTile)
{
    struct Case
    {
        const char* what;
        int owner;
        uint8_t flags;
        bool found;
    } cases[] = {{"its owner's ghost", 2, sfABSTRACT, true},
                 {"a finished piece", 2, 0, false},
                 {"another owner's ghost", 3, sfABSTRACT, false},
                 {"an astral ghost", 2, sfABSTRACT | sfASTRAL, false}};
    for (const Case& c : cases)
    {
        MainSquid* p = place(PIECE, 40.0f, 30.0f, c.owner);
        p->stateFlags |= c.flags;
        InfluenceIcon* icon = static_cast<InfluenceIcon*>(place(manaboltType, 39.5f, 29.5f, 2));
        EXPECT_EQ(icon->findPiece() == p->getSid(), c.found) << c.what;
        EXPECT_EQ(icon->arrive(0, 0), c.found ? pathKILL : pathALREADY_DEAD) << c.what;
        EXPECT_EQ(icon->isFree(), !c.found) << c.what;
        if (!icon->isFree())
            icon->destroySquid(0);
        p->destroySquid(0);
        gameFrame(0.02);
    }
}

TEST_F(InfluenceIconTest, OnArrivalTheFlightsLoopGivesWayToTheOneOnThePiece)
{
    InfluenceIcon* icon = iconOnPiece(0, 0);
    new SharedRegularProcess(0, icon->getSid(), 0.05f);
    const int flight = findChildOfType(icon->getSid(), regularProcessType, 0, false);
    ASSERT_NE(flight, 0);
    EXPECT_EQ(icon->arrive(0, 0), pathKILL);
    gameFrame(0.02);
    const int onPiece = findChildOfType(icon->getSid(), regularProcessType, 0, false);
    ASSERT_NE(onPiece, 0);
    EXPECT_EQ(findChildOfType(icon->getSid(), regularProcessType, 1, false), 0) << "one loop";
    EXPECT_EQ(findChildOfType(icon->getSid(), sharedRegularProcessType, 0, false), 0);
    EXPECT_EQ(static_cast<RegularProcess*>(getProcessForm(onPiece)->getProcess())->kind, InfluenceIcon::KIND_ON_PIECE);
}

TEST_F(InfluenceIconTest, TheIconStandsOnItsShadowAndRepaintsBoth)
{
    for (int i = 0; i < 256; ++i)
        shadowTable[i] = uint8_t(i ^ 1);
    InfluenceIcon* icon = iconOnPiece(0, 0, 10.0f, 10.0f);
    gameFrame(0.02);
    const std::vector<uint8_t> frame = fullFrame();
    // The 4 x 4 icon (i) with its hot spot at (160, 110) and its shadow (s, the
    // background through the fixture's shadow table) 10 pixels right and below.
    const std::string expected =
        "..............\n"
        "iiii..........\n"
        "iiii..........\n"
        "iiii..........\n"
        "iiii..........\n"
        "..............\n"
        "..............\n"
        "..............\n"
        "..............\n"
        "..............\n"
        "..............\n"
        "..........ssss\n"
        "..........ssss\n"
        "..........ssss\n"
        "..........ssss\n"
        "..............\n";
    EXPECT_EQ(picture(frame, 158, 106, 14, 16, {{ICON, 'i'}, {ICON + 1, 'i'}, {shadowTable[backgroundColor], 's'}}),
              expected);
    // Moving it repaints its old shadow too.
    std::vector<uint8_t> shown;
    for (int i = 0; i < 6; ++i)
    {
        icon->depop(0);
        icon->popTo(icon->x + 0.4f, icon->y + 0.3f, 0);
        gameFrame(0.05);
        shown = nextFrame();
        ASSERT_EQ(firstDifference(shown, fullFrame()), "") << i;
    }
}

// --- sounds ---------------------------------------------------------------------------

class EffectSoundTest : public EffectSquidTest, public soundtest::SoundRig
{
protected:
    void SetUp() override
    {
        EffectSquidTest::SetUp();
        SoundRig::setUp();
        for (const char* name : {"powerup.wav", "influenceIcon.wav", "sunCannonRaiseLower5.wav"})
            wav(std::string("one/snd/") + name, 8000, 22050);
    }
    void TearDown() override
    {
        SoundRig::tearDown();
        EffectSquidTest::TearDown();
    }
};

TEST_F(EffectSoundTest, ThePowerUpSoundsAtTheMiddleFrameOfTheSecondOrientationOnly)
{
    MainSquid* source = place(PIECE, 20.0f, 20.0f);
    struct Case
    {
        int orientation;
        bool heard;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases)
    {
        stopSoundByName("powerup.wav");
        spawnFlares(source->getSid(), 1, 1, flareType, c.orientation);
        MainSquid* flare = live(flareType).at(0);
        bool heardBeforeMiddle = false, heard = false;
        for (int i = 0; i < 100 && !flare->isFree(); ++i)
        {
            const int shown = flare->getFrame() - getType(flareType)->firstFrameOf[c.orientation];
            gameFrame(0.01);
            const bool now = isSoundPlayingByName("powerup.wav");
            if (now && !heard && shown + 1 < FLARE_FRAMES / 2)
                heardBeforeMiddle = true;
            heard = heard || now;
        }
        EXPECT_EQ(heard, c.heard) << c.orientation;
        EXPECT_FALSE(heardBeforeMiddle);
    }
}

TEST_F(EffectSoundTest, TheIconChimesWhenItSetsOutAndHumsWhenItArrives)
{
    MainSquid* ghost = place(PIECE, 20.0f, 20.0f, 2);
    ghost->stateFlags |= sfABSTRACT;
    for (int kind : {InfluenceIcon::KIND_ON_PIECE, 0})
    {
        auto* icon = static_cast<InfluenceIcon*>(place(manaboltType, 19.5f, 19.5f, 2));
        new RegularProcess(kind, icon->getSid(), 0.05f);
        gameFrame(0.02);
        EXPECT_EQ(isSoundPlayingByName("influenceIcon.wav"), kind == 0) << "only an icon that sets out";
        EXPECT_FALSE(isSoundPlayingByName("sunCannonRaiseLower5.wav"));
        if (kind == 0)
        {
            icon->arrive(0, 0);
            EXPECT_TRUE(isSoundPlayingByName("sunCannonRaiseLower5.wav"));
        }
        icon->destroySquid(0);
    }
}

} // namespace
