// ResourceStore: file lookup under the assets root, decoding, caching and reporting once.
#include "engine/resources/ResourceStore.hpp"

#include "engine/core/Heap.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/AssetFolder.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/JsonValues.hpp"
#include "engine/resources/PictureReducer.hpp"
#include "engine/resources/SceneLoader.hpp"
#include "engine/resources/SheetLayout.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

namespace engine {

namespace {

namespace fs = std::filesystem;

// The assets folder when nobody set one (see AssetFolder). When there is none, the place the
// program looked at first stands in, so that every failed lookup names it, and one line says why.
std::string defaultRoot() {
#ifdef __EMSCRIPTEN__
    // The page unpacks the assets there before the program starts.
    return "/assets";
#else
    AssetLookup lookup = AssetFolder::find();
    if (lookup.found())
        return lookup.folder;
    Log::error(lookup.report());
    // The fallback is kept by root() like a found folder. With no tried places at all, paths
    // become relative to the working directory, under "assets".
    return lookup.tried.empty() ? std::string("assets") : lookup.tried.front();
#endif
}

// Lets callers that don't need the reason pass null.
void setWhy(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

std::string quoted(std::string_view s) {
    std::string out = "'"; // appended, not "'" + ...: GCC 12 reports a false -Wrestrict there
    out += s;
    out += '\'';
    return out;
}

// The whole pixels of `r` (texture pixels, y from the top) as a texture of their own; null when
// the rectangle is not whole pixels inside the texture.
std::shared_ptr<Texture> cropTexture(const Texture& t, const Rect& r) {
    const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    if (static_cast<float>(x) != r.x || static_cast<float>(y) != r.y || static_cast<float>(w) != r.width ||
        static_cast<float>(h) != r.height || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > t.width ||
        y + h > t.height)
        return nullptr;
    const size_t bpp = static_cast<size_t>(t.bytesPerPixel());
    if (t.pixels.size() < static_cast<size_t>(t.width) * t.height * bpp)
        return nullptr;
    auto out = t.blankAt(w, h);
    for (int row = 0; row < h; ++row)
        std::copy_n(t.pixels.begin() +
                        static_cast<long>(((static_cast<size_t>(y) + row) * t.width + x) * bpp),
                    static_cast<size_t>(w) * bpp, out->pixels.begin() + static_cast<long>(row * w * bpp));
    return out;
}

// A reduced picture is kept under its file's name, a ':' (which no resource name holds) and the
// size it is reduced to: "GeniusImages/3-2:350x355".
std::string reducedKey(std::string_view path, int width, int height) {
    return std::string(path) + ":" + std::to_string(width) + "x" + std::to_string(height);
}

// A reduced size in whole pixels: up, so that the screen never shows more pixels than there are,
// but not past a hair over a whole number.
int wholePixels(float v) {
    return std::max(1, static_cast<int>(std::ceil(v - 1e-3f)));
}

// One clear pixel: what the blanks of a sheet's list show.
std::shared_ptr<Texture> blankTexture() {
    static const std::shared_ptr<Texture> blank = [] {
        auto t = std::make_shared<Texture>();
        t->width = t->height = 1;
        t->pixels.assign(4, 0);
        t->version = 1;
        return t;
    }();
    return blank;
}

// The last part of a path, for naming the sprites of a sheet.
std::string baseName(std::string_view path) {
    // "ui/icons/coin" gives "coin"; a path without a slash is returned whole.
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// What a picture holds: its pixels, or for one the page keeps (the browser's), the pixels the page
// decoded it into.
size_t heldBytes(const Texture& t) {
    if (t.platformImage != 0)
        return static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
    return t.pixels.size();
}

// Drops a leading UTF-8 byte order mark, so the text handed out starts with its first real
// character.
std::string stripBom(std::string text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    return text;
}

} // namespace

ResourceStore& ResourceStore::instance() {
    static ResourceStore store;
    // Large pictures still drawn when a newer one came in were kept over the budget: once the
    // frames that drew them are gone (a level left, a view closed) they are let go.
    static const bool watched = [] {
        setBeforeDeferredRelease([] { ResourceStore::instance().releaseUnusedLargeImages(); });
        return true;
    }();
    (void)watched;
    return store;
}

void ResourceStore::releaseUnusedLargeImages() {
    std::lock_guard lock(mutex_);
    releaseUnusedLocked();
}

void ResourceStore::setRoot(std::string folder) {
    // clear() takes the mutex itself and std::mutex is not recursive, so it has to run before the
    // lock below.
    clear();
    std::lock_guard lock(mutex_);
    root_ = std::move(folder);
    rootSet_ = true;
}

// The folder is looked up at the first call and the answer kept, so the search and its error line
// are not repeated. This locks the mutex, and fullPath, fileExists and readFile all come through
// here, so none of them may be called while mutex_ is held.
std::string ResourceStore::root() {
    std::lock_guard lock(mutex_);
    if (!rootSet_) {
        root_ = defaultRoot();
        rootSet_ = true;
    }
    return root_;
}

bool ResourceStore::isValidName(std::string_view path) {
    if (path.empty())
        return false;
    // A backslash or a colon can act as a separator or a drive mark on Windows, and a NUL would
    // end the name early once it is passed on as a C string.
    for (char c : path)
        if (c == '\\' || c == ':' || c == '\0')
            return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses the name.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

void ResourceStore::clear() {
    // Template trees hold components whose destructors may reach the engine; they go outside the
    // lock and before the rest.
    std::map<std::string, TemplateEntry, std::less<>> templates;
    templates.swap(templates_);
    building_.clear();
    templates.clear();
    std::lock_guard lock(mutex_);
    reported_.clear();
    texts_.clear();
    textures_.clear();
    textureErrors_.clear();
    lastAsked_.clear();
    sprites_.clear();
    sheets_.clear();
    fonts_.clear();
    clips_.clear();
    materials_.clear();
    documents_.clear();
    files_.reset();
}

// Joins the parts without checking them; the named lookups validate the path before they get here.
std::string ResourceStore::fullPath(std::string_view path, std::string_view extension) {
    return root() + "/" + std::string(path) + std::string(extension);
}

bool ResourceStore::fileExists(std::string_view path, std::string_view extension) {
#ifdef __EMSCRIPTEN__
    // The page's assets are unpacked once and never change: their names are listed once, and a
    // scene's preload, which asks about each of its names under several extensions, asks that
    // list instead of the page's file system (which walks its folders for every question).
    const std::string wanted = std::string(path) + std::string(extension);
    const std::string folder = root();
    std::lock_guard lock(mutex_);
    if (!files_) {
        files_.emplace();
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec))
                files_->insert(it->path().lexically_relative(folder).generic_string());
    }
    return files_->count(wanted) > 0;
#else
    std::error_code ec;
    return fs::is_regular_file(fullPath(path, extension), ec);
#endif
}

std::optional<std::string> ResourceStore::readFile(std::string_view path, std::string_view extension) {
    // Asked first so that a missing file sets no SDL error: SDL keeps errors per thread, and a
    // worker thread that is not SDL's own never frees them.
    if (!fileExists(path, extension))
        return std::nullopt;
    std::string full = fullPath(path, extension);
#ifdef __EMSCRIPTEN__
    std::ifstream in(full, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#else
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw)
        return std::nullopt;
    std::string data;
    char buffer[16384];
    for (;;) {
        // With an element size of 1 the result is a byte count, so a short last block is appended
        // exactly: a 20000-byte file arrives as 16384 and then 3616 bytes. A result of 0 ends the
        // loop.
        size_t n = SDL_RWread(rw, buffer, 1, sizeof buffer);
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    SDL_RWclose(rw);
    return data;
#endif
}

// The insert decides under the lock which caller is first, so two threads failing on one key log
// one line. The message is written after the lock is released, which keeps logging out of the
// locked section.
void ResourceStore::reportOnce(const std::string& key, const std::string& message) {
    bool first;
    {
        std::lock_guard lock(mutex_);
        first = reported_.insert(key).second;
    }
    if (first)
        Log::warning("Resources: " + message);
}

// The key joins kind and path, so one missing image asked for as a sprite and as a sheet is logged
// once for each. It locks through reportOnce, so callers must have released mutex_.
void ResourceStore::fail(std::string_view kind, std::string_view path, bool report, std::string* why,
                         const std::string& reason) {
    setWhy(why, reason);
    if (report)
        reportOnce(std::string(kind) + ":" + std::string(path), reason);
}

bool ResourceStore::checkName(std::string_view kind, std::string_view path, bool report, std::string* why) {
    if (isValidName(path))
        return true;
    fail(kind, path, report, why,
         "refused the " + std::string(kind) + " name " + quoted(path) +
             ": names are relative paths inside the assets folder, without '..'");
    return false;
}

// --- texts ---

std::optional<std::string> ResourceStore::text(std::string_view path, bool report, std::string* why) {
    if (!checkName("text", path, report, why))
        return std::nullopt;
    // An empty `found` can itself be a cached answer, meaning the text is known to be missing;
    // `cached` tells that apart from a path not looked up yet.
    std::optional<std::string> found;
    bool cached = false;
    {
        std::lock_guard lock(mutex_);
        if (auto it = texts_.find(path); it != texts_.end()) {
            found = it->second;
            cached = true;
        }
    }
    if (!cached) {
        // The first extension that can be read wins, so notes.txt hides notes.json. The empty
        // extension comes last and serves paths that already carry their own.
        for (std::string_view ext : {".txt", ".json", ".bytes", ""})
            if ((found = readFile(path, ext)))
                break;
        if (found)
            found = stripBom(std::move(*found));
        std::lock_guard lock(mutex_);
        // emplace leaves an existing entry alone, so a thread that finishes second returns the
        // first one's result. Misses are stored too, and a file added later is not seen until
        // clear().
        found = texts_.emplace(std::string(path), std::move(found)).first->second;
    }
    if (!found)
        fail("text", path, report, why,
             "no text " + quoted(path) + " in " + root() +
                 " (looked for .txt, .json, .bytes and no extension)");
    return found;
}

// --- images ---

ResourceStore::Reduction ResourceStore::reductionOf(std::string_view key) {
    Reduction r{key};
    const size_t colon = key.rfind(':');
    if (colon == std::string_view::npos)
        return r;
    int width = 0, height = 0;
    char x = 0;
    std::istringstream size{std::string(key.substr(colon + 1))};
    if (size >> width >> x >> height && x == 'x' && width > 0 && height > 0)
        r = {key.substr(0, colon), width, height};
    return r;
}

std::optional<glm::ivec2> ResourceStore::pictureSize(std::string_view path) {
#ifdef __EMSCRIPTEN__
    // The page decodes and keeps the pictures itself, at their own size.
    (void)path;
    return std::nullopt;
#else
    // A PNG's size is in its header: the signature, then the IHDR chunk's width and height.
    auto png = readFile(path, ".png");
    if (!png || png->size() < 24 || png->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        png->compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto word = [&](size_t at) {
        return static_cast<int>(
            static_cast<std::uint8_t>((*png)[at]) << 24 | static_cast<std::uint8_t>((*png)[at + 1]) << 16 |
            static_cast<std::uint8_t>((*png)[at + 2]) << 8 | static_cast<std::uint8_t>((*png)[at + 3]));
    };
    const glm::ivec2 size{word(16), word(20)};
    if (size.x <= 0 || size.y <= 0)
        return std::nullopt;
    return size;
#endif
}

std::shared_ptr<Texture> ResourceStore::texture(std::string_view path, std::string* why) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = textures_.find(path); it != textures_.end()) {
            if (!it->second)
                setWhy(why, textureErrors_[std::string(path)]);
            else
                touchLocked(path);
            return it->second;
        }
    }
    // `path` may be a reduced picture's key: the file's name, then the size it is reduced to.
    const Reduction reduction = reductionOf(path);
    const std::string_view file = reduction.file;
    std::shared_ptr<Texture> tex;
    std::string reason;
    if (auto png = readFile(file, ".png")) {
        tex = ImageDecoder::decode(*png, &reason);
        if (!tex)
            reason = fullPath(file, ".png") + ": " + reason;
    } else if (auto svg = readFile(file, ".svg")) {
        tex = ImageDecoder::decodeSvg(std::move(*svg), &reason);
        if (!tex)
            reason = fullPath(file, ".svg") + ": " + reason;
    } else {
        reason = "no image " + quoted(file) + " in " + root() + " (looked for .png and .svg)";
    }
    if (tex && reduction.width > 0)
        if (auto smaller = PictureReducer::reduce(*tex, reduction.width, reduction.height))
            tex = std::move(smaller);
    if (tex)
        tex->path = std::string(file);
    std::lock_guard lock(mutex_);
    auto [it, inserted] = textures_.emplace(std::string(path), tex);
    if (inserted && !tex)
        textureErrors_[std::string(path)] = reason;
    if (inserted && tex && heldBytes(*tex) >= largeFrom_) {
        lastAsked_[std::string(path)] = ++askClock_;
        releaseUnusedLocked();
    }
    if (!it->second)
        setWhy(why, textureErrors_[std::string(path)]);
    return it->second;
}

SpritePtr ResourceStore::sprite(std::string_view path, bool report, std::string* why) {
    if (!checkName("sprite", path, report, why))
        return nullptr;
    return keyedSprite(path, report, why);
}

SpritePtr ResourceStore::sprite(std::string_view path, Vec2 shown, bool report, std::string* why) {
    if (!checkName("sprite", path, report, why))
        return nullptr;
    if (auto size = pictureSize(path)) {
        const float fit =
            std::min(shown.x / static_cast<float>(size->x), shown.y / static_cast<float>(size->y));
        const int width = wholePixels(static_cast<float>(size->x) * fit),
                  height = wholePixels(static_cast<float>(size->y) * fit);
        if (width < size->x || height < size->y)
            return keyedSprite(reducedKey(path, std::min(width, size->x), std::min(height, size->y)), report,
                               why);
    }
    return keyedSprite(path, report, why);
}

SpritePtr ResourceStore::keyedSprite(std::string_view path, bool report, std::string* why) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = sprites_.find(path); it != sprites_.end()) {
            touchLocked(path);
            return it->second;
        }
    }
    std::string reason;
    auto tex = texture(path, &reason);
    if (!tex) {
        fail("sprite", path, report, why, reason);
        return nullptr;
    }
    auto made = std::make_shared<Sprite>();
    made->name = baseName(reductionOf(path).file);
    made->texture = tex;
    made->rect = {0.f, 0.f, static_cast<float>(tex->width), static_cast<float>(tex->height)};
    std::lock_guard lock(mutex_);
    return sprites_.emplace(std::string(path), std::move(made)).first->second;
}

std::optional<std::vector<SpritePtr>> ResourceStore::sheet(std::string_view path, bool report,
                                                           std::string* why) {
    if (!checkName("sheet", path, report, why))
        return std::nullopt;
    return keyedSheet(path, report, why);
}

std::optional<std::vector<SpritePtr>> ResourceStore::sheet(std::string_view path, Vec2 cellShown, bool report,
                                                           std::string* why) {
    if (!checkName("sheet", path, report, why))
        return std::nullopt;
    // Only a sheet of equal cells is reduced: each cell to whole pixels, the sheet with them.
    auto size = pictureSize(path);
    auto description = size ? readFile(path, ".sheet.json") : std::nullopt;
    if (description) {
        std::string ignored;
        auto doc = SceneLoader::parseJson(*description, fullPath(path, ".sheet.json"), ignored);
        int columns = 0, rows = 0;
        const bool grid = doc && doc->is_object() && doc->contains("columns") && doc->contains("rows") &&
                          json_values::readInt((*doc)["columns"], columns).empty() &&
                          json_values::readInt((*doc)["rows"], rows).empty();
        if (grid && columns > 0 && rows > 0 && size->x % columns == 0 && size->y % rows == 0) {
            const float cellWidth = static_cast<float>(size->x / columns),
                        cellHeight = static_cast<float>(size->y / rows);
            const float fit = std::min(cellShown.x / cellWidth, cellShown.y / cellHeight);
            const int width = std::min(wholePixels(cellWidth * fit) * columns, size->x),
                      height = std::min(wholePixels(cellHeight * fit) * rows, size->y);
            if (width < size->x || height < size->y)
                return keyedSheet(reducedKey(path, width, height), report, why);
        }
    }
    return keyedSheet(path, report, why);
}

std::optional<std::vector<SpritePtr>> ResourceStore::keyedSheet(std::string_view path, bool report,
                                                                std::string* why) {
    std::optional<SheetEntry> cached;
    {
        std::lock_guard lock(mutex_);
        if (auto it = sheets_.find(path); it != sheets_.end()) {
            cached = it->second;
            touchLocked(path);
        }
    }
    if (cached) {
        if (cached->error.empty())
            return cached->sprites;
        fail("sheet", path, report, why, cached->error);
        return std::nullopt;
    }
    SheetEntry entry;
    std::string reason;
    const std::string_view name = reductionOf(path).file;
    auto tex = texture(path, &reason);
    if (!tex) {
        entry.error = reason;
    } else if (auto description = readFile(name, ".sheet.json")) {
        std::string file = fullPath(name, ".sheet.json");
        std::string parseError;
        auto doc = SceneLoader::parseJson(*description, file, parseError);
        std::optional<std::vector<Rect>> rects;
        if (!doc)
            entry.error = parseError;
        else if (!(rects = SheetLayout::parse(*doc, tex->width, tex->height, reason)))
            entry.error = file + ": " + reason;
        else
            for (size_t i = 0; i < rects->size(); ++i) {
                auto s = std::make_shared<Sprite>();
                s->name = baseName(name) + "_" + std::to_string(i);
                const Rect& r = (*rects)[i];
                if (r.width <= 0.f || r.height <= 0.f) {
                    // A blank of the list: one clear pixel, shared by every blank.
                    s->texture = blankTexture();
                    s->rect = {0.f, 0.f, 1.f, 1.f};
                    entry.sprites.push_back(std::move(s));
                    continue;
                }
                // A picture cut into cells gives each cell a texture of its own: a cell drawn
                // scaled must not sample its neighbours past its edge.
                if (auto cell = tex->isVector() ? nullptr : cropTexture(*tex, r)) {
                    s->texture = std::move(cell);
                    s->rect = {0.f, 0.f, static_cast<float>(s->texture->width),
                               static_cast<float>(s->texture->height)};
                } else {
                    s->texture = tex;
                    s->rect = r;
                }
                entry.sprites.push_back(std::move(s));
            }
    } else {
        // An image without a description is a sheet of one sprite, the whole image.
        auto s = std::make_shared<Sprite>();
        s->name = baseName(name) + "_0";
        s->texture = tex;
        s->rect = {0.f, 0.f, static_cast<float>(tex->width), static_cast<float>(tex->height)};
        entry.sprites.push_back(std::move(s));
    }
    SheetEntry kept;
    {
        std::lock_guard lock(mutex_);
        kept = sheets_.emplace(std::string(path), std::move(entry)).first->second;
    }
    if (!kept.error.empty()) {
        fail("sheet", path, report, why, kept.error);
        return std::nullopt;
    }
    return kept.sprites;
}

// --- the budget of large images ---

void ResourceStore::setLargeImageBudget(size_t bytes, size_t largeFrom) {
    std::lock_guard lock(mutex_);
    largeBudget_ = bytes;
    largeFrom_ = largeFrom;
    // The new budget applies at once. A new largeFrom affects images loaded from now on; those
    // already held keep their large or small standing, since that is decided in texture().
    releaseUnusedLocked();
}

size_t ResourceStore::largeImageBytes() {
    std::lock_guard lock(mutex_);
    size_t total = 0;
    for (auto& [path, asked] : lastAsked_)
        if (auto it = textures_.find(path); it != textures_.end() && it->second)
            total += heldBytes(*it->second);
    return total;
}

// The caller holds mutex_. Small images have no entry in lastAsked_, so for them this does
// nothing.
void ResourceStore::touchLocked(std::string_view path) {
    if (auto asked = lastAsked_.find(path); asked != lastAsked_.end())
        asked->second = ++askClock_;
}

void ResourceStore::releaseUnusedLocked() {
    struct Held {
        std::uint64_t asked;
        std::string path;
        size_t bytes;
        bool used;
    };
    std::vector<Held> held;
    size_t total = 0;
    for (auto& [path, asked] : lastAsked_) {
        auto tex = textures_.find(path);
        if (tex == textures_.end() || !tex->second)
            continue;
        // The store's own references: the texture entry, a single sprite, the sprites of a sheet.
        // Anything beyond them is a user (an Image, a board, a renderer about to draw it).
        long own = 1;
        bool used = false;
        if (auto it = sprites_.find(path); it != sprites_.end() && it->second) {
            own += 1;
            used = used || it->second.use_count() > 1;
        }
        if (auto it = sheets_.find(path); it != sheets_.end())
            for (const SpritePtr& s : it->second.sprites) {
                own += 1;
                used = used || s.use_count() > 1;
            }
        used = used || tex->second.use_count() > own;
        const size_t bytes = heldBytes(*tex->second);
        total += bytes;
        held.push_back({asked, path, bytes, used});
    }
    if (total <= largeBudget_)
        return;
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.asked < b.asked; });
    bool released = false;
    for (const Held& h : held) {
        if (total <= largeBudget_)
            break;
        if (h.used)
            continue;
        textures_.erase(h.path);
        sprites_.erase(h.path);
        sheets_.erase(h.path);
        lastAsked_.erase(h.path);
        total -= h.bytes;
        released = true;
    }
    // The pictures let go are megabytes of heap: their pages go back to the system now, instead
    // of staying resident until a trim comes by.
    if (released)
        releaseFreeMemory();
}

// --- fonts and clips ---

FontPtr ResourceStore::font(std::string_view path, bool report, std::string* why) {
    if (!checkName("font", path, report, why))
        return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (auto it = fonts_.find(path); it != fonts_.end() && it->second)
            return it->second;
    }
    // .ttf is preferred over .otf. A miss is not stored, so a font file added later is found at
    // the next request.
    for (std::string_view ext : {".ttf", ".otf"}) {
        if (!fileExists(path, ext))
            continue;
        // The file is not opened here; the Font just records where it is.
        auto f = std::make_shared<Font>();
        f->path = std::string(path);
        f->filePath = fullPath(path, ext);
        std::lock_guard lock(mutex_);
        return fonts_.emplace(std::string(path), std::move(f)).first->second;
    }
    fail("font", path, report, why,
         "no font " + quoted(path) + " in " + root() + " (looked for .ttf and .otf)");
    return nullptr;
}

AudioClipPtr ResourceStore::clip(std::string_view path, bool report, std::string* why) {
    if (!checkName("clip", path, report, why))
        return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (auto it = clips_.find(path); it != clips_.end() && it->second)
            return it->second;
    }
    // Works like font(): .ogg comes before .wav, the clip records its file without reading it, and
    // a miss is looked up again next time.
    for (std::string_view ext : {".ogg", ".wav"}) {
        if (!fileExists(path, ext))
            continue;
        auto c = std::make_shared<AudioClip>();
        c->path = std::string(path);
        c->filePath = fullPath(path, ext);
        std::lock_guard lock(mutex_);
        return clips_.emplace(std::string(path), std::move(c)).first->second;
    }
    fail("clip", path, report, why,
         "no sound clip " + quoted(path) + " in " + root() + " (looked for .ogg and .wav)");
    return nullptr;
}

// --- materials ---

MaterialPtr ResourceStore::material(std::string_view path, bool report, std::string* why) {
    if (!checkName("material", path, report, why))
        return nullptr;
    MaterialEntry entry;
    bool cached = false;
    {
        std::lock_guard lock(mutex_);
        if (auto it = materials_.find(path); it != materials_.end()) {
            entry = it->second;
            cached = true;
        }
    }
    if (!cached) {
        std::string file = fullPath(path, ".mat.json");
        if (auto content = readFile(path, ".mat.json")) {
            std::string error;
            // When parsing fails, `error` is already set and the material stays null, so both
            // kinds of failure meet in the check below.
            if (auto doc = SceneLoader::parseJson(*content, file, error))
                entry.material = SceneLoader::materialFromJson(*doc, error);
            // rfind with position 0 tests whether the message starts with the file name, which is
            // then not added a second time.
            if (!entry.material)
                entry.error = error.rfind(file, 0) == 0 ? error : file + ": " + error;
        } else {
            entry.error = "no material " + quoted(path) + " in " + root() + " (looked for .mat.json)";
        }
        std::lock_guard lock(mutex_);
        // Reading the entry back gives every caller the material stored first, and replaces the
        // local one that was moved from.
        entry = materials_.emplace(std::string(path), std::move(entry)).first->second;
    }
    if (!entry.material)
        fail("material", path, report, why, entry.error);
    return entry.material;
}

// --- templates ---

std::shared_ptr<const nlohmann::json> ResourceStore::templateDocument(std::string_view path,
                                                                      std::string* why) {
    // There is no `report` here, so a bad name just fills `why`; logging is left to the caller.
    if (!isValidName(path)) {
        setWhy(why, "refused the template name " + quoted(path) +
                        ": names are relative paths inside the assets folder, without '..'");
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        if (auto it = documents_.find(path); it != documents_.end())
            return it->second;
    }
    // Messages carry the path relative to the assets folder, the same name templateTree passes to
    // the build.
    std::string file = std::string(path) + ".json";
    auto content = readFile(path, ".json");
    if (!content) {
        setWhy(why, "no template " + quoted(path) + " in " + root() + " (looked for .json)");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<const nlohmann::json> doc = SceneLoader::parseJson(*content, file, error);
    if (!doc) {
        setWhy(why, error);
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    // Only parsed documents are stored. A missing or malformed file is read again at the next
    // call, unless templateTree has kept the failure.
    return documents_.emplace(std::string(path), std::move(doc)).first->second;
}

// The returned node belongs to the store and stays valid until clear() or setRoot().
const Node* ResourceStore::templateTree(std::string_view path, bool report, std::string* why) {
    if (!checkName("template", path, report, why))
        return nullptr;
    // No lock, because the template maps belong to the main thread. A stored failure is answered
    // here without another build.
    if (auto it = templates_.find(path); it != templates_.end()) {
        if (it->second.root)
            return it->second.root.get();
        fail("template", path, report, why, it->second.error);
        return nullptr;
    }
    if (building_.count(path)) {
        // Not cached: the outer build fails and caches its own error.
        setWhy(why, "template " + quoted(path) + " contains itself");
        return nullptr;
    }
    TemplateEntry entry;
    std::string reason;
    if (auto doc = templateDocument(path, &reason)) {
        // The path is marked before the build because nested templates come back into this method.
        // If A holds B and B holds A, the second request for A finds the mark and returns null
        // instead of recursing without end.
        building_.insert(std::string(path));
        LoadResult built =
            SceneLoader::build(*doc, std::string(path) + ".json", SceneLoader::FileKind::Template);
        building_.erase(building_.find(path));
        if (built.ok())
            entry.root = std::move(built.roots.front());
        else
            entry.error = built.error;
        // documents_ is shared with loader threads, so it needs the lock. The document goes
        // whether or not the build succeeded, and anyone still holding its shared pointer can go
        // on using it.
        std::lock_guard lock(mutex_);
        if (auto it = documents_.find(path); it != documents_.end())
            documents_.erase(it); // the tree is what is kept from now on
    } else {
        entry.error = reason;
    }
    // Stored after the build, by which time nested templates have added their own entries. A
    // failed build is kept with its error, so it is not tried again until clear().
    auto& kept = templates_.emplace(std::string(path), std::move(entry)).first->second;
    if (!kept.root) {
        fail("template", path, report, why, kept.error);
        return nullptr;
    }
    return kept.root.get();
}

} // namespace engine
