// Log: printing with levels, and captures for tests.
#include "engine/core/Log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {

namespace {
// Sends log lines to the live captures and to stderr. Log::write is the single way in: it appends
// the line to the captures registered in gCaptures, then prints it if printing is on and the level
// is high enough. A Capture registers itself on construction and unregisters on destruction, so
// gCaptures holds raw pointers without owning them. gMutex guards that list and keeps printed
// lines whole.
std::mutex gMutex;
std::vector<Log::Capture*> gCaptures;
std::atomic<LogLevel> gPrintLevel{LogLevel::Info};
std::atomic<bool> gPrinting{true};

const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(gMutex);
    for (Capture* c : gCaptures) {
        std::lock_guard l2(c->mutex_);
        // Stored before the print test, and as a copy, because the view may not outlive the call.
        c->lines_.push_back({level, std::string(text)});
    }
    if (gPrinting && level >= gPrintLevel.load())
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
}

void Log::setPrintLevel(LogLevel level) {
    gPrintLevel = level;
}
void Log::setPrinting(bool on) {
    gPrinting = on;
}

Log::Capture::Capture() {
    std::lock_guard lock(gMutex);
    gCaptures.push_back(this);
}

Log::Capture::~Capture() {
    // Waits for a write in progress, so the pointer is gone before the lines are.
    std::lock_guard lock(gMutex);
    std::erase(gCaptures, this);
}

std::vector<Log::Line> Log::Capture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool Log::Capture::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

size_t Log::Capture::count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

void Log::Capture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
