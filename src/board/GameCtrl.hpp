// GameCtrl: the puzzle board of the game view. Builds each level, reads the pointer to drag pieces
// from the tray onto the board, places hint pieces, runs the first-play guide and detects the win.
#pragma once

#include "board/BoardGrid.hpp"
#include "board/RowAndCol.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
class ScrollRect;
class Text;
} // namespace engine

// The cells and their rules (_mapInfoArray, _playBoardPos, _tileSize, _tileScale) are the grid's;
// the component builds the nodes over them and reads the pointer.
class GameCtrl : public engine::ComponentOf<GameCtrl>, public BoardGrid {
public:
    static constexpr const char* kClassName = "GameCtrl";

    // --- set in the scene ---
    engine::Node* playBoard = nullptr;                   // board tiles, placed pieces, shadow, outlines
    engine::Node* bottomBoardContentTransform = nullptr; // the tray's scroll content
    engine::Node* tilePrefab = nullptr;                  // one board tile
    engine::Node* tileGroupPrefab = nullptr;             // one tray slot with its "Group" child
    engine::Node* fireworkObj = nullptr;
    engine::Text* hintCoin = nullptr; // the price on the hint button

    // --- run-time state ---
    int _tileShadowSiblingIndex = 0;
    std::vector<engine::Node*> _tileGroupArray;          // tray slots in tray order
    std::vector<engine::Node*> _tileGroupAleadyPutArray; // the player's placed pieces, in order
    engine::Vec3 _touchBeganPos{0.f};
    engine::Node* _touchedTileGroup = nullptr;
    float time_t = 0.f; // seconds of play since the hint button last shook
    int guideIndex = 0;
    engine::Node* handTF = nullptr;
    bool retry = false;
    int checkShadowFrames = 0;
    bool isCheckTouch = false;
    bool _touchOverOverlay = false; // the current touch began on something above the game view
    float _touchHeldSeconds = 0.f;  // how long the current touch has been down
    engine::Node* _tileGroupShadow = nullptr;

    // --- building (and rebuilding) a level ---
    void init(int level);
    void resetGameData();
    void resetPlayBoardPos();

    // --- the pointer ---
    void onTouchBegan();
    void onTouchMoved();
    void onTouchEnded();
    bool isSelectedBottomTileGroup();
    // A lifted piece is drawn above everything of the game (the top bar and dialogs too) while
    // the finger holds it; a drop puts it back on the board or in its tray slot.
    void holdAboveAll(engine::Node* piece);
    void checkAleadyPutTileGroup();
    RowAndCol getTileGroupBeganRC(engine::Node* tileGroup) const;
    bool checkCanPut(std::vector<RowAndCol>& mapUseArray, bool isCheckAlready) const;
    void checkTileGroupShadow(bool canPut);
    void removeTileGroupShadow();
    void checkRollbackTileGroup(const std::vector<RowAndCol>& arr);
    void tileGroupRollback(engine::Node* group);
    void setMapInfo(engine::Node* tileGroup, int flag);
    void putTilesGroupToMap(engine::Node* group, RowAndCol rc, bool isHint);

    // --- hints, retry, guide ---
    void onClickHint();
    void onClickHintVideoCall();
    void onClickRetry();
    // A hint waits for the host's video. The player may leave it (settings, retry, another
    // level): the board plays on and the video's late answer pays and places nothing.
    bool hintVideoWaiting() const { return hintVideoWaiting_; }
    void leaveHintVideo();
    void checkToShowGuide();
    void showGuide();

    // --- the win ---
    bool isGameWin() const;
    engine::Routine gameWinSaoGuang(engine::Node* group, float m);

    // The level failed its checks and nothing was built.
    bool levelRejected() const { return levelRejected_; }
    // The tray's scroll view, two levels above the tray content.
    engine::ScrollRect* trayScroll() const;

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void awake() override;
    void update() override;

private:
    // A level read and checked, ready to be built.
    struct CheckedLevel {
        MapMatrix map;
        std::vector<TileDataItem> pieces;
        bool genius = false;
        std::vector<engine::SpritePtr> spArray; // the picture sheet of a genius level
    };
    // The level's map, pieces and picture sheet, or nothing (logged) when it cannot be built.
    std::optional<CheckedLevel> readLevel(int level) const;
    // The screen's height over its width, which picks the cell scale.
    static float screenRatio();
    // Screen pixels a cell unit of the board `map` covers on this screen: a picture level's
    // pictures are decoded at that size, not at the largest phone's they are drawn for.
    static float shownPixelsPerUnit(const MapMatrix& map);
    // The menu's preview hides the tray: only a level the player starts counts as started.
    bool isTrayShown() const;
    // The board's picture (genius level) or one board tile per existing cell.
    void buildBoardTiles(int level, bool genius);
    // One tray slot per piece: in document order before the guide is done, otherwise at random.
    void fillTray(std::vector<TileDataItem> pieces, const std::vector<engine::SpritePtr>& spArray);
    // Normal mode, guide not finished, not the daily challenge: one piece at a time, only at its
    // solution position.
    static bool isGuideMode();
    bool pressIsOverOverlay() const;
    // The tray slot whose piece a lift at the press position would take, or -1.
    int traySlotAtPress() const;
    // The position of a node in the board's local space.
    engine::Vec3 boardPosition(const engine::Node* n) const;
    // The layout cells of a piece's tiles, blanks left out.
    static std::vector<RowAndCol> tileCells(const engine::Node* group);
    // Leaves the board empty and paused; a level the player started says so in a toast.
    void rejectLevel(bool tellPlayer);
    // The end of a placement: marks, skin, material, the slot hidden, then the win test.
    void settle(engine::Node* group, bool isHint);
    void gameWin(engine::Node* group);
    // Tween helpers: a local move with a completion, the guide hand's endless loop, and stopping
    // the tweens of one node.
    static void moveLocal(engine::Node* target, engine::Vec3 to, float seconds, std::function<void()> done);
    static void loopHand(engine::Node* hand, engine::Vec3 end, engine::Vec3 start);
    static void stopTweens(engine::Node* target);
    void setTrayScrolling(bool on);
    // Where the hand points for a guide step: the outline on the board, or without one the cells
    // of the step's piece at its solution position.
    bool guideTarget(int step, engine::Vec3& worldOut) const;
    // The board cells of a guide step's piece at its solution position.
    std::vector<RowAndCol> guideCells(int step) const;

    bool levelRejected_ = false;
    bool hintVideoWaiting_ = false;
    // Counts the hint videos asked for: an answer is for the one asked last, if still waited for.
    unsigned hintVideoRequest_ = 0;
};
