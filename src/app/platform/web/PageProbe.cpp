// PageProbe: screen rectangles from node corners, the board read through its controller.
#include "app/PageProbe.hpp"

#include "board/GameCtrl.hpp"
#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "bridge/Nativebridge.hpp"
#include "bridge/UploadEndpoint.hpp"
#include "engine/backend/web/WebBackend.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/resources/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <glm/common.hpp>

#include <algorithm>
#include <vector>

namespace {

using engine::Node;
using engine::Vec2;
using nlohmann::json;

// A point of the screen (origin bottom left) in canvas pixels from the top left.
json canvasPoint(Vec2 p) {
    const engine::ScreenFrame& f = engine::Engine::get().frame();
    // Screen y grows upwards and canvas y downwards, so y is taken from the frame's lower edge at
    // windowHeight - f.y. With a windowHeight of 900 and f.y of 50, a point at y 100 lands at 850
    // - 100 = 750.
    return json::array({p.x + static_cast<float>(f.x), static_cast<float>(f.windowHeight - f.y) - p.y});
}

// The upright box round the node's four projected corners. Taking the least and greatest of each
// axis keeps width and height from going negative when the node is turned or mirrored.
engine::Rect screenRect(const Node* node) {
    engine::Vec3 corners[4];
    node->worldCorners(corners);
    Vec2 lo(1e30f), hi(-1e30f);
    for (auto& c : corners) {
        const Vec2 s = engine::Camera::worldToScreen(c);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 screenPosition(const Node* node) {
    return engine::Camera::worldToScreen(node->position());
}

// The centre of a board cell on screen: from the board's tiles, or from the picture of a picture
// level, which covers the cells exactly.
Vec2 cellScreen(const GameCtrl& board, int r, int c) {
    std::vector<TileCtrl*> tiles;
    for (auto& child : board.playBoard->children())
        if (auto* t = child->getComponent<TileCtrl>())
            tiles.push_back(t);
    if (!tiles.empty()) {
        TileCtrl* ref = tiles.front();
        for (TileCtrl* t : tiles)
            if (t->row == r && t->col == c)
                return screenRect(t->node()).center();
        // No tile lies on this cell, so its centre is counted from the first tile in whole tile
        // sizes; this relies on equal tiles set edge to edge. From a 60 x 60 tile at row 2, column
        // 3 centred on (200, 500), cell (4, 5) is at (200 + 2 * 60, 500 - 2 * 60) = (320, 380).
        const engine::Rect rect = screenRect(ref->node());
        return {rect.center().x + static_cast<float>(c - ref->col) * rect.width,
                rect.center().y - static_cast<float>(r - ref->row) * rect.height};
    }
    const int rows = static_cast<int>(board._mapInfoArray.size());
    const int cols = rows ? static_cast<int>(board._mapInfoArray[0].size()) : 1;
    const engine::Rect picture = screenRect(board.playBoard);
    // Without tiles the picture is split evenly by the map's rows and columns. A picture 400 wide
    // starting at x 100 with 8 columns has cells 50 wide, so column 2 is centred on 100 + 2.5 * 50
    // = 225. Row 0 is the top one, hence the count down from the upper edge.
    const float cw = picture.width / static_cast<float>(cols), ch = picture.height / static_cast<float>(rows);
    return {picture.x + (static_cast<float>(c) + 0.5f) * cw,
            picture.y + picture.height - (static_cast<float>(r) + 0.5f) * ch};
}

// With no active board the answer holds only "shown": false, so a reader has to look at that
// before the other keys.
json boardState() {
    json out;
    GameManager* gm = GameManager::instance();
    GameCtrl* board = gm ? gm->gameCtrl() : nullptr;
    if (!board || !board->node() || !board->node()->activeInHierarchy() || !board->playBoard) {
        out["shown"] = false;
        return out;
    }
    out["shown"] = true;
    out["state"] = static_cast<int>(Common::gState);
    json slots = json::array();
    for (Node* slot : board->_tileGroupArray) {
        json s;
        s["at"] = canvasPoint(screenPosition(slot));
        s["piece"] = slot->find("Group") != nullptr;
        slots.push_back(s);
    }
    out["slots"] = slots;
    out["placed"] = board->_tileGroupAleadyPutArray.size();
    // For a piece in hand, gives where one of its tiles is now and the centre of the cell that
    // tile belongs on; the difference is the drag still to make. The piece moves as a whole, so
    // the first tile that is not blank is enough. Without such a tile "lifted" is left out.
    if (Node* group = board->_touchedTileGroup) {
        auto* piece = group->getComponent<TileGroupCtrl>();
        for (TileCtrl* t : piece ? piece->tiles() : std::vector<TileCtrl*>{})
            if (!t->isBlank) {
                out["lifted"] = {{"tile", canvasPoint(screenPosition(t->node()))},
                                 {"cell", canvasPoint(cellScreen(*board, piece->resultRow + t->row,
                                                                 piece->resultCol + t->col))}};
                break;
            }
    }
    return out;
}

// The one list that recordFrame fills and frameStats empties. As a static inside a function it is
// built on first use, whatever the order in which other statics are set up.
std::vector<double>& frameTimes() {
    static std::vector<double> times;
    return times;
}

json frameStats() {
    // Works on a copy and clears the shared list at once, so each answer covers just the frames
    // since the previous "frames" request, and the sort leaves the recording alone.
    std::vector<double> t = frameTimes();
    frameTimes().clear();
    json out;
    out["count"] = t.size();
    if (t.empty())
        return out;
    std::sort(t.begin(), t.end());
    double sum = 0.0;
    for (double v : t)
        sum += v;
    out["meanMs"] = sum / static_cast<double>(t.size());
    // The index is rounded down: of 200 sorted times it picks number 190 counting from 0, and of a
    // single time that one.
    out["p95Ms"] = t[std::min(t.size() - 1, t.size() * 95 / 100)];
    out["maxMs"] = t.back();
    return out;
}

// As the level list would: the mode and level set, then the game view.
json openLargest() {
    std::pair<GameStage, int> best{GameStage::eEasy, 0};
    size_t most = 0;
    for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
        // The lookups below take only a level number, so the stage they are meant for is set
        // first. The loop therefore leaves the expert stage set, whichever level wins.
        Common::gameStage = stage;
        for (int level = 0; level < Common::levelCount(stage); ++level) {
            auto map = GameDataManager::instance().getMapByLevel(level);
            auto tiles = GameDataManager::instance().getTilesByLevel(level);
            if (!map || !tiles || map->empty())
                continue;
            // A level's size is its cell count plus 9 for each piece: a 10 x 10 map with 12 pieces
            // counts 100 + 108 = 208. The first row may be read because empty maps were skipped
            // above.
            const size_t size = map->size() * (*map)[0].size() + tiles->size() * 9;
            // Only a strictly larger level replaces the best, so a tie keeps the earlier one:
            // normal before expert, then the lower number.
            if (size > most)
                most = size, best = {stage, level};
        }
    }
    // Puts the winner's stage back after the search, before its level is set and the view opens.
    // If no level could be read, this is the first normal level.
    Common::gameStage = best.first;
    GameDataManager::instance().setCurLevel2(best.second);
    if (GameManager* gm = GameManager::instance())
        gm->showGameView();
    return {{"stage", best.first == GameStage::eEasy ? "normal" : "expert"}, {"level", best.second}};
}

// A node's rectangle in canvas pixels from the top left: x, y, width, height.
json canvasRect(const Node* node) {
    const engine::Rect r = screenRect(node);
    const engine::ScreenFrame& f = engine::Engine::get().frame();
    // A rectangle's y is its lower edge but the page wants the upper one, so the height comes off
    // too. With a windowHeight of 900 and f.y of 0, a rectangle at y 100 that is 50 high starts at
    // 900 - 100 - 50 = 750.
    return {r.x + static_cast<float>(f.x), static_cast<float>(f.windowHeight - f.y) - r.y - r.height, r.width,
            r.height};
}

// Every button showing, with its path and rectangle.
void collectButtons(const Node* node, const std::string& parent, json& out) {
    // A hidden node ends the walk here, so nothing below it is visited.
    if (!node->activeInHierarchy())
        return;
    const std::string path = parent.empty() ? node->name() : parent + "/" + node->name();
    if (node->getComponent<engine::Button>())
        out.push_back({{"path", path}, {"rect", canvasRect(node)}});
    for (const auto& child : node->children())
        collectButtons(child.get(), path, out);
}

// Linked in, the probe hears of every frame.
[[maybe_unused]] const bool kObserving = (PageProbe::frameObserver = &PageProbe::recordFrame, true);

} // namespace

void PageProbe::recordFrame(double milliseconds) {
    // Bounds the memory if nobody asks for the times: past 100000 entries new frames are dropped,
    // until a "frames" request empties the list.
    if (frameTimes().size() < 100000)
        frameTimes().push_back(milliseconds);
}

std::string PageProbe::answer(const std::string& request) {
    json out;
    engine::Engine& engine = engine::Engine::get();
    if (request == "scene") {
        out["scene"] = engine::SceneManager::get().activeScene();
        out["frame"] = engine.frameCount();
        if (auto* web = dynamic_cast<engine::WebBackend*>(&engine.backend()))
            out["drawn"] = web->framesDrawn();
    } else if (request.starts_with("node:")) {
        const std::string path = request.substr(5);
        Node* node = engine.world().find(path);
        out["path"] = path;
        // A path that finds nothing gives false and no rectangle; a node that exists but is hidden
        // gives false and still its rectangle and text.
        out["shown"] = node && node->activeInHierarchy();
        if (node) {
            out["rect"] = canvasRect(node);
            if (auto* text = node->getComponent<engine::Text>())
                out["text"] = text->text();
        }
    } else if (request == "buttons") {
        // Set before the walk so that a screen without buttons answers [] and not null.
        out = json::array();
        for (const auto& root : engine.world().roots())
            collectButtons(root.get(), "", out);
    } else if (request == "board") {
        out = boardState();
    } else if (request == "frames") {
        out = frameStats();
    } else if (request == "open-largest") {
        out = openLargest();
    } else if (request.starts_with("upload:")) {
        // The event upload against another server (a test's, on the loopback address).
        const std::string base = request.substr(7);
        // The bridge is asked for only once the base is accepted; if either fails, "started" is
        // false and no upload begins.
        out["started"] = UploadEndpoint::setBase(base) && Nativebridge::Instance();
        if (out["started"])
            Nativebridge::Instance()->startEventUpload(base + "/lookup");
    } else {
        out["error"] = "unknown request";
    }
    return out.dump();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_probe(const char* request) {
    // Static so that the returned pointer outlives the call. The next call overwrites the text, so
    // the page must copy it before asking again.
    static std::string answer;
    answer = PageProbe::answer(request ? request : "");
    return answer.c_str();
}
