// BoardFixture: the level files it writes, the game it starts and the player's gestures.
#include "BoardFixture.hpp"

#include "support/TestAssets.hpp"

#include <nlohmann/json.hpp>

#include <fstream>

namespace boardtest {

// Writes small level files into a temporary asset tree, runs the real game on them in a headless
// engine and plays it through pointer gestures. Asset files must be written before startGame,
// which loads the level data and sets the manager and board pointers the later helpers
// dereference. The gestures build on each other: a drop lifts the piece, a lift first scrolls the
// tray, and each measures positions on screen and steps frames. Much game state is global, so it
// is reset both before and after a test.
std::string mapText(const std::vector<TestLevel>& levels) {
    std::string out;
    for (size_t i = 0; i < levels.size(); ++i) {
        out += "---lv" + std::to_string(i) + "---\n";
        for (auto& row : levels[i].rows)
            out += row + ",\n";
    }
    // Two levels give the markers lv0, lv1 and then a bare lv2 that closes the second level's
    // rows.
    out += "---lv" + std::to_string(levels.size()) + "---\n";
    return out;
}

// A level's place in the outer array is its number, so a level without pieces still adds an empty
// array and later levels stay in step with the map markers.
std::string piecesText(const std::vector<TestLevel>& levels) {
    nlohmann::json doc = nlohmann::json::array();
    for (auto& level : levels) {
        nlohmann::json pieces = nlohmann::json::array();
        for (auto& p : level.pieces)
            pieces.push_back({{"r", p.row}, {"c", p.col}, {"str", p.str}});
        doc.push_back(pieces);
    }
    return doc.dump();
}

// rowsLevel(2) gives two "111" rows and one piece for each, solved at (0, 0) and (1, 0).
TestLevel rowsLevel(int rows) {
    TestLevel level;
    for (int r = 0; r < rows; ++r) {
        level.rows.push_back("111");
        level.pieces.push_back({r, 0, "111"});
    }
    return level;
}

void BoardFixture::SetUp() {
    auto assets = testsupport::makeTestAssets("board-test", fs::path(GAME_SOURCE_DIR) / "assets");
    base_ = assets.base;
    shipped_ = assets.shipped;
    engine::Resources::setRoot((base_ / "assets").string());
    engine::Prefs::open((base_ / "prefs.db").string());

    auto recording = std::make_unique<engine::RecordingHost>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty and hands
    // ownership to the engine.
    host = recording.get();
    engine::setCurrentHost(std::move(recording));
    engine::HostInbox::drain();
    auto output = std::make_unique<engine::NullAudioOutput>();
    audio = output.get();
    engine::setAudioOutput(std::move(output));

    Common::NO_AD = false;
    Common::gState = GameState::eReady;
    Common::gameStage = GameStage::eEasy;
    Common::isGeniusLevel = false;
    auto& gdm = GameDataManager::instance();
    gdm.isStartChallenge = false;
    gdm.passedLevel = -1;
    // The current-level cache outlives a preference file; point it at the fresh one.
    for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
        // The setter takes no stage, so the stage is selected through the global first; the loop
        // ends on hard, hence the reset to easy below it.
        Common::gameStage = stage;
        gdm.setCurLevel2(0);
    }
    Common::gameStage = GameStage::eEasy;
    engine::Random::seed(7);
}

void BoardFixture::TearDown() {
    // The driver goes first, while the host, audio output and preferences it was started with are
    // still in place.
    driver.reset();
    engine::setCurrentHost(nullptr);
    engine::setAudioOutput(nullptr);
    engine::HostInbox::drain();
    engine::Prefs::close();
    engine::Resources::setRoot(shipped_.string());
    Common::gameStage = GameStage::eEasy;
    Common::gState = GameState::eReady;
    Common::isGeniusLevel = false;
    GameDataManager::instance().isStartChallenge = false;
    GameDataManager::instance().passedLevel = -1;
    // With an error code, a failed removal cannot throw out of the teardown.
    std::error_code ec;
    fs::remove_all(base_, ec);
}

void BoardFixture::writeAsset(const std::string& relative, const std::string& content) {
    fs::path path = base_ / "assets" / relative;
    // An ofstream does not create missing folders.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The expert list is taken by value so that the default level can be added without touching the
// caller's.
void BoardFixture::useLevels(const std::vector<TestLevel>& normal, std::vector<TestLevel> expert) {
    if (expert.empty())
        expert.push_back(rowsLevel(2));
    writeAsset("LevelData/levelsmap.txt", mapText(normal));
    writeAsset("LevelData/tiles.json", piecesText(normal));
    writeAsset("LevelData/hardlevelmap.txt", mapText(expert));
    writeAsset("LevelData/hardtiles.json", piecesText(expert));
}

// The sheet is always ten cells of 70 x 71 wide, while the whole picture follows the board. For
// example, (2, 2, 3, 13) writes a 700 x 142 sheet with 13 cells and a 210 x 142 picture.
void BoardFixture::writePicture(int levelNumber, int rows, int cols, int count) {
    std::string n = std::to_string(levelNumber);
    auto svg = [](int w, int h, const char* fill) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>";
    };
    writeAsset("GeniusImages/" + n + "-1.svg", svg(700, 71 * rows, "#3a7"));
    writeAsset("GeniusImages/" + n + "-1.sheet.json", "{\"columns\": 10, \"rows\": " + std::to_string(rows) +
                                                          ", \"count\": " + std::to_string(count) + "}");
    writeAsset("GeniusImages/" + n + "-2.svg", svg(70 * cols, 71 * rows, "#7a3"));
}

void BoardFixture::useShippedLevels() {
    // Linking throws if the name already exists, so use this instead of useLevels and
    // writePicture, not after them. Removing the temporary tree deletes the links and not the
    // shipped files.
    for (const char* dir : {"LevelData", "GeniusImages"})
        if (fs::exists(shipped_ / dir))
            fs::create_directory_symlink(shipped_ / dir, base_ / "assets" / dir);
}

void BoardFixture::startGame(int width, int height) {
    GameDataManager::instance().loadGameLevelData();
    driver = std::make_unique<engine::TestDriver>(width, height);
    GameStart start;
    start.scene = "GameScene";
    ASSERT_TRUE(::startGame(driver->engine(), std::move(start)));
    driver->step();
    BridgeManager::initAds();
    gm = GameManager::instance();
    ASSERT_NE(gm, nullptr);
    board = gm->gameCtrl();
    ASSERT_NE(board, nullptr);
}

void BoardFixture::playLevel(GameStage stage, int level) {
    Common::gameStage = stage;
    GameDataManager::instance().setCurLevel2(level);
    gm->showGameView();
    driver->step(2); // the tray lays its slots out
}

// A piece changes parent as it is played, so it is looked for in its slot, then in the hand, then
// on the board. Outside the slot, bottomIndex ties it to its slot.
TileGroupCtrl* BoardFixture::pieceOfSlot(size_t k) const {
    Node* group = slot(k)->find("Group");
    if (group)
        return group->getComponent<TileGroupCtrl>();
    // A held piece is drawn above the board, outside it.
    if (Node* held = board->_touchedTileGroup)
        if (auto* g = held->getComponent<TileGroupCtrl>(); g && g->bottomIndex == static_cast<int>(k))
            return g;
    // The landing shadow also carries a TileGroupCtrl and must not be taken for the piece.
    for (auto& child : board->playBoard->children())
        if (auto* g = child->getComponent<TileGroupCtrl>();
            g && g->bottomIndex == static_cast<int>(k) && child.get() != board->_tileGroupShadow)
            return g;
    return nullptr;
}

size_t BoardFixture::slotWithSolution(int row, int col, const std::string& str) const {
    // The lowest matching slot wins when several pieces share a solution position.
    for (size_t k = 0; k < board->_tileGroupArray.size(); ++k) {
        TileGroupCtrl* g = pieceOfSlot(k);
        if (g && g->resultRow == row && g->resultCol == col && (str.empty() || g->tiles().size() > 0))
            return k;
    }
    // This failure does not stop the test, which carries on with slot 0.
    ADD_FAILURE() << "no piece solves at " << row << "," << col;
    return 0;
}

// Only direct children of the board count, so tiles nested under a placed piece are left out.
std::vector<TileCtrl*> BoardFixture::boardTiles() const {
    std::vector<TileCtrl*> out;
    for (auto& child : board->playBoard->children())
        if (auto* t = child->getComponent<TileCtrl>())
            out.push_back(t);
    return out;
}

Vec2 BoardFixture::cellScreen(int r, int c) const {
    auto tiles = boardTiles();
    if (!tiles.empty()) {
        for (TileCtrl* t : tiles)
            if (t->row == r && t->col == c)
                return driver->screenCenter(t->node());
        // Screen y grows upwards while rows grow downwards. From a 70 x 71 tile (1, 1) centred at
        // (300, 800), cell (0, 2) is at (370, 871). Cells outside the map work too, which lets a
        // test drop a piece off the board.
        TileCtrl* ref = tiles.front();
        engine::Rect rect = driver->screenRect(ref->node());
        Vec2 at = rect.center();
        return {at.x + static_cast<float>(c - ref->col) * rect.width,
                at.y - static_cast<float>(r - ref->row) * rect.height};
    }
    engine::Rect picture = driver->screenRect(board->playBoard);
    // A 210 x 142 picture of 3 columns and 2 rows puts the centre of cell (0, 0) 35 from its left
    // edge and 106.5 above its bottom.
    float cw = picture.width / static_cast<float>(cols()), ch = picture.height / static_cast<float>(rows());
    return {picture.x + (static_cast<float>(c) + 0.5f) * cw,
            picture.y + picture.height - (static_cast<float>(r) + 0.5f) * ch};
}

bool BoardFixture::bringIntoView(size_t k) {
    Node* viewport = board->bottomBoardContentTransform->parent();
    engine::ScrollRect* scroll = board->trayScroll();
    for (int attempt = 0; attempt < 12; ++attempt) {
        engine::Rect view = driver->screenRect(viewport);
        engine::Rect s = driver->screenRect(slot(k));
        if (s.x >= view.x - 0.5f && s.x + s.width <= view.x + view.width + 0.5f)
            return true;
        // The swipe is centred on the view and capped at 0.7 of its width, so both ends stay
        // inside. In a view 600 wide, a slot 900 too far right gives a move of -420, from 210
        // right of the middle to 210 left of it; the next attempt covers the rest.
        float want = (view.x + view.width * 0.5f) - (s.x + s.width * 0.5f);
        float dx = std::clamp(want, -view.width * 0.7f, view.width * 0.7f);
        Vec2 from{view.x + view.width * 0.5f - dx * 0.5f, view.y + view.height * 0.5f};
        driver->press(from);
        driver->step();
        const int moves = 8;
        for (int i = 1; i <= moves; ++i) {
            driver->move(from + Vec2(dx * static_cast<float>(i) / moves, 0.f));
            driver->step();
        }
        driver->step(8);
        driver->release(from + Vec2(dx, 0.f));
        driver->step();
        // The slot is measured again only once the tray has settled, or after 300 frames at most.
        driver->stepUntil(
            [&] { return !scroll || (!scroll->isDragging() && glm::length(scroll->velocity()) < 0.5f); },
            300);
        driver->step(2);
    }
    return false;
}

bool BoardFixture::lift(size_t k) {
    if (!bringIntoView(k))
        return false;
    // dropAt starts its drag from this point. The pointer stays down on return, even when the lift
    // fails, so the caller has to release it.
    liftPoint_ = screenOf(slot(k));
    driver->press(liftPoint_);
    driver->step();
    driver->stepUntil([&] { return board->_touchedTileGroup != nullptr; }, 30);
    // Lifting some other piece counts as a failure.
    return board->_touchedTileGroup != nullptr && board->_touchedTileGroup == pieceNode(k);
}

void BoardFixture::dragPointer(Vec2 to, int frames) {
    Vec2 from = engine::Input::pointerPosition();
    for (int i = 1; i <= frames; ++i) {
        // The last step lands exactly on the target: four frames cover a quarter of the way each.
        driver->move(from + (to - from) * (static_cast<float>(i) / frames));
        driver->step();
    }
}

Vec2 BoardFixture::pointerFor(size_t k, int anchorRow, int anchorCol) {
    Node* piece = pieceNode(k);
    TileGroupCtrl* g = pieceOfSlot(k);
    for (TileCtrl* t : g->tiles()) {
        if (t->isBlank)
            continue;
        // The offset is read from the piece as drawn now, so it must already be held and following
        // the pointer.
        Vec2 offset = screenOf(t->node()) - engine::Input::pointerPosition();
        (void)piece;
        // The tile's own layout place is added to the anchor: for "011" anchored at (1, 0), the
        // first solid tile is at (0, 1) and is aimed at cell (1, 1).
        return cellScreen(anchorRow + t->row, anchorCol + t->col) - offset;
    }
    return engine::Input::pointerPosition();
}

bool BoardFixture::dropAt(size_t k, int anchorRow, int anchorCol) {
    if (!lift(k))
        return false;
    // A short first move makes the piece follow the pointer before its offset is measured.
    dragPointer(liftPoint_ + Vec2(0.f, 30.f), 1);
    Vec2 target = pointerFor(k, anchorRow, anchorCol);
    dragPointer(target, 4);
    driver->step();
    driver->release(target);
    driver->step();
    // The tray closes up behind a placed piece in the next frame.
    driver->step(2);
    // True means the gesture was carried out, not that the board accepted the piece; tests of
    // refused drops rely on this.
    return true;
}

// Matches on the location alone, whatever the event's name and type, whereas hasEvent needs all
// three to agree.
size_t BoardFixture::countEvent(const std::string& location) const {
    size_t n = 0;
    for (auto& e : events())
        n += e.location == location;
    return n;
}

bool BoardFixture::hasEvent(const std::string& name, const std::string& location,
                            const std::string& type) const {
    for (auto& e : events())
        if (e == Event{name, location, type})
            return true;
    return false;
}

} // namespace boardtest
