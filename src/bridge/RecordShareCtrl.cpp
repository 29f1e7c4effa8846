// RecordShareCtrl: the capture band, the preview, and the share and close buttons.
#include "bridge/RecordShareCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Heap.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RawImage.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"

#include <algorithm>
#include <cmath>

using engine::Node;
using engine::Rect;
using engine::Vec2;

// Starting at awake, a coroutine copies a band of the finished frame into picture_, puts it in the
// preview and only then activates the panel. The share button passes that texture to the bridge
// along with a success callback, which pays the coins and, once their animation ends, opens the
// lucky box and destroys the view. The close button goes there directly. Both exits go through
// leaving_: whichever sets it first wins, and the other does nothing.
void RecordShareCtrl::fields(engine::FieldVisitor& v) {
    v.field("preView", preView);
    v.field("viewM", viewM);
    v.runtime(btnSelf);
}

// The name "onClickShare" is bound to onClickShareAt, because a binding delivers a text path, not
// a button pointer.
const engine::MethodTable& RecordShareCtrl::methods() const {
    using engine::MethodTable;
    // The share button passes itself as the binding's argument: its path below the view's root.
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<RecordShareCtrl>("onClickShare", &RecordShareCtrl::onClickShareAt),
            MethodTable::method<RecordShareCtrl>("onClickClose", &RecordShareCtrl::onClickClose),
        });
    return table;
}

// At 750 x 1334 the band starts at y = 667 - 300 = 367 and is 760 tall, so its top at 1127 fits.
// At 900 x 1000 it would run from 140 to 1052, so it keeps its size of 900 x 912 and is moved to
// the board instead.
Rect RecordShareCtrl::captureBand(int width, int height, Vec2 boardCentre) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    Rect band{0.f, static_cast<float>(height / 2) + w * -300.f / 750.f, w, w * 760.f / 750.f};
    if (band.y >= 0.f && band.y + band.height <= h)
        return band;
    // The band would leave the frame: the biggest one of its shape inside, centred on the board.
    if (band.height > h) {
        // Shrinking happens only when the height alone is too much: 1000 x 800 gives a band of
        // about 789 x 800.
        band.height = h;
        band.width = h * 750.f / 760.f;
    }
    // The band is no larger than the frame by now, so both upper limits are at least zero, as
    // std::clamp requires.
    band.x = std::clamp(boardCentre.x - band.width * 0.5f, 0.f, w - band.width);
    band.y = std::clamp(boardCentre.y - band.height * 0.5f, 0.f, h - band.height);
    return band;
}

Vec2 RecordShareCtrl::textureSize(const Rect& band) {
    return {std::trunc(band.width), std::trunc(band.height)};
}

void RecordShareCtrl::awake() {
    startCoroutine(CaptureScreenshot());
}

void RecordShareCtrl::onDestroy() {
    engine::releaseFreeMemoryAfterFrames();
}

engine::Routine RecordShareCtrl::CaptureScreenshot() {
    // Waiting for the end of the frame lets the copy include what this frame drew.
    co_await engine::endOfFrame();
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    Vec2 board(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    Node* view = ScreenCalls::gameView();
    if (Node* map = view ? view->find("Map") : nullptr)
        board = engine::Camera::worldToScreen(map->position());
    const Rect band = captureBand(w, h, board);
    const Vec2 size = textureSize(band);
    // Whole pixels from the band's corner; the size never reaches past the frame's edge.
    const Rect pixels{std::floor(band.x), std::floor(band.y), size.x, size.y};
    // Must come before viewM is activated below, or the panel could end up in its own picture.
    picture_ = engine::Engine::get().backend().capture(pixels);
    if (!picture_)
        engine::Log::warning("RecordShareCtrl: the frame could not be captured; the preview stays empty");
    if (preView)
        preView->setTexture(picture_);
    // The panel shows even without a picture, so that its close button is there.
    if (viewM)
        viewM->setActive(true);
}

// An empty or unknown path still shares, with a null button; the coins then start from the view's
// own position.
void RecordShareCtrl::onClickShareAt(const std::string& path) {
    Node* n = path.empty() ? nullptr : node()->find(path);
    onClickShare(n ? n->getComponent<engine::Button>() : nullptr);
}

void RecordShareCtrl::onClickShare(engine::Button* pressed) {
    btnSelf = pressed;
    AudioManager::playButtonSound();
    BridgeManager::reportEvent("button", Common::getModeName() + "_shareLP-start", "0");
    engine::Weak<RecordShareCtrl> self(this);
    engine::Weak<engine::Button> button(pressed);
    BridgeManager::shareRecord(
        [self, button] {
            RecordShareCtrl* view = self.get();
            // One reward per view, and none once the player has left it.
            if (!view || view->leaving_)
                return;
            view->leaving_ = true;
            BridgeManager::reportEvent("button", Common::getModeName() + "_shareLP-success", "0");
            engine::Button* b = button.get();
            const engine::Vec3 from = b ? b->node()->position() : view->node()->position();
            const int paid = GameDataManager::instance().claimCoins(Common::SHARE_COIN);
            ScreenCalls::flyClaimedCoins(paid, from, [self, button] {
                if (engine::Button* done = button.get())
                    done->setInteractable(false);
                ScreenCalls::showLuckyBoxView();
                if (RecordShareCtrl* v = self.get())
                    v->node()->destroy();
            });
        },
        {}, picture_);
}

// A share answer arriving after this finds leaving_ set and pays nothing.
void RecordShareCtrl::onClickClose() {
    if (leaving_)
        return;
    leaving_ = true;
    AudioManager::playButtonSound();
    node()->destroy();
    ScreenCalls::showLuckyBoxView();
}
