// Prefs in the browser: the store's values as one record in the page's local storage, which
// keeps it across reloads and closed tabs (see platform.js). A change is written with the whole
// record, so the browser keeps all of a change or none of it. A write the browser refuses
// (storage full, storage switched off, the game saved from another tab) is reported and kept in
// memory, so the session plays on with what the player did.
#include "engine/platform/Prefs.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/DataFolder.hpp"

#include <emscripten.h>

#include <charconv>
#include <cstdlib>
#include <limits>

namespace engine {

// Values are kept typed, as "i:<decimal>" or "s:<text>", so that an int never reads as a text.
// The JavaScript side answers 0 for a written value, 1 for a full storage, 2 for a refused one
// and 3 when another tab has saved the game since.
EM_JS(int, web_storage_open, (const char* name),
      { return Module.gameStorage.open(UTF8ToString(name)) ? 1 : 0; });
EM_JS(int, web_storage_set, (const char* name, const char* key, const char* value),
      { return Module.gameStorage.set(UTF8ToString(name), UTF8ToString(key), UTF8ToString(value)); });
EM_JS(char*, web_storage_get, (const char* name, const char* key), {
    const v = Module.gameStorage.get(UTF8ToString(name), UTF8ToString(key));
    if (v == null)
        return 0;
    const bytes = lengthBytesUTF8(v) + 1;
    const p = _malloc(bytes);
    stringToUTF8(v, p, bytes);
    return p;
});
EM_JS(int, web_storage_remove, (const char* name, const char* key),
      { return Module.gameStorage.remove(UTF8ToString(name), UTF8ToString(key)); });
EM_JS(int, web_storage_remove_all, (const char* name),
      { return Module.gameStorage.removeAll(UTF8ToString(name)); });
EM_JS(void, web_storage_begin, (const char* name), { Module.gameStorage.begin(UTF8ToString(name)); });
EM_JS(int, web_storage_commit, (const char* name), { return Module.gameStorage.commit(UTF8ToString(name)); });
EM_JS(int, web_storage_retry, (const char* name), { return Module.gameStorage.retry(UTF8ToString(name)); });
EM_JS(int, web_storage_saved, (const char* name),
      { return Module.gameStorage.saved(UTF8ToString(name)) ? 1 : 0; });

namespace {

constexpr int kWritten = 0, kFull = 1, kElsewhere = 3;

const char* refusal(int code) {
    return code == kFull        ? "the browser's storage is full"
           : code == kElsewhere ? "the game has been saved from another tab since"
                                : "the browser refuses to store data for this page";
}

} // namespace

// The store's record is named after its path, so two stores never see each other's values.
struct Prefs::Db {
    std::string name;
    bool usable = true;
    std::string lastRefusal;

    std::optional<std::string> read(std::string_view key) const {
        char* p = web_storage_get(name.c_str(), std::string(key).c_str());
        if (!p)
            return std::nullopt;
        std::string v(p);
        std::free(p);
        return v;
    }
    // True when the browser kept the change (or a batch holds it back).
    bool done(int rc) {
        if (rc != kWritten)
            lastRefusal = refusal(rc);
        return rc == kWritten;
    }
};

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    openOrRecover();
}

Prefs::~Prefs() = default;

void Prefs::openOrRecover() {
    db_ = std::make_unique<Db>();
    db_->name = "prefs:" + path_;
    db_->usable = web_storage_open(db_->name.c_str()) != 0;
    if (!db_->usable) {
        troubled_ = true;
        Log::error("Prefs: the browser gives this page no storage; progress will not be kept this session");
    }
}

// A full storage fails every write in a row; the log gets the reason once, when it starts, and a
// line when writing works again. What was refused stays readable for the session.
bool Prefs::written(bool ok) {
    if (!ok && !troubled_) {
        troubled_ = true;
        notifyTrouble();
    }
    if (!ok && !failing_)
        Log::error("Prefs: cannot write to the browser's storage: " + db_->lastRefusal +
                   "; changes are kept for this session only");
    else if (ok && failing_)
        Log::info("Prefs: writing to the browser's storage works again");
    failing_ = !ok;
    return ok;
}

std::int32_t Prefs::getInt(std::string_view key, std::int32_t fallback) {
    std::optional<std::string> v = db_->read(key);
    if (!v || !v->starts_with("i:"))
        return fallback;
    std::int64_t n = 0;
    const char* first = v->data() + 2;
    const char* last = v->data() + v->size();
    auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last || n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
        Log::warning("Prefs: the value under '" + std::string(key) + "' is not a 32-bit int");
        return fallback;
    }
    return static_cast<std::int32_t>(n);
}

bool Prefs::setInt(std::string_view key, std::int32_t value) {
    const std::string v = "i:" + std::to_string(value);
    return written(db_->done(web_storage_set(db_->name.c_str(), std::string(key).c_str(), v.c_str())));
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    std::optional<std::string> v = db_->read(key);
    if (!v || !v->starts_with("s:"))
        return std::string(fallback);
    return v->substr(2);
}

bool Prefs::setString(std::string_view key, std::string_view value) {
    const std::string v = "s:" + std::string(value);
    return written(db_->done(web_storage_set(db_->name.c_str(), std::string(key).c_str(), v.c_str())));
}

bool Prefs::hasKey(std::string_view key) {
    return db_->read(key).has_value();
}

bool Prefs::deleteKey(std::string_view key) {
    return written(db_->done(web_storage_remove(db_->name.c_str(), std::string(key).c_str())));
}

bool Prefs::deleteAll() {
    return written(db_->done(web_storage_remove_all(db_->name.c_str())));
}

bool Prefs::batch(const std::function<void()>& changes) {
    // The page holds the record back until the outermost batch ends, then writes it once.
    web_storage_begin(db_->name.c_str());
    if (changes)
        changes();
    return written(db_->done(web_storage_commit(db_->name.c_str())));
}

bool Prefs::retry() {
    return written(db_->done(web_storage_retry(db_->name.c_str())));
}

bool Prefs::allSaved() {
    return db_->usable && web_storage_saved(db_->name.c_str()) != 0;
}

std::function<void()>& Prefs::troubleHandler() {
    static std::function<void()> handler;
    return handler;
}

void Prefs::notifyTrouble() {
    if (troubled_ && !told_ && troubleHandler()) {
        told_ = true;
        troubleHandler()();
    }
}

// --- the process-wide store ---

namespace {
std::unique_ptr<Prefs> gInstance;
} // namespace

void Prefs::setTroubleHandler(std::function<void()> handler) {
    troubleHandler() = std::move(handler);
    if (gInstance)
        gInstance->notifyTrouble();
}

// The browser's storage keeps each value whole or not at all: nothing is ever set aside as
// damaged here, so the handler is kept but never called.
std::function<void(std::size_t)>& Prefs::damageHandler() {
    static std::function<void(std::size_t)> handler;
    return handler;
}

void Prefs::setDamageHandler(std::function<void(std::size_t)> handler) {
    damageHandler() = std::move(handler);
}

// Not a file: the name under which the store's record is kept in the page's storage.
std::string Prefs::defaultPath() {
    return defaultDataFolder() + "/prefs";
}

Prefs& Prefs::instance() {
    if (!gInstance) {
        gInstance = std::make_unique<Prefs>(defaultPath());
        gInstance->notifyTrouble();
    }
    return *gInstance;
}

void Prefs::open(std::string path) {
    gInstance.reset();
    gInstance = std::make_unique<Prefs>(std::move(path));
    gInstance->notifyTrouble();
}

void Prefs::close() {
    gInstance.reset();
}

bool Prefs::isOpen() {
    return gInstance != nullptr;
}

} // namespace engine
