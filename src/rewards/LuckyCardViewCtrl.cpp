// LuckyCardViewCtrl: the draw of free openings, the shuffle, and free, revealed and paid cards.
#include "rewards/LuckyCardViewCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Random.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"
#include "rewards/ViewButtons.hpp"

using engine::Node;
using engine::Tweens;
using engine::Vec3;

namespace {

// A card's shuffle takes two seconds: half a second to gather, one to shake and half a second to
// go home.
constexpr float kMoveSeconds = 0.5f;
constexpr float kShakeSeconds = 1.f;

void show(Node* n, bool on) {
    if (n)
        n->setActive(on);
}

// Null when the face, its "num" child or the Text is absent, so callers test the result before
// using it.
engine::Text* numOf(Node* faceNode) {
    Node* n = faceNode ? faceNode->find("num") : nullptr;
    return n ? n->getComponent<engine::Text>() : nullptr;
}

} // namespace

// The ascending order matters: free openings draw from the front of the list, which keeps 50 and
// 100 out of their reach.
std::vector<int> LuckyCardViewCtrl::startingCoins() {
    return {5, 5, 5, 5, 10, 10, 15, 50, 100};
}

// For an even draw this means three openings in 60 percent of views, two in 20 and one in 20. A
// draw of exactly 0.6 already falls to two.
int LuckyCardViewCtrl::freeOpeningsFor(float r) {
    if (r < 0.6f)
        return 3;
    if (r < 0.8f)
        return 2;
    return 1;
}

void LuckyCardViewCtrl::fields(engine::FieldVisitor& v) {
    v.field("boardTF", boardTF);
}

const engine::MethodTable& LuckyCardViewCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<LuckyCardViewCtrl>("shuffleCards", &LuckyCardViewCtrl::shuffleCards),
            MethodTable::method<LuckyCardViewCtrl>("onClickNext", &LuckyCardViewCtrl::onClickNext),
        });
    return table;
}

Node* LuckyCardViewCtrl::face(Node* card) {
    return card && card->childCount() > 0 ? card->child(0) : nullptr;
}

// The disabled button also serves as the mark of a paid card: the video callback tests enabled()
// before it pays.
void LuckyCardViewCtrl::removeButton(Node* card) {
    if (auto* b = card ? card->getComponent<engine::Button>() : nullptr) {
        b->removeAllListeners();
        b->setEnabled(false);
    }
}

// Resets the round, then grows the view in and starts the shuffle 0.6 seconds later. Taps stay
// ignored until the shuffle sets canClick.
void LuckyCardViewCtrl::onEnable() {
    coinsArray = startingCoins();
    openBoxCount = 0;
    show(node()->find("btnNext"), false);
    canOpenBoxCount = freeOpeningsFor(engine::Random::value());
    canClick = false;
    // The cards open face down: the template's faces would show their amounts while the view
    // grows in, before the shuffle turns them.
    if (boardTF)
        for (auto& card : boardTF->children())
            show(face(card.get()), false);
    // Starts almost at nothing, so that the tween below has a size to grow from.
    node()->setLocalScale(Vec3(0.01f, 0.01f, 1.f));
    engine::Weak<LuckyCardViewCtrl> self(this);
    Tweens::sequence()
        .append(Tweens::scale(node(), 1.f, 0.1f))
        .appendInterval(0.5f)
        .appendCallback([self] {
            if (LuckyCardViewCtrl* view = self.get())
                view->shuffleCards();
        })
        .setTarget(node());
}

// Hides the faces, hooks up the taps and runs one sequence per card. All sequences last equally
// long, so the cards gather, shake and return together.
void LuckyCardViewCtrl::shuffleCards() {
    if (!boardTF || boardTF->childCount() == 0) {
        engine::Log::error("LuckyCardViewCtrl: the board has no cards");
        return;
    }
    // At least one card is certain after the check above, so cards - 1 cannot wrap around.
    const size_t cards = boardTF->childCount();
    // The rules need five cards; a smaller board gathers at its last one.
    const size_t gather = std::min<size_t>(kGatherCard, cards - 1);
    const Vec3 c = boardTF->child(gather)->localPosition();
    engine::Weak<LuckyCardViewCtrl> self(this);
    for (size_t i = 0; i < cards; ++i) {
        Node* card = boardTF->child(i);
        show(face(card), false);
        // The listener can outlive the card, so it holds it weakly; onClickItem ignores a null
        // card.
        engine::Weak<Node> tapped(card);
        if (auto* b = card->getComponent<engine::Button>())
            b->addListener([self, tapped] {
                if (LuckyCardViewCtrl* view = self.get())
                    view->onClickItem(tapped.get());
            });
        // Taken before any tween moves the card, since the last step brings it back here.
        const Vec3 home = card->localPosition();
        auto seq = Tweens::sequence();
        // The gathering card is already in place and waits out the move, so its shake starts with
        // the others'.
        if (i == gather) {
            seq.appendInterval(kMoveSeconds);
        } else {
            const int a = engine::Random::range(-50, 50);
            const int b = engine::Random::range(-50, 50);
            seq.append(Tweens::localMove(
                card, Vec3(c.x + static_cast<float>(a), c.y + static_cast<float>(b), c.z), kMoveSeconds));
        }
        // The punch is joined to the shake, so both run in the same second; the way home follows
        // them.
        seq.append(Tweens::shakePosition(card, kShakeSeconds, Vec3(50.f, 50.f, 1.f), 10.f, 90.f, false, true))
            .join(Tweens::punchRotation(card, Vec3(0.f, 0.f, 30.f), kShakeSeconds, 10.f, 1.f))
            .append(Tweens::localMove(card, home, kMoveSeconds))
            .appendCallback([self] {
                // Every card sets this at its end; as the sequences are equally long, the first to
                // finish opens the board.
                if (LuckyCardViewCtrl* view = self.get())
                    view->canClick = true;
            })
            .setTarget(card);
    }
}

// Counts the tap, then treats it as free or paid. With two free openings, taps one and two pay at
// once, the second also reveals the rest, and tap three asks for a video.
void LuckyCardViewCtrl::onClickItem(Node* tf) {
    if (!canClick || !tf)
        return;
    AudioManager::playButtonSound();
    ++openBoxCount;
    Node* cardFace = face(tf);
    if (openBoxCount > canOpenBoxCount) {
        BridgeManager::reportEvent("video", Common::getModeName() + "_luckyBox-start", "1");
        engine::Weak<Node> card(tf);
        // Needs only the card, not the view: the value has left coinsArray by now, so the amount
        // is read back from the card's own text.
        BridgeManager::showRewardedVideoAd([card] {
            Node* paid = card.get();
            // A card that went with its view, or that was already paid, pays nothing.
            auto* b = paid ? paid->getComponent<engine::Button>() : nullptr;
            if (!b || !b->enabled())
                return;
            removeButton(paid);
            BridgeManager::reportEvent("video", Common::getModeName() + "_luckyBox-success", "2");
            Node* f = face(paid);
            show(f ? f->find("vd") : nullptr, false);
            int v = 0;
            engine::Text* num = numOf(f);
            if (!num || !viewbuttons::parseAmount(num->text(), v))
                engine::Log::error("LuckyCardViewCtrl: a card shows no whole amount");
            ScreenCalls::flyClaimedCoins(GameDataManager::instance().claimCoins(v),
                                         f ? f->position() : paid->position(), {});
        });
        return;
    }
    show(cardFace, true);
    // Without this a second tap on the same card would use up another opening.
    removeButton(tf);
    if (!coinsArray.empty()) {
        // The upper bound is exclusive and shrinks with each opening: indices 0 to 4 first, then 0
        // to 3, then 0 to 2. A free card therefore pays 5 or 10, and at most one in a view pays
        // 10. The min keeps the index inside a short list.
        const int k =
            std::min(engine::Random::range(0, 6 - openBoxCount), static_cast<int>(coinsArray.size()) - 1);
        const int value = coinsArray[static_cast<size_t>(k)];
        if (engine::Text* num = numOf(cardFace))
            num->setText(std::to_string(value));
        ScreenCalls::flyClaimedCoins(GameDataManager::instance().claimCoins(value),
                                     cardFace ? cardFace->position() : tf->position(), {});
        // Each value is dealt once; revealRest hands out what remains.
        coinsArray.erase(coinsArray.begin() + k);
    }
    // Holds for one tap per view, since paid taps push the count beyond it.
    if (openBoxCount == canOpenBoxCount) {
        show(node()->find("btnNext"), true);
        revealRest();
    }
}

void LuckyCardViewCtrl::revealRest() {
    if (!boardTF)
        return;
    for (auto& child : boardTF->children()) {
        Node* f = face(child.get());
        // An active face belongs to a card already opened for free, which keeps its number and
        // gets no video mark.
        if (!f || f->activeSelf())
            continue;
        show(f, true);
        show(f->find("vd"), true);
        // With more cards than values, the remaining faces still show but keep the template's
        // number.
        if (coinsArray.empty())
            continue;
        // Never the last value while others remain: the biggest one lands on the last card.
        const int j = engine::Random::range(0, static_cast<int>(coinsArray.size()) - 1);
        if (engine::Text* num = numOf(f))
            num->setText(std::to_string(coinsArray[static_cast<size_t>(j)]));
        coinsArray.erase(coinsArray.begin() + j);
    }
}

// Nothing of this object is used after destroy(); the win dial is opened through ScreenCalls.
void LuckyCardViewCtrl::onClickNext() {
    AudioManager::playButtonSound();
    node()->destroy();
    ScreenCalls::showGameWinView();
}
