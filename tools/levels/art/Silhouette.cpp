// Silhouette: each outline is a test on the unit square, so one shape serves every board size.
#include "art/Silhouette.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace {

using Test = std::function<bool(double, double)>;

double sq(double v) {
    return v * v;
}

// Compares squared distances, so no square root is needed, and a point exactly on the rim counts
// as inside.
bool inCircle(double x, double y, double cx, double cy, double r) {
    return sq(x - cx) + sq(y - cy) <= r * r;
}

// Scaling each axis by its own radius turns the ellipse into a unit circle. Neither radius may be
// zero, since both are divisors.
bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    return sq((x - cx) / rx) + sq((y - cy) / ry) <= 1.0;
}

// Point in triangle by the signs of the three edge functions.
bool inTriangle(double x, double y, std::array<double, 6> t) {
    auto edge = [&](double ax, double ay, double bx, double by) {
        return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    };
    const double d1 = edge(t[0], t[1], t[2], t[3]);
    const double d2 = edge(t[2], t[3], t[4], t[5]);
    const double d3 = edge(t[4], t[5], t[0], t[1]);
    // Mixed signs put the point outside. A zero counts as neither sign, so points on an edge are
    // inside, and the corners may be listed clockwise or anticlockwise.
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Letters from a 5 x 7 bitmap, stretched over the square.
Test letter(std::array<const char*, 7> rows) {
    // Captures the array by value, because the returned test outlives this call; the pointers in
    // it refer to string literals, which last for the whole program.
    return [rows](double x, double y) {
        // The clamp matters at the far edge: y = 1.0 gives row 7, which is pulled back to 6. Each
        // row string must hold at least 5 characters, as the column index is not checked against
        // its length.
        const int r = std::clamp(static_cast<int>(y * 7.0), 0, 6);
        const int c = std::clamp(static_cast<int>(x * 5.0), 0, 4);
        return rows[static_cast<size_t>(r)][c] == '#';
    };
}

bool inStar(double x, double y) {
    // A five-pointed star: inside when the angle-dependent radius reaches the point.
    const double kPi = 3.14159265358979323846;
    // y grows downwards, so dy is flipped to make up positive. The centre sits at 0.54 because the
    // top point reaches 0.52 above it (y = 0.02) while the two lower points reach only about 0.42
    // below it (y = 0.96).
    const double dx = x - 0.5, dy = 0.54 - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    double a = std::atan2(dx, dy); // 0 at the top point
    const double sector = 2.0 * kPi / 5.0;
    // atan2 can return a negative angle and fmod keeps the sign, so a full turn is added first.
    // The result is the angle past the nearest star point anticlockwise, within one 72 degree
    // sector.
    a = std::fmod(a + 2.0 * kPi, sector);
    // Each sector is symmetrical, so its second half is mirrored onto the first: 50 degrees
    // becomes 22. Only one straight edge then has to be solved.
    if (a > sector / 2.0)
        a = sector - a;
    const double outer = 0.52, inner = 0.25;
    // Radius of the star's edge at angle a: a straight line from the point (angle 0, outer) to
    // the notch (angle sector/2, inner).
    const double px = 0.0, py = outer;
    const double qx = inner * std::sin(sector / 2.0), qy = inner * std::cos(sector / 2.0);
    const double ux = std::sin(a), uy = std::cos(a);
    // Intersection of the ray t*(ux, uy) with the line p + s*(q - p).
    const double ex = qx - px, ey = qy - py;
    // Cramer's rule for t and s, of which only t is needed. det stays positive for the folded
    // angles from 0 to 36 degrees. At a = 0 both numerator and det are multiples of ex, giving t =
    // 0.52, the outer radius.
    const double det = ux * (-ey) - uy * (-ex);
    const double t = (px * (-ey) - py * (-ex)) / det;
    return d <= t;
}

// The single source for lookups, names and their order. It is built on the first call and never
// changed afterwards, so pointers to its entries stay valid. Tests take x to the right and y
// downwards, both from 0 to 1.
const std::vector<std::pair<std::string, Test>>& table() {
    static const std::vector<std::pair<std::string, Test>> shapes = {
        {"rectangle", [](double, double) { return true; }},
        {"rounded",
         [](double x, double y) {
             // Measures the distance to an inner square of half-width 0.28; 0.28 + 0.22 = 0.5, so
             // the straight sides touch the unit square while its corners are cut off.
             const double dx = std::max(std::abs(x - 0.5) - 0.28, 0.0),
                          dy = std::max(std::abs(y - 0.5) - 0.28, 0.0);
             return dx * dx + dy * dy <= 0.22 * 0.22;
         }},
        {"heart",
         [](double x, double y) {
             // Maps the square onto the implicit heart curve tested below, with v pointing up. The
             // lower tip, v = -1, lands at y = 0.98.
             const double u = (x - 0.5) * 2.6, v = (0.5 - y) * 2.5 + 0.2;
             return std::pow(u * u + v * v - 1.0, 3.0) - u * u * v * v * v <= 0.0;
         }},
        {"diamond", [](double x, double y) { return std::abs(x - 0.5) + std::abs(y - 0.5) <= 0.56; }},
        {"circle", [](double x, double y) { return inCircle(x, y, 0.5, 0.5, 0.5); }},
        {"ring",
         [](double x, double y) {
             const double d2 = sq(x - 0.5) + sq(y - 0.5);
             return d2 <= 0.25 && d2 >= 0.2 * 0.2;
         }},
        {"octagon", [](double x, double y) { return std::abs(x - 0.5) + std::abs(y - 0.5) <= 0.72; }},
        {"plus", [](double x, double y) { return std::abs(x - 0.5) <= 0.2 || std::abs(y - 0.5) <= 0.2; }},
        {"arrowRight",
         [](double x, double y) {
             const bool shaft = x <= 0.56 && std::abs(y - 0.5) <= 0.2;
             // Half-height shrinks from 0.52 at x = 0.44 to 0 at the tip, x = 1. The shaft runs on
             // to 0.56, so the two parts overlap without a gap.
             const bool head = x >= 0.44 && std::abs(y - 0.5) <= 0.52 * (1.0 - x) / 0.56;
             return shaft || head;
         }},
        {"arrowUp",
         [](double x, double y) {
             const bool shaft = y >= 0.44 && std::abs(x - 0.5) <= 0.2;
             const bool head = y <= 0.56 && std::abs(x - 0.5) <= 0.52 * y / 0.56;
             return shaft || head;
         }},
        {"house",
         [](double x, double y) {
             // The 0.02 offset leaves the ridge a half-width of about 0.022 at y = 0 instead of a
             // bare point; at y = 0.45 the roof spans the full width.
             const bool roof = y <= 0.45 && std::abs(x - 0.5) <= 0.5 * (y + 0.02) / 0.45;
             const bool body = y > 0.45 && x >= 0.1 && x <= 0.9;
             const bool chimney = x >= 0.68 && x <= 0.84 && y >= 0.05 && y <= 0.4;
             return roof || body || chimney;
         }},
        {"catHead",
         [](double x, double y) {
             return inCircle(x, y, 0.5, 0.6, 0.41) || inTriangle(x, y, {0.04, 0.0, 0.12, 0.55, 0.46, 0.3}) ||
                    inTriangle(x, y, {0.96, 0.0, 0.88, 0.55, 0.54, 0.3});
         }},
        {"tree",
         [](double x, double y) {
             const bool crown = y <= 0.78 && std::abs(x - 0.5) <= 0.52 * (y + 0.06) / 0.84;
             const bool trunk = y > 0.7 && std::abs(x - 0.5) <= 0.17;
             return crown || trunk;
         }},
        {"stairs", [](double x, double y) { return x + y >= 0.9; }},
        {"cup",
         [](double x, double y) {
             const bool body = x >= 0.05 && x <= 0.72 && y >= 0.1 && y <= 0.84;
             const double d2 = sq(x - 0.72) + sq(y - 0.45);
             // Only the right half of a ring centred on the body's side, so its hole stays open
             // beside the body.
             const bool handle = x > 0.72 && d2 <= 0.26 * 0.26 && d2 >= 0.1 * 0.1;
             const bool saucer = y > 0.84 && x <= 0.95;
             return body || handle || saucer;
         }},
        {"mushroom",
         [](double x, double y) {
             const bool cap = y <= 0.5 && inEllipse(x, y, 0.5, 0.5, 0.52, 0.5);
             const bool stem = y > 0.45 && std::abs(x - 0.5) <= 0.2;
             return cap || stem;
         }},
        {"fish",
         [](double x, double y) {
             const bool body = inEllipse(x, y, 0.4, 0.5, 0.42, 0.36);
             // The tail opens from a point at x = 0.68, inside the body, which ends at 0.82, so
             // both stay joined.
             const bool tail = x >= 0.68 && std::abs(y - 0.5) <= (x - 0.68) * 1.7;
             return body || tail;
         }},
        {"boat",
         [](double x, double y) {
             const bool hull = y >= 0.68 && std::abs(x - 0.5) <= 0.5 - (y - 0.68) * 0.9;
             const bool mast = std::abs(x - 0.42) <= 0.08 && y >= 0.0;
             const bool sail = x >= 0.42 && y <= 0.68 && x <= 0.42 + (y + 0.02) * 0.75;
             const bool jib = x <= 0.42 && y >= 0.15 && y <= 0.68 && x >= 0.42 - (y - 0.15) * 0.6;
             return hull || mast || sail || jib;
         }},
        {"moon",
         [](double x, double y) { return inCircle(x, y, 0.5, 0.5, 0.5) && !inCircle(x, y, 0.8, 0.38, 0.4); }},
        {"star", [](double x, double y) { return inStar(x, y); }},
        {"letterT", letter({"#####", "#####", "..#..", "..#..", "..#..", "..#..", "..#.."})},
        {"letterL", letter({"##...", "##...", "##...", "##...", "##...", "#####", "#####"})},
        {"letterU", letter({"##.##", "##.##", "##.##", "##.##", "##.##", "#####", ".###."})},
        {"letterH", letter({"##.##", "##.##", "##.##", "#####", "##.##", "##.##", "##.##"})},
        {"letterC", letter({".####", "#####", "##...", "##...", "##...", "#####", ".####"})},
        {"letterS", letter({".####", "##...", "##...", ".###.", "...##", "...##", "####."})},
        {"letterE", letter({"#####", "##...", "##...", "####.", "##...", "##...", "#####"})},
        {"letterP", letter({"####.", "##.##", "##.##", "####.", "##...", "##...", "##..."})},
        {"letterA", letter({".###.", "##.##", "##.##", "#####", "##.##", "##.##", "##.##"})},
    };
    return shapes;
}

// Linear scan; the first match wins if a name were repeated. The pointer refers into the static
// table, so callers need not free it, and it is null for an unknown name.
const Test* find(std::string_view name) {
    for (const auto& [n, t] : table())
        if (n == name)
            return &t;
    return nullptr;
}

} // namespace

const std::vector<std::string>& Silhouette::names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const auto& [n, t] : table())
            out.push_back(n);
        return out;
    }();
    return list;
}

bool Silhouette::exists(std::string_view name) {
    return find(name) != nullptr;
}

// An unknown name gives false, just like a point outside the shape; exists() tells the two apart.
bool Silhouette::inside(std::string_view name, double x, double y) {
    const Test* t = find(name);
    return t && (*t)(x, y);
}

std::vector<std::vector<bool>> Silhouette::cells(std::string_view name, int rows, int cols) {
    // Negative sizes become 0, as a negative count cast to size_t would ask for a huge allocation.
    std::vector<std::vector<bool>> grid(static_cast<size_t>(std::max(rows, 0)),
                                        std::vector<bool>(static_cast<size_t>(std::max(cols, 0)), false));
    const Test* t = find(name);
    // An unknown name still yields a grid of the requested size, with every cell false.
    if (!t)
        return grid;
    // Samples each cell at its centre: 5 columns give x = 0.1, 0.3, 0.5, 0.7, 0.9, so a 7 by 5
    // grid reproduces a letter's bitmap exactly. With zero rows or columns the division is never
    // reached.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = (*t)((c + 0.5) / cols, (r + 0.5) / rows);
    return grid;
}
