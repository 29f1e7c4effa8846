// events: a summary of the analytics the desktop host recorded (counts by category, location and
// type, and the counter events), read from the player's data folder or a given database.
#include "app/AnalyticsSink.hpp"
#include "app/AnalyticsSummary.hpp"
#include "engine/platform/DataFolder.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Turns the command line into one database path, reads a summary from that database and prints it
// to stdout. Complaints about arguments or a failed read go to stderr. The exit status is 0 for
// success or help, 1 when the read fails and 2 for bad arguments.
int usage(FILE* out) {
    std::fputs("usage: events [--db FILE | --data-dir FOLDER]\n"
               "Prints the analytics events recorded by the desktop game, counted by category,\n"
               "location and type. Without arguments it reads analytics.db in the player's data\n"
               "folder (GAME_DATA_DIR when set).\n",
               out);
    return out == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string database;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return usage(stdout);
        // An option in last place has no value, so it falls through to the unknown-argument
        // message.
        if ((arg == "--db" || arg == "--data-dir") && i + 1 < argc) {
            std::string value = argv[++i];
            // When options repeat, the last one wins, because each overwrites the path.
            database = arg == "--db" ? value
                                     : (std::filesystem::path(value) / AnalyticsSink::kDatabaseName).string();
            continue;
        }
        std::fprintf(stderr, "events: unknown argument %s\n", argv[i]);
        return usage(stderr);
    }
    // An empty --db value also lands here and selects the default.
    if (database.empty())
        database =
            (std::filesystem::path(engine::defaultDataFolder()) / AnalyticsSink::kDatabaseName).string();

    std::string error;
    auto summary = AnalyticsSummary::read(database, &error);
    if (!summary) {
        std::fprintf(stderr, "events: %s\n", error.c_str());
        return 1;
    }
    std::fputs(summary->format().c_str(), stdout);
    return 0;
}
