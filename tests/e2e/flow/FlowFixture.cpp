// FlowFixture: the level files it writes, the game it starts and the player's taps and drags.
#include "FlowFixture.hpp"

#include "support/TestAssets.hpp"

#include <SDL_ttf.h>
#include <cmath>
#include <nlohmann/json.hpp>

#include <fstream>

namespace flowtest {

// Builds a private world for one test: its own asset folder and preference file, a recording host
// and audio output, a fixed clock and a fixed random seed. The preferences must be open before
// resetGlobals(), which otherwise skips the stored current levels.
void FlowFixture::SetUp() {
    auto assets = testsupport::makeTestAssets("flow-test", fs::path(GAME_SOURCE_DIR) / "assets");
    base_ = assets.base;
    shipped_ = assets.shipped;
    writeLevels();
    engine::Resources::setRoot((base_ / "assets").string());
    engine::Prefs::open((base_ / "prefs.db").string());

    auto recording = std::make_unique<FlowHost>();
    // The engine takes ownership in the next line; the fixture keeps a plain pointer for its
    // checks, valid until TearDown() replaces the host. The audio output is handled the same way.
    host = recording.get();
    engine::setCurrentHost(std::move(recording));
    // The inbox is shared by the whole process, so messages left from an earlier test are thrown
    // away before the game can read them.
    engine::HostInbox::drain();
    auto out = std::make_unique<engine::NullAudioOutput>();
    audio = out.get();
    engine::setAudioOutput(std::move(out));

    engine::Clock::setNow(engine::Clock::date(kToday[0], kToday[1], kToday[2], 10, 0, 0));
    engine::Clock::setSystemLanguage(std::string("English"));
    engine::Random::seed(11);
    resetGlobals();
    // Signed in today: the menu makes no sign-in offer unless a test asks for one.
    GameDataManager::instance().setLastSignedDate("20240517");
}

void FlowFixture::TearDown() {
    // The driver goes first, so the running game is gone before the host, audio and preferences it
    // uses are taken away.
    driver.reset();
    engine::setCurrentHost(nullptr);
    engine::setAudioOutput(nullptr);
    engine::HostInbox::drain();
    // With the store closed, the resetGlobals() below resets only the plain globals and leaves the
    // level cache to the next SetUp().
    engine::Prefs::close();
    engine::Resources::setRoot(shipped_.string());
    engine::Clock::setNow(std::nullopt);
    engine::Clock::setSystemLanguage(std::nullopt);
    resetGlobals();
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    fs::remove_all(base_, ec);
}

void FlowFixture::resetGlobals() {
    Common::NO_AD = false;
    Common::gState = GameState::eReady;
    Common::isGeniusLevel = false;
    auto& gdm = GameDataManager::instance();
    gdm.isStartChallenge = false;
    gdm.isEnglish = true;
    gdm.showInterstitialAd = 0;
    gdm.passedLevel = -1;
    // The current-level cache outlives a preference file; point it at the fresh one.
    if (engine::Prefs::isOpen())
        for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
            // setCurLevel2() works on the mode held in Common::gameStage, so both modes are
            // selected in turn; the line after the loop puts normal mode back.
            Common::gameStage = stage;
            gdm.setCurLevel2(0);
        }
    Common::gameStage = GameStage::eEasy;
}

void FlowFixture::writeAsset(const std::string& relative, const std::string& content) {
    fs::path path = base_ / "assets" / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file can be read as soon as the method returns.
    std::ofstream(path, std::ios::binary) << content;
}

namespace {

// Rows of three cells, each row one piece.
std::pair<std::string, nlohmann::json> rowsLevel(int rows) {
    // Two rows give the map "111,", "111," on separate lines and two pieces, at r 0 and r 1, both
    // at c 0.
    std::string map;
    nlohmann::json pieces = nlohmann::json::array();
    for (int r = 0; r < rows; ++r) {
        map += "111,\n";
        pieces.push_back({{"r", r}, {"c", 0}, {"str", "111"}});
    }
    return {map, pieces};
}

} // namespace

// Writes a mode's two files in step: the block after "---lv3---" in the map and entry 3 of the
// JSON array describe the same level.
void FlowFixture::writeMode(const char* mapName, const char* tilesName, int count) {
    std::string map;
    nlohmann::json tiles = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        // The first normal level has two pieces, so the guide has a second step.
        auto [rows, pieces] = rowsLevel(i == 0 ? 2 : 1);
        map += "---lv" + std::to_string(i) + "---\n" + rows;
        tiles.push_back(pieces);
    }
    // A closing header, one past the last level, ends the last block as the other blocks are
    // ended: 90 levels run from lv0 to lv89, followed by lv90.
    map += "---lv" + std::to_string(count) + "---\n";
    writeAsset(std::string("LevelData/") + mapName + ".txt", map);
    writeAsset(std::string("LevelData/") + tilesName + ".json", tiles.dump());
}

void FlowFixture::writeLevels() {
    writeMode("levelsmap", "tiles", 90);
    // Expert levels run from index 0 to 20, which covers the highest expert level the daily
    // challenge tests accept.
    writeMode("hardlevelmap", "hardtiles", 21);
    auto svg = [](int w, int h, const char* fill) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>";
    };
    for (int level : Common::GENIUS_LEVEL_ARRAY) {
        // The array holds indexes from zero and the file names count from one, so index 9 would be
        // written as "10-1.svg".
        const std::string n = std::to_string(level + 1);
        writeAsset("GeniusImages/" + n + "-1.svg", svg(700, 71, "#3a7"));
        // Ten columns across the 700 wide picture make cells 70 wide; the second picture, 210
        // wide, spans three of them.
        writeAsset("GeniusImages/" + n + "-1.sheet.json", R"({"columns": 10, "rows": 1, "count": 10})");
        writeAsset("GeniusImages/" + n + "-2.svg", svg(210, 71, "#7a3"));
    }
}

void FlowFixture::start(const char* scene, int width, int height) {
    driver = std::make_unique<engine::TestDriver>(width, height);
    GameStart start;
    start.scene = scene;
    ASSERT_TRUE(startGame(driver->engine(), std::move(start)));
}

void FlowFixture::startAtMenu(int width, int height) {
    start("MainScene", width, height);
    GameDataManager::instance().loadGameLevelData();
    BridgeManager::initAds();
    driver->step(2);
    // Binding comes last because the GameManager is looked up in the started scene. A test that
    // drops the driver and calls startAtMenu() again gets fresh pointers here.
    bindScene();
}

void FlowFixture::bindScene() {
    gm = GameManager::instance();
    ASSERT_NE(gm, nullptr);
    board = gm->gameCtrl();
    ASSERT_NE(board, nullptr);
}

std::string FlowFixture::textOf(const std::string& path) const {
    Node* n = find(path);
    auto* t = n ? n->getComponent<engine::Text>() : nullptr;
    // A missing node or text gives a message with the path instead of a crash, so a failed
    // comparison says which node was wrong.
    return t ? t->text() : std::string("<no text at " + path + ">");
}

float FlowFixture::textWidthOnScreen(const std::string& path) const {
    Node* n = find(path);
    auto* t = n ? n->getComponent<engine::Text>() : nullptr;
    if (!t || !t->font || n->size().y <= 0.f)
        return -1.f;
    // The window's renderer sets a text at the pixel size it is seen at, from the font's file.
    const float pixelsPerUnit = driver->screenRect(n).height / n->size().y;
    // A box 50 units high seen 100 pixels high gives 2 pixels per unit, so font size 30 is
    // measured at 60. The check above keeps a box without height out of the division.
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(t->fontSize) * pixelsPerUnit));
    if (!TTF_WasInit() && TTF_Init() != 0)
        return -1.f;
    TTF_Font* font = TTF_OpenFont(t->font->filePath.c_str(), pixelSize);
    if (!font)
        return -1.f;
    int w = 0, h = 0;
    const int failed = TTF_SizeUTF8(font, t->text().c_str(), &w, &h);
    TTF_CloseFont(font);
    return failed ? -1.f : static_cast<float>(w);
}

void FlowFixture::tap(Node* n) {
    ASSERT_NE(n, nullptr);
    // Tapping a hidden node would press whatever lies at that spot, so the test stops here
    // instead.
    ASSERT_TRUE(n->activeInHierarchy()) << n->path() << " is not showing";
    driver->tap(driver->screenCenter(n));
}

// Drags the pieces home slot by slot, as a player would: press, wait for the lift, carry, release.
// The target comes from the piece's own resultRow and resultCol.
void FlowFixture::solveLevel() {
    ASSERT_FALSE(board->levelRejected());
    const size_t count = board->_tileGroupArray.size();
    ASSERT_GT(count, 0u);
    for (size_t k = 0; k < count; ++k) {
        Node* slot = board->_tileGroupArray[k];
        Node* group = slot->find("Group");
        ASSERT_NE(group, nullptr) << "slot " << k << " is empty";
        auto* piece = group->getComponent<TileGroupCtrl>();
        const Vec2 lift = driver->screenPosition(slot);
        driver->press(lift);
        driver->step();
        driver->stepUntil([&] { return board->_touchedTileGroup != nullptr; }, 30);
        ASSERT_EQ(board->_touchedTileGroup, group) << "slot " << k << " was not lifted";
        // A small move first, so that the offset below is measured on a piece already being
        // dragged.
        movePointer(lift + Vec2(0.f, 30.f), 1);
        // The first tile's offset from the finger, read on screen, puts it on its cell.
        TileCtrl* first = nullptr;
        for (TileCtrl* t : piece->tiles())
            if (!t->isBlank) {
                first = t;
                break;
            }
        ASSERT_NE(first, nullptr);
        const Vec2 offset = driver->screenPosition(first->node()) - engine::Input::pointerPosition();
        // With the finger at (400, 300) and the tile at (370, 420) the offset is (-30, 120). For a
        // cell at (500, 900) the finger must go to (530, 780), which brings the tile onto the
        // cell.
        const Vec2 target = cellScreen(piece->resultRow + first->row, piece->resultCol + first->col) - offset;
        movePointer(target, 4);
        driver->step();
        driver->release(target);
        driver->step(3);
    }
}

void FlowFixture::movePointer(Vec2 to, int frames) {
    const Vec2 from = engine::Input::pointerPosition();
    for (int i = 1; i <= frames; ++i) {
        // The start is read once, so the steps are even: from 100 to 200 in 4 frames goes 125,
        // 150, 175, 200 and ends exactly on the target.
        driver->move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        driver->step();
    }
}

Vec2 FlowFixture::cellScreen(int r, int c) const {
    std::vector<TileCtrl*> tiles;
    for (auto& child : board->playBoard->children())
        if (auto* t = child->getComponent<TileCtrl>())
            tiles.push_back(t);
    // A tile already on the wanted cell gives its own centre; otherwise the place is counted from
    // the first tile, taking cells to be of equal size without gaps.
    if (!tiles.empty()) {
        TileCtrl* ref = tiles.front();
        for (TileCtrl* t : tiles)
            if (t->row == r && t->col == c)
                return driver->screenCenter(t->node());
        engine::Rect rect = driver->screenRect(ref->node());
        // Rows count downwards while y grows upwards, hence the minus. From a 50 by 50 tile at row
        // 0, column 0, centred on (100, 500), row 1, column 2 lies at (200, 450).
        return {rect.center().x + static_cast<float>(c - ref->col) * rect.width,
                rect.center().y - static_cast<float>(r - ref->row) * rect.height};
    }
    const int rows = static_cast<int>(board->_mapInfoArray.size());
    const int cols = rows ? static_cast<int>(board->_mapInfoArray[0].size()) : 1;
    engine::Rect picture = driver->screenRect(board->playBoard);
    const float cw = picture.width / static_cast<float>(cols), ch = picture.height / static_cast<float>(rows);
    // An empty board is divided by the map's rows and columns, with row 0 at the top. For two rows
    // in a picture from y 100 to 300 the centres are at 250 and 150.
    return {picture.x + (static_cast<float>(c) + 0.5f) * cw,
            picture.y + picture.height - (static_cast<float>(r) + 0.5f) * ch};
}

Node* FlowFixture::winLevel() {
    solveLevel();
    Node* dial = nullptr;
    // The condition also stores the dial it finds. If none comes within the limit, null is
    // returned after a recorded failure, so callers check the result.
    driver->stepUntil([&] { return (dial = overlay("DashboardView")) != nullptr; }, 200);
    EXPECT_NE(dial, nullptr) << "no win dial after the level";
    driver->step(); // the dial starts
    return dial;
}

bool FlowFixture::hasEvent(const Event& e) const {
    for (auto& x : events())
        if (x == e)
            return true;
    return false;
}

std::vector<std::string> FlowFixture::toasts() const {
    std::vector<std::string> out;
    // Calls are kept in order with repeats, so a test can count toasts; a call whose first
    // argument is not a string is passed over.
    for (auto& c : host->callsOf("showTips"))
        if (!c.args.empty())
            if (auto* s = std::get_if<std::string>(&c.args[0]))
                out.push_back(*s);
    return out;
}

size_t FlowFixture::clicks() const {
    size_t n = 0;
    // The comparison adds one for the click sound and nothing for other clips.
    for (auto& r : audio->requestsOf(engine::NullAudioOutput::Request::Kind::Play))
        n += r.clip == "sounds/click";
    return n;
}

} // namespace flowtest
