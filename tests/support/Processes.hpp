// Processes: starting the real program (and an X server for it) from a test, with a time limit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sdltest {

struct RunResult {
    bool finished = false; // false: killed at the time limit
    int exitCode = -1;     // or 128 + signal
    std::string output;    // stdout and stderr together
};

// Runs a program with the test's environment plus `env` (an empty value removes the variable).
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env, int timeoutSeconds = 60);

// A virtual X server on a display it picks itself; stopped when this goes.
class Xvfb {
public:
    Xvfb(int width, int height);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool started() const { return !display_.empty(); }
    const std::string& display() const { return display_; } // ":93"
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

std::string tempFolder(const std::string& name);
size_t count(const std::string& text, const std::string& fragment);
// Lines of `text` that contain `fragment`.
size_t lines(const std::string& text, const std::string& fragment);

} // namespace sdltest
