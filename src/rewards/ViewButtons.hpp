// ViewButtons: small helpers for views whose buttons are bound in their templates.
#pragma once

#include <string>

namespace engine {
class Button;
class Node;
class Text;
} // namespace engine

namespace viewbuttons {

// The button at `path` below `root`, as the views' scene bindings name the pressed button in
// their argument; null (with a warning naming `who`) when there is none there.
engine::Button* buttonAt(const engine::Node* root, const std::string& path, const char* who);

// Switches the button on a node (if any) on or off for presses.
void setInteractable(engine::Node* node, bool on);

// The whole text of a label as a decimal integer; false when it is not one.
bool parseAmount(const std::string& text, int& out);

} // namespace viewbuttons
