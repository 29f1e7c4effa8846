// Processes: fork and exec with a clean environment, output collected through a file.
#include "support/Processes.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts child processes for tests and cleans up after them. run() launches a program with an
// adjusted copy of the current environment, waits until it ends or the time is up, and returns its
// exit code and combined output, which count() and lines() can search. Xvfb starts a virtual X
// server, learns its display number through a pipe and keeps it running until the destructor. In
// both, the child does little between fork and exec and leaves with _exit(127) if exec fails.
extern char** environ;

namespace sdltest {

namespace {

// Starts from the parent's variables and applies the overrides; an override with an empty value
// removes the variable from the child.
std::vector<std::string> environment(const std::map<std::string, std::string>& overrides) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        size_t eq = kv.find('=');
        if (eq != std::string::npos)
            env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : overrides) {
        if (v.empty())
            env.erase(k);
        else
            env[k] = v;
    }
    std::vector<std::string> out;
    for (const auto& [k, v] : env)
        out.push_back(k + "=" + v);
    return out;
}

// The result points into the given strings, so they must stay alive and unchanged until exec. The
// closing null is the end mark execve() needs.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Follows the shell's convention: exit code 3 stays 3, and death by SIGKILL (9) gives 137.
int decode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::string tempFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp() writes the chosen name over the X's in place, so pattern is the finished path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// Matches do not overlap: "aa" occurs twice in "aaaa". The fragment must not be empty, since the
// search moves on by its length.
size_t count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos;
         at = text.find(fragment, at + fragment.size()))
        ++n;
    return n;
}

// Counts a line once however many matches it holds: "a a" is one line here, but two matches for
// count(). A last line without a newline counts too.
size_t lines(const std::string& text, const std::string& fragment) {
    size_t n = 0, start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (std::string_view(text).substr(start, end - start).find(fragment) != std::string_view::npos)
            ++n;
        start = end + 1;
    }
    return n;
}

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env, int timeoutSeconds) {
    RunResult result;
    std::string log = tempFolder("game-run") + "/output.txt";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = environment(env);
    // Built before the fork, so the child has no need to allocate memory.
    auto argp = pointers(argv), envpp = pointers(envp);

    pid_t pid = fork();
    if (pid == 0) {
        // With a file the child cannot block on a full pipe, although the parent reads nothing
        // until it has ended.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            close(fd);
        }
        execve(program.c_str(), argp.data(), envpp.data());
        // _exit() skips the exit handlers and stream flushing inherited from the parent.
        _exit(127);
    }
    if (pid < 0)
        return result;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (true) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.finished = true;
            result.exitCode = decode(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The second wait blocks until the killed child is reaped. finished is not set on this
            // path, which tells a timeout from a program that ended by itself.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.exitCode = decode(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    result.output = ss.str();
    std::filesystem::remove_all(std::filesystem::path(log).parent_path());
    return result;
}

Xvfb::Xvfb(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // -displayfd: the server picks a free display and writes its number, so parallel tests
        // never race for one.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, read() reports the end of the pipe if Xvfb dies, instead of
    // the loop waiting out its 20 seconds.
    close(fds[1]);
    if (pid_ < 0) {
        error_ = "cannot fork";
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            // The number may arrive in parts, "9" and then "9\n", so it is complete only at the
            // newline.
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    // pid_ stays set here, so the destructor still ends and reaps the process.
    if (number.empty()) {
        error_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    display_ = ":" + number;
}

Xvfb::~Xvfb() {
    // The test also guards kill(): a pid of -1 would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

} // namespace sdltest
