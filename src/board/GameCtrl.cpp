// GameCtrl: building a level, the drag-and-drop of pieces, hints, retry, the guide and the win.
#include "board/GameCtrl.hpp"

#include "engine/ui/EventSystem.hpp"

#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "board/TileType.hpp"
#include "bridge/BridgeManager.hpp"
#include "engine/core/Engine.hpp"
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
#include "progress/BoolArrayStore.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/PieceShape.hpp"
#include "progress/ScreenCalls.hpp"
#include "progress/TileDataItem.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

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
// How far above the grid's centre the cells of a picture level sit.
constexpr float kGeniusCellLift = 3.f;
// The guide's outline: a light fill over the cells, a white rim and a warm line inside it (in
// cell units at scale 1).
constexpr engine::Color kGuideFill{1.f, 1.f, 1.f, 0.18f};
constexpr engine::Color kGuideRim{1.f, 1.f, 1.f, 1.f};
constexpr engine::Color kGuideLine{0xe2 / 255.f, 0x60 / 255.f, 0x2f / 255.f, 1.f};
constexpr float kGuideRimInset = 4.f, kGuideRimWidth = 5.f;
constexpr float kGuideLineInset = 9.f, kGuideLineWidth = 2.5f;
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

Vec2 GameCtrl::cellCenter(RowAndCol rc) const {
    return {_playBoardPos.x + _tileSize.width * static_cast<float>(rc.col),
            _playBoardPos.y - _tileSize.height * static_cast<float>(rc.row)};
}

bool GameCtrl::checkLevel(const std::vector<std::vector<int>>& map, const std::vector<TileDataItem>& tiles,
                          bool genius, size_t sheetSize) {
    const int rows = static_cast<int>(map.size());
    const int cols = rows > 0 ? static_cast<int>(map[0].size()) : 0;
    if (rows == 0 || cols == 0) {
        engine::Log::error("GameCtrl: the level's map has no cells");
        return false;
    }
    for (auto& row : map)
        if (static_cast<int>(row.size()) != cols) {
            engine::Log::error("GameCtrl: the level's map rows differ in width");
            return false;
        }
    for (size_t p = 0; p < tiles.size(); ++p) {
        const TileDataItem& t = tiles[p];
        for (const LayoutCell& tile : PieceShape(t.str).tiles()) {
            const int r = t.row + tile.row, c = t.col + tile.col;
            if (r < 0 || c < 0 || r >= rows || c >= cols) {
                engine::Log::error("GameCtrl: piece " + std::to_string(p) +
                                   " lies outside the board at its solution");
                return false;
            }
            const long index = Common::geniusSheetIndex(r, c);
            if (genius && (index < 0 || static_cast<size_t>(index) >= sheetSize)) {
                engine::Log::error("GameCtrl: the picture sheet has " + std::to_string(sheetSize) +
                                   " images, piece " + std::to_string(p) + " needs image " +
                                   std::to_string(index));
                return false;
            }
        }
    }
    return true;
}

// --- building a level ---

void GameCtrl::init(int level) {
    auto& gdm = GameDataManager::instance();
    time_t = 0.f;
    levelRejected_ = false;

    // The level is read and checked first: a level that cannot be played is neither opened nor
    // reported as started.
    auto map = gdm.getMapByLevel(level);
    auto pieces = gdm.getTilesByLevel(level);
    const bool easy = Common::gameStage == GameStage::eEasy;
    const bool genius = easy && Common::isInGeniusLevelArray(level);
    std::vector<engine::SpritePtr> spArray;
    if (genius && map && pieces)
        spArray = engine::Resources::loadSheet("GeniusImages/" + levelNumber(level) + "-1");
    const bool wired = playBoard && bottomBoardContentTransform && tilePrefab && tileGroupPrefab;
    bool playable = map && pieces && wired;
    if (!playable)
        engine::Log::error("GameCtrl: level " + std::to_string(level) + " not built: " +
                           (!map || !pieces ? "its data is missing or malformed" : "the board is not wired"));
    else if (!(playable = checkLevel(*map, *pieces, genius, spArray.size())))
        engine::Log::error("GameCtrl: level " + std::to_string(level) + " not built");

    Node* scrollNode = bottomBoardContentTransform && bottomBoardContentTransform->parent()
                           ? bottomBoardContentTransform->parent()->parent()
                           : nullptr;
    // Only a level the player starts counts; the menu's preview hides the tray.
    const bool started = scrollNode && scrollNode->activeSelf();
    if (playable && started && level >= 0) {
        temp = easy ? gdm.isEasyOpen2() : gdm.isHardOpen2();
        if (temp.size() <= static_cast<size_t>(level))
            temp.resize(static_cast<size_t>(level) + 1, false);
        if (!temp[static_cast<size_t>(level)]) {
            if (gdm.isStartChallenge && gdm.deduplication() == 1)
                BridgeManager::reportEvent("normal", "DailyChallenge_startgame_deduplication", "0");
            else
                BridgeManager::reportEvent(
                    "normal",
                    Common::getModeName() + "_startgame_lvl_" + levelNumber(level) + "_deduplication", "0");
            if (easy && level == 2)
                BridgeManager::ShowRateApp();
        }
        temp[static_cast<size_t>(level)] = true;
        BoolArrayStore::write(easy ? "isEasyOpen2" : "isHardOpen2", temp);
        if (gdm.isStartChallenge)
            BridgeManager::reportEvent("normal", "DailyChallenge_startgame", "0");
        else if (!retry)
            BridgeManager::reportEvent("normal",
                                       Common::getModeName() + "_startgame_lvl_" + levelNumber(level), "0");
    }

    retry = false;
    if (fireworkObj)
        fireworkObj->setActive(false);
    Common::gState = GameState::ePlaying;
    resetGameData();

    if (!playable) {
        rejectLevel(started);
        return;
    }
    _mapInfoArray = std::move(*map);
    Common::isGeniusLevel = genius;

    const int rows = static_cast<int>(_mapInfoArray.size());
    const int cols = static_cast<int>(_mapInfoArray[0].size());
    const float ratio =
        static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
    if (ratio >= 2.f)
        _tileScale = std::min(10.f / static_cast<float>(cols), 12.f / static_cast<float>(rows));
    else if (rows > 12 || cols > 12)
        _tileScale = 0.75f;
    else if (rows > 10 || cols > 10)
        _tileScale = 0.8f;
    else
        _tileScale = 1.f;
    engine::Log::debug("_mapInfoArray[0].Length:" + std::to_string(cols) + "------_mapInfoArray.Length" +
                       std::to_string(rows));
    _tileSize = Size{Common::TILE_WIDTH * _tileScale, Common::TILE_HEIGHT * _tileScale};

    resetPlayBoardPos();

    auto* boardImage = playBoard->getComponent<engine::Image>();
    playBoard->setPivot(Vec2(0.5f));
    if (genius) {
        if (boardImage) {
            boardImage->setSprite(engine::Resources::loadSprite("GeniusImages/" + levelNumber(level) + "-2"));
            // Without its picture the board stays empty: an image with no sprite would draw a
            // plain block over the cells.
            boardImage->setEnabled(boardImage->sprite() != nullptr);
            if (boardImage->sprite()) {
                // The picture is drawn at one pixel per cell unit; it grows with the cells.
                boardImage->setNativeSize();
                playBoard->setSize(playBoard->size() * _tileScale);
                // The cells of a picture level sit kGeniusCellLift above the board's centre; the
                // picture goes up with them, so that every tile lands on its own part of it.
                const float height = playBoard->size().y;
                if (height > 0.f)
                    playBoard->setPivot(Vec2(0.5f, 0.5f - kGeniusCellLift / height));
            }
        }
    } else {
        if (boardImage)
            boardImage->setEnabled(false);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const int v = _mapInfoArray[static_cast<size_t>(i)][static_cast<size_t>(j)];
                if (v <= 0)
                    continue;
                Node* tile = Node::instantiate(*tilePrefab, playBoard);
                tile->setLocalPosition(Vec3(_playBoardPos.x + _tileSize.width * static_cast<float>(j),
                                            _playBoardPos.y - _tileSize.height * static_cast<float>(i), 0.f));
                tile->setLocalScale(Vec3(_tileScale, _tileScale, 1.f));
                if (auto* t = tile->getComponent<TileCtrl>())
                    t->init(static_cast<TileType>(v - 1), i, j, nullptr);
            }
    }

    _tileGroupArray.clear();
    std::vector<TileDataItem> left = std::move(*pieces);
    std::vector<TileDataItem> order;
    order.reserve(left.size());
    if (!(easy && !gdm.isGuided())) {
        while (!left.empty()) {
            const int k = engine::Random::range(0, static_cast<int>(left.size()));
            order.push_back(std::move(left[static_cast<size_t>(k)]));
            left.erase(left.begin() + k);
        }
    } else {
        order = std::move(left);
    }
    for (size_t k = 0; k < order.size(); ++k) {
        Node* slot = Node::instantiate(*tileGroupPrefab, bottomBoardContentTransform);
        Node* group = slot->find("Group");
        TileGroupCtrl* ctrl = groupCtrl(group);
        if (ctrl) {
            ctrl->init(order[k], spArray);
            ctrl->bottomIndex = static_cast<int>(k);
        } else {
            engine::Log::error("GameCtrl: the tray slot template has no \"Group\" with a TileGroupCtrl");
        }
        slot->setLocalScale(Vec3(Common::TILE_GROUP_SCALE, Common::TILE_GROUP_SCALE, 1.f));
        _tileGroupArray.push_back(slot);
    }
    _tileShadowSiblingIndex = static_cast<int>(playBoard->childCount());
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
    const int rows = static_cast<int>(_mapInfoArray.size());
    const int cols = rows > 0 ? static_cast<int>(_mapInfoArray[0].size()) : 0;
    auto cell = [this](int r, int c) {
        return _mapInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)];
    };
    int L = cols, R = cols, T = rows, B = rows;
    for (int r = 0; r < rows; ++r) {
        int lead = 0;
        while (lead < cols && cell(r, lead) == 0)
            ++lead;
        int trail = 0;
        while (trail < cols && cell(r, cols - 1 - trail) == 0)
            ++trail;
        L = std::min(L, lead);
        R = std::min(R, trail);
    }
    for (int c = 0; c < cols; ++c) {
        int above = 0;
        while (above < rows && cell(above, c) == 0)
            ++above;
        int below = 0;
        while (below < rows && cell(rows - 1 - below, c) == 0)
            ++below;
        T = std::min(T, above);
        B = std::min(B, below);
    }
    const float w = _tileSize.width, h = _tileSize.height;
    const float c0 = w / 2.f - w * static_cast<float>(cols) / 2.f;
    const float d = static_cast<float>(R - L) / 2.f * w;
    const float e = static_cast<float>(T - B) / 2.f * h;
    const float top = h * static_cast<float>(rows) / 2.f - h / 2.f;
    const float z = playBoard->localPosition().z;
    if (Common::isGeniusLevel) {
        _playBoardPos = Vec2(c0, top + kGeniusCellLift);
        playBoard->setLocalPosition(Vec3(d, e, z));
    } else {
        _playBoardPos = Vec2(c0 + d, top + e);
        playBoard->setLocalPosition(Vec3(0.f, 0.f, z));
    }
}

// --- the pointer ---

void GameCtrl::onTouchBegan() {
    Vec2 p = engine::Input::pointerPosition();
    _touchBeganPos = Vec3(p, 0.f);
    _touchLastPos = _touchBeganPos;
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
    if (dx > kSwipeMinHorizontal && dy < kSwipeMaxVertical) {
        engine::Log::debug("Here");
    } else if (!undecided && !isSelectedBottomTileGroup()) {
        checkAleadyPutTileGroup();
    }
    _touchLastPos = Vec3(pointer, 0.f);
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
    Node* slot = _tileGroupArray[static_cast<size_t>(k)];
    const Vec2 size = slot->size();
    engine::Log::debug("slot " + std::to_string(k) + " " + std::to_string(size.x) + "x" +
                       std::to_string(size.y));
    Node* group = slot->find("Group");
    if (!group)
        return false;
    engine::Log::debug("Here----------------");
    group->setParent(playBoard, true);
    group->setLocalScale(Vec3(_tileScale, _tileScale, 1.f));
    _touchedTileGroup = group;
    group->setAsLastSibling();
    setTrayScrolling(false);
    return true;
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
        piece->setAsLastSibling();
        setMapInfo(piece, 1);
        return;
    }
}

RowAndCol GameCtrl::getTileGroupBeganRC(Node* tileGroup) const {
    if (!tileGroup || tileGroup->childCount() == 0)
        return RowAndCol::make(-1, -1);
    const Vec3 p = boardPosition(tileGroup->child(0));
    const float w = _tileSize.width, h = _tileSize.height;
    const float col = std::floor((p.x - _playBoardPos.x + w / 2.f) / w);
    const float row = std::floor((_playBoardPos.y + h / 2.f - p.y) / h);
    // Far off the board the index only has to stay off the board.
    auto clampToInt = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    return RowAndCol::make(clampToInt(row), clampToInt(col));
}

bool GameCtrl::checkCanPut(std::vector<RowAndCol>& mapUseArray, bool isCheckAlready) const {
    TileGroupCtrl* ctrl = groupCtrl(_touchedTileGroup);
    if (!ctrl || _mapInfoArray.empty())
        return false;
    const RowAndCol a = getTileGroupBeganRC(_touchedTileGroup);
    if (isGuideMode() && (a.row != ctrl->resultRow || a.col != ctrl->resultCol))
        return false;
    const int rows = static_cast<int>(_mapInfoArray.size());
    const int cols = static_cast<int>(_mapInfoArray[0].size());
    for (TileCtrl* t : ctrl->tiles()) {
        if (t->isBlank)
            continue;
        const int r = a.row + t->row, c = a.col + t->col;
        if (r >= rows || r < 0 || c < 0 || c >= cols)
            return false;
        const int v = _mapInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)];
        if (v == 0 || v == 2)
            return false;
        if (!isCheckAlready || v == 3)
            mapUseArray.push_back(RowAndCol::make(r, c));
    }
    return true;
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
        _tileGroupShadow->setSiblingIndex(_tileShadowSiblingIndex);
        if (TileGroupCtrl* shadow = groupCtrl(_tileGroupShadow))
            shadow->setToShadowTile();
    }
    _tileGroupShadow->setActive(true);
    const RowAndCol a = getTileGroupBeganRC(_touchedTileGroup);
    const Vec3 p = boardPosition(_touchedTileGroup->child(0));
    const Vec3 piece = _touchedTileGroup->localPosition();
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
                setMapInfo(piece, 1);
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
    TileGroupCtrl* ctrl = groupCtrl(tileGroup);
    if (!ctrl)
        return;
    const RowAndCol a = getTileGroupBeganRC(tileGroup);
    for (TileCtrl* t : ctrl->tiles()) {
        if (t->isBlank)
            continue;
        const int r = a.row + t->row, c = a.col + t->col;
        // Only pieces that passed checkCanPut get here; the guard keeps a bad caller harmless.
        if (r < 0 || c < 0 || static_cast<size_t>(r) >= _mapInfoArray.size() ||
            static_cast<size_t>(c) >= _mapInfoArray[static_cast<size_t>(r)].size()) {
            engine::Log::error("GameCtrl: setMapInfo outside the board");
            continue;
        }
        _mapInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)] = flag;
    }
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
    int flag = 3;
    TileGroupCtrl* ctrl = groupCtrl(group);
    if (isHint) {
        flag = 2;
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
        engine::Weak<GameCtrl> self(this);
        // An answer that comes after the board has moved on (the level left, another level
        // started) finds the board no longer hinting and changes nothing.
        auto backToPlay = [] {
            if (Common::gState == GameState::eHinting)
                Common::gState = GameState::ePlaying;
        };
        BridgeManager::showRewardedVideoAd(
            [self, where] {
                BridgeManager::reportEvent("video", where + "_success", "2");
                if (GameCtrl* board = self.get(); board && Common::gState == GameState::eHinting)
                    board->onClickHintVideoCall();
            },
            backToPlay, backToPlay);
    } else {
        BridgeManager::reportEvent("button", where, "0");
        ScreenCalls::addCoin(-Common::HINT_PRICE);
        onClickHintVideoCall();
    }
    GameDataManager::saveInt("PromptNum", gdm.PromptNum() + 1);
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
    std::vector<RowAndCol> cells;
    for (TileCtrl* t : ctrl->tiles()) {
        if (t->isBlank)
            continue;
        const int r = ctrl->resultRow + t->row, c = ctrl->resultCol + t->col;
        if (r >= 0 && c >= 0 && static_cast<size_t>(r) < _mapInfoArray.size() &&
            static_cast<size_t>(c) < _mapInfoArray[static_cast<size_t>(r)].size() &&
            _mapInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)] == 3)
            cells.push_back(RowAndCol::make(r, c));
    }
    checkRollbackTileGroup(cells);
    putTilesGroupToMap(group, RowAndCol::make(ctrl->resultRow, ctrl->resultCol), true);
}

void GameCtrl::onClickRetry() {
    if (Common::gState != GameState::ePlaying)
        return;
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
                placeGuideOutline(outline, step);
                // Shown when its step comes.
                outline->setActive(false);
            }
        }
    }
    invoke("showGuide", 0.1f);
}

void GameCtrl::placeGuideOutline(Node* outline, int step) const {
    // The outline traces the cells of the step's piece at its solution position, at the board's
    // current cell size: a translucent fill per cell and two lines along the shape's border, so
    // that no neighbouring cell of another piece looks wanted.
    if (step < 0 || static_cast<size_t>(step) >= _tileGroupArray.size())
        return;
    TileGroupCtrl* ctrl = groupCtrl(_tileGroupArray[static_cast<size_t>(step)]->find("Group"));
    if (!ctrl)
        return;
    std::vector<RowAndCol> cells;
    for (TileCtrl* t : ctrl->tiles())
        if (!t->isBlank)
            cells.push_back(RowAndCol::make(ctrl->resultRow + t->row, ctrl->resultCol + t->col));
    if (cells.empty())
        return;
    auto inPiece = [&cells](int r, int c) {
        return std::any_of(cells.begin(), cells.end(),
                           [r, c](RowAndCol rc) { return rc.row == r && rc.col == c; });
    };
    int minRow = cells[0].row, maxRow = minRow, minCol = cells[0].col, maxCol = minCol;
    for (RowAndCol rc : cells) {
        minRow = std::min(minRow, rc.row), maxRow = std::max(maxRow, rc.row);
        minCol = std::min(minCol, rc.col), maxCol = std::max(maxCol, rc.col);
    }
    const Vec2 centre =
        (cellCenter(RowAndCol::make(minRow, minCol)) + cellCenter(RowAndCol::make(maxRow, maxCol))) * 0.5f;
    outline->setLocalScale(Vec3(1.f));
    outline->setLocalEulerAngles(Vec3(0.f));
    outline->setSize(Vec2((static_cast<float>(maxCol - minCol) + 1.f) * _tileSize.width,
                          (static_cast<float>(maxRow - minRow) + 1.f) * _tileSize.height));
    outline->setLocalPosition(Vec3(centre, 0.f));
    // The scene's own picture of an outline is a plain box; the parts below replace it.
    if (auto* box = outline->getComponent<engine::Image>())
        box->setEnabled(false);
    while (outline->childCount() > 0)
        outline->child(outline->childCount() - 1)->destroyNow();

    auto part = [outline, centre](const char* name, Vec2 at, Vec2 size, engine::Color color) {
        Node* n = outline->createChild(name);
        n->setSize(size);
        n->setLocalPosition(Vec3(at - centre, 0.f));
        auto* image = n->addComponent<engine::Image>();
        image->setColor(color);
        image->setRaycastTarget(false);
    };
    const float k = _tileScale, w = _tileSize.width, h = _tileSize.height;
    for (RowAndCol rc : cells)
        part("Cell", cellCenter(rc), Vec2(w, h), kGuideFill);

    struct Line {
        float inset, thickness;
        engine::Color color;
    };
    const Line lines[] = {{kGuideRimInset * k, kGuideRimWidth * k, kGuideRim},
                          {kGuideLineInset * k, kGuideLineWidth * k, kGuideLine}};
    // Each side of a cell that borders no cell of the piece gets both lines. A line's ends meet
    // the next side's line: shortened at an outer corner, lengthened at an inner one.
    const int sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (RowAndCol rc : cells)
        for (const auto& side : sides) {
            const int dr = side[0], dc = side[1];
            if (inPiece(rc.row + dr, rc.col + dc))
                continue;
            const bool across = dr != 0; // a top or bottom side runs along the row
            const int ar = across ? 0 : 1, ac = across ? 1 : 0;
            const Vec2 outward(static_cast<float>(dc), static_cast<float>(-dr));
            const Vec2 along(static_cast<float>(ac), static_cast<float>(-ar));
            const float half = across ? h / 2.f : w / 2.f, length = across ? w : h;
            for (const Line& line : lines) {
                auto end = [&](int dir) {
                    const int nr = rc.row + dir * ar, nc = rc.col + dir * ac;
                    if (!inPiece(nr, nc))
                        return line.thickness / 2.f - line.inset;
                    if (inPiece(nr + dr, nc + dc))
                        return line.thickness / 2.f + line.inset;
                    return 0.f;
                };
                const float before = end(-1), after = end(1);
                const Vec2 at =
                    cellCenter(rc) + outward * (half - line.inset) + along * ((after - before) / 2.f);
                const float span = length + before + after;
                part("Line", at, across ? Vec2(span, line.thickness) : Vec2(line.thickness, span),
                     line.color);
            }
        }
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
    if (step < 0 || static_cast<size_t>(step) >= _tileGroupArray.size() || !playBoard)
        return false;
    TileGroupCtrl* ctrl = groupCtrl(_tileGroupArray[static_cast<size_t>(step)]->find("Group"));
    if (!ctrl)
        return false;
    Vec2 sum(0.f);
    int n = 0;
    for (TileCtrl* t : ctrl->tiles())
        if (!t->isBlank) {
            sum += cellCenter(RowAndCol::make(ctrl->resultRow + t->row, ctrl->resultCol + t->col));
            ++n;
        }
    if (n == 0)
        return false;
    worldOut = playBoard->transformPoint(Vec3(sum / static_cast<float>(n), 0.f));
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
    const bool easy = Common::gameStage == GameStage::eEasy;
    isWin = easy ? gdm.isEasyWin() : gdm.isHardWin();
    const int current = gdm.curLevel2();
    if (current >= 0) {
        // A stored list shorter than the level count grows rather than being written past its end.
        if (isWin.size() <= static_cast<size_t>(current))
            isWin.resize(static_cast<size_t>(current) + 1, false);
        isWin[static_cast<size_t>(current)] = true;
        BoolArrayStore::write(easy ? "isEasyWin" : "isHardWin", isWin);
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
