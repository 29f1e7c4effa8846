// GameDataManager's level holder: the four files through the resource loader, the current mode's
// pair, and modes or files without usable data.
#include "progress/GameDataManager.hpp"

#include "ProgressFixture.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

namespace {

class LevelDataTest : public ProgressFixture {
protected:
    // A level's rows lie between its own marker and the next one, so the last marker only closes
    // the level before it. The normal map file thus holds two levels and the expert one a single
    // level.
    void writeLevels() {
        writeAsset("LevelData/levelsmap.txt", "\n\n---lv0---\n11,\n12,\n---lv1---\n101,\n---lv2---\n\n");
        // This file ends its lines with a carriage return and a line feed; neither may show up in
        // the matrix.
        writeAsset("LevelData/hardlevelmap.txt", "---lv0---\r\n0110,\r\n1111,\r\n---lv1---\r\n");
        // The outer array is indexed by level and each inner one lists that level's pieces. The
        // blanks around the JSON must not matter.
        writeAsset("LevelData/tiles.json", R"(  [[{"r":0,"c":0,"str":"100,100"},{"r":0,"c":1,"str":"100"}],
                                                [{"r":0,"c":0,"str":"101"}]]  )");
        writeAsset("LevelData/hardtiles.json",
                   R"([[{"r":0,"c":1,"str":"110,111"},{"r":1,"c":0,"str":"100"}]])");
    }
    GameDataManager store;
};

// All four files are loaded by one call, so changing the mode afterwards needs no second load; the
// getters pick the pair at the time of the call. The row "12," becomes {1, 2}.
TEST_F(LevelDataTest, EachModeReadsItsOwnPair) {
    writeLevels();
    store.loadGameLevelData();
    EXPECT_EQ(store.getMapByLevel(0), (MapMatrix{{1, 1}, {1, 2}}));
    EXPECT_EQ(store.getMapByLevel(1), (MapMatrix{{1, 0, 1}}));
    EXPECT_EQ(store.getTilesByLevel(1), (std::vector<TileDataItem>{{0, 0, "101"}}));
    Common::gameStage = GameStage::eHard;
    EXPECT_EQ(store.getMapByLevel(0), (MapMatrix{{0, 1, 1, 0}, {1, 1, 1, 1}}));
    EXPECT_EQ(store.getTilesByLevel(0), (std::vector<TileDataItem>{{0, 1, "110,111"}, {1, 0, "100"}}));
}

// A caller may change what it receives, since the getters hand out values of its own. If they
// shared the loaded data, an altered cell or a removed piece would still be gone on the next read.
TEST_F(LevelDataTest, TwoCallsGiveIndependentResults) {
    writeLevels();
    store.loadGameLevelData();
    auto map = store.getMapByLevel(0);
    auto tiles = store.getTilesByLevel(0);
    ASSERT_TRUE(map && tiles);
    (*map)[0][0] = 3;
    tiles->erase(tiles->begin());
    EXPECT_EQ(store.getMapByLevel(0), (MapMatrix{{1, 1}, {1, 2}}));
    EXPECT_EQ(store.getTilesByLevel(0)->size(), 2u);
}

// Loading has succeeded here, so the empty results come from the mode alone. The message names it
// by its enumerator.
TEST_F(LevelDataTest, PicturePieceModeHasNoLevelData) {
    writeLevels();
    store.loadGameLevelData();
    Common::gameStage = GameStage::eQiQiaoBan;
    engine::Log::Capture log;
    EXPECT_FALSE(store.getMapByLevel(0));
    EXPECT_FALSE(store.getTilesByLevel(0));
    EXPECT_TRUE(log.contains("no level data for mode eQiQiaoBan"));
}

TEST_F(LevelDataTest, NothingIsServedBeforeLoading) {
    engine::Log::Capture log;
    EXPECT_FALSE(store.getMapByLevel(0));
    EXPECT_FALSE(store.getTilesByLevel(0));
    // Each of the two getters reports for itself, which makes two messages.
    EXPECT_EQ(log.count("no level data"), 2u);
}

// Index 2 fails differently in the two files. The pieces array has only indexes 0 and 1, while the
// map does have a marker for level 2 but no ---lv3--- to close it.
TEST_F(LevelDataTest, LevelPastThePiecesArrayIsReported) {
    writeLevels();
    store.loadGameLevelData();
    engine::Log::Capture log;
    EXPECT_FALSE(store.getTilesByLevel(2));
    EXPECT_TRUE(log.contains("level index 2 is past the pieces array of 2 levels"));
    EXPECT_FALSE(store.getMapByLevel(2));
    EXPECT_TRUE(log.contains("no marker ---lv3---"));
}

// The expert files are never written, and loading carries on past them: each is reported by its
// own path and the normal mode stays playable.
TEST_F(LevelDataTest, MissingFileLeavesOnlyItsModeWithoutLevels) {
    writeAsset("LevelData/levelsmap.txt", "---lv0---\n11,\n---lv1---\n");
    writeAsset("LevelData/tiles.json", R"([[{"r":0,"c":0,"str":"110"}]])");
    engine::Log::Capture log;
    store.loadGameLevelData();
    EXPECT_TRUE(log.contains("LevelData/hardlevelmap is missing"));
    EXPECT_TRUE(log.contains("LevelData/hardtiles is missing"));
    EXPECT_EQ(store.getMapByLevel(0), (MapMatrix{{1, 1}}));
    Common::gameStage = GameStage::eHard;
    EXPECT_FALSE(store.getMapByLevel(0));
    EXPECT_FALSE(store.getTilesByLevel(0));
}

TEST_F(LevelDataTest, UnparsablePiecesFileIsReportedAndYieldsNoPieces) {
    writeLevels();
    // The closing bracket of the outer array is left out, so the text breaks off in mid-array. The
    // map of the same mode is still served, since the two files are handled separately.
    writeAsset("LevelData/tiles.json", R"([[{"r":0,"c":0,"str":"110"}],)");
    engine::Log::Capture log;
    store.loadGameLevelData();
    EXPECT_TRUE(log.contains("LevelData/tiles is not valid JSON"));
    EXPECT_FALSE(store.getTilesByLevel(0));
    EXPECT_TRUE(store.getMapByLevel(0));
}

TEST_F(LevelDataTest, LoadingAgainReplacesTheData) {
    writeLevels();
    store.loadGameLevelData();
    writeAsset("LevelData/levelsmap.txt", "---lv0---\n2,\n---lv1---\n");
    // The resource loader keeps what it has read, so without this the second load could be given
    // the old text.
    engine::Resources::clearCache();
    store.loadGameLevelData();
    EXPECT_EQ(store.getMapByLevel(0), (MapMatrix{{2}}));
}

} // namespace
