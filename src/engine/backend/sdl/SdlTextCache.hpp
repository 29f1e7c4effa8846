// SdlTextCache: fonts opened through SDL2_ttf and texts rendered into textures, kept while used.
#pragma once

#include "engine/backend/sdl/FrameClock.hpp"
#include "engine/core/Assets.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// A text is rendered once, in white (the renderer tints it with the text's colour), at the pixel
// size it is drawn at, laid out into lines: breaks at '\n', and words wrapped at a width. The
// texture is kept until the text has not been drawn for a while, so a static label costs one
// rendering and a counter that changes every frame costs one per value.
class SdlTextCache {
public:
    struct Fonts {
        std::string regular; // files used when a text names no font (or a missing one)
        std::string bold;
    };
    // How a text is set: the font file, whether bold is synthesised, the size in pixels.
    struct Face {
        std::string file;
        bool synthesiseBold = false;
        int pixelSize = 0;
    };
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0; // texture pixels
        int lines = 0;
    };

    SdlTextCache(SDL_Renderer* renderer, Fonts defaults);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // The face for a text's font and bold flag: a bold text in a regular font takes the font's
    // bold sibling file ("X-Regular.ttf" -> "X-Bold.ttf") when there is one, else synthesises.
    Face face(const FontPtr& font, bool bold, int pixelSize) const;
    // The text laid out and rendered; `wrapWidth` 0 means no wrapping; `hAlign` places shorter
    // lines (0 left, 0.5 centre, 1 right). An empty result when nothing can be drawn (logged once
    // per missing font).
    Rendered get(const Face& face, const std::string& text, int wrapWidth, float hAlign, float lineSpacing);
    // Lines of a text as they would be set at a wrap width (no wrapping for 0).
    std::vector<std::string> layout(const Face& face, const std::string& text, int wrapWidth);

    void endFrame();
    // Between drawn frames: when the next rendering turns idle (FrameClock's steady seconds), and
    // dropping what has turned idle by `now`.
    double nextEviction() const;
    void evictIdle(double now);
    size_t entryCount() const { return entries_.size(); }
    long renderings() const { return renderings_; }

    static constexpr int kMaxPixelSize = 512;
    // A rendering unused for this many drawn frames, or unused in the latest frame and for this
    // long, is dropped (see FrameClock).
    static constexpr long kIdleFrames = 300;
    static constexpr double kIdleSeconds = 1.0;
    static constexpr size_t kMaxEntries = 512;
    static constexpr size_t kMaxFonts = 24;

private:
    void dropIdle(const std::function<bool(long)>& idle);
    struct Entry {
        Rendered image;
        long lastUsed = 0;
    };
    struct OpenFont {
        TTF_Font* font = nullptr;
        long lastUsed = 0;
    };
    TTF_Font* open(const Face& face);
    TTF_Font* openFile(const std::string& file, int pixelSize, bool synthesiseBold);

    SDL_Renderer* renderer_;
    Fonts defaults_;
    bool ttfStarted_ = false;
    std::unordered_map<std::string, Entry> entries_;
    std::map<std::string, OpenFont> fonts_;
    std::map<std::string, bool> missing_; // files that failed to open, logged once
    FrameClock clock_{kIdleFrames, kIdleSeconds};
    long renderings_ = 0;
};

} // namespace engine
