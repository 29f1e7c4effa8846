// GameCtrl: building a level, the drag-and-drop of pieces, hints, retry, the guide and the win.
#include "board/GameCtrl.hpp"

#include "engine/ui/EventSystem.hpp"

#include "board/GuideOutline.hpp"
#include "board/LevelStart.hpp"
#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "board/TileType.hpp"
#include "bridge/BridgeManager.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Heap.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "presentation/DOUtils.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"
#include "progress/TileDataItem.hpp"

#include <cmath>

using engine::Camera;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kHintShakeSeconds = 60.f;
constexpr float kHintFlightSeconds = 0.7f;
constexpr int kShadowCheckFrames = 5;
// A sideways move of more than this with less than kSwipeMaxVertical up or down scrolls the tray.
constexpr float kSwipeMinHorizontal = 5.f;
constexpr float kSwipeMaxVertical = 15.f;
// How long a press on a tray piece that has not moved waits before it lifts the piece.
constexpr float kLiftHoldSeconds = 0.15f;
constexpr float kSweepStep = 0.012f;
constexpr const char* kLightPosition = "_LightPosition";
constexpr const char* kLevelNotPlayableToast = "This level cannot be played. Please choose another one.";

std::string levelNumber(int index) {
    return std::to_string(index + 1);
}

TileGroupCtrl* groupCtrl(const Node* group) {
    return group ? group->getComponent<TileGroupCtrl>() : nullptr;
}

Vec2 screenOf(const Node* n) {
    return Camera::worldToScreen(n->position());
}

// Screen pixel distances in design units, so the touch rules read the same on every density.
float pixelsToUnits(float pixels) {
    float ppu = engine::Screen::scaleFactor();
    return ppu > 0.f ? pixels / ppu : pixels;
}

} // namespace

// --- scene fields, methods, lifecycle ---

void GameCtrl::fields(engine::FieldVisitor& v) {
    v.field("playBoard", playBoard);
    v.field("bottomBoardContentTransform", bottomBoardContentTransform);
    v.field("tilePrefab", tilePrefab);
    v.field("tileGroupPrefab", tileGroupPrefab);
    v.field("fireworkObj", fireworkObj);
    v.field("hintCoin", hintCoin);
    v.field("guideIndex", guideIndex);
    v.runtime(_tileGroupArray);
    v.runtime(_tileGroupAleadyPutArray);
    v.runtime(_touchedTileGroup);
    v.runtime(handTF);
    v.runtime(_tileGroupShadow);
}

const engine::MethodTable& GameCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<GameCtrl>("onClickHint", &GameCtrl::onClickHint),
            MethodTable::method<GameCtrl>("onClickRetry", &GameCtrl::onClickRetry),
            MethodTable::method<GameCtrl>("onClickHintVideoCall", &GameCtrl::onClickHintVideoCall),
            MethodTable::method<GameCtrl>("checkToShowGuide", &GameCtrl::checkToShowGuide),
            MethodTable::method<GameCtrl>("showGuide", &GameCtrl::showGuide),
        });
    return table;
}

void GameCtrl::awake() {
    Common::gState = GameState::eReady;
    if (hintCoin)
        hintCoin->setText(std::to_string(Common::HINT_PRICE));
    ScreenCalls::updateHintBtnState();
}

void GameCtrl::update() {
    if (Common::gState != GameState::ePlaying)
        return;
    time_t += engine::Time::deltaTime();
    if (time_t > kHintShakeSeconds) {
        time_t = 0.f;
        if (hintCoin && hintCoin->node()->parent())
            DOUtils::DOShakePosition(hintCoin->node()->parent(), 1.f);
    }
    engine::Engine::get().requestFrameIn(kHintShakeSeconds - time_t);
    // A touch that starts on something drawn above the game view (a dialog, its mask, the host's
    // overlays) belongs to that; the board must not lift the piece under it.
    if (engine::Input::pointerDown())
        _touchOverOverlay = pressIsOverOverlay();
    if (_touchOverOverlay && !_touchedTileGroup)
        return;
    if (engine::Input::pointerDown())
        onTouchBegan();
    else if (engine::Input::pointerHeld())
        onTouchMoved();
    if (engine::Input::pointerUp())
        onTouchEnded();
}

bool GameCtrl::pressIsOverOverlay() const {
    Node* hit = engine::EventSystem::raycast(
        node()->world() ? *node()->world() : engine::Engine::get().world(), engine::Input::pointerPosition());
    return hit && hit != node() && !hit->isChildOf(node());
}

// --- helpers ---

bool GameCtrl::isGuideMode() {
    return Common::gameStage == GameStage::eEasy && !GameDataManager::instance().isGuided() &&
           !GameDataManager::instance().isStartChallenge;
}

engine::ScrollRect* GameCtrl::trayScroll() const {
    if (!bottomBoardContentTransform || !bottomBoardContentTransform->parent())
        return nullptr;
    Node* scrollNode = bottomBoardContentTransform->parent()->parent();
    return scrollNode ? scrollNode->getComponent<engine::ScrollRect>() : nullptr;
}

void GameCtrl::setTrayScrolling(bool on) {
    if (engine::ScrollRect* scroll = trayScroll())
        scroll->setHorizontal(on);
}

Vec3 GameCtrl::boardPosition(const Node* n) const {
    return playBoard->inverseTransformPoint(n->position());
}

std::vector<RowAndCol> GameCtrl::tileCells(const Node* group) {
    std::vector<RowAndCol> cells;
    if (TileGroupCtrl* ctrl = groupCtrl(group))
        for (TileCtrl* t : ctrl->tiles())
            if (!t->isBlank)
                cells.push_back(RowAndCol::make(t->row, t->col));
    return cells;
}

// --- building a level ---

void GameCtrl::init(int level) {
    time_t = 0.f;
    leaveHintVideo();
    levelRejected_ = false;
    // The level is read and checked first: a level that cannot be played is neither opened nor
    // reported as started.
    std::optional<CheckedLevel> checked = readLevel(level);
    const bool started = isTrayShown();
    if (checked && started && level >= 0)
        LevelStart::record(level, retry);

    retry = false;
    if (fireworkObj)
        fireworkObj->setActive(false);
    Common::gState = GameState::ePlaying;
    resetGameData();
    if (!checked) {
        rejectLevel(started);
        return;
    }

    _mapInfoArray = std::move(checked->map);
    setScale(scaleFor(rows(), cols(), screenRatio()));
    Common::isGeniusLevel = checked->genius;
    resetPlayBoardPos();
    buildBoardTiles(level, checked->genius);
    fillTray(std::move(checked->pieces), checked->spArray);
    _tileShadowSiblingIndex = static_cast<int>(playBoard->childCount());
    // The old level's board and pieces are gone and the new one is built: what they let go
    // leaves holes in the heap, which go back to the system once the frames that still drew
    // the old level are gone too.
    engine::releaseFreeMemory();
    engine::releaseFreeMemoryAfterFrames();
}

float GameCtrl::screenRatio() {
    return static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
}

float GameCtrl::shownPixelsPerUnit(const MapMatrix& map) {
    const int rows = static_cast<int>(map.size()), cols = map.empty() ? 0 : static_cast<int>(map[0].size());
    if (rows == 0 || cols == 0)
        return engine::Screen::scaleFactor();
    return scaleFor(rows, cols, screenRatio()) * engine::Screen::scaleFactor();
}

std::optional<GameCtrl::CheckedLevel> GameCtrl::readLevel(int level) const {
    auto& gdm = GameDataManager::instance();
    auto map = gdm.getMapByLevel(level);
    auto pieces = gdm.getTilesByLevel(level);
    const std::string name = "GameCtrl: level " + std::to_string(level) + " not built: ";
    if (!map || !pieces) {
        engine::Log::error(name + "its data is missing or malformed");
        return std::nullopt;
    }
    if (!playBoard || !bottomBoardContentTransform || !tilePrefab || !tileGroupPrefab) {
        engine::Log::error(name + "the board is not wired");
        return std::nullopt;
    }
    CheckedLevel checked{std::move(*map),
                         std::move(*pieces),
                         Common::gameStage == GameStage::eEasy && Common::isInGeniusLevelArray(level),
                         {}};
    if (checked.genius)
        checked.spArray = engine::Resources::loadSheet("GeniusImages/" + levelNumber(level) + "-1",
                                                       Vec2(Common::TILE_WIDTH, Common::TILE_HEIGHT) *
                                                           shownPixelsPerUnit(checked.map));
    std::string why;
    if (!checkLevel(checked.map, checked.pieces, checked.genius, checked.spArray.size(), &why)) {
        engine::Log::error(name + why);
        return std::nullopt;
    }
    return checked;
}

bool GameCtrl::isTrayShown() const {
    Node* scrollNode = bottomBoardContentTransform && bottomBoardContentTransform->parent()
                           ? bottomBoardContentTransform->parent()->parent()
                           : nullptr;
    return scrollNode && scrollNode->activeSelf();
}

void GameCtrl::buildBoardTiles(int level, bool genius) {
    auto* boardImage = playBoard->getComponent<engine::Image>();
    playBoard->setPivot(Vec2(0.5f));
    if (genius) {
        if (!boardImage)
            return;
        boardImage->setSprite(
            engine::Resources::loadSprite("GeniusImages/" + levelNumber(level) + "-2",
                                          Vec2(Common::TILE_WIDTH * static_cast<float>(cols()),
                                               Common::TILE_HEIGHT * static_cast<float>(rows())) *
                                              shownPixelsPerUnit(_mapInfoArray)));
        // Without its picture the board stays empty: an image with no sprite would draw a plain
        // block over the cells.
        boardImage->setEnabled(boardImage->sprite() != nullptr);
        if (boardImage->sprite()) {
            // The picture covers the board's cells, whatever its pixel size: it is drawn at the
            // resolution the largest phone shows it at, several pixels to a cell unit.
            playBoard->setSize(Vec2(Common::TILE_WIDTH * static_cast<float>(cols()),
                                    Common::TILE_HEIGHT * static_cast<float>(rows())) *
                               _tileScale);
            // The cells of a picture level sit kGeniusCellLift above the board's centre; the
            // picture goes up with them, so that every tile lands on its own part of it.
            const float height = playBoard->size().y;
            if (height > 0.f)
                playBoard->setPivot(Vec2(0.5f, 0.5f - kGeniusCellLift / height));
        }
        return;
    }
    if (boardImage)
        boardImage->setEnabled(false);
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < cols(); ++j) {
            const int v = cellValue(RowAndCol::make(i, j));
            if (v <= eNoCell)
                continue;
            Node* tile = Node::instantiate(*tilePrefab, playBoard);
            tile->setLocalPosition(Vec3(cellCenter(RowAndCol::make(i, j)), 0.f));
            tile->setLocalScale(Vec3(_tileScale, _tileScale, 1.f));
            // A free cell gets eNoFill, a filled one eAutoFill.
            if (auto* t = tile->getComponent<TileCtrl>())
                t->init(static_cast<TileType>(v - 1), i, j, nullptr);
        }
}

void GameCtrl::fillTray(std::vector<TileDataItem> pieces, const std::vector<engine::SpritePtr>& spArray) {
    _tileGroupArray.clear();
    std::vector<TileDataItem> order;
    order.reserve(pieces.size());
    if (Common::gameStage == GameStage::eEasy && !GameDataManager::instance().isGuided()) {
        order = std::move(pieces);
    } else {
        while (!pieces.empty()) {
            const int k = engine::Random::range(0, static_cast<int>(pieces.size()));
            order.push_back(std::move(pieces[static_cast<size_t>(k)]));
            pieces.erase(pieces.begin() + k);
        }
    }
    for (size_t k = 0; k < order.size(); ++k) {
        Node* slot = Node::instantiate(*tileGroupPrefab, bottomBoardContentTransform);
        if (TileGroupCtrl* ctrl = groupCtrl(slot->find("Group"))) {
            ctrl->init(order[k], spArray);
            ctrl->bottomIndex = static_cast<int>(k);
        } else {
            engine::Log::error("GameCtrl: the tray slot template has no \"Group\" with a TileGroupCtrl");
        }
        slot->setLocalScale(Vec3(Common::TILE_GROUP_SCALE, Common::TILE_GROUP_SCALE, 1.f));
        _tileGroupArray.push_back(slot);
    }
}

void GameCtrl::rejectLevel(bool tellPlayer) {
    levelRejected_ = true;
    _mapInfoArray.clear();
    Common::isGeniusLevel = false;
    if (playBoard)
        if (auto* boardImage = playBoard->getComponent<engine::Image>())
            boardImage->setEnabled(false);
    // Nothing to play: the board takes no touches and the hint and retry buttons do nothing. The
    // settings button still opens, so the player has a way back to the menu.
    Common::gState = GameState::ePause;
    if (tellPlayer)
        BridgeManager::showToast(kLevelNotPlayableToast);
}

void GameCtrl::resetGameData() {
    // A held piece is drawn above the board, under neither of the two.
    if (_touchedTileGroup && !_touchedTileGroup->isChildOf(playBoard) &&
        !_touchedTileGroup->isChildOf(bottomBoardContentTransform))
        _touchedTileGroup->destroyNow();
    _touchedTileGroup = nullptr;
    auto clear = [](Node* parent) {
        if (!parent)
            return;
        while (parent->childCount() > 0)
            parent->child(parent->childCount() - 1)->destroyNow();
    };
    clear(playBoard);
    clear(bottomBoardContentTransform);
    _tileGroupArray.clear();
    _tileGroupAleadyPutArray.clear();
    // Everything these pointed at lived under the board or the tray.
    _touchedTileGroup = nullptr;
    _tileGroupShadow = nullptr;
}

void GameCtrl::resetPlayBoardPos() {
    const Vec2 at = centre(Common::isGeniusLevel);
    playBoard->setLocalPosition(Vec3(at, playBoard->localPosition().z));
}

// --- the pointer ---

void GameCtrl::onTouchBegan() {
    Vec2 p = engine::Input::pointerPosition();
    _touchBeganPos = Vec3(p, 0.f);
    _touchHeldSeconds = 0.f;
    isCheckTouch = true;
}

void GameCtrl::onTouchMoved() {
    if (!isCheckTouch)
        return;
    const Vec2 pointer = engine::Input::pointerPosition();
    if (_touchedTileGroup) {
        if (handTF && handTF->activeSelf())
            handTF->setActive(false);
        // The pivot goes straight to a point FINGER_DISTANCE design units above the finger,
        // worked out in the piece's parent space so that it holds at any pixel density.
        Vec3 world = Camera::screenToWorld(pointer);
        world.y += static_cast<float>(Common::FINGER_DISTANCE);
        Node* parent = _touchedTileGroup->parent();
        Vec3 local = parent ? parent->inverseTransformPoint(world) : world;
        _touchedTileGroup->setLocalPosition(Vec3(local.x, local.y, _touchedTileGroup->localPosition().z));
        if (++checkShadowFrames >= kShadowCheckFrames) {
            checkShadowFrames = 0;
            std::vector<RowAndCol> unused;
            checkTileGroupShadow(checkCanPut(unused, false));
        }
        return;
    }
    const float dx = pixelsToUnits(std::fabs(pointer.x - _touchBeganPos.x));
    const float dy = pixelsToUnits(std::fabs(pointer.y - _touchBeganPos.y));
    _touchHeldSeconds += engine::Time::deltaTime();
    // A finger that starts a swipe on a tray piece moves only a unit or two in its first frames:
    // a press on a slot that has barely moved waits a moment before it lifts, so that the swipe
    // can tell itself apart.
    const bool undecided = dx <= kSwipeMinHorizontal && dy < kSwipeMaxVertical &&
                           _touchHeldSeconds < kLiftHoldSeconds && traySlotAtPress() >= 0;
    // A sideways swipe belongs to the tray's scroll view.
    const bool swipe = dx > kSwipeMinHorizontal && dy < kSwipeMaxVertical;
    if (!swipe && !undecided && !isSelectedBottomTileGroup())
        checkAleadyPutTileGroup();
}

int GameCtrl::traySlotAtPress() const {
    const bool guide = isGuideMode();
    const float ppu = engine::Screen::scaleFactor();
    for (size_t k = 0; k < _tileGroupArray.size(); ++k) {
        Node* slot = _tileGroupArray[k];
        if (!slot->activeSelf())
            continue;
        if (guide && static_cast<int>(k) != guideIndex)
            continue;
        const Vec2 s = screenOf(slot);
        const Vec2 size = slot->size();
        // The slot's rectangle as shown: its own size times the tray scale, in pixels.
        const Vec3 scale = slot->lossyScale();
        const float hw = size.x * std::fabs(scale.x) * ppu / 2.f;
        const float hh = size.y * std::fabs(scale.y) * ppu / 2.f;
        if (std::fabs(_touchBeganPos.x - s.x) <= hw && std::fabs(_touchBeganPos.y - s.y) <= hh)
            return static_cast<int>(k);
    }
    return -1;
}

bool GameCtrl::isSelectedBottomTileGroup() {
    const int k = traySlotAtPress();
    if (k < 0)
        return false;
    Node* group = _tileGroupArray[static_cast<size_t>(k)]->find("Group");
    if (!group)
        return false;
    holdAboveAll(group);
    _touchedTileGroup = group;
    setTrayScrolling(false);
    return true;
}

void GameCtrl::holdAboveAll(Node* piece) {
    // At the board's cell scale first, then to the end of the canvas the board is drawn in,
    // where it stays put on screen.
    piece->setParent(playBoard, true);
    piece->setLocalScale(Vec3(_tileScale, _tileScale, 1.f));
    Node* top = node();
    while (top->parent())
        top = top->parent();
    piece->setParent(top, true);
}

void GameCtrl::checkAleadyPutTileGroup() {
    if (!GameDataManager::instance().isGuided())
        return;
    const float ppu = engine::Screen::scaleFactor();
    for (size_t k = 0; k < _tileGroupAleadyPutArray.size(); ++k) {
        Node* piece = _tileGroupAleadyPutArray[k];
        const Vec2 s = screenOf(piece);
        const Vec2 size = piece->size();
        // The piece's own rectangle, without the board's cell scale.
        const Vec3 boardScale = piece->parent() ? piece->parent()->lossyScale() : Vec3(1.f);
        const float hw = size.x * std::fabs(boardScale.x) * ppu / 2.f;
        const float hh = size.y * std::fabs(boardScale.y) * ppu / 2.f;
        if (std::fabs(_touchBeganPos.x - s.x) > hw || std::fabs(_touchBeganPos.y - s.y) > hh)
            continue;
        _touchedTileGroup = piece;
        _tileGroupAleadyPutArray.erase(_tileGroupAleadyPutArray.begin() + static_cast<long>(k));
        // Its cells are read in the board's space before it leaves the board.
        setMapInfo(piece, eFree);
        holdAboveAll(piece);
        return;
    }
}

RowAndCol GameCtrl::getTileGroupBeganRC(Node* tileGroup) const {
    if (!tileGroup || tileGroup->childCount() == 0)
        return RowAndCol::make(-1, -1);
    return cellAt(Vec2(boardPosition(tileGroup->child(0))));
}

bool GameCtrl::checkCanPut(std::vector<RowAndCol>& mapUseArray, bool isCheckAlready) const {
    TileGroupCtrl* ctrl = groupCtrl(_touchedTileGroup);
    if (!ctrl || _mapInfoArray.empty())
        return false;
    const RowAndCol a = getTileGroupBeganRC(_touchedTileGroup);
    if (isGuideMode() && a != RowAndCol::make(ctrl->resultRow, ctrl->resultCol))
        return false;
    return fits(a, tileCells(_touchedTileGroup), mapUseArray, isCheckAlready);
}

void GameCtrl::checkTileGroupShadow(bool canPut) {
    if (Common::isGeniusLevel || !_touchedTileGroup)
        return;
    if (!canPut) {
        if (_tileGroupShadow)
            _tileGroupShadow->setActive(false);
        return;
    }
    if (!_tileGroupShadow) {
        _tileGroupShadow = Node::instantiate(*_touchedTileGroup, playBoard);
        _tileGroupShadow->setName("Shadow");
        _tileGroupShadow->setLocalScale(Vec3(_tileScale, _tileScale, 1.f));
        _tileGroupShadow->setSiblingIndex(_tileShadowSiblingIndex);
        if (TileGroupCtrl* shadow = groupCtrl(_tileGroupShadow))
            shadow->setToShadowTile();
    }
    _tileGroupShadow->setActive(true);
    const RowAndCol a = getTileGroupBeganRC(_touchedTileGroup);
    const Vec3 p = boardPosition(_touchedTileGroup->child(0));
    const Vec3 piece = boardPosition(_touchedTileGroup);
    const Vec2 cell = cellCenter(a);
    _tileGroupShadow->setLocalPosition(Vec3(piece.x - p.x + cell.x, piece.y - p.y + cell.y, 0.f));
}

void GameCtrl::removeTileGroupShadow() {
    if (_tileGroupShadow) {
        _tileGroupShadow->destroyNow();
        _tileGroupShadow = nullptr;
    }
}

void GameCtrl::onTouchEnded() {
    if (!_touchedTileGroup || !isCheckTouch)
        return;
    std::vector<RowAndCol> L;
    if (checkCanPut(L, true)) {
        const RowAndCol rc = getTileGroupBeganRC(_touchedTileGroup);
        checkRollbackTileGroup(L);
        L.clear();
        Node* group = _touchedTileGroup;
        putTilesGroupToMap(group, rc, false);
        _touchedTileGroup = nullptr;
        setTrayScrolling(true);
        // Only a drop of the guide itself is a step: drops in a normal-mode daily challenge,
        // which a new player may play before the first level, must not use the steps up.
        if (isGuideMode())
            ++guideIndex;
        checkToShowGuide();
    } else {
        checkToShowGuide();
        tileGroupRollback(_touchedTileGroup);
        _touchedTileGroup = nullptr;
    }
    removeTileGroupShadow();
}

void GameCtrl::checkRollbackTileGroup(const std::vector<RowAndCol>& arr) {
    for (const RowAndCol& cell : arr) {
        for (Node* piece : _tileGroupAleadyPutArray) {
            TileGroupCtrl* ctrl = groupCtrl(piece);
            if (ctrl && ctrl->isInArea(getTileGroupBeganRC(piece), cell)) {
                setMapInfo(piece, eFree);
                tileGroupRollback(piece);
                break;
            }
        }
    }
}

void GameCtrl::tileGroupRollback(Node* group) {
    std::erase(_tileGroupAleadyPutArray, group);
    TileGroupCtrl* ctrl = groupCtrl(group);
    if (ctrl && ctrl->bottomIndex >= 0 && static_cast<size_t>(ctrl->bottomIndex) < _tileGroupArray.size())
        ctrl->rollback(_tileGroupArray[static_cast<size_t>(ctrl->bottomIndex)]);
    setTrayScrolling(true);
}

void GameCtrl::setMapInfo(Node* tileGroup, int flag) {
    if (!groupCtrl(tileGroup))
        return;
    // Only pieces that passed checkCanPut get here; the grid keeps a bad caller harmless.
    if (!mark(getTileGroupBeganRC(tileGroup), tileCells(tileGroup), flag))
        engine::Log::error("GameCtrl: setMapInfo outside the board");
}

void GameCtrl::putTilesGroupToMap(Node* group, RowAndCol rc, bool isHint) {
    group->setParent(playBoard, true);
    group->setLocalScale(Vec3(_tileScale, _tileScale, 1.f));
    const Vec3 p = boardPosition(group->child(0));
    const Vec3 at = group->localPosition();
    const Vec2 cell = cellCenter(rc);
    const Vec3 target(at.x - p.x + cell.x, at.y - p.y + cell.y, at.z);
    if (!isHint)
        _tileGroupAleadyPutArray.push_back(group);
    engine::Weak<Node> settling(group);
    engine::Weak<GameCtrl> self(this);
    moveLocal(group, target, isHint ? kHintFlightSeconds : 0.f, [self, settling, isHint] {
        GameCtrl* board = self.get();
        Node* piece = settling.get();
        if (board && piece)
            board->settle(piece, isHint);
    });
}

void GameCtrl::settle(Node* group, bool isHint) {
    AudioManager::playPutSound();
    Common::gState = GameState::ePlaying;
    int flag = ePlaced;
    TileGroupCtrl* ctrl = groupCtrl(group);
    if (isHint) {
        flag = eFilled;
        if (!Common::isGeniusLevel && ctrl)
            ctrl->setTile(TileType::eTips);
    }
    setMapInfo(group, flag);
    if (ctrl) {
        ctrl->setDown();
        if (ctrl->bottomIndex >= 0 && static_cast<size_t>(ctrl->bottomIndex) < _tileGroupArray.size())
            _tileGroupArray[static_cast<size_t>(ctrl->bottomIndex)]->setActive(false);
    }
    // A hint during the guide places the piece the guide is waiting for (the first slot still in
    // the tray is the guide's); the guide moves on as if the player had placed it, so that the
    // next piece can be lifted.
    if (isHint && ctrl && isGuideMode() && ctrl->bottomIndex == guideIndex) {
        ++guideIndex;
        checkToShowGuide();
    }
    if (isGameWin())
        gameWin(group);
}

// --- hints, retry, guide ---

void GameCtrl::onClickHint() {
    if (Common::gState != GameState::ePlaying)
        return;
    AudioManager::playButtonSound();
    Common::gState = GameState::eHinting;
    auto& gdm = GameDataManager::instance();
    const bool challenge = gdm.isStartChallenge;
    const std::string where = challenge
                                  ? std::string("DailyChallenge_gethint")
                                  : Common::getModeName() + "_gethint_lvl_" + levelNumber(gdm.curLevel2());
    if (gdm.coins() < Common::HINT_PRICE) {
        BridgeManager::reportEvent("video", where + "_start", "1");
        hintVideoWaiting_ = true;
        const unsigned request = ++hintVideoRequest_;
        engine::Weak<GameCtrl> self(this);
        // Only the answer to the video still waited for counts: one that comes after the player
        // left it (or after the board is gone) finds nothing to do.
        auto waited = [self, request]() -> GameCtrl* {
            GameCtrl* board = self.get();
            if (!board || !board->hintVideoWaiting_ || board->hintVideoRequest_ != request)
                return nullptr;
            board->hintVideoWaiting_ = false;
            return board;
        };
        auto backToPlay = [waited] {
            if (waited() && Common::gState == GameState::eHinting)
                Common::gState = GameState::ePlaying;
        };
        BridgeManager::showRewardedVideoAd(
            [waited, where] {
                if (GameCtrl* board = waited(); board && Common::gState == GameState::eHinting) {
                    BridgeManager::reportEvent("video", where + "_success", "2");
                    board->onClickHintVideoCall();
                }
            },
            backToPlay, backToPlay);
    } else {
        BridgeManager::reportEvent("button", where, "0");
        ScreenCalls::addCoin(-Common::HINT_PRICE);
        onClickHintVideoCall();
    }
    gdm.setPromptNum(gdm.PromptNum() + 1);
}

void GameCtrl::onClickHintVideoCall() {
    Node* slot = nullptr;
    for (Node* s : _tileGroupArray)
        if (s->activeSelf()) {
            slot = s;
            break;
        }
    Node* group = slot ? slot->find("Group") : nullptr;
    TileGroupCtrl* ctrl = groupCtrl(group);
    if (!ctrl) {
        // Nothing left to place: the board must not stay in the hint state.
        if (Common::gState == GameState::eHinting)
            Common::gState = GameState::ePlaying;
        return;
    }
    const RowAndCol solution = RowAndCol::make(ctrl->resultRow, ctrl->resultCol);
    checkRollbackTileGroup(placedUnder(solution, tileCells(group)));
    putTilesGroupToMap(group, solution, true);
}

void GameCtrl::leaveHintVideo() {
    if (!hintVideoWaiting_)
        return;
    hintVideoWaiting_ = false;
    if (Common::gState == GameState::eHinting)
        Common::gState = GameState::ePlaying;
}

void GameCtrl::onClickRetry() {
    if (Common::gState != GameState::ePlaying && !hintVideoWaiting_)
        return;
    leaveHintVideo();
    AudioManager::playButtonSound();
    retry = true;
    auto& gdm = GameDataManager::instance();
    if (gdm.isStartChallenge) {
        init(gdm.saveChallengeLevel());
        return;
    }
    BridgeManager::reportEvent("normal",
                               Common::getModeName() + "_retrygame_lvl_" + levelNumber(gdm.curLevel2()), "0");
    init(gdm.curLevel2());
}

void GameCtrl::checkToShowGuide() {
    auto& gdm = GameDataManager::instance();
    if (Common::gameStage != GameStage::eEasy || gdm.isStartChallenge || levelRejected_)
        return;
    if (gdm.isGuided() || gdm.maxOpen() > 0) {
        gdm.setIsGuided(true);
        return;
    }
    BridgeManager::showBannerAd(false);
    Node* guideView = node()->find("GuideView");
    if (playBoard && guideView) {
        for (int step = 0; step < 2; ++step) {
            const std::string name = "Group" + std::to_string(step + 1);
            if (playBoard->find(name))
                continue;
            if (Node* outline = guideView->find(name)) {
                outline->setParent(playBoard, true);
                GuideOutline::draw(outline, guideCells(step), *this);
                // Shown when its step comes.
                outline->setActive(false);
            }
        }
    }
    invoke("showGuide", 0.1f);
}

std::vector<RowAndCol> GameCtrl::guideCells(int step) const {
    std::vector<RowAndCol> cells;
    if (step < 0 || static_cast<size_t>(step) >= _tileGroupArray.size())
        return cells;
    Node* group = _tileGroupArray[static_cast<size_t>(step)]->find("Group");
    TileGroupCtrl* ctrl = groupCtrl(group);
    if (!ctrl)
        return cells;
    for (RowAndCol t : tileCells(group))
        cells.push_back(RowAndCol::make(ctrl->resultRow + t.row, ctrl->resultCol + t.col));
    return cells;
}

bool GameCtrl::guideTarget(int step, Vec3& worldOut) const {
    // Only the step's own outline shows.
    Node* shown = nullptr;
    for (int other = 0; other < 2; ++other)
        if (Node* outline = playBoard ? playBoard->find("Group" + std::to_string(other + 1)) : nullptr) {
            outline->setActive(other == step);
            if (other == step)
                shown = outline;
        }
    if (shown) {
        worldOut = shown->position();
        return true;
    }
    // The outlines went with an earlier build of the level: point at the piece's cells instead.
    const std::vector<RowAndCol> cells = guideCells(step);
    if (cells.empty() || !playBoard)
        return false;
    Vec2 sum(0.f);
    for (RowAndCol rc : cells)
        sum += cellCenter(rc);
    worldOut = playBoard->transformPoint(Vec3(sum / static_cast<float>(cells.size()), 0.f));
    return true;
}

void GameCtrl::showGuide() {
    cancelInvoke();
    auto& gdm = GameDataManager::instance();
    if (guideIndex == 2)
        gdm.setIsGuided(true);
    Node* guideView = node()->find("GuideView");
    if (gdm.isGuided()) {
        if (guideView)
            guideView->destroy();
        for (const char* name : {"Group1", "Group2"})
            if (Node* outline = playBoard ? playBoard->find(name) : nullptr)
                outline->destroy();
        handTF = nullptr;
        engine::Log::debug("BridgeManager.showBannerAd(true);");
        BridgeManager::showBannerAd(true);
        return;
    }
    if (!guideView)
        return;
    guideView->setActive(true);
    guideView->setSiblingIndex(2);
    handTF = guideView->find("Hand");
    if (!handTF)
        return;
    handTF->setActive(true);
    // Only the hand's own loop is stopped: stopping every tween would leave a flying hint piece
    // or a shaking button where it was.
    stopTweens(handTF);
    if (guideIndex < 0 || static_cast<size_t>(guideIndex) >= _tileGroupArray.size())
        return;
    const Vec3 start =
        guideView->inverseTransformPoint(_tileGroupArray[static_cast<size_t>(guideIndex)]->position());
    handTF->setLocalPosition(Vec3(start.x, start.y - 5.f, start.z));
    Vec3 endWorld;
    if (!guideTarget(guideIndex, endWorld))
        return;
    const Vec3 end = guideView->inverseTransformPoint(endWorld);
    loopHand(handTF, Vec3(end.x, end.y - 10.f, end.z), Vec3(start.x, start.y - 10.f, start.z));
}

// --- the win ---

bool GameCtrl::isGameWin() const {
    for (Node* slot : _tileGroupArray)
        if (slot->activeSelf())
            return false;
    return true;
}

void GameCtrl::gameWin(Node* group) {
    AudioManager::playWinSound();
    auto& gdm = GameDataManager::instance();
    std::vector<bool> isWin = gdm.winList();
    const int current = gdm.curLevel2();
    // The daily challenge wins no level of the progression.
    if (current >= 0 && !gdm.isStartChallenge) {
        // A stored list shorter than the level count grows rather than being written past its end.
        if (isWin.size() <= static_cast<size_t>(current))
            isWin.resize(static_cast<size_t>(current) + 1, false);
        isWin[static_cast<size_t>(current)] = true;
        // The win and the level after it are stored together; the win screen shows the move.
        GameDataManager::saveTogether([&] {
            gdm.setWinList(isWin);
            gdm.setCurLevel2(current + 1);
        });
        gdm.passedLevel = current;
    }
    if (gdm.isStartChallenge)
        BridgeManager::reportEvent("normal", "DailyChallenge_gamewin", "0");
    else
        BridgeManager::reportEvent("normal", Common::getModeName() + "_gamewin_lvl_" + levelNumber(current),
                                   "0");
    Common::gState = GameState::ePause;
    if (fireworkObj)
        fireworkObj->setActive(true);
    if (Common::isGeniusLevel) {
        ScreenCalls::showGameWinView();
        return;
    }
    startCoroutine(gameWinSaoGuang(group, 0.f));
}

engine::Routine GameCtrl::gameWinSaoGuang(Node* group, float m) {
    engine::Weak<Node> piece(group);
    if (m < 1.f)
        co_await engine::endOfFrame();
    for (;;) {
        m += kSweepStep;
        if (Node* g = piece.get(); g && g->childCount() > 0)
            if (auto* image = g->child(0)->getComponent<engine::Image>(); image && image->material())
                image->material()->setFloat(kLightPosition, m);
        if (m >= 1.f) {
            ScreenCalls::showGameWinView();
            co_return;
        }
        co_await engine::endOfFrame();
    }
}

// --- tween helpers ---

void GameCtrl::moveLocal(Node* target, Vec3 to, float seconds, std::function<void()> done) {
    engine::Tweens::localMove(target, to, seconds).onComplete(std::move(done));
}

void GameCtrl::loopHand(Node* hand, Vec3 end, Vec3 start) {
    engine::Tweens::sequence()
        .append(engine::Tweens::localMove(hand, end, 1.5f))
        .appendInterval(0.5f)
        .append(engine::Tweens::localMove(hand, start, 1.5f))
        .setLoops(-1, engine::LoopType::Restart)
        .setTarget(hand);
}

void GameCtrl::stopTweens(Node* target) {
    engine::Tweens::killTarget(target);
}
