// Pictures: friendly, bold scenes; large flat shapes so that a single board cell still shows a
// recognisable part of the whole.
#include "art/Pictures.hpp"

#include <cmath>
#include <functional>
#include <map>

namespace {

// Draws each named picture as a fixed stack of flat shapes. Pictures::draw() finds the name in
// table() and calls its function, which first covers the whole canvas and then paints from back to
// front, because later shapes hide earlier ones. Coordinates are scene units with y up, and the
// main subject stays roughly within -1..1. An unstretched canvas can show more than that, so
// backgrounds reach for the canvas edge through fillAll, extentY() or half planes. A new picture
// needs a function and an entry in table(); names() follows by itself.
constexpr double kPi = 3.14159265358979323846;

// The palette the pictures share.
const Rgba kSky = hex(0x8ECAE6), kSkyDeep = hex(0x4BA3D3), kSea = hex(0x2A7FB0), kSeaDeep = hex(0x155A86);
const Rgba kSun = hex(0xFFC23D), kOrange = hex(0xFB8500), kRed = hex(0xE63946), kPink = hex(0xFF8FAB);
const Rgba kGreen = hex(0x52B788), kGreenDark = hex(0x2D6A4F), kBrown = hex(0x8B5E34),
           kBrownDark = hex(0x5E3B1E);
const Rgba kCream = hex(0xFFF3DC), kWhite = hex(0xFFFFFF), kNavy = hex(0x1D3557), kInk = hex(0x2B2D42);
const Rgba kYellow = hex(0xFFD93D), kPurple = hex(0x8E5CC8), kGrey = hex(0xA3AAB8), kSand = hex(0xF2D49B);

void cloud(Canvas& c, P at, double s, Rgba colour = kWhite) {
    c.circle({at.x - 0.22 * s, at.y}, 0.18 * s, colour);
    c.circle({at.x + 0.02 * s, at.y + 0.08 * s}, 0.24 * s, colour);
    c.circle({at.x + 0.26 * s, at.y}, 0.17 * s, colour);
    c.box({at.x + 0.02 * s, at.y - 0.08 * s}, 0.3 * s, 0.1 * s, colour, 0.1 * s);
}

// Sky in flat bands down to `horizon`, ground below it.
void skyAndGround(Canvas& c, Rgba top, Rgba low, double horizon, Rgba ground) {
    // The ground takes the whole canvas first, so the bands need to cover only the part above the
    // horizon.
    c.fillAll(ground);
    c.bands(top, low, 5, c.extentY(), horizon);
}

// Returns steps + 1 points with both ends included, so steps must be at least 1. Angles are in
// radians, and a from larger than to runs clockwise. The result is the bare arc; a caller that
// wants a wedge adds the centre.
std::vector<P> arcPoints(P c, double rx, double ry, double from, double to, int steps) {
    std::vector<P> pts;
    for (int i = 0; i <= steps; ++i) {
        const double a = from + (to - from) * i / steps;
        pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return pts;
}

void sunset(Canvas& c) {
    c.fillAll(kSeaDeep);
    c.bands(hex(0xF25C54), hex(0xFFD57E), 6, c.extentY(), -0.05);
    // The half plane keeps the upper half of the sun, from y -0.05 to 0.45. The visited area is
    // centred at 0.2 because only that half has to fit in it.
    c.fill(sdf::intersect(sdf::circle({0, -0.05}, 0.5), sdf::halfPlane(-0.05, true)), {0, 0.2}, 0.55, kSun);
    c.bands(hex(0x2F7DB5), hex(0x103E66), 4, -0.05, -c.extentY());
    for (int i = 0; i < 4; ++i) {
        // Each streak is lower and shorter than the last: i = 0 gives y -0.15 and half width 0.42,
        // i = 3 gives -0.66 and 0.18.
        const double y = -0.15 - i * 0.17, w = 0.42 - i * 0.08;
        c.box({0, y}, w, 0.025, hex(0xFFC23D, 0.85f), 0.025);
    }
    // Two strokes that share their lower end form a small V in the sky; the next pair makes a
    // second one.
    c.line({-0.55, 0.55}, {-0.45, 0.48}, 0.04, kInk);
    c.line({-0.45, 0.48}, {-0.35, 0.55}, 0.04, kInk);
    c.line({0.3, 0.7}, {0.37, 0.65}, 0.035, kInk);
    c.line({0.37, 0.65}, {0.44, 0.7}, 0.035, kInk);
}

void apple(Canvas& c) {
    c.fillAll(hex(0xCDEAC0));
    // The two upper circles cross at x 0 at a height of about 0.48, below their tops at 0.52,
    // which leaves the dip of the apple. The stem starts at 0.45, inside the red, so no gap shows.
    c.circle({-0.22, -0.08}, 0.6, kRed);
    c.circle({0.22, -0.08}, 0.6, kRed);
    c.circle({0, -0.5}, 0.38, kRed);
    c.ellipse({-0.33, 0.12}, 0.12, 0.22, hex(0xFFFFFF, 0.45f), 0.4);
    c.line({0.0, 0.45}, {0.08, 0.85}, 0.1, kBrown);
    c.ellipse({0.32, 0.7}, 0.28, 0.12, kGreen, 0.45);
}

void balloon(Canvas& c) {
    // A horizon at the bottom edge leaves no ground, so the sky bands fill the whole canvas.
    skyAndGround(c, kSkyDeep, hex(0xBDE4F4), -c.extentY(), kSky);
    cloud(c, {-0.6, -0.45}, 0.9);
    cloud(c, {0.65, 0.55}, 0.7);
    const P centre{0, 0.22};
    c.polygon({{-0.5, 0.0}, {0.5, 0.0}, {0.16, -0.5}, {-0.16, -0.5}}, kRed);
    c.circle(centre, 0.58, kRed);
    // The stripe has the height of the red circle but a smaller width, so both meet at the top, at
    // y 0.80. The visited circle is centred on the origin and must reach from there down to -0.5.
    c.fill(sdf::unite(sdf::ellipse(centre, 0.34, 0.58),
                      sdf::polygon({{-0.3, -0.05}, {0.3, -0.05}, {0.1, -0.5}, {-0.1, -0.5}})),
           {0, 0}, 0.85, kYellow);
    // A narrower red shape over the yellow one leaves two yellow stripes, one on each side.
    c.fill(sdf::unite(sdf::ellipse(centre, 0.12, 0.58), sdf::box({0, -0.25}, 0.06, 0.25)), {0, 0}, 0.85,
           kRed);
    // The ropes run from the balloon's lower edge at -0.5 to the basket, whose rim is painted
    // later and covers their ends.
    c.line({-0.15, -0.5}, {-0.12, -0.68}, 0.025, kBrownDark);
    c.line({0.15, -0.5}, {0.12, -0.68}, 0.025, kBrownDark);
    c.box({0, -0.8}, 0.16, 0.13, kBrown, 0.03);
    c.box({0, -0.7}, 0.18, 0.03, kBrownDark, 0.02);
}

void heart(Canvas& c) {
    c.fillAll(hex(0xFFD6E0));
    // The triangle's upper corners lie just inside the circles, about 0.433 from a centre where
    // the radius is 0.44, so the sides join without a corner sticking out. Moving a circle means
    // moving these corners too.
    const Sdf shape =
        sdf::unite(sdf::unite(sdf::circle({-0.36, 0.26}, 0.44), sdf::circle({0.36, 0.26}, 0.44)),
                   sdf::polygon({{-0.77, 0.12}, {0.77, 0.12}, {0, -0.86}}));
    c.fill(shape, {0, 0}, 1.3, hex(0xE5383B));
    c.ellipse({-0.42, 0.38}, 0.12, 0.2, hex(0xFFFFFF, 0.5f), 0.6);
    c.circle({0.75, -0.7}, 0.1, kPink);
    c.circle({-0.78, -0.62}, 0.07, kPink);
}

void fish(Canvas& c) {
    c.fillAll(kSeaDeep);
    c.bands(hex(0x5FB8E0), hex(0x1B6A9A), 5, c.extentY(), -0.65);
    // A half plane has no side edges, so the sand spans the canvas at any width.
    c.fill(sdf::halfPlane(-0.7, false), kSand);
    for (double x : {-0.75, -0.55, 0.7})
        c.line({x, -0.75}, {x + 0.08, -0.25}, 0.07, kGreen);
    // The tail comes before the body, which reaches x 0.52 and hides the tail's point at 0.38.
    c.polygon({{0.38, 0.0}, {0.85, 0.38}, {0.85, -0.38}}, kOrange);
    c.ellipse({-0.1, 0.0}, 0.62, 0.4, kOrange);
    // Cutting a tall, narrow ellipse with the body's own ellipse makes the stripe end exactly at
    // the fish's outline. The body's numbers are repeated here and in the next stripe, so all
    // three must change together.
    c.fill(sdf::intersect(sdf::ellipse({-0.1, 0.0}, 0.62, 0.4), sdf::ellipse({0.02, 0}, 0.09, 0.5)), {0, 0},
           0.7, kWhite);
    c.fill(sdf::intersect(sdf::ellipse({-0.1, 0.0}, 0.62, 0.4), sdf::ellipse({0.32, 0}, 0.07, 0.5)), {0, 0},
           0.7, kWhite);
    c.polygon({{-0.15, 0.35}, {0.15, 0.55}, {0.2, 0.3}}, kOrange);
    c.circle({-0.42, 0.1}, 0.1, kWhite);
    c.circle({-0.44, 0.1}, 0.05, kInk);
    // Only the first entry names its type, and the braced entries after it are converted to that
    // type. Its numbers must therefore be written as doubles; a plain 0 would make that column an
    // int. The other lists of this kind work the same way.
    for (auto [x, y, r] : {std::tuple{-0.6, 0.5, 0.05}, {-0.7, 0.68, 0.07}, {-0.58, 0.85, 0.04}})
        c.ring({x, y}, r, 0.02, kWhite);
}

void sailboat(Canvas& c) {
    skyAndGround(c, kSkyDeep, hex(0xCDEBF7), -0.35, kSea);
    // These bands repaint the sea from the horizon down, replacing the flat ground colour.
    c.bands(kSea, kSeaDeep, 3, -0.35, -c.extentY());
    c.circle({0.62, 0.62}, 0.18, kSun);
    c.polygon({{-0.62, -0.35}, {0.62, -0.35}, {0.45, -0.6}, {-0.45, -0.6}}, kRed);
    c.box({0, -0.4}, 0.6, 0.03, kWhite);
    c.line({0, -0.35}, {0, 0.78}, 0.05, kBrownDark);
    // The sails start 0.05 from the middle while the mast is 0.025 to each side, so a thin line of
    // background shows between them.
    c.polygon({{0.05, 0.75}, {0.05, -0.25}, {0.55, -0.25}}, kWhite);
    c.polygon({{-0.05, 0.62}, {-0.05, -0.25}, {-0.48, -0.25}}, kCream);
    c.polygon({{0.0, 0.78}, {0.22, 0.72}, {0.0, 0.66}}, kOrange);
    for (double x : {-0.7, 0.1, 0.65})
        c.box({x, -0.78}, 0.12, 0.015, hex(0xFFFFFF, 0.6f), 0.015);
}

void mushroom(Canvas& c) {
    skyAndGround(c, kSky, hex(0xD4F1E4), -0.55, kGreen);
    c.box({0, -0.35}, 0.24, 0.42, kCream, 0.12);
    // The cap is the upper half of an ellipse, painted after the stem so that it hides the stem's
    // top at y 0.07. The rounded bar that follows covers the flat cut.
    c.fill(sdf::intersect(sdf::ellipse({0, 0.0}, 0.82, 0.72), sdf::halfPlane(0.0, true)), {0, 0.35}, 0.85,
           kRed);
    c.box({0, 0.0}, 0.8, 0.05, hex(0xC1121F), 0.05);
    for (auto [x, y, r] :
         {std::tuple{-0.4, 0.3, 0.12}, {0.1, 0.5, 0.14}, {0.45, 0.2, 0.1}, {-0.1, 0.18, 0.08}})
        c.circle({x, y}, r, kWhite);
    c.circle({-0.08, -0.35}, 0.04, kInk);
    c.circle({0.08, -0.35}, 0.04, kInk);
    // Each x is the middle of one blade, 0.1 wide at the foot and 0.25 high.
    for (double x : {-0.8, -0.6, 0.6, 0.8})
        c.polygon({{x - 0.05, -0.75}, {x, -0.5}, {x + 0.05, -0.75}}, kGreenDark);
}

void house(Canvas& c) {
    skyAndGround(c, kSkyDeep, hex(0xCFEAF7), -0.5, kGreen);
    c.circle({-0.7, 0.75}, 0.16, kSun);
    // The chimney goes in before the roof, which hides its foot; at x 0.42 the roof's edge is at
    // about y 0.60.
    c.box({0.42, 0.55}, 0.08, 0.25, kBrownDark);
    c.box({0, -0.35}, 0.78, 0.5, kCream);
    c.polygon({{-0.95, 0.12}, {0.95, 0.12}, {0, 0.98}}, kRed);
    c.box({0, 0.1}, 0.9, 0.04, hex(0xC1121F));
    c.box({-0.35, -0.45}, 0.16, 0.32, kBrown, 0.04);
    c.circle({-0.25, -0.45}, 0.025, kYellow);
    c.box({0.32, -0.2}, 0.2, 0.16, kSkyDeep, 0.02);
    // Two thin bars with the window's own centre and half sizes split it into four panes.
    c.box({0.32, -0.2}, 0.2, 0.015, kWhite);
    c.box({0.32, -0.2}, 0.015, 0.16, kWhite);
}

void lighthouse(Canvas& c) {
    skyAndGround(c, hex(0x3D5A80), hex(0xF4A261), -0.45, kSea);
    c.bands(kSea, kSeaDeep, 3, -0.45, -c.extentY());
    // The beams are translucent, so the sky shows through. They come before the tower and the
    // lamp, which then cover their inner points.
    c.polygon({{0.05, 0.55}, {0.95, 0.8}, {0.95, 0.3}}, hex(0xFFE8A3, 0.55f));
    c.polygon({{-0.05, 0.55}, {-0.95, 0.8}, {-0.95, 0.3}}, hex(0xFFE8A3, 0.55f));
    c.ellipse({0, -0.62}, 0.6, 0.18, hex(0x6C757D));
    const double bottom = -0.55, top = 0.35;
    for (int i = 0; i < 4; ++i) {
        const double y0 = bottom + (top - bottom) * i / 4, y1 = bottom + (top - bottom) * (i + 1) / 4;
        // The half width falls from 0.30 at the foot to 0.17 at the top. Neighbouring stripes
        // share a height and so get the same width there, which keeps the tower's sides straight.
        auto half = [&](double y) { return 0.3 - 0.13 * (y - bottom) / (top - bottom); };
        c.polygon({{-half(y0), y0}, {half(y0), y0}, {half(y1), y1}, {-half(y1), y1}}, i % 2 ? kWhite : kRed);
    }
    c.box({0, 0.38}, 0.24, 0.04, kInk);
    c.box({0, 0.52}, 0.14, 0.11, kYellow);
    c.polygon({{-0.18, 0.63}, {0.18, 0.63}, {0, 0.82}}, kInk);
}

void cat(Canvas& c) {
    const Rgba fur = hex(0xF4A259), furDark = hex(0xD9822B);
    c.fillAll(hex(0xF9E3C2));
    // The ears are painted before the head, whose circle hides their two lower corners and leaves
    // only the tips standing out.
    c.polygon({{-0.92, 1.0}, {-0.76, -0.1}, {-0.08, 0.4}}, fur);
    c.polygon({{0.92, 1.0}, {0.76, -0.1}, {0.08, 0.4}}, fur);
    c.polygon({{-0.78, 0.78}, {-0.66, 0.05}, {-0.25, 0.35}}, kPink);
    c.polygon({{0.78, 0.78}, {0.66, 0.05}, {0.25, 0.35}}, kPink);
    c.circle({0, -0.2}, 0.82, fur);
    for (double x : {-0.25, 0.0, 0.25})
        c.ellipse({x, 0.45}, 0.06, 0.16, furDark);
    c.ellipse({-0.32, -0.05}, 0.15, 0.2, kGreen);
    c.ellipse({0.32, -0.05}, 0.15, 0.2, kGreen);
    // Narrow dark ellipses on the same centres as the eyes make upright slit pupils.
    c.ellipse({-0.32, -0.05}, 0.05, 0.16, kInk);
    c.ellipse({0.32, -0.05}, 0.05, 0.16, kInk);
    c.ellipse({0, -0.5}, 0.36, 0.26, kCream);
    c.polygon({{-0.09, -0.32}, {0.09, -0.32}, {0, -0.42}}, hex(0xE76F8A));
    c.line({0, -0.42}, {-0.1, -0.55}, 0.03, kInk);
    c.line({0, -0.42}, {0.1, -0.55}, 0.03, kInk);
    // The whiskers fan out from the muzzle: the upper pair rises from -0.42 to -0.39 and the lower
    // pair drops from -0.52 to -0.55, mirrored by s.
    for (double dy : {-0.42, -0.52})
        for (double s : {-1.0, 1.0})
            c.line({s * 0.3, dy}, {s * 0.85, dy + 0.06 * (dy + 0.47) * 10}, 0.02, kInk);
}

void rocket(Canvas& c) {
    c.fillAll(kNavy);
    for (auto [x, y] : {std::pair{-0.8, 0.7},
                        {-0.5, 0.2},
                        {0.6, 0.8},
                        {0.75, -0.3},
                        {-0.7, -0.6},
                        {0.3, 0.45},
                        {-0.2, 0.85}})
        c.circle({x, y}, 0.03, kWhite);
    c.circle({0.62, 0.45}, 0.22, hex(0xE9C46A));
    // A flat ellipse across the planet serves as its ring. Positive angles turn counterclockwise,
    // so -0.3 lowers the right end.
    c.ellipse({0.62, 0.45}, 0.36, 0.06, hex(0xF4A261), -0.3);
    c.polygon({{-0.14, -0.55}, {0.14, -0.55}, {0.0, -0.95}}, kOrange);
    c.polygon({{-0.07, -0.55}, {0.07, -0.55}, {0.0, -0.78}}, kYellow);
    // The fins come before the hull so that it hides their inner edges.
    c.polygon({{-0.22, -0.2}, {-0.45, -0.6}, {-0.2, -0.5}}, kRed);
    c.polygon({{0.22, -0.2}, {0.45, -0.6}, {0.2, -0.5}}, kRed);
    c.ellipse({0, 0.05}, 0.24, 0.62, hex(0xECEFF4));
    // The nose is the hull's own ellipse cut off at y 0.42, so its outline fits exactly. A change
    // to the hull must be repeated here.
    c.fill(sdf::intersect(sdf::ellipse({0, 0.05}, 0.24, 0.62), sdf::halfPlane(0.42, true)), {0, 0.55}, 0.3,
           kRed);
    c.box({0, -0.52}, 0.16, 0.05, hex(0x6C757D), 0.02);
    c.circle({0, 0.12}, 0.12, hex(0x8D99AE));
    c.circle({0, 0.12}, 0.085, kSkyDeep);
}

void flowerpot(Canvas& c) {
    c.fillAll(hex(0xFDF0D5));
    c.fill(sdf::halfPlane(-0.62, false), kBrown);
    // Unlike the half plane above, this bar has ends. A half width of 2 reaches both sides unless
    // an unstretched canvas is more than twice as wide as it is high.
    c.box({0, -0.64}, 2.0, 0.025, kBrownDark);
    c.line({0, -0.2}, {0, 0.45}, 0.06, kGreenDark);
    c.line({0, -0.2}, {-0.45, 0.15}, 0.05, kGreenDark);
    c.line({0, -0.2}, {0.45, 0.25}, 0.05, kGreenDark);
    c.ellipse({-0.2, 0.05}, 0.16, 0.07, kGreen, 0.6);
    c.ellipse({0.22, 0.0}, 0.16, 0.07, kGreen, -0.6);
    for (auto [x, y, petal] :
         {std::tuple{0.0, 0.5, kPink}, {-0.48, 0.2, hex(0xFFB703)}, {0.48, 0.3, hex(0xB5179E)}}) {
        // Six petals stand 60 degrees apart at 0.12 from the middle. Their radius of 0.1 makes
        // neighbours overlap but leaves a small hole, which the yellow disc covers.
        for (int k = 0; k < 6; ++k) {
            const double a = k * kPi / 3;
            c.circle({x + 0.12 * std::cos(a), y + 0.12 * std::sin(a)}, 0.1, petal);
        }
        c.circle({x, y}, 0.08, kYellow);
    }
    // The pot and its rim come last because they hide the point where the stems start.
    c.polygon({{-0.34, -0.25}, {0.34, -0.25}, {0.25, -0.68}, {-0.25, -0.68}}, hex(0xD1603D));
    c.box({0, -0.22}, 0.4, 0.07, hex(0xE07A5F), 0.03);
}

void icecream(Canvas& c) {
    c.fillAll(hex(0xCFF2E8));
    for (double x : {-0.75, 0.75})
        c.circle({x, 0.7}, 0.05, kPink);
    c.polygon({{-0.32, -0.05}, {0.32, -0.05}, {0, -0.95}}, hex(0xE9B872));
    // Each t gives one pair of crossing lines: for t = 0 they run from x -0.12 to 0.18 and from
    // 0.12 to -0.18.
    for (double t : {-0.2, 0.0, 0.2}) {
        c.line({t - 0.12, -0.05}, {t + 0.12 * 1.5, -0.6}, 0.02, hex(0xC58940));
        c.line({t + 0.12, -0.05}, {t - 0.12 * 1.5, -0.6}, 0.02, hex(0xC58940));
    }
    c.circle({-0.2, 0.08}, 0.24, hex(0x8B5E34));
    c.circle({0.2, 0.08}, 0.24, kPink);
    c.circle({0, 0.38}, 0.26, kCream);
    // This bar covers the join between the scoops and the cone.
    c.box({0, -0.04}, 0.36, 0.05, hex(0xE9B872), 0.04);
    c.circle({0.02, 0.7}, 0.09, kRed);
    c.line({0.02, 0.78}, {0.1, 0.9}, 0.02, kGreenDark);
}

void snowman(Canvas& c) {
    skyAndGround(c, hex(0x7FB3D5), hex(0xD6EAF8), -0.55, kWhite);
    for (auto [x, y] :
         {std::pair{-0.8, 0.5}, {-0.45, 0.8}, {0.7, 0.7}, {0.55, 0.25}, {-0.7, -0.1}, {0.82, -0.2}})
        c.circle({x, y}, 0.035, kWhite);
    const Rgba shade = hex(0xD0DCE8);
    // Each ball is a shaded circle with a slightly smaller white one on it. The rim of 0.02 to
    // 0.03 that stays visible separates white balls from each other and from the white ground.
    c.circle({0, -0.55}, 0.38, shade);
    c.circle({0, -0.55}, 0.35, kWhite);
    c.circle({0, -0.05}, 0.28, shade);
    c.circle({0, -0.05}, 0.25, kWhite);
    c.circle({0, 0.38}, 0.21, shade);
    c.circle({0, 0.38}, 0.19, kWhite);
    c.box({0, 0.6}, 0.2, 0.03, kInk);
    c.box({0, 0.72}, 0.13, 0.12, kInk);
    c.box({0, 0.18}, 0.22, 0.05, kRed, 0.04);
    c.box({0.12, 0.05}, 0.05, 0.12, kRed, 0.03);
    c.circle({-0.07, 0.43}, 0.03, kInk);
    c.circle({0.07, 0.43}, 0.03, kInk);
    c.polygon({{0, 0.38}, {0, 0.32}, {0.2, 0.34}}, kOrange);
    // The first two buttons sit on the middle ball and the third on the lower one; the gap between
    // them skips the join.
    for (double y : {-0.02, -0.14, -0.4})
        c.circle({0, y}, 0.03, kInk);
    c.line({0.25, -0.05}, {0.55, 0.2}, 0.03, kBrown);
    c.line({-0.25, -0.05}, {-0.55, 0.15}, 0.03, kBrown);
}

void cactus(Canvas& c) {
    skyAndGround(c, hex(0xF9C74F), hex(0xFDE8B4), -0.5, kSand);
    c.circle({0.6, 0.6}, 0.2, hex(0xF8961E));
    c.ellipse({-0.65, -0.62}, 0.2, 0.08, hex(0xC9A66B));
    c.ellipse({0.7, -0.7}, 0.14, 0.06, hex(0xC9A66B));
    const Rgba green = hex(0x40916C);
    // Lines have round ends that add half their width, so the trunk's top is at 0.5 + 0.16 = 0.66.
    // The pink flower is centred on that height.
    c.line({0, -0.6}, {0, 0.5}, 0.32, green);
    // Each arm is an upright and a level line that share an end, and the round ends turn that
    // corner into a smooth elbow.
    c.line({-0.38, 0.0}, {-0.38, 0.32}, 0.2, green);
    c.line({-0.38, 0.0}, {0, 0.0}, 0.2, green);
    c.line({0.36, 0.15}, {0.36, 0.42}, 0.2, green);
    c.line({0.36, 0.15}, {0, 0.15}, 0.2, green);
    for (double y : {-0.4, -0.1, 0.2})
        c.line({0, y}, {0, y + 0.15}, 0.03, hex(0x2D6A4F));
    c.circle({0, 0.66}, 0.08, kPink);
    c.circle({-0.38, 0.45}, 0.06, kPink);
}

void owl(Canvas& c) {
    c.fillAll(hex(0x4A3F6B));
    c.circle({0.65, 0.65}, 0.18, hex(0xFFF1C1));
    // The branch is painted before the owl, and the feet at the same height come last, so they
    // appear to grip it.
    c.box({0, -0.72}, 1.2, 0.06, kBrown, 0.05);
    const Rgba body = hex(0xA0522D);
    c.polygon({{-0.45, 0.35}, {-0.5, 0.75}, {-0.15, 0.45}}, body);
    c.polygon({{0.45, 0.35}, {0.5, 0.75}, {0.15, 0.45}}, body);
    c.ellipse({0, -0.05}, 0.5, 0.65, body);
    c.ellipse({0, -0.28}, 0.32, 0.38, hex(0xE9C46A));
    c.ellipse({-0.45, -0.15}, 0.14, 0.35, hex(0x7F3F1F), 0.2);
    c.ellipse({0.45, -0.15}, 0.14, 0.35, hex(0x7F3F1F), -0.2);
    // s mirrors each eye across the middle; the three circles share a centre and shrink from white
    // to pupil.
    for (double s : {-1.0, 1.0}) {
        c.circle({s * 0.2, 0.25}, 0.19, kWhite);
        c.circle({s * 0.2, 0.25}, 0.11, kOrange);
        c.circle({s * 0.2, 0.25}, 0.06, kInk);
    }
    c.polygon({{-0.07, 0.12}, {0.07, 0.12}, {0, -0.02}}, kOrange);
    for (double x : {-0.15, 0.0, 0.15})
        c.ellipse({x, -0.72}, 0.05, 0.04, kOrange);
}

void umbrella(Canvas& c) {
    c.fillAll(hex(0xA9C6DE));
    for (auto [x, y] : {std::pair{-0.8, 0.6},
                        {-0.5, 0.85},
                        {0.7, 0.8},
                        {0.85, 0.3},
                        {-0.75, -0.1},
                        {0.6, -0.3},
                        {-0.4, -0.5}})
        c.line({x, y}, {x - 0.04, y - 0.14}, 0.025, kWhite);
    c.ellipse({0.1, -0.82}, 0.5, 0.08, hex(0x7FA7C9));
    const P centre{0, 0.05};
    for (int k = 0; k < 4; ++k) {
        // The upper half of the ellipse is split into four wedges of 45 degrees, going clockwise
        // from the left: k = 0 covers 180 to 135 degrees. Adding the centre closes the arc into a
        // wedge.
        std::vector<P> wedge = arcPoints(centre, 0.82, 0.7, kPi - k * kPi / 4, kPi - (k + 1) * kPi / 4, 12);
        wedge.push_back(centre);
        c.polygon(wedge, k % 2 ? kYellow : kRed);
    }
    for (int k = 0; k < 4; ++k) {
        // Circles in the background colour bite the scalloped lower edge out of the canopy. Their
        // centres are at x -0.615, -0.205, 0.205 and 0.615, so they touch and span the full width.
        // The colour must equal that of fillAll, or the circles would show.
        const double x0 = -0.82 + k * 0.41;
        c.circle({x0 + 0.205, 0.05}, 0.205, hex(0xA9C6DE));
    }
    c.line({0, 0.05}, {0, -0.55}, 0.05, kInk);
    // The lower half of a ring makes the hook. Its centre is one radius to the right of the shaft,
    // so its left end meets the shaft at x 0.
    c.fill(sdf::intersect(sdf::ring({0.12, -0.55}, 0.12, 0.025), sdf::halfPlane(-0.55, false)), {0.12, -0.6},
           0.2, kInk);
    c.line({0, 0.75}, {0, 0.88}, 0.05, kInk);
}

void kite(Canvas& c) {
    skyAndGround(c, kSkyDeep, hex(0xCDEBF7), -c.extentY(), kSky);
    cloud(c, {-0.55, -0.55}, 0.7);
    cloud(c, {0.6, 0.65}, 0.55);
    const P top{0, 0.85}, left{-0.55, 0.25}, right{0.55, 0.25}, bottom{0, -0.6}, mid{0, 0.25};
    // The four triangles share the point mid, and the two sticks painted after them cover the
    // seams.
    c.polygon({top, left, mid}, kRed);
    c.polygon({top, right, mid}, kYellow);
    c.polygon({left, bottom, mid}, kSkyDeep);
    c.polygon({right, bottom, mid}, kGreen);
    c.line(top, bottom, 0.03, kBrownDark);
    c.line(left, right, 0.03, kBrownDark);
    P last = bottom;
    for (int i = 1; i <= 4; ++i) {
        // The sine makes the tail sway as it drops by 0.1 a step: i = 1 gives about (0.12, -0.7)
        // and i = 3 about (-0.11, -0.9).
        const P next{0.12 * std::sin(i * 1.7), -0.6 - i * 0.1};
        c.line(last, next, 0.02, kInk);
        // Two triangles that touch at the knot form a bow, red on odd steps and yellow on even
        // ones.
        c.polygon({{next.x - 0.07, next.y + 0.04}, {next.x, next.y}, {next.x - 0.07, next.y - 0.04}},
                  i % 2 ? kRed : kYellow);
        c.polygon({{next.x + 0.07, next.y + 0.04}, {next.x, next.y}, {next.x + 0.07, next.y - 0.04}},
                  i % 2 ? kRed : kYellow);
        // The next piece starts at this knot, which keeps the string unbroken.
        last = next;
    }
}

void cupcake(Canvas& c) {
    c.fillAll(hex(0xFFE5EC));
    for (auto [x, y] : {std::pair{-0.75, 0.7}, {0.7, 0.75}, {-0.8, -0.4}, {0.8, -0.5}})
        c.circle({x, y}, 0.06, hex(0xFFB3C6));
    c.polygon({{-0.5, -0.05}, {0.5, -0.05}, {0.36, -0.8}, {-0.36, -0.8}}, hex(0x4CC9F0));
    // The pleats lean with the sides of the case: the outer ones go from 0.39 at the top to 0.3 at
    // the bottom.
    for (double x : {-0.3, -0.1, 0.1, 0.3})
        c.line({x * 1.3, -0.08}, {x, -0.78}, 0.05, hex(0x3AA6D0));
    // Four layers of frosting, each narrower and higher, are painted from the bottom up so that
    // each overlaps the one below. The first also hides the top edge of the case.
    c.ellipse({0, 0.0}, 0.6, 0.2, hex(0xFFF0F5));
    c.ellipse({0, 0.2}, 0.5, 0.2, hex(0xFF8FAB));
    c.ellipse({0, 0.38}, 0.38, 0.17, hex(0xFFF0F5));
    c.ellipse({0, 0.54}, 0.25, 0.14, hex(0xFF8FAB));
    // The third number is the sprinkle's angle in radians. The corner radius passed to box()
    // equals its half height, which rounds the ends.
    for (auto [x, y, a, col] : {std::tuple{-0.3, 0.05, 0.5, kYellow},
                                {0.25, 0.1, -0.8, kGreen},
                                {-0.1, 0.3, 1.2, kSkyDeep},
                                {0.2, 0.38, 0.3, kYellow},
                                {-0.25, 0.4, -0.4, kPurple},
                                {0.35, 0.22, 1.0, kPurple}})
        c.box({x, y}, 0.05, 0.015, col, 0.015, a);
    c.circle({0, 0.75}, 0.1, kRed);
}

void whale(Canvas& c) {
    c.fillAll(kSeaDeep);
    c.bands(hex(0xA8DADC), kSky, 2, c.extentY(), 0.55);
    c.bands(hex(0x3C91C7), kSeaDeep, 4, 0.55, -c.extentY());
    // The waves are half circles standing on the waterline, in the colour of the first sea band so
    // that they merge with it.
    for (double x : {-0.7, -0.2, 0.3, 0.8})
        c.fill(sdf::intersect(sdf::circle({x, 0.55}, 0.16), sdf::halfPlane(0.55, true)), {x, 0.6}, 0.2,
               hex(0x3C91C7));
    const Rgba body = hex(0x457B9D);
    c.polygon({{0.55, -0.1}, {0.95, 0.2}, {0.88, -0.05}, {0.95, -0.35}}, body);
    c.ellipse({-0.1, -0.2}, 0.72, 0.45, body);
    // The belly is the body's ellipse cut off below y -0.32, so it keeps to the body's outline;
    // both ellipses must change together.
    c.fill(sdf::intersect(sdf::ellipse({-0.1, -0.2}, 0.72, 0.45), sdf::halfPlane(-0.32, false)),
           {-0.1, -0.45}, 0.75, hex(0xDDEFF5));
    c.circle({-0.48, -0.1}, 0.06, kInk);
    c.circle({-0.46, -0.08}, 0.02, kWhite);
    c.line({-0.15, 0.25}, {-0.15, 0.48}, 0.05, kWhite);
    // s places one drop on each side of the spout and reverses its tilt, so the outer ends point
    // up.
    for (double s : {-1.0, 1.0})
        c.ellipse({-0.15 + s * 0.14, 0.55}, 0.12, 0.06, kWhite, s * 0.4);
}

void mountains(Canvas& c) {
    skyAndGround(c, kSkyDeep, hex(0xFDE2C4), -0.3, kGreen);
    c.circle({0.55, 0.55}, 0.2, kSun);
    // The outer feet lie at x -1.6 and 1.6 so that the slopes run past the sides of a somewhat
    // wider canvas. The right mountain is painted second and stands in front.
    c.polygon({{-1.6, -0.3}, {-0.45, 0.7}, {0.5, -0.3}}, hex(0x7A8CA8));
    c.polygon({{-0.2, -0.3}, {0.55, 0.35}, {1.6, -0.3}}, hex(0x5C6F8C));
    // Each snow cap starts at its mountain's peak, so a moved peak needs its cap moved as well.
    c.polygon({{-0.45, 0.7}, {-0.62, 0.55}, {-0.5, 0.5}, {-0.4, 0.56}, {-0.28, 0.55}}, kWhite);
    c.polygon({{0.55, 0.35}, {0.43, 0.25}, {0.53, 0.22}, {0.64, 0.26}}, kWhite);
    c.ellipse({0.1, -0.68}, 0.55, 0.12, kSkyDeep);
    for (double x : {-0.75, -0.55, 0.7}) {
        c.polygon({{x - 0.1, -0.45}, {x + 0.1, -0.45}, {x, -0.15}}, kGreenDark);
        c.box({x, -0.5}, 0.02, 0.05, kBrownDark);
    }
}

void fox(Canvas& c) {
    const Rgba fur = hex(0xE76F2A);
    c.fillAll(hex(0xDDF1D4));
    // As with the cat, the head comes after the ears and their markings and hides the lower parts.
    c.polygon({{-0.92, 1.0}, {-0.76, -0.1}, {-0.08, 0.4}}, fur);
    c.polygon({{0.92, 1.0}, {0.76, -0.1}, {0.08, 0.4}}, fur);
    c.polygon({{-0.9, 0.97}, {-0.84, 0.55}, {-0.6, 0.72}}, kInk);
    c.polygon({{0.9, 0.97}, {0.84, 0.55}, {0.6, 0.72}}, kInk);
    c.polygon({{-0.75, 0.7}, {-0.66, 0.05}, {-0.28, 0.35}}, kCream);
    c.polygon({{0.75, 0.7}, {0.66, 0.05}, {0.28, 0.35}}, kCream);
    c.circle({0, -0.2}, 0.82, fur);
    // The two cheeks share the edge at x 0. Their outer corners are the head's leftmost and
    // rightmost points, and the shared lower corner at -1.02 is its lowest.
    c.polygon({{-0.82, -0.2}, {0, -0.3}, {0, -1.02}, {-0.45, -0.85}}, kCream);
    c.polygon({{0.82, -0.2}, {0, -0.3}, {0, -1.02}, {0.45, -0.85}}, kCream);
    c.ellipse({-0.33, 0.0}, 0.09, 0.14, kInk);
    c.ellipse({0.33, 0.0}, 0.09, 0.14, kInk);
    // Both highlights are shifted 0.02 to the right of their eye instead of being mirrored, as if
    // lit from one side.
    c.circle({-0.31, 0.04}, 0.03, kWhite);
    c.circle({0.35, 0.04}, 0.03, kWhite);
    c.ellipse({0, -0.55}, 0.13, 0.09, kInk);
}

void night(Canvas& c) {
    c.fillAll(hex(0x22315C));
    for (auto [x, y, r] : {std::tuple{-0.8, 0.75, 0.04},
                           {-0.45, 0.4, 0.03},
                           {0.2, 0.8, 0.035},
                           {0.75, 0.3, 0.04},
                           {-0.15, 0.55, 0.025},
                           {0.55, 0.7, 0.025},
                           {-0.75, 0.1, 0.03}}) {
        // A star is two thin diamonds, one upright and one lying. With r = 0.04 the tips are 0.088
        // from the centre and the waist is 0.024.
        c.polygon({{x, y + r * 2.2}, {x + r * 0.6, y}, {x, y - r * 2.2}, {x - r * 0.6, y}}, kYellow);
        c.polygon({{x + r * 2.2, y}, {x, y + r * 0.6}, {x - r * 2.2, y}, {x, y - r * 0.6}}, kYellow);
    }
    // The crescent is a real cut-out. Painting a sky-coloured circle over the moon instead would
    // hide the star at (0.55, 0.7), which lies within the cutting circle.
    c.fill(sdf::subtract(sdf::circle({0.2, 0.35}, 0.38), sdf::circle({0.38, 0.47}, 0.32)), {0.2, 0.35}, 0.4,
           hex(0xFFE29A));
    // The hills are centred on or below y -1, so mainly their tops show, at -0.45 and -0.55. The
    // house is painted after them and its foot at -0.56 covers part of the hill.
    c.ellipse({-0.5, -1.0}, 1.2, 0.55, hex(0x2F6B4F));
    c.ellipse({0.7, -1.05}, 1.0, 0.5, hex(0x1F4E3A));
    c.box({-0.35, -0.38}, 0.22, 0.18, kCream);
    c.polygon({{-0.62, -0.2}, {-0.08, -0.2}, {-0.35, 0.08}}, kRed);
    c.box({-0.35, -0.38}, 0.08, 0.08, kYellow, 0.01);
}

void tree(Canvas& c) {
    skyAndGround(c, kSky, hex(0xE3F4FB), -0.6, kGreen);
    c.box({0, -0.45}, 0.12, 0.35, kBrown, 0.04);
    c.line({0, -0.25}, {-0.22, -0.05}, 0.07, kBrown);
    // The side circles leave a gap of 0.08 around x 0, which the last two circles fill above the
    // trunk. The crown also hides the upper end of the branch.
    for (auto [x, y, r] : {std::tuple{-0.38, 0.12, 0.34},
                           {0.38, 0.12, 0.34},
                           {0.0, 0.42, 0.42},
                           {-0.2, 0.05, 0.3},
                           {0.2, 0.02, 0.3}})
        c.circle({x, y}, r, kGreenDark);
    for (auto [x, y] :
         {std::pair{-0.35, 0.2}, {0.1, 0.55}, {0.35, 0.05}, {-0.1, 0.1}, {0.4, 0.35}, {-0.3, 0.5}})
        c.circle({x, y}, 0.07, kRed);
    c.ellipse({0.65, -0.72}, 0.1, 0.07, kRed);
    c.circle({-0.72, 0.72}, 0.14, kSun);
}

void butterfly(Canvas& c) {
    skyAndGround(c, hex(0xBDE0FE), hex(0xE7F5FF), -0.6, kGreen);
    // Each flower head is centred just above its stalk's top at -0.6 and painted after it, so the
    // two join.
    for (auto [x, col] : {std::pair{-0.7, kPink}, {0.65, kYellow}, {0.85, kWhite}}) {
        c.line({x, -0.9}, {x, -0.6}, 0.03, kGreenDark);
        c.circle({x, -0.58}, 0.07, col);
    }
    const Rgba wing = hex(0xF77F00), wing2 = hex(0x9D4EDD);
    // Mirrored wings need opposite angles, and the lower pair tilts the other way from the upper
    // pair. The body comes later and covers the seam between left and right.
    c.ellipse({-0.38, 0.25}, 0.36, 0.3, wing, 0.5);
    c.ellipse({0.38, 0.25}, 0.36, 0.3, wing, -0.5);
    c.ellipse({-0.3, -0.22}, 0.24, 0.2, wing2, -0.5);
    c.ellipse({0.3, -0.22}, 0.24, 0.2, wing2, 0.5);
    for (double s : {-1.0, 1.0}) {
        c.circle({s * 0.42, 0.3}, 0.1, kYellow);
        c.circle({s * 0.3, -0.25}, 0.07, kWhite);
    }
    c.ellipse({0, 0.0}, 0.07, 0.42, kInk);
    c.circle({0, 0.45}, 0.08, kInk);
    c.line({0, 0.48}, {-0.18, 0.75}, 0.025, kInk);
    c.line({0, 0.48}, {0.18, 0.75}, 0.025, kInk);
    c.circle({-0.18, 0.75}, 0.04, kInk);
    c.circle({0.18, 0.75}, 0.04, kInk);
}

void turtle(Canvas& c) {
    skyAndGround(c, hex(0x90E0EF), hex(0xCAF0F8), -0.2, kSand);
    // This strip of sea replaces the lowest part of the sky, from y 0.05 down to where the sand
    // begins.
    c.bands(hex(0x48CAE4), hex(0x90E0EF), 2, 0.05, -0.2);
    const Rgba skin = hex(0x95D5B2);
    c.ellipse({-0.42, -0.48}, 0.13, 0.09, skin);
    c.ellipse({0.42, -0.48}, 0.13, 0.09, skin);
    c.circle({0.72, -0.22}, 0.17, skin);
    c.circle({0.78, -0.18}, 0.03, kInk);
    c.polygon({{-0.72, -0.35}, {-0.92, -0.42}, {-0.72, -0.28}}, skin);
    // The shell is an ellipse cut flat at -0.38. The bar after it covers both the cut and the tops
    // of the legs, which were painted earlier.
    c.fill(sdf::intersect(sdf::ellipse({0, -0.35}, 0.68, 0.55), sdf::halfPlane(-0.38, true)), {0, -0.1}, 0.7,
           hex(0x2D6A4F));
    c.box({0, -0.4}, 0.7, 0.05, hex(0x74C69D), 0.05);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {-0.36, -0.15}, {0.36, -0.15}, {-0.18, -0.26}, {0.18, -0.26}})
        c.circle({x, y}, 0.1, hex(0x52B788));
}

void teapot(Canvas& c) {
    c.fillAll(hex(0xE0F0FF));
    // The stripes run from -2 to 2 to pass the top and bottom edges; their x values go from -0.9
    // to 0.9.
    for (int i = -2; i <= 2; ++i)
        c.line({i * 0.45, -2.0}, {i * 0.45, 2.0}, 0.01, hex(0xC7DDF2));
    c.fill(sdf::halfPlane(-0.6, false), hex(0xC8A27C));
    const Rgba body = hex(0x2A9D8F);
    // The handle is a full ring and the spout a plain polygon; the body painted over them hides
    // the parts that reach inside it.
    c.ring({0.52, -0.1}, 0.2, 0.07, body);
    c.polygon({{-0.4, -0.2}, {-0.85, 0.2}, {-0.78, 0.25}, {-0.45, 0.02}}, body);
    c.ellipse({0, -0.2}, 0.52, 0.42, body);
    c.box({0, -0.6}, 0.35, 0.04, hex(0x21867A), 0.03);
    c.ellipse({0, 0.2}, 0.3, 0.09, hex(0x21867A));
    c.circle({0, 0.32}, 0.07, kYellow);
    c.box({0, -0.18}, 0.5, 0.05, hex(0xE9C46A), 0.04);
    for (double x : {-0.15, 0.1})
        c.fill(sdf::segment({x, 0.45}, {x + 0.05, 0.8}, 0.02), {x, 0.6}, 0.25, hex(0xFFFFFF, 0.8f));
}

void strawberry(Canvas& c) {
    c.fillAll(hex(0xFFF1E6));
    // The triangle's upper corners are about 0.506 from the circle's centre, just within its
    // radius of 0.52, so the berry's sides show no corners.
    const Sdf berry =
        sdf::unite(sdf::circle({0, 0.08}, 0.52), sdf::polygon({{-0.5, 0.0}, {0.5, 0.0}, {0, -0.85}}));
    c.fill(berry, {0, -0.2}, 0.9, kRed);
    for (auto [x, y] : {std::pair{-0.25, 0.2},
                        {0.1, 0.28},
                        {0.3, 0.05},
                        {-0.1, 0.0},
                        {-0.3, -0.15},
                        {0.15, -0.2},
                        {-0.05, -0.42},
                        {0.25, -0.38},
                        {0.4, 0.3}})
        c.ellipse({x, y}, 0.03, 0.05, kYellow);
    for (int k = 0; k < 5; ++k) {
        // Five leaves fan out around straight up in steps of 0.55 radians. The angle also turns
        // the leaf itself, so its long side points away from the middle.
        const double a = kPi / 2 + (k - 2) * 0.55;
        c.ellipse({0.2 * std::cos(a), 0.55 + 0.12 * std::sin(a)}, 0.2, 0.07, kGreen, a);
    }
    c.line({0, 0.6}, {0.05, 0.85}, 0.06, kGreenDark);
}

void castle(Canvas& c) {
    skyAndGround(c, kSkyDeep, hex(0xD9EEF8), -0.55, kGreen);
    cloud(c, {-0.6, 0.7}, 0.5);
    const Rgba stone = hex(0xB8BEC9), stoneDark = hex(0x8D96A6);
    c.box({0, -0.3}, 0.55, 0.35, stone);
    // The battlements begin at y 0.03, slightly below the wall's top at 0.05, so no line of sky
    // shows between them.
    for (double x : {-0.45, -0.15, 0.15, 0.45})
        c.box({x, 0.1}, 0.08, 0.07, stone);
    for (double s : {-1.0, 1.0}) {
        // The towers come after the wall and cover its ends.
        c.box({s * 0.62, -0.15}, 0.2, 0.5, stoneDark);
        c.polygon({{s * 0.62 - 0.26, 0.35}, {s * 0.62 + 0.26, 0.35}, {s * 0.62, 0.75}}, kRed);
        c.line({s * 0.62, 0.75}, {s * 0.62, 0.95}, 0.02, kInk);
        // The offset 0.16 is not multiplied by s, so both flags fly to the right.
        c.polygon({{s * 0.62, 0.95}, {s * 0.62 + 0.16, 0.89}, {s * 0.62, 0.83}}, kYellow);
        c.box({s * 0.62, 0.0}, 0.05, 0.09, kNavy, 0.04);
    }
    // The circle is centred on the box's top edge and its radius equals the box's half width,
    // which gives the gate a round arch without steps.
    c.fill(sdf::unite(sdf::box({0, -0.5}, 0.14, 0.15), sdf::circle({0, -0.35}, 0.14)), {0, -0.45}, 0.3,
           kBrownDark);
    c.box({-0.3, -0.15}, 0.05, 0.08, kNavy, 0.04);
    c.box({0.3, -0.15}, 0.05, 0.08, kNavy, 0.04);
}

// The map is built on the first call and reused. std::less<> lets draw() search with a string_view
// without making a string. Keys are matched exactly, so the picture names in GeniusThemes must be
// spelled as here.
const std::map<std::string, std::function<void(Canvas&)>, std::less<>>& table() {
    static const std::map<std::string, std::function<void(Canvas&)>, std::less<>> pictures = {
        {"sunset", sunset},
        {"apple", apple},
        {"balloon", balloon},
        {"heart", heart},
        {"fish", fish},
        {"sailboat", sailboat},
        {"mushroom", mushroom},
        {"house", house},
        {"lighthouse", lighthouse},
        {"cat", cat},
        {"rocket", rocket},
        {"flowerpot", flowerpot},
        {"icecream", icecream},
        {"snowman", snowman},
        {"cactus", cactus},
        {"owl", owl},
        {"umbrella", umbrella},
        {"kite", kite},
        {"cupcake", cupcake},
        {"whale", whale},
        {"mountains", mountains},
        {"fox", fox},
        {"night", night},
        {"tree", tree},
        {"butterfly", butterfly},
        {"turtle", turtle},
        {"teapot", teapot},
        {"strawberry", strawberry},
        {"castle", castle},
    };
    return pictures;
}

} // namespace

// The list is collected once from table(). A std::map is walked in key order, so the names come
// out alphabetically, not in the order of the entries above.
const std::vector<std::string>& Pictures::names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const auto& [name, draw] : table())
            out.push_back(name);
        return out;
    }();
    return list;
}

// An unknown name returns false and leaves the canvas as it was. A known one replaces what the
// canvas held, since each picture starts by filling it.
bool Pictures::draw(std::string_view name, Canvas& canvas) {
    auto it = table().find(name);
    if (it == table().end())
        return false;
    it->second(canvas);
    return true;
}
