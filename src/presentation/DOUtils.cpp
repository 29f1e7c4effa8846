// DOUtils: the recipes, each one tween or one sequence built and started in a single call.
#include "presentation/DOUtils.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/tween/SequenceHandle.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

using engine::Ease;
using engine::LoopType;
using engine::Tweens;
using engine::Vec3;

namespace {

// Looks up the component a recipe animates. A missing node or component gives null and a warning
// naming the recipe and the node's path; callers then return before any tween is made.
template <class T> T* required(engine::Node* obj, const char* recipe, const char* what) {
    T* c = obj ? obj->getComponent<T>() : nullptr;
    if (!c)
        engine::Log::warning(std::string("DOUtils.") + recipe + ": no " + what + " on " +
                             (obj ? obj->path() : std::string("a missing object")));
    return c;
}

// A sequence that belongs to `owner`: it goes with it, and killing or asking by the node finds it.
engine::SequenceHandle sequenceOn(engine::Node* owner) {
    engine::SequenceHandle s = Tweens::sequence();
    if (owner)
        s.setTarget(owner);
    return s;
}

} // namespace

// join() starts the shrink together with the turn, so the whole effect lasts `time`, not twice
// that.
void DOUtils::ItemDisappear(engine::Node* Cur, float time) {
    sequenceOn(Cur)
        .append(Tweens::rotateBy(Cur, Vec3(0.f, 0.f, 360.f), time))
        .join(Tweens::scale(Cur, Vec3(0.f), time));
}

void DOUtils::DOLocalMove(engine::Node* Cur, Vec3 pos, float time) {
    sequenceOn(Cur).append(Tweens::localMove(Cur, pos, time));
}

void DOUtils::DOMove(engine::Node* Cur, Vec3 pos, float time) {
    sequenceOn(Cur).append(Tweens::move(Cur, pos, time));
}

void DOUtils::DOShakePosition(engine::Node* Cur, float time) {
    // With fadeOut off, the shake keeps its strength until `time` is up instead of dying away.
    sequenceOn(Cur).append(Tweens::shakePosition(Cur, time, Vec3(6.f, 0.f, 0.f), 5.f, 90.f,
                                                 /*snapping*/ false, /*fadeOut*/ false));
}

void DOUtils::DOScale(engine::Node* CurrentObject, float ScaleTime, bool isBg) {
    if (isBg) {
        // The start scale is set at once, before the tween runs, so the pop-in begins at 0.65
        // whatever scale the node had. Out-back then overshoots 1 slightly before settling there.
        if (CurrentObject)
            CurrentObject->setLocalScale(Vec3(0.65f));
        sequenceOn(CurrentObject)
            .append(Tweens::scale(CurrentObject, Vec3(1.f), ScaleTime).setEase(Ease::OutBack));
    } else {
        // The shrink starts from the node's current scale and uses the default ease.
        sequenceOn(CurrentObject).append(Tweens::scale(CurrentObject, Vec3(0.f), ScaleTime));
    }
}

void DOUtils::DOScaleSnake(engine::Node* CurrentObject, Vec3 baseScale, float ScaleTime) {
    sequenceOn(CurrentObject)
        .append(Tweens::scale(CurrentObject, Vec3(1.05f), ScaleTime).setEase(Ease::InOutCubic))
        .append(Tweens::scale(CurrentObject, baseScale, ScaleTime).setEase(Ease::InOutCubic));
}

void DOUtils::DOTextFade(engine::Node* obj, float FadeTime) {
    auto* text = required<engine::Text>(obj, "DOTextFade", "text");
    if (!text)
        return;
    // This replaces the text's own colour: it is white from here on, and transparent again at the
    // end.
    text->setColor(engine::Color{1.f, 1.f, 1.f, 0.f});
    sequenceOn(obj)
        .append(Tweens::color(text, engine::Color{1.f, 1.f, 1.f, 1.f}, FadeTime))
        .append(Tweens::color(text, engine::Color{1.f, 1.f, 1.f, 0.f}, FadeTime))
        .join(Tweens::localMoveY(obj, 2.f, FadeTime));
}

void DOUtils::DOSpriteFade(engine::Node* obj, float FadeTime) {
    // Asks for the base class Graphic, so a Text qualifies too, although the warning says "image".
    auto* graphic = required<engine::Graphic>(obj, "DOSpriteFade", "image");
    if (!graphic)
        return;
    sequenceOn(obj).append(Tweens::fade(graphic, 0.f, FadeTime));
}

void DOUtils::DOImageFade(engine::Node* obj, float FadeTime) {
    auto* image = required<engine::Image>(obj, "DOImageFade", "image");
    if (!image)
        return;
    // The fade-in starts from the image's current alpha, which isn't reset here, so an image that
    // should appear from nothing must be transparent beforehand. FadeTime 0.5 makes 1.3 s in all.
    sequenceOn(obj)
        .append(Tweens::fade(image, 1.f, FadeTime))
        .appendInterval(0.3f)
        .append(Tweens::fade(image, 0.f, FadeTime));
}

void DOUtils::DOGroupFade(engine::Node* obj, float FadeTime) {
    auto* group = required<engine::CanvasGroup>(obj, "DOGroupFade", "canvas group");
    if (!group)
        return;
    // As in DOImageFade, the starting alpha is the caller's to set. FadeTime 0.5 makes 2 s in all.
    sequenceOn(obj)
        .append(Tweens::fade(group, 1.f, FadeTime))
        .appendInterval(1.0f)
        .append(Tweens::fade(group, 0.f, FadeTime));
}

void DOUtils::DOBreath(engine::Node* obj) {
    // The scale at the moment of the call is the low point of the breath: from 1 it swells to 1.2
    // in one second and returns in the next.
    const Vec3 from = obj ? obj->localScale() : Vec3(1.f);
    Tweens::scale(obj, from + Vec3(0.2f), 1.0f).setId(kBreathId).setLoops(-1, LoopType::Yoyo);
}

void DOUtils::DOPatrol(engine::Node* obj, Vec3 To) {
    // No identifier is set, so DOKill(kBreathId) leaves a patrol running.
    Tweens::localMove(obj, To, 1.0f).setLoops(-1, LoopType::Yoyo);
}

void DOUtils::DORot(engine::Node* obj, Vec3 To, float time) {
    Tweens::rotate(obj, To, time);
}

// Among these recipes only DOBreath sets an identifier; the sequences are tied to their node
// instead.
void DOUtils::DOKill(const std::string& name) {
    Tweens::kill(name);
}

void DOUtils::DOMoveX(engine::Node* Cur, float Xadd, float time) {
    sequenceOn(Cur).append(Tweens::moveX(Cur, Xadd, time));
}

void DOUtils::DOMoveY(engine::Node* Cur, float Yadd, float time) {
    sequenceOn(Cur).append(Tweens::moveY(Cur, Yadd, time));
}
