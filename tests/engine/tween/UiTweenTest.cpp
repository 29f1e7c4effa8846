// Fades and colours of images, texts and groups, and material floats shared by images.
#include "TweenFixture.hpp"

#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <memory>

namespace engine::testing {
namespace {

using UiTween = TweenFixture;

// The fades cross at half time, one from 1 down and one from 0 up, so both read 0.5. The exact
// colour comparison at the end shows that red, green and blue were never rewritten with rounded
// values.
TEST_F(UiTween, FadeChangesOnlyTheAlphaOfImagesAndTexts) {
    auto* image = node->addComponent<Image>();
    auto* text = root->createChild("Label")->addComponent<Text>();
    image->setColor({1.f, 0.5f, 0.25f, 1.f});
    text->setColor({0.2f, 0.4f, 0.6f, 0.f});
    Tweens::fade(image, 0.f, 0.5f).setEase(Ease::Linear);
    Tweens::fade(text, 1.f, 0.5f).setEase(Ease::Linear);
    play(0.25f);
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
    EXPECT_FLOAT_EQ(text->color().a, 0.5f);
    play(0.25f);
    EXPECT_EQ(image->color(), (Color{1.f, 0.5f, 0.25f, 0.f}));
    EXPECT_EQ(text->color(), (Color{0.2f, 0.4f, 0.6f, 1.f}));
}

// Both tweens write to the same colour in each frame. The fade must take the current rgb each
// time; putting back the rgb from its own start would undo the colour tween.
TEST_F(UiTween, FadeAndColourTogetherEachKeepTheirPart) {
    auto* image = node->addComponent<Image>();
    Tweens::color(image, {0.f, 0.f, 1.f, 1.f}, 1.f);
    Tweens::fade(image, 0.f, 1.f); // made later: its alpha wins, the colour's rgb stays
    play(1.f);
    EXPECT_EQ(image->color(), (Color{0.f, 0.f, 1.f, 0.f}));
}

TEST_F(UiTween, ColourGoesThroughTheMiddle) {
    auto* image = node->addComponent<Image>();
    image->setColor({1.f, 1.f, 1.f, 0.f});
    Tweens::color(image, {0.f, 0.5f, 1.f, 1.f}, 1.f).setEase(Ease::Linear);
    play(0.5f);
    // All four channels move, alpha included: green goes from 1 to 0.5 and is at 0.75, while blue
    // starts and ends at 1.
    EXPECT_EQ(image->color(), (Color{0.5f, 0.75f, 1.f, 0.5f}));
}

TEST_F(UiTween, GroupAlphaFadesInWaitsAndFadesOut) {
    auto* group = node->addComponent<CanvasGroup>();
    group->setAlpha(0.f);
    Tweens::sequence()
        .append(Tweens::fade(group, 1.f, 0.5f))
        .appendInterval(1.f)
        .append(Tweens::fade(group, 0.f, 0.5f));
    play(0.5f);
    EXPECT_EQ(group->alpha(), 1.f);
    play(1.f);
    EXPECT_EQ(group->alpha(), 1.f);
    // This is half way through the second fade. It must read its start when its turn comes, which
    // is 1; a start read when the sequence was built would be 0, and the group would vanish at
    // once.
    play(0.25f);
    EXPECT_GT(group->alpha(), 0.f);
    EXPECT_LT(group->alpha(), 1.f);
    play(0.25f);
    EXPECT_EQ(group->alpha(), 0.f);
}

TEST_F(UiTween, MaterialFloatIsSeenByEveryImageSharingTheMaterial) {
    auto material = std::make_shared<Material>();
    material->setFloat("_Sweep", -1.f);
    auto* a = node->addComponent<Image>();
    auto* b = root->createChild("B")->addComponent<Image>();
    a->setMaterial(material);
    b->setMaterial(material);
    Tweens::materialFloat(material, "_Sweep", 1.f, 1.f).setEase(Ease::Linear);
    play(0.75f);
    // Three quarters of the way from -1 to 1 is -1 + 2 * 0.75 = 0.5. The value lives in the shared
    // material, so a single tween serves both images.
    EXPECT_FLOAT_EQ(a->material()->getFloat("_Sweep"), 0.5f);
    EXPECT_FLOAT_EQ(b->material()->getFloat("_Sweep"), 0.5f);
}

// The tween must not own the material. If it held a shared pointer, the material would outlive its
// last image and the handle would stay active here.
TEST_F(UiTween, MaterialTweenEndsWithTheLastImageUsingIt) {
    auto material = std::make_shared<Material>();
    auto* image = node->addComponent<Image>();
    image->setMaterial(material);
    TweenHandle h = Tweens::materialFloat(material, "_Glow", 1.f, 1.f);
    material.reset(); // the image holds the only reference now
    frame();
    EXPECT_TRUE(h.isActive());
    node->destroyNow(); // and with it the material
    frame();
    EXPECT_FALSE(h.isActive());
}

// The target here is the component, not the node, and it is deleted along with the node. Two
// seconds go past the fade's end, so a completion would be counted.
TEST_F(UiTween, FadeOfAnImageDestroyedWithItsNodeIsDropped) {
    auto* image = node->addComponent<Image>();
    int completes = 0;
    Tweens::fade(image, 0.f, 1.f).onComplete([&] { ++completes; });
    frame();
    node->destroyNow();
    play(2.f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

} // namespace
} // namespace engine::testing
