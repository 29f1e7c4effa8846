// ViewButtons: finding a view's buttons by path and reading the amounts on its labels.
#include "rewards/ViewButtons.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Button.hpp"

#include <charconv>

namespace viewbuttons {

engine::Button* buttonAt(const engine::Node* root, const std::string& path, const char* who) {
    // An empty path counts as no button; it does not stand for the root itself.
    engine::Node* n = path.empty() || !root ? nullptr : root->find(path);
    engine::Button* b = n ? n->getComponent<engine::Button>() : nullptr;
    if (!b)
        engine::Log::warning(std::string(who) + ": no button at '" + path + "'");
    return b;
}

void setInteractable(engine::Node* node, bool on) {
    if (node)
        if (auto* b = node->getComponent<engine::Button>())
            b->setInteractable(on);
}

bool parseAmount(const std::string& text, int& out) {
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The number must fill the whole text: "120" and "-5" pass, while "", "+5", " 5", "12a" and a
    // value too large for int fail. On failure `out` keeps its old value, so callers can preset a
    // default.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return false;
    out = parsed;
    return true;
}

} // namespace viewbuttons
