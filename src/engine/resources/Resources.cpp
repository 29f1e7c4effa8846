// Resources: the game's face of the resource store; every failure is logged once per path.
#include "engine/resources/Resources.hpp"

#include "engine/resources/ResourceStore.hpp"

namespace engine {

// The call needs no order against the loads at start-up: the store is created by the first
// instance() call, whichever method here makes it.
void Resources::setRoot(std::string folder) {
    ResourceStore::instance().setRoot(std::move(folder));
}

std::string Resources::root() {
    return ResourceStore::instance().root();
}

bool Resources::isValidName(std::string_view path) {
    return ResourceStore::isValidName(path);
}

// The true asks the store to log the failure. The reason itself is not requested through `why`, so
// a caller here sees just nullopt.
std::optional<std::string> Resources::loadText(std::string_view path) {
    return ResourceStore::instance().text(path, true);
}

SpritePtr Resources::loadSprite(std::string_view path) {
    return ResourceStore::instance().sprite(path, true);
}

std::vector<SpritePtr> Resources::loadSheet(std::string_view path) {
    // A failed sheet comes back from the store as nullopt and becomes an empty vector here, so a
    // caller can loop over the result unchecked but must test empty() to notice the failure.
    return ResourceStore::instance().sheet(path, true).value_or(std::vector<SpritePtr>{});
}

SpritePtr Resources::loadSprite(std::string_view path, Vec2 shown) {
    return ResourceStore::instance().sprite(path, shown, true);
}

std::vector<SpritePtr> Resources::loadSheet(std::string_view path, Vec2 cellShown) {
    return ResourceStore::instance().sheet(path, cellShown, true).value_or(std::vector<SpritePtr>{});
}

FontPtr Resources::loadFont(std::string_view path) {
    return ResourceStore::instance().font(path, true);
}

AudioClipPtr Resources::loadClip(std::string_view path) {
    return ResourceStore::instance().clip(path, true);
}

MaterialPtr Resources::loadMaterial(std::string_view path) {
    return ResourceStore::instance().material(path, true);
}

// The pointer is borrowed: setRoot frees the tree behind it, so don't keep it across that call.
const Node* Resources::loadTemplate(std::string_view path) {
    return ResourceStore::instance().templateTree(path, true);
}

void Resources::clearCache() {
    ResourceStore::instance().clear();
}

} // namespace engine
