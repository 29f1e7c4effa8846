// Text: the string and its typography; drawing and layout of glyphs are the renderer's.
#include "engine/ui/Text.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace engine {

void Text::setText(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    if (Engine::exists())
        Engine::get().markDirty();
}

void Text::fields(FieldVisitor& v) {
    Graphic::fields(v);
    v.field("text", text_);
    v.field("font", font);
    v.field("fontSize", fontSize);
    v.field("bold", bold);
    std::string align(alignmentName(alignment));
    v.field("alignment", align);
    if (auto a = parseAlignment(align))
        alignment = *a;
    else
        Log::warning("Text: unknown alignment '" + align + "', kept " +
                     std::string(alignmentName(alignment)));
    v.field("lineSpacing", lineSpacing);
}

} // namespace engine
