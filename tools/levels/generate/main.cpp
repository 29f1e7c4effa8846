// level_generator: makes the levels of both modes, writes the four files of assets/LevelData,
// reads them back through the game's own reader, proves every level and prints the table.
//   level_generator [--out <assets folder>] [--render <mode>:<index>]...
#include "art/GeniusThemes.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "generate/LevelGenerator.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each level becomes a marker with its index from 0, then one line per board row with the cell
// values run together and a comma at the end: a row 0, 1, 2 is written as "012,". Nothing
// separates the cells, so a value has to be a single digit to stay readable.
std::string mapText(const std::vector<GeneratedLevel>& levels) {
    std::ostringstream out;
    for (size_t i = 0; i < levels.size(); ++i) {
        out << LevelParser::marker(static_cast<int>(i)) << '\n';
        for (const auto& row : levels[i].map) {
            for (int v : row)
                out << v;
            out << ",\n";
        }
    }
    // One more marker, numbered with the level count, closes the last map: three levels give
    // markers 0 to 3.
    out << LevelParser::marker(static_cast<int>(levels.size())) << '\n';
    return out.str();
}

// A JSON array with one inner array per level, in the same order as the maps, so an index means
// the same level in both files. The shape string goes in unescaped and therefore must hold no
// quote or backslash.
std::string piecesText(const std::vector<GeneratedLevel>& levels) {
    std::ostringstream out;
    out << "[\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        out << "  [";
        for (size_t p = 0; p < levels[i].pieces.size(); ++p) {
            const TileDataItem& item = levels[i].pieces[p];
            out << (p ? ", " : "") << "{\"r\": " << item.row << ", \"c\": " << item.col << ", \"str\": \""
                << item.str << "\"}";
        }
        out << "]" << (i + 1 < levels.size() ? "," : "") << '\n';
    }
    out << "]\n";
    return out.str();
}

// Binary mode keeps line ends as plain newlines on every platform. A failed open leaves the stream
// in a failed state, so the write does nothing and the result is false.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

// The figures come from the reports made with the levels, not from the files read back. Levels are
// numbered from 1 here, while the index stays zero-based.
void printTable(const char* mode, GameStage stage, const std::vector<GeneratedLevel>& levels) {
    std::printf("\n%s mode\n\n", mode);
    std::printf("| level | outline | size | free | filled | pieces | placements | solutions | nodes | "
                "difficulty |\n");
    std::printf("|---:|---|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelReport& r = levels[i].report;
        const bool genius = stage == GameStage::eEasy && Common::isInGeniusLevelArray(static_cast<int>(i));
        std::string outline = levels[i].shape;
        if (genius) {
            const std::vector<int> pictureLevels = GeniusThemes::levels();
            // The position of the level in levels() is also the index of its theme in all(), so
            // the two lists must keep the same order. With picture levels 4 and 9, index 9 gives k
            // = 1, the second theme.
            const auto k = std::find(pictureLevels.begin(), pictureLevels.end(), static_cast<int>(i)) -
                           pictureLevels.begin();
            outline = "picture \"" + GeniusThemes::all()[static_cast<size_t>(k)].name + "\" on " + outline;
        }
        // The 64-bit counts are cast because the type behind uint64_t differs between platforms
        // and has to match %llu.
        std::printf("| %zu | %s | %dx%d | %d | %d | %d | %llu | %llu | %llu | %.1f |\n", i + 1,
                    outline.c_str(), r.rows, r.cols, r.freeCells, r.filledCells, r.pieces,
                    static_cast<unsigned long long>(r.placements),
                    static_cast<unsigned long long>(r.distinctSolutions),
                    static_cast<unsigned long long>(r.nodes), r.difficulty);
    }
}

} // namespace

// Exit status is 2 for bad arguments, 1 when making, writing or proving a level fails, and 0
// otherwise.
int main(int argc, char** argv) {
    std::filesystem::path out = std::filesystem::path(GAME_SOURCE_DIR) / "assets";
    std::vector<std::string> renders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--render" && i + 1 < argc)
            renders.push_back(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: level_generator [--out <assets folder>] [--render easy:<n>|hard:<n>]...\n");
            return 2;
        }
    }

    const std::vector<GeneratedLevel> normal = LevelGenerator::normalLevels();
    const std::vector<GeneratedLevel> expert = LevelGenerator::expertLevels();
    // Both sets are checked before anything is written, so a failed run leaves the existing files
    // as they were.
    if (normal.size() != static_cast<size_t>(Common::SUM_LEVEL_ARRAY[0]) ||
        expert.size() != static_cast<size_t>(Common::SUM_LEVEL_ARRAY[1])) {
        std::fprintf(stderr, "level_generator: a level could not be made\n");
        return 1;
    }

    const std::filesystem::path folder = out / "LevelData";
    std::filesystem::create_directories(folder);
    if (!writeFile(folder / "levelsmap.txt", mapText(normal)) ||
        !writeFile(folder / "hardlevelmap.txt", mapText(expert)) ||
        !writeFile(folder / "tiles.json", piecesText(normal)) ||
        !writeFile(folder / "hardtiles.json", piecesText(expert))) {
        std::fprintf(stderr, "level_generator: could not write into %s\n", folder.string().c_str());
        return 1;
    }

    // Read everything back the way the game does and prove it again from the files.
    engine::Resources::setRoot(out.string());
    // The resource root is set before this loads, so the levels come from the folder just written,
    // also with --out.
    GameDataManager reader;
    reader.loadGameLevelData();
    int failures = 0;
    for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
        // The reader calls and getModeName take no stage, so the shared one is switched before
        // each pass.
        Common::gameStage = stage;
        for (int i = 0; i < Common::levelCount(stage); ++i) {
            auto map = reader.getMapByLevel(i);
            auto pieces = reader.getTilesByLevel(i);
            // A missing map or piece list gets a report with a problem text, which counts as a
            // failure like a wrong solution does.
            const LevelReport report =
                map && pieces ? LevelSolver::analyse(*map, *pieces) : LevelReport{"unreadable", 0, 0};
            if (!report.proved()) {
                std::fprintf(stderr, "%s level index %d: %s\n", Common::getModeName().c_str(), i,
                             report.problem.c_str());
                // The loop goes on after a failure, so one run names every bad level.
                ++failures;
            }
        }
    }
    Common::gameStage = GameStage::eEasy;

    printTable("Normal", GameStage::eEasy, normal);
    printTable("Expert", GameStage::eHard, expert);
    for (const std::string& which : renders) {
        const bool hard = which.rfind("hard:", 0) == 0;
        // "hard:3" gives index 2. Without a colon, find returns npos and adding 1 wraps to 0, so a
        // bare "3" is read whole as a Normal level. Text that is no number gives -1 and is skipped
        // below.
        const int index = std::atoi(which.substr(which.find(':') + 1).c_str()) - 1;
        const auto& levels = hard ? expert : normal;
        if (index < 0 || index >= static_cast<int>(levels.size()))
            continue;
        std::printf("\n%s level %d (%s)\n", hard ? "Expert" : "Normal", index + 1,
                    levels[index].shape.c_str());
        for (const std::string& line : LevelGenerator::render(levels[index].map, levels[index].pieces))
            std::printf("    %s\n", line.c_str());
    }
    return failures == 0 ? 0 : 1;
}
