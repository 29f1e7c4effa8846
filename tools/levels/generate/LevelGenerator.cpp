// LevelGenerator: the curves of both modes and the candidate search behind every level.
#include "generate/LevelGenerator.hpp"

#include "art/GeniusThemes.hpp"
#include "art/Silhouette.hpp"
#include "progress/Common.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Smallest board each outline still reads as itself on.
struct ShapeNeeds {
    int rows, cols;
};
const std::map<std::string, ShapeNeeds>& needs() {
    static const std::map<std::string, ShapeNeeds> table = {
        {"rectangle", {4, 4}},  {"rounded", {5, 5}}, {"heart", {4, 5}},   {"diamond", {5, 5}},
        {"circle", {5, 5}},     {"ring", {8, 8}},    {"octagon", {4, 4}}, {"plus", {5, 5}},
        {"arrowRight", {5, 6}}, {"arrowUp", {6, 5}}, {"house", {5, 5}},   {"catHead", {6, 6}},
        {"tree", {6, 5}},       {"stairs", {4, 4}},  {"cup", {6, 7}},     {"mushroom", {5, 5}},
        {"fish", {5, 7}},       {"boat", {7, 7}},    {"moon", {7, 7}},    {"star", {9, 9}},
        {"letterT", {7, 5}},    {"letterL", {7, 5}}, {"letterU", {7, 5}}, {"letterH", {7, 5}},
        {"letterC", {7, 5}},    {"letterS", {7, 6}}, {"letterE", {7, 5}}, {"letterP", {7, 5}},
        {"letterA", {7, 5}},
    };
    return table;
}

std::vector<std::string> shapesFor(int rows, int cols, bool allowRectangle) {
    std::vector<std::string> out;
    for (const std::string& name : Silhouette::names()) {
        auto it = needs().find(name);
        if (it == needs().end() || (!allowRectangle && name == "rectangle"))
            continue;
        if (rows >= it->second.rows && cols >= it->second.cols)
            out.push_back(name);
    }
    return out;
}

// The cells of `mask` cut down to the rows and columns that hold any.
MapMatrix cropped(const std::vector<std::vector<bool>>& mask) {
    int top = static_cast<int>(mask.size()), bottom = -1,
        left = mask.empty() ? 0 : static_cast<int>(mask[0].size()), right = -1;
    for (int r = 0; r < static_cast<int>(mask.size()); ++r)
        for (int c = 0; c < static_cast<int>(mask[r].size()); ++c)
            if (mask[r][c]) {
                top = std::min(top, r), bottom = std::max(bottom, r);
                left = std::min(left, c), right = std::max(right, c);
            }
    MapMatrix map;
    for (int r = top; r <= bottom; ++r) {
        std::vector<int> row;
        for (int c = left; c <= right; ++c)
            row.push_back(mask[r][c] ? 1 : 0);
        map.push_back(std::move(row));
    }
    return map;
}

// Whether the cells with a value in `values` form one 4-connected region.
bool connected(const MapMatrix& map, std::initializer_list<int> values) {
    auto wanted = [&](int v) { return std::find(values.begin(), values.end(), v) != values.end(); };
    const int rows = static_cast<int>(map.size()), cols = rows ? static_cast<int>(map[0].size()) : 0;
    std::vector<std::vector<bool>> seen(static_cast<size_t>(rows),
                                        std::vector<bool>(static_cast<size_t>(cols)));
    int total = 0, start = -1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (wanted(map[r][c])) {
                ++total;
                if (start < 0)
                    start = r * cols + c;
            }
    if (total == 0)
        return false;
    std::vector<int> stack{start};
    seen[static_cast<size_t>(start / cols)][static_cast<size_t>(start % cols)] = true;
    int reached = 0;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        ++reached;
        const int r = at / cols, c = at % cols;
        const int dr[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
            const int nr = r + dr[k], nc = c + dc[k];
            if (nr < 0 || nc < 0 || nr >= rows || nc >= cols || seen[nr][nc] || !wanted(map[nr][nc]))
                continue;
            seen[nr][nc] = true;
            stack.push_back(nr * cols + nc);
        }
    }
    return reached == total;
}

std::optional<GeneratedLevel> candidate(const LevelPlan& plan, Rng& rng) {
    GeneratedLevel level;
    level.shape = plan.shapes[static_cast<size_t>(rng.range(0, static_cast<int>(plan.shapes.size())))];
    const ShapeNeeds need = needs().count(level.shape) ? needs().at(level.shape) : ShapeNeeds{3, 3};
    const int rows =
        std::clamp(plan.rows + rng.range(-plan.sizeJitter, plan.sizeJitter + 1), need.rows, plan.maxRows);
    const int cols =
        std::clamp(plan.cols + rng.range(-plan.sizeJitter, plan.sizeJitter + 1), need.cols, plan.maxCols);
    level.map = cropped(Silhouette::cells(level.shape, rows, cols));
    if (level.map.empty() || !connected(level.map, {1}))
        return std::nullopt;

    // Filled cells go in one at a time, each keeping the board in one piece.
    std::vector<RowAndCol> cells;
    for (int r = 0; r < static_cast<int>(level.map.size()); ++r)
        for (int c = 0; c < static_cast<int>(level.map[r].size()); ++c)
            if (level.map[r][c] == 1)
                cells.push_back(RowAndCol::make(r, c));
    rng.shuffle(cells);
    int filled = 0;
    for (RowAndCol cell : cells) {
        if (filled >= plan.filled)
            break;
        level.map[cell.row][cell.col] = 2;
        if (connected(level.map, {1}))
            ++filled;
        else
            level.map[cell.row][cell.col] = 1;
    }
    if (filled < plan.filled)
        return std::nullopt;

    // The fewest pieces that can be cut, up to the plan's slack above its count. A board with
    // more cells than the plan thought of (a full rectangle) starts from more pieces, as pieces
    // near their size limit rarely fit together.
    const int fewest =
        std::max(plan.pieces, static_cast<int>(std::ceil(static_cast<double>(cells.size() - filled) /
                                                         (0.8 * plan.limits.maxCells))));
    for (int pieces = fewest; pieces <= fewest + plan.pieceSlack; ++pieces) {
        auto cut = PiecePartition::cut(level.map, pieces, plan.limits, rng);
        if (!cut)
            continue;
        level.pieces.clear();
        for (const auto& piece : *cut)
            level.pieces.push_back(PiecePartition::toItem(piece));
        rng.shuffle(level.pieces);
        // Counting stops early: a candidate with too many solutions, or one that takes the
        // solver long to settle, is dropped rather than counted to the end.
        level.report = LevelSolver::analyse(level.map, level.pieces, 256, 80000);
        if (!level.report.proved() || level.report.capped || level.report.aborted ||
            level.report.distinctSolutions > plan.maxSolutions)
            return std::nullopt;
        return level;
    }
    return std::nullopt;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

GeneratedLevel LevelGenerator::tutorialLevel() {
    GeneratedLevel level;
    level.shape = "tutorial";
    level.map = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 2}};
    // The guide first walks the bar into the right-hand column, then the top block into the
    // corner; the player places the last piece alone. The filled corner makes the answer unique.
    level.pieces = {{0, 3, "100,100,100"}, {0, 0, "111,110"}, {1, 0, "001,111,111"}};
    level.report = LevelSolver::analyse(level.map, level.pieces, 20000);
    return level;
}

LevelPlan LevelGenerator::normalPlan(int level) {
    LevelPlan plan;
    plan.seed = 0x5EED0000ull + static_cast<std::uint64_t>(level) * 7919u;
    const double t = std::clamp((level - 1) / 88.0, 0.0, 1.0);
    const int size = static_cast<int>(std::lround(4.0 + 6.0 * std::pow(t, 0.75)));
    plan.rows = plan.cols = size;
    plan.maxRows = plan.maxCols = 10;
    if (level < 10) {
        plan.pieces = 2 + (level - 1) / 4; // 2 to 4 big pieces to start with
        plan.pieceSlack = 4 - plan.pieces;
        plan.sizeJitter = 0;
    } else {
        plan.pieces = std::max(3, static_cast<int>(std::lround(2.4 + 10.6 * std::pow(t, 1.15))));
    }
    plan.filled = level < 8 ? 0 : static_cast<int>(std::lround(lerp(1.0, 5.0, t)));
    plan.limits.maxRows = level < 10 ? 5 : 4;
    plan.limits.maxCells = level < 30 ? 12 : 10;
    plan.limits.minCells = 2;
    plan.maxSolutions = level < 20 ? 6 : 3;
    plan.targetDifficulty = 3.0 + 60.0 * std::pow(t, 1.2);

    const std::vector<int> genius = GeniusThemes::levels();
    auto it = std::find(genius.begin(), genius.end(), level);
    if (it != genius.end()) {
        // Picture levels take the outline of their picture and keep it whole: nothing filled.
        plan.shapes = {GeniusThemes::all()[static_cast<size_t>(it - genius.begin())].silhouette};
        plan.filled = 0;
        plan.sizeJitter = 0;
    } else {
        plan.shapes = shapesFor(size + 1, size + 1, false);
    }
    return plan;
}

LevelPlan LevelGenerator::expertPlan(int level) {
    LevelPlan plan;
    plan.seed = 0xE4BE0000ull + static_cast<std::uint64_t>(level) * 104729u;
    const double t = std::clamp(level / 20.0, 0.0, 1.0);
    plan.rows = static_cast<int>(std::lround(lerp(10.0, 12.5, t)));
    plan.cols = static_cast<int>(std::lround(lerp(9.0, 10.5, t)));
    plan.maxRows = 13;
    plan.maxCols = 11;
    plan.pieces = static_cast<int>(std::lround(lerp(15.0, 22.0, t)));
    plan.filled = static_cast<int>(std::lround(lerp(6.0, 12.0, t)));
    plan.limits.maxRows = 3;
    plan.limits.maxCells = 6;
    plan.limits.minCells = 3;
    plan.limits.wild = 0.15;
    plan.maxSolutions = 2;
    plan.targetDifficulty = lerp(72.0, 110.0, t);
    plan.shapes = shapesFor(plan.rows + 1, plan.cols + 1, false);
    return plan;
}

std::optional<GeneratedLevel> LevelGenerator::generate(const LevelPlan& plan) {
    Rng rng(plan.seed);
    std::vector<GeneratedLevel> found;
    for (int attempt = 0; attempt < 300 && found.size() < 12; ++attempt)
        if (auto level = candidate(plan, rng))
            found.push_back(std::move(*level));
    if (found.empty())
        return std::nullopt;
    auto score = [&](const GeneratedLevel& l) {
        // Close to the curve first; a second solution costs a little, and so does a piece whose
        // twin is in the tray too (a board of twins is a dull board).
        int twins = 0;
        for (size_t a = 0; a < l.pieces.size(); ++a)
            for (size_t b = a + 1; b < l.pieces.size(); ++b)
                twins += l.pieces[a].str == l.pieces[b].str ? 1 : 0;
        return std::abs(l.report.difficulty - plan.targetDifficulty) +
               2.0 * std::log2(static_cast<double>(l.report.distinctSolutions)) + 3.0 * twins;
    };
    return *std::min_element(
        found.begin(), found.end(),
        [&](const GeneratedLevel& a, const GeneratedLevel& b) { return score(a) < score(b); });
}

namespace {

// Makes each level of a mode from its plan. Levels that may choose their outline take the one
// used longest ago (first the ones never used) so that neighbouring boards look different.
std::vector<GeneratedLevel> makeLevels(int from, int count, LevelPlan (*planFor)(int),
                                       std::vector<GeneratedLevel> levels) {
    std::map<std::string, int> lastUsed;
    for (int i = from; i < count; ++i) {
        LevelPlan plan = planFor(i);
        std::optional<GeneratedLevel> level;
        if (plan.shapes.size() == 1) {
            level = LevelGenerator::generate(plan);
        } else {
            std::vector<std::string> order = plan.shapes;
            Rng pick(plan.seed ^ 0xA5A5u);
            pick.shuffle(order);
            std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
                const int la = lastUsed.count(a) ? lastUsed[a] : -1000,
                          lb = lastUsed.count(b) ? lastUsed[b] : -1000;
                return la < lb;
            });
            for (const std::string& shape : order) {
                LevelPlan one = plan;
                one.shapes = {shape};
                if ((level = LevelGenerator::generate(one)))
                    break;
            }
        }
        if (!level) {
            std::fprintf(stderr, "no level could be made for index %d\n", i);
            return {};
        }
        lastUsed[level->shape] = i;
        levels.push_back(std::move(*level));
    }
    return levels;
}

} // namespace

std::vector<GeneratedLevel> LevelGenerator::normalLevels() {
    return makeLevels(1, Common::SUM_LEVEL_ARRAY[0], &LevelGenerator::normalPlan, {tutorialLevel()});
}

std::vector<GeneratedLevel> LevelGenerator::expertLevels() {
    return makeLevels(0, Common::SUM_LEVEL_ARRAY[1], &LevelGenerator::expertPlan, {});
}

std::vector<std::string> LevelGenerator::render(const MapMatrix& map,
                                                const std::vector<TileDataItem>& pieces) {
    std::vector<std::string> lines;
    for (const auto& row : map) {
        std::string line;
        for (int v : row)
            line += v == 0 ? '.' : (v == 2 ? '#' : '?');
        lines.push_back(line);
    }
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (size_t p = 0; p < pieces.size(); ++p)
        for (RowAndCol t : LevelSolver::tilesOf(pieces[p].str)) {
            const int r = pieces[p].row + t.row, c = pieces[p].col + t.col;
            if (r >= 0 && r < static_cast<int>(lines.size()) && c >= 0 &&
                c < static_cast<int>(lines[r].size()))
                lines[r][c] = letters[p % letters.size()];
        }
    return lines;
}
