/// @file The temple with the data set's own pictures and fort palette, drawn into the
/// 8-bit buffer and written as "testrun/pieces/temple.ppm" of the build for a person to
/// look at: a dais at its third station with a rune building and a priest bound on its
/// altar, a level-2 dais with its altar glowing under the upgrade's light, and a level-1
/// dais burning with its altar.
#include "ui/dataset_harness.h"

#include "core/Kernel.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/altar.h"
#include "pieces/dais.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/unit.h"

using namespace uitest;

namespace
{

class TempleGallery : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        registerWorldSquidClasses();
        initKernel();
        initPlayers();
        initSquids(0);
        SquidHash::init();
        server = boss = 1;
        inSingle = 1; // the dais keeps the frame it is given
    }
    void TearDown() override
    {
        initKernel();
        initSquids(0);
        SquidHash::init();
        initPlayers();
        server = boss = inSingle = 0;
        DataSetHarness::TearDown();
    }
    static MainSquid* piece(int typeNum, float x, float y, int frame, int owner = 1)
    {
        MainSquid* m = createSquid(typeNum, allocSERVER)->asMainSquid();
        m->frame = static_cast<uint8_t>(frame);
        m->setOwner(owner);
        m->setHitPoints(m->getMaxHitPoints());
        m->popTo(x, y, 0);
        return m;
    }
    /// Pixels inside the squid's picture rectangle (its art rectangle) that differ from
    /// the background.
    static int drawnAround(const MainSquid& m)
    {
        const BoardRect r = m.getRiftType()->getArtRect(m.getPos());
        int n = 0;
        for (int y = int(r.y0 * 11); y < int(r.y1 * 11) + 11 && y < SCREEN_HEIGHT; ++y)
            for (int x = int(r.x0 * 16); x < int(r.x1 * 16) + 16 && x < SCREEN_WIDTH; ++x)
                n += x >= 0 && y >= 0 && pixel(x, y) != BACKGROUND;
        return n;
    }
};

TEST_F(TempleGallery, TheDaisesAsAPlayerSeesThem)
{
    ASSERT_NE(getType(daisType)->shapes, nullptr);
    ASSERT_NE(getType(daisExtraFramesType)->shapes, nullptr);

    // At the third station: two runes done, the third building beside its spot.
    Dais* ritual = getDais(piece(daisType, 8.0f, 12.0f, daisLevelBaseFrame(1) + 2 * DAIS_STAGE_FRAMES + 4)->getSid());
    ASSERT_NE(ritual, nullptr);
    Altar* bound = getAltar(ritual->findAltarHere());
    ASSERT_NE(bound, nullptr);
    setSpecialFrame(bound->getSid(), ALTAR_PRIEST_FRAME);
    const BoardCoord spot = ritual->stationSpot(2);
    MainSquid* rune = piece(runeType, spot.x, spot.y, 2);
    const BoardCoord stand = ritual->standingPlace(2);
    MainSquid* priest = piece(priestType, stand.x, stand.y, getType(priestType)->specialFrames.at(2));

    // Level 2 under the upgrade's light, its altar glowing.
    Dais* rising = getDais(piece(daisType, 20.0f, 12.0f, daisLevelBaseFrame(2))->getSid());
    ASSERT_NE(rising, nullptr);
    setSpecialFrame(rising->findAltarHere(), ALTAR_GLOWING_FRAME);

    // Level 1 burning with its altar.
    Dais* burning = getDais(piece(daisType, 32.0f, 12.0f, daisLevelBaseFrame(1))->getSid());
    ASSERT_NE(burning, nullptr);
    burning->showBurnFrame(1);
    setSpecialFrame(burning->findAltarHere(), ALTAR_BURNING_FRAME);
    EXPECT_EQ(burning->getOrientationIndex(), DAIS_BURNING_LEVEL1_INDEX);

    fullFrame();
    writeScreen("pieces", "temple");
    for (const MainSquid* m : {static_cast<MainSquid*>(ritual), static_cast<MainSquid*>(rising),
                               static_cast<MainSquid*>(burning), rune, priest})
        EXPECT_GT(drawnAround(*m), 20) << m->getTypeName();
}

} // namespace
