// Quitting the real program: what the game wrote in its last frame is in its files afterwards, and
// an HTTP request that a server never answers neither holds the end up nor breaks it.
#include "program/QuitTestScene.hpp"
#include "support/Processes.hpp"

#include "app/AnalyticsSink.hpp"
#include "engine/platform/Prefs.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sqlite3.h>

using namespace sdltest;

namespace {

// A TCP port on 127.0.0.1 that takes connections (the kernel completes them) and never says a
// word: a TLS handshake to it waits for its whole time-out.
class SilentServer {
public:
    // The port in the address is left at zero, so the kernel picks a free one and getsockname
    // reads it back. If a step fails, port_ stays 0, which the test checks for. The class has no
    // accept call, so a connection just waits in the queue of 8.
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The chain stops at the first failure, so bind, listen and getsockname each run only when
        // the step before them worked.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() {
        // Tested separately from port_, because the socket may have been opened even though a
        // later step failed.
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Failing to open or query the database gives 0, so a missing file shows up as a failed count in
// the test. Opening read-only also means that the check cannot create the database it is looking
// for.
size_t eventRows(const std::string& database, int value) {
    sqlite3* db = nullptr;
    size_t n = 0;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events WHERE method = 'TJ_Event' AND value = ?", -1,
                               &s, nullptr) == SQLITE_OK) {
            // SQLite numbers parameters from 1 but result columns from 0.
            sqlite3_bind_int(s, 1, value);
            if (sqlite3_step(s) == SQLITE_ROW)
                n = static_cast<size_t>(sqlite3_column_int64(s, 0));
        }
        // The statement must be finalized before the close, since sqlite3_close refuses while one
        // is outstanding. Finalizing null after a failed prepare does nothing.
        sqlite3_finalize(s);
    }
    // Outside the if, because sqlite3_open_v2 usually hands back a handle to close even when it
    // fails.
    sqlite3_close(db);
    return n;
}

// Empty lines are skipped, so a trailing blank line does not hide the last record; a file that
// cannot be opened gives an empty string.
std::string lastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

struct Case {
    const char* name;
    bool stalledRequest;
};

class QuitTest : public testing::TestWithParam<Case> {};

TEST_P(QuitTest, WhatTheLastFrameWroteIsOnDiskAfterTheProgramEnds) {
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    // Declared in the test body so that the port stays open for the whole run of the program.
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    const std::string data = tempFolder("quit-data");
    std::map<std::string, std::string> env = {{"DISPLAY", x.display()},
                                              {"ASAN_OPTIONS", "detect_leaks=0"},
                                              {"GAME_ASSETS_DIR", GAME_SOURCE_DIR "/assets"},
                                              {"GAME_DATA_DIR", data},
                                              {"SDL_VIDEODRIVER", ""},
                                              {"SDL_AUDIODRIVER", "dummy"}};
    if (GetParam().stalledRequest)
        env[QuitTestScene::kStalledUrlVariable] = "https://127.0.0.1:" + std::to_string(server.port()) + "/";

    RunResult r = run(TEST_SCENE_BINARY, {"--scene", "quit"}, env);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
    if (GetParam().stalledRequest) {
        // Proves that the request was still pending at the quit; had it ended early, the case
        // would pass without testing anything.
        EXPECT_EQ(count(r.output, "QuitTestScene: quitting with the request in flight"), 1u) << r.output;
    }

    // The store, opened again from its file as the next start would.
    {
        engine::Prefs reopened(data + "/prefs.sqlite");
        // The default of -1 tells a key that was never stored from an older frame number.
        EXPECT_EQ(reopened.getInt(QuitTestScene::kFrameKey, -1), QuitTestScene::kLastFrame);
    }
    // Exactly one row: the last event is neither lost nor stored twice.
    EXPECT_EQ(eventRows(data + "/" + AnalyticsSink::kDatabaseName, QuitTestScene::kLastFrame), 1u);
    const std::string line = lastLine(data + "/" + AnalyticsSink::kJsonLinesName);
    EXPECT_NE(line.find(QuitTestScene::kEvent), std::string::npos) << line;
    EXPECT_NE(line.find(std::to_string(QuitTestScene::kLastFrame)), std::string::npos) << line;
    std::filesystem::remove_all(data);
}

// The name of each case becomes the end of the test's name, so it may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Quit, QuitTest,
                         testing::Values(Case{"Plain", false}, Case{"WithAStalledRequest", true}),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

} // namespace
