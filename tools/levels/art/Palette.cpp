// Palette: the area colours first, exactly; then a median cut of the edge blends into what is
// left of the 256 entries; every pixel takes its nearest entry. Same picture, same file.
#include "art/Palette.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

using Colour = std::array<std::uint8_t, 4>;

// A distinct colour and the number of pixels that have it; the count is its weight in both the
// median and the mean.
struct Counted {
    Colour colour;
    std::uint64_t count;
};

// Packs the channels without loss, so different colours never share a key. It serves as hash key
// and as the tie-breaker that keeps sorting repeatable.
std::uint32_t key(const Colour& c) {
    return static_cast<std::uint32_t>(c[0]) << 24 | static_cast<std::uint32_t>(c[1]) << 16 |
           static_cast<std::uint32_t>(c[2]) << 8 | c[3];
}

// `pixel` counts pixels, not bytes: pixel 3 starts at byte 12.
Colour at(const std::vector<std::uint8_t>& rgba, size_t pixel) {
    Colour c{rgba[pixel * 4], rgba[pixel * 4 + 1], rgba[pixel * 4 + 2], rgba[pixel * 4 + 3]};
    if (c[3] == 0)
        c = {0, 0, 0, 0}; // what lies under a transparent pixel is never seen
    return c;
}

// A run of colours of the median cut, [begin, end) of the list being cut.
struct Box {
    size_t begin, end;
    int channel = 0, range = 0; // the widest channel and its extent
};

// The strict comparison gives ties to the lowest channel. A run holding a single colour keeps
// range 0, which tells medianCut that it cannot be split.
Box measured(const std::vector<Counted>& colours, size_t begin, size_t end) {
    Box box{begin, end};
    for (int ch = 0; ch < 4; ++ch) {
        int lo = 255, hi = 0;
        for (size_t i = begin; i < end; ++i) {
            lo = std::min<int>(lo, colours[i].colour[static_cast<size_t>(ch)]);
            hi = std::max<int>(hi, colours[i].colour[static_cast<size_t>(ch)]);
        }
        if (hi - lo > box.range)
            box.range = hi - lo, box.channel = ch;
    }
    return box;
}

// The average is weighted by pixels, and adding 0.5 before truncation rounds it: 10 on three
// pixels and 20 on one give 12.5, stored as 13. The box must not be empty, as its total count is
// the divisor.
Colour mean(const std::vector<Counted>& colours, const Box& box) {
    std::array<double, 4> sum{};
    double weight = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        for (size_t ch = 0; ch < 4; ++ch)
            sum[ch] += static_cast<double>(colours[i].colour[ch]) * static_cast<double>(colours[i].count);
        weight += static_cast<double>(colours[i].count);
    }
    Colour out{};
    for (size_t ch = 0; ch < 4; ++ch)
        out[ch] = static_cast<std::uint8_t>(std::clamp(sum[ch] / weight + 0.5, 0.0, 255.0));
    return out;
}

// Splits the edge colours into at most `count` boxes, always cutting the box with the widest
// extent at its weighted median.
std::vector<Colour> medianCut(std::vector<Counted> colours, size_t count) {
    std::vector<Colour> out;
    if (colours.empty() || count == 0)
        return out;
    // The boxes split the list between them without gaps or overlaps, so each colour counts
    // towards exactly one mean.
    std::vector<Box> boxes{measured(colours, 0, colours.size())};
    while (boxes.size() < count) {
        // Among equal ranges the box that starts earliest wins, so the choice does not depend on
        // the order in which boxes were added.
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.range != b.range ? a.range < b.range : a.begin > b.begin;
        });
        // When even the widest box has no extent, each box holds one colour, and the result may
        // have fewer than `count` entries.
        if (widest->range == 0)
            break;
        // A copy, because the box's slot is overwritten with the left half while the old end is
        // still needed for the right half.
        const Box box = *widest;
        const auto ch = static_cast<size_t>(box.channel);
        // Sorting only this box's span leaves the colours of the other boxes in place, so their
        // begin and end stay valid.
        std::sort(colours.begin() + static_cast<long>(box.begin),
                  colours.begin() + static_cast<long>(box.end), [ch](const Counted& a, const Counted& b) {
                      return a.colour[ch] != b.colour[ch] ? a.colour[ch] < b.colour[ch]
                                                          : key(a.colour) < key(b.colour);
                  });
        std::uint64_t total = 0, half = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        size_t cut = box.begin + 1;
        // Stops before the last colour so that the right half is never empty. With counts 5, 1, 1,
        // 1 the total is 8, and the cut falls after the first colour because 5 * 2 >= 8.
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            half += colours[i].count;
            cut = i + 1;
            if (half * 2 >= total)
                break;
        }
        *widest = measured(colours, box.begin, cut);
        // The left half has to be stored before this call, since growing the vector can invalidate
        // `widest`.
        boxes.push_back(measured(colours, cut, box.end));
    }
    for (const Box& box : boxes)
        out.push_back(mean(colours, box));
    return out;
}

// Squared distance with alpha counted like any other channel. Its largest value is 4 * 255 * 255 =
// 260100, well within an int.
int distance(const Colour& a, const Colour& b) {
    int d = 0;
    for (size_t ch = 0; ch < 4; ++ch) {
        const int v = static_cast<int>(a[ch]) - static_cast<int>(b[ch]);
        d += v * v;
    }
    return d;
}

} // namespace

// `rgba` must hold at least width * height * 4 bytes; the size is not checked here.
IndexedPicture Palette::reduce(const std::vector<std::uint8_t>& rgba, int width, int height) {
    IndexedPicture out;
    out.width = width;
    out.height = height;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unordered_map<std::uint32_t, Counted> histogram;
    for (size_t i = 0; i < pixels; ++i) {
        const Colour c = at(rgba, i);
        // The count of 0 applies only to a new colour, so the increment below is right for first
        // and later pixels alike.
        auto [it, fresh] = histogram.try_emplace(key(c), Counted{c, 0});
        ++it->second.count;
    }
    std::vector<Counted> colours;
    colours.reserve(histogram.size());
    for (const auto& [k, counted] : histogram)
        colours.push_back(counted);
    // Most used first; equal counts by colour, so that the order never depends on the hash map's.
    std::sort(colours.begin(), colours.end(), [](const Counted& a, const Counted& b) {
        return a.count != b.count ? a.count > b.count : key(a.colour) < key(b.colour);
    });

    constexpr size_t kEntries = 256, kMostExact = 160;
    // With so few colours each gets its own entry, and the nearest search below finds it at
    // distance 0: nothing is lost.
    if (colours.size() <= kEntries) {
        for (const Counted& c : colours)
            out.palette.push_back(c.colour);
    } else {
        // A colour that fills an area (a square of about 20 pixels or more) keeps its entry.
        const std::uint64_t area = std::max<std::uint64_t>(64, pixels / 4000);
        size_t exact = 0;
        // The list is sorted by count, so the first colour below `area` ends the run. A picture of
        // 1000 x 1000 pixels asks for 250 pixels, one of 256000 or fewer for 64. The cap leaves at
        // least 96 entries to the median cut.
        while (exact < kMostExact && colours[exact].count >= area)
            ++exact;
        for (size_t i = 0; i < exact; ++i)
            out.palette.push_back(colours[i].colour);
        for (const Colour& c :
             medianCut(std::vector<Counted>(colours.begin() + static_cast<long>(exact), colours.end()),
                       kEntries - exact))
            out.palette.push_back(c);
    }

    // The search runs once for each distinct colour instead of once for each pixel.
    std::unordered_map<std::uint32_t, std::uint8_t> nearest;
    nearest.reserve(colours.size());
    for (const Counted& c : colours) {
        size_t best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        // An exact match ends the search early, and on equal distances the earlier entry stays.
        for (size_t i = 0; i < out.palette.size() && bestDistance > 0; ++i)
            if (const int d = distance(c.colour, out.palette[i]); d < bestDistance)
                best = i, bestDistance = d;
        nearest[key(c.colour)] = static_cast<std::uint8_t>(best);
    }
    out.indexes.resize(pixels);
    // Reading through at() again matters: it clears transparent pixels as the histogram did, so
    // each key is already in the map.
    for (size_t i = 0; i < pixels; ++i)
        out.indexes[i] = nearest[key(at(rgba, i))];
    return out;
}

// Each index must be below the palette's size, as the lookup has no check.
std::vector<std::uint8_t> Palette::expand(const IndexedPicture& picture) {
    std::vector<std::uint8_t> rgba(picture.indexes.size() * 4);
    for (size_t i = 0; i < picture.indexes.size(); ++i)
        std::copy_n(picture.palette[picture.indexes[i]].begin(), 4, rgba.begin() + static_cast<long>(i * 4));
    return rgba;
}
