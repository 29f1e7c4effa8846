// ComponentRegistry: built-in UI classes, game classes added by name, and clashing names refused.
#include "engine/resources/ComponentRegistry.hpp"
#include "Probe.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollRect.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

// Checks how component classes are registered by name and created from that name. The registry is
// reached through static calls and keeps what was added, so the tests rely on an added class
// staying known. Two small classes exist only to be refused: one claims a name already taken, the
// other has an empty name.
class Impostor : public ComponentOf<Impostor> {
public:
    static constexpr const char* kClassName = "Probe"; // the name a test class already has
};

class Unnamed : public ComponentOf<Unnamed> {
public:
    static constexpr const char* kClassName = "";
};

TEST(ComponentRegistry, MakesTheUiClassesFromTheStart) {
    for (const char* name :
         {"Image", "RawImage", "Text", "Button", "CanvasGroup", "RectMask2D", "ScrollRect",
          "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup", "ContentSizeFitter"}) {
        // Comparing className() with the requested name catches an entry that is filed under the
        // wrong class.
        auto c = ComponentRegistry::create(name);
        ASSERT_TRUE(c) << name;
        EXPECT_STREQ(c->className(), name);
    }
    EXPECT_TRUE(dynamic_cast<Button*>(ComponentRegistry::create("Button").get()));
    EXPECT_TRUE(dynamic_cast<ScrollRect*>(ComponentRegistry::create("ScrollRect").get()));
}

TEST(ComponentRegistry, UnknownNameMakesNothing) {
    // Two letters of "Image" are swapped, so a near miss must not be matched to the real class.
    EXPECT_FALSE(ComponentRegistry::create("Imgae"));
    EXPECT_FALSE(ComponentRegistry::has("Imgae"));
}

TEST(ComponentRegistry, GameClassIsAddedOnceAndSecondClassUnderItsNameIsRefused) {
    EXPECT_TRUE(ComponentRegistry::add<restest::Probe>());
    EXPECT_TRUE(ComponentRegistry::add<restest::Probe>()) << "adding the same class again is harmless";
    // Capture starts after the two accepted calls, so the two lines counted below belong to the
    // two refusals, one for each.
    Log::Capture log;
    EXPECT_FALSE(ComponentRegistry::add<Impostor>());
    EXPECT_FALSE(ComponentRegistry::add<Unnamed>());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("'Probe'"));
    // A cast to the first class is needed here, because both classes carry the same name and
    // className() could not tell them apart.
    EXPECT_TRUE(dynamic_cast<restest::Probe*>(ComponentRegistry::create("Probe").get()))
        << "the first class keeps the name";
    auto names = ComponentRegistry::names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "Probe"), names.end());
}

} // namespace
