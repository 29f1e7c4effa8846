// Log: the debug log, with levels; tests read it back through a capture.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    static void debug(std::string_view text) { write(LogLevel::Debug, text); }
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Lines below this level are not printed (they are still captured). Default: Info.
    static void setPrintLevel(LogLevel level);
    static void setPrinting(bool on);

    // Everything written while a capture lives is kept in it, whatever the print level.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        std::vector<Line> lines() const;
        bool contains(std::string_view fragment) const;
        size_t count(std::string_view fragment) const;
        void clear();

    private:
        friend class Log;
        mutable std::mutex mutex_;
        std::vector<Line> lines_;
    };
};

} // namespace engine
