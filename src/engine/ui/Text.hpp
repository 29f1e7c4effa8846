// Text: a line or paragraph of text drawn into the node's rectangle with a font.
#pragma once

#include "engine/ui/Alignment.hpp"
#include "engine/ui/Graphic.hpp"

#include <string>

namespace engine {

using TextAlign = Alignment;

// The renderer lays the text out inside the rectangle: lines break at '\n' and wrap at the
// rectangle's width, and the block is placed by `alignment`.
class Text : public ComponentOf<Text, Graphic> {
public:
    static constexpr const char* kClassName = "Text";

    const std::string& text() const { return text_; }
    void setText(std::string text);

    FontPtr font;
    int fontSize = 32; // design units
    bool bold = false;
    TextAlign alignment = TextAlign::MiddleCenter;
    float lineSpacing = 1.f; // multiple of the font's line height

    // Scene fields: Graphic's, "text", "font", "fontSize", "bold", "alignment" (a name such as
    // "UpperLeft"), "lineSpacing".
    void fields(FieldVisitor& v) override;

private:
    std::string text_;
};

} // namespace engine
