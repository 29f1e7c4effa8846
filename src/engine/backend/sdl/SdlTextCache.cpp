// SdlTextCache: line layout with word wrapping, and one white texture per distinct text.
#include "engine/backend/sdl/SdlTextCache.hpp"

#include "engine/core/Log.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace engine {

namespace {

// Measurement failures count as width 0, so text that cannot be measured is treated as fitting and
// is never wrapped or broken.
int textWidth(TTF_Font* font, const std::string& s) {
    if (s.empty())
        return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

// Byte offsets where a UTF-8 character starts, plus the end.
std::vector<size_t> characterStarts(const std::string& s) {
    // Continuation bytes have the form 10xxxxxx and are skipped: "aé" is the bytes 61 C3 A9 and
    // gives {0, 1, 3}. The closing offset makes size() - 1 the number of characters and lets
    // starts[n] be the byte length of the first n characters.
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

// Splits a word that is wider than the line by characters; at least one character per line.
void breakWord(TTF_Font* font, std::string word, int wrapWidth, std::vector<std::string>& lines,
               std::string& rest) {
    // Each pass moves the longest fitting prefix to `lines`; what remains fits the width or is a
    // single character.
    while (textWidth(font, word) > wrapWidth) {
        std::vector<size_t> starts = characterStarts(word);
        // `hi` starts at the whole word, already known to be too wide, and `lo` at one character,
        // accepted without measuring. With "abcdef" and room for four, mid goes 3, 4, 5 and ends
        // with lo = 4: "abcd" is pushed and "ef" goes round again.
        size_t lo = 1, hi = starts.size() - 1; // characters that fit, searched in [lo, hi)
        while (lo + 1 < hi) {
            size_t mid = (lo + hi) / 2;
            if (textWidth(font, word.substr(0, starts[mid])) <= wrapWidth)
                lo = mid;
            else
                hi = mid;
        }
        // A lone character wider than the line cannot be split; without this exit the loop would
        // push it and go on with an empty word, leaving nothing in `rest`.
        if (lo >= starts.size() - 1)
            break;
        lines.push_back(word.substr(0, starts[lo]));
        word.erase(0, starts[lo]);
    }
    rest = std::move(word);
}

// Searching from the end leaves a folder of the same name alone: "Regular/X-Regular.ttf" becomes
// "Regular/X-Bold.ttf". Without a match the string comes back unchanged, which face() takes to
// mean that there is no sibling.
std::string replaceLast(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.rfind(from);
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

} // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, Fonts defaults)
    : renderer_(renderer), defaults_(std::move(defaults)) {
    // On failure ttfStarted_ stays false: openFile() then refuses every font, so get() returns
    // empty results, and the destructor skips TTF_Quit.
    if (TTF_Init() != 0)
        Log::error(std::string("Renderer: SDL2_ttf does not start (") + TTF_GetError() + "); no text");
    else
        ttfStarted_ = true;
}

// The textures belong to the renderer, so the cache has to be destroyed before it. Fonts must be
// closed before TTF_Quit shuts the library down.
SdlTextCache::~SdlTextCache() {
    for (auto& [key, e] : entries_)
        if (e.image.texture)
            SDL_DestroyTexture(e.image.texture);
    for (auto& [key, f] : fonts_)
        TTF_CloseFont(f.font);
    if (ttfStarted_)
        TTF_Quit();
}

SdlTextCache::Face SdlTextCache::face(const FontPtr& font, bool bold, int pixelSize) const {
    Face f;
    f.pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (!font || font->filePath.empty()) {
        f.file = bold ? defaults_.bold : defaults_.regular;
        return f;
    }
    f.file = font->filePath;
    if (bold && !font->bold) {
        std::string sibling = replaceLast(f.file, "Regular", "Bold");
        std::error_code ec;
        // The error_code overload makes an unreadable path count as no sibling instead of
        // throwing.
        if (sibling != f.file && std::filesystem::is_regular_file(sibling, ec))
            f.file = sibling;
        else
            f.synthesiseBold = true;
    }
    return f;
}

TTF_Font* SdlTextCache::openFile(const std::string& file, int pixelSize, bool synthesiseBold) {
    if (!ttfStarted_ || file.empty() || missing_.count(file))
        return nullptr;
    // The style is set on the TTF_Font itself, so a synthesised bold needs its own entry beside
    // the plain font of the same file and size.
    std::string key = file + '\n' + std::to_string(pixelSize) + (synthesiseBold ? "b" : "");
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUsed = clock_.frame();
        return it->second.font;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        Log::warning("Renderer: cannot open the font " + file + " (" + TTF_GetError() + ")");
        // Recorded by file alone: after one failure the file is not tried again at any size, and
        // the warning appears once.
        missing_[file] = true;
        return nullptr;
    }
    if (synthesiseBold)
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    // Room is made before the new font is inserted, so the font about to be returned cannot be the
    // one closed. A TTF_Font pointer is therefore only good until another font is opened.
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    fonts_[key] = {font, clock_.frame()};
    return font;
}

TTF_Font* SdlTextCache::open(const Face& face) {
    if (TTF_Font* font = openFile(face.file, face.pixelSize, face.synthesiseBold))
        return font;
    // A missing or damaged font file: the default face of the same weight stands in.
    const bool boldWanted = face.synthesiseBold || face.file.find("Bold") != std::string::npos;
    // face() may already have chosen a bold sibling file, in which case synthesiseBold is false
    // and only the file name tells the weight.
    const std::string& fallback = boldWanted ? defaults_.bold : defaults_.regular;
    if (fallback != face.file)
        if (TTF_Font* font = openFile(fallback, face.pixelSize, false))
            return font;
    return nullptr;
}

std::vector<std::string> SdlTextCache::layout(const Face& face, const std::string& text, int wrapWidth) {
    std::vector<std::string> lines;
    TTF_Font* font = open(face);
    if (!font)
        return lines;
    // Every '\n' ends a paragraph and each paragraph gives at least one line, so an empty text
    // gives one empty line and "a\n" gives "a" and "".
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        if (wrapWidth <= 0 || textWidth(font, paragraph) <= wrapWidth) {
            lines.push_back(paragraph);
        } else {
            // Greedy filling: words join the line while it still fits. Splitting at single spaces
            // makes empty words of repeated ones, so spaces inside a line survive, while those at
            // the start of a wrapped paragraph vanish because an empty line takes the next word
            // without a separator.
            std::string line;
            size_t at = 0;
            while (at <= paragraph.size()) {
                size_t space = paragraph.find(' ', at);
                std::string word =
                    paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
                std::string candidate = line.empty() ? word : line + ' ' + word;
                if (line.empty() || textWidth(font, candidate) <= wrapWidth) {
                    line = std::move(candidate);
                } else {
                    lines.push_back(line);
                    line = word;
                }
                // `line` is both input and output here; that works because breakWord takes the
                // word by value. The remainder becomes the current line, so following words can
                // still join it.
                if (textWidth(font, line) > wrapWidth)
                    breakWord(font, line, wrapWidth, lines, line);
                if (space == std::string::npos)
                    break;
                at = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

SdlTextCache::Rendered SdlTextCache::get(const Face& face, const std::string& text, int wrapWidth,
                                         float hAlign, float lineSpacing) {
    if (text.empty() || face.pixelSize <= 0)
        return {};
    // Alignment is rounded to left, centre or right (0, 1, 2) and spacing to thousandths, so tiny
    // float differences do not make new textures: an hAlign of 0.3 gives 0.6, hence 1, centre.
    int align = static_cast<int>(std::lround(std::clamp(hAlign, 0.f, 1.f) * 2.f));
    int spacing = static_cast<int>(std::lround(lineSpacing * 1000.f));
    // Everything that changes the pixels must be in the key. The text comes last because it may
    // hold any character, including the separators.
    std::string key = face.file + '\n' + std::to_string(face.pixelSize) + (face.synthesiseBold ? "b" : "r") +
                      std::to_string(wrapWidth) + ':' + std::to_string(align) + ':' +
                      std::to_string(spacing) + '\n' + text;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = clock_.frame();
        return it->second.image;
    }

    TTF_Font* font = open(face);
    if (!font)
        return {};
    // layout() opens the same face again and finds it in the font cache, so `font` stays valid.
    std::vector<std::string> lines = layout(face, text, wrapWidth);
    const int height = TTF_FontHeight(font);
    const float advance = static_cast<float>(TTF_FontLineSkip(font)) * lineSpacing;
    std::vector<SDL_Surface*> rendered(lines.size(), nullptr);
    int width = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line has no surface but keeps its index, and so its height in the block.
        if (lines[i].empty())
            continue;
        const SDL_Color white{255, 255, 255, 255};
        rendered[i] = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
        if (rendered[i])
            width = std::max(width, rendered[i]->w);
    }
    // The last line needs its full height, the others only the advance: three lines of height 20
    // with an advance of 24 make 20 + 48 = 68.
    int total = height + static_cast<int>(std::lround(advance * static_cast<float>(lines.size() - 1)));
    // Textures this large are beyond what renderers take; the rest of the text is cut off.
    width = std::min(width, 8192);
    total = std::clamp(total, 1, 8192);

    Rendered out;
    if (width > 0) {
        // White everywhere, the glyphs' coverage as alpha; overlapping lines keep the stronger.
        std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * total, 0x00FFFFFFu);
        for (size_t i = 0; i < lines.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s)
                continue;
            SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                    ? s
                                    : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            if (!argb)
                continue;
            // The offset is the spare width times 0, 0.5 or 1: a line of 60 in a width of 100
            // starts at 0, 20 or 40. It turns negative for a line wider than the 8192 limit, which
            // is why tx is checked below.
            const int x0 = static_cast<int>(std::lround(static_cast<float>(width - argb->w) * (align / 2.f)));
            // Computed from the line number rather than summed, so rounding does not build up over
            // many lines.
            const int y0 = static_cast<int>(std::lround(advance * static_cast<float>(i)));
            SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y) {
                const int ty = y0 + y;
                if (ty < 0 || ty >= total)
                    continue;
                // Rows are found through the pitch, in bytes, since a surface may pad its rows.
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
                std::uint32_t* dst = pixels.data() + static_cast<size_t>(ty) * width;
                for (int x = 0; x < argb->w; ++x) {
                    const int tx = x0 + x;
                    if (tx < 0 || tx >= width)
                        continue;
                    std::uint32_t a = std::max(row[x] >> 24, dst[tx] >> 24);
                    dst[tx] = (a << 24) | 0x00FFFFFFu;
                }
            }
            SDL_UnlockSurface(argb);
            if (argb != s)
                SDL_FreeSurface(argb);
        }
        SDL_Texture* tex =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, total);
        if (tex && SDL_UpdateTexture(tex, nullptr, pixels.data(), width * 4) == 0) {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
            out = {tex, width, total, static_cast<int>(lines.size())};
            ++renderings_;
        } else if (tex) {
            SDL_DestroyTexture(tex);
        }
    }
    for (SDL_Surface* s : rendered)
        if (s)
            SDL_FreeSurface(s);
    // Failures are not stored, so the next call for this text tries again.
    if (!out.texture)
        return {};

    // The cache keeps ownership of the textures it returns: a caller's copy of Rendered is stale
    // once its entry is dropped, here or in dropIdle().
    if (entries_.size() >= kMaxEntries) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        SDL_DestroyTexture(oldest->second.image.texture);
        entries_.erase(oldest);
    }
    entries_[key] = {out, clock_.frame()};
    return out;
}

void SdlTextCache::endFrame() {
    clock_.endFrame();
    dropIdle([&](long used) { return clock_.idle(used); });
}

double SdlTextCache::nextEviction() const {
    // Infinity when nothing is held, so it never wins a std::min with another cache's time.
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [key, entry] : entries_)
        due = std::min(due, clock_.idleFrom(entry.lastUsed));
    return due;
}

void SdlTextCache::evictIdle(double now) {
    dropIdle([&](long used) { return clock_.idle(used, now); });
}

// Only renderings are dropped; open fonts stay until kMaxFonts pushes them out. The texture is
// destroyed in the predicate because erasing the entry frees only the pointer.
void SdlTextCache::dropIdle(const std::function<bool(long)>& idle) {
    std::erase_if(entries_, [&](auto& kv) {
        if (!idle(kv.second.lastUsed))
            return false;
        SDL_DestroyTexture(kv.second.image.texture);
        return true;
    });
}

} // namespace engine
