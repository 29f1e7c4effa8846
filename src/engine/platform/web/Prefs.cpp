// Prefs in the browser: every key in the page's local storage, which keeps it across reloads and
// closed tabs. A write the browser refuses (storage full, or storage switched off) is reported
// and kept in memory, so the session plays on with what the player did.
#include "engine/platform/Prefs.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/DataFolder.hpp"

#include <emscripten.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <map>

namespace engine {

// Values are kept typed, as "i:<decimal>" or "s:<text>", so that an int never reads as a text.
// The JavaScript side answers 0 for a written value, 1 for a full storage, 2 for a refused one.
EM_JS(int, web_storage_set, (const char* key, const char* value),
      { return Module.gameStorage.set(UTF8ToString(key), UTF8ToString(value)); });
EM_JS(char*, web_storage_get, (const char* key), {
    const v = Module.gameStorage.get(UTF8ToString(key));
    if (v == null)
        return 0;
    const bytes = lengthBytesUTF8(v) + 1;
    const p = _malloc(bytes);
    stringToUTF8(v, p, bytes);
    return p;
});
EM_JS(int, web_storage_remove, (const char* key), { return Module.gameStorage.remove(UTF8ToString(key)); });
EM_JS(int, web_storage_remove_prefix, (const char* prefix),
      { return Module.gameStorage.removePrefix(UTF8ToString(prefix)); });
EM_JS(int, web_storage_usable, (), { return Module.gameStorage.usable() ? 1 : 0; });

namespace {

constexpr int kWritten = 0, kFull = 1;

const char* refusal(int code) {
    return code == kFull ? "the browser's storage is full"
                         : "the browser refuses to store data for this page";
}

std::optional<std::string> stored(const std::string& key) {
    char* p = web_storage_get(key.c_str());
    if (!p)
        return std::nullopt;
    std::string v(p);
    std::free(p);
    return v;
}

} // namespace

// The keys of one store share a prefix made of its path, so two stores never see each other's
// keys. What the browser would not keep lives in `session` (a removed key as nullopt).
struct Prefs::Db {
    std::string prefix;
    std::map<std::string, std::optional<std::string>, std::less<>> session;
    bool usable = true;
    std::string lastRefusal;

    std::optional<std::string> read(std::string_view key) {
        if (auto it = session.find(key); it != session.end())
            return it->second;
        return stored(prefix + std::string(key));
    }
    // True when the browser kept the change.
    bool write(std::string_view key, std::optional<std::string> value) {
        const std::string full = prefix + std::string(key);
        const int rc =
            value ? web_storage_set(full.c_str(), value->c_str()) : web_storage_remove(full.c_str());
        if (rc == kWritten) {
            session.erase(std::string(key));
            return true;
        }
        lastRefusal = refusal(rc);
        session[std::string(key)] = std::move(value);
        return false;
    }
};

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    openOrRecover();
}

Prefs::~Prefs() = default;

void Prefs::openOrRecover() {
    db_ = std::make_unique<Db>();
    db_->prefix = "prefs:" + path_ + ":";
    db_->usable = web_storage_usable() != 0;
    if (!db_->usable)
        troubled_ = true;
    if (!db_->usable)
        Log::error("Prefs: the browser gives this page no storage; progress will not be kept this session");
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
    return written(db_->write(key, "i:" + std::to_string(value)));
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    std::optional<std::string> v = db_->read(key);
    if (!v || !v->starts_with("s:"))
        return std::string(fallback);
    return v->substr(2);
}

bool Prefs::setString(std::string_view key, std::string_view value) {
    return written(db_->write(key, "s:" + std::string(value)));
}

bool Prefs::hasKey(std::string_view key) {
    return db_->read(key).has_value();
}

bool Prefs::deleteKey(std::string_view key) {
    return written(db_->write(key, std::nullopt));
}

bool Prefs::deleteAll() {
    db_->session.clear();
    const int rc = web_storage_remove_prefix(db_->prefix.c_str());
    if (rc != kWritten)
        db_->lastRefusal = refusal(rc);
    return written(rc == kWritten);
}

bool Prefs::retry() {
    std::map<std::string, std::optional<std::string>, std::less<>> kept;
    kept.swap(db_->session);
    bool ok = true;
    for (auto& [key, value] : kept)
        ok = db_->write(key, value) && ok;
    return written(ok);
}

bool Prefs::allSaved() {
    return db_->session.empty() && db_->usable;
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

// Not a file: the name under which the store's keys are kept in the page's storage.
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
