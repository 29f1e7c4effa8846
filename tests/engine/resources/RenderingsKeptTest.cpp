// SVG renderings kept between starts: read back byte for byte, damaged files rendered again, one
// file per document and size, and the folder trimmed least recently used first.
#include "engine/core/Assets.hpp"
#include "engine/resources/ImageDecoder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::ImageDecoder;

namespace {

// A shape over a gradient: no two rows alike, and rows of several colours.
const std::string kBadge =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient></defs>
  <rect x="0" y="0" width="40" height="20" fill="url(#g)"/>
  <circle cx="12" cy="10" r="6" fill="#ffffff" opacity="0.5"/>
</svg>)svg";

// Every row one colour: the background's kind of picture.
const std::string kColumn =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="75" height="134" viewBox="0 0 75 134">
  <defs><linearGradient id="t" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="134">
    <stop offset="0" stop-color="#fff3df"/><stop offset="1" stop-color="#cfece6"/></linearGradient></defs>
  <rect x="0" y="0" width="75" height="134" fill="url(#t)"/>
</svg>)svg";

// Gives each test an empty place of its own to keep renderings in and removes it afterwards. The
// folder is a setting of ImageDecoder as a whole, not of an object, so it outlives a test unless
// TearDown switches it off. Tests call the decoder twice and look at the files in between: the
// first call writes a rendering, the second should read it. Some change those files or their times
// to see which the decoder believes.
class RenderingsKeptTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "renderings-test-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in the string itself, so base_ can take it
        // only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        // Only named here, not created: the decoder makes it when it first keeps something.
        folder_ = base_ / "pictures";
        ImageDecoder::keepRenderingsIn(folder_.string());
    }
    void TearDown() override {
        // Keeping stops before the folder goes, so that no later test writes to a removed place.
        ImageDecoder::keepRenderingsIn("");
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // The error code makes a folder that does not exist yet count as one without files.
    std::vector<fs::path> files(const std::string& extension) const {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder_, ec))
            if (entry.path().extension() == extension)
                found.push_back(entry.path());
        return found;
    }

    // The rendering as SDL2_image makes it, with nothing kept.
    static std::shared_ptr<engine::Texture> fresh(const std::string& svg, int width) {
        // This stays switched off after the return. A test that goes on with kept files must name
        // the folder again.
        ImageDecoder::keepRenderingsIn("");
        auto texture = ImageDecoder::rasterizeSvg(svg, width, 0);
        return texture;
    }

    fs::path base_;
    fs::path folder_;
};

// Binary, so that every byte arrives unchanged; a file that cannot be opened reads as empty.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the decoder finds the
    // bytes already written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST_F(RenderingsKeptTest, AKeptRenderingIsReadBackByteForByteInsteadOfRasterisedAgain) {
    auto first = ImageDecoder::rasterizeSvg(kBadge, 120, 0);
    ASSERT_TRUE(first);
    ASSERT_EQ(files(".rgba").size(), 1u);
    auto again = ImageDecoder::rasterizeSvg(kBadge, 120, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, first->width);
    EXPECT_EQ(again->height, first->height);
    EXPECT_EQ(again->format, engine::Texture::Format::RGBA32);
    EXPECT_EQ(again->pixels, first->pixels);

    // What is read is the file: a changed last pixel comes back changed.
    const fs::path kept = files(".rgba").front();
    std::string bytes = contents(kept);
    // XOR with a value other than zero is sure to change the byte. The pixels come last in the
    // file, so this is the last byte of the last pixel.
    bytes.back() = static_cast<char>(bytes.back() ^ 0x5a);
    write(kept, bytes);
    auto read = ImageDecoder::rasterizeSvg(kBadge, 120, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixels.back(), static_cast<std::uint8_t>(first->pixels.back() ^ 0x5a));

    auto unkept = fresh(kBadge, 120);
    ASSERT_TRUE(unkept);
    EXPECT_EQ(unkept->pixels, first->pixels) << "keeping renderings changes no pixel";
}

TEST_F(RenderingsKeptTest, RowsOfOneColourAreKeptAsOnePixelEachAndComeBackWhole) {
    auto first = ImageDecoder::rasterizeSvg(kColumn, 540, 0);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->width, 540);
    ASSERT_EQ(files(".rgba").size(), 1u);
    // One pixel a row beside a small header, not 540.
    EXPECT_LT(fs::file_size(files(".rgba").front()), static_cast<std::uintmax_t>(first->height) * 4 + 64);
    auto again = ImageDecoder::rasterizeSvg(kColumn, 540, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, 540);
    EXPECT_EQ(again->height, first->height);
    EXPECT_EQ(again->pixels, first->pixels);
    EXPECT_EQ(again->pixels, fresh(kColumn, 540)->pixels);
}

TEST_F(RenderingsKeptTest, ADamagedFileIsRenderedAgainAndReplaced) {
    ASSERT_TRUE(ImageDecoder::rasterizeSvg(kBadge, 64, 0));
    ASSERT_TRUE(ImageDecoder::rasterizeSvg(kColumn, 64, 0));
    const auto right = fresh(kBadge, 64);
    // fresh() switched keeping off, and the cases below need it on again.
    ImageDecoder::keepRenderingsIn(folder_.string());
    fs::path badge, column;
    // The file name contains the document's length in bytes, which tells the two renderings apart.
    // The conditional picks the variable that is assigned.
    for (const fs::path& p : files(".rgba"))
        (p.filename().string().find(std::to_string(kBadge.size())) != std::string::npos ? badge : column) = p;
    ASSERT_FALSE(badge.empty());
    ASSERT_FALSE(column.empty());
    // The whole file as first written, both the source of the damaged versions and what must be
    // restored.
    const std::string good = contents(badge);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string otherMagic = good;
    otherMagic[0] = 'X';
    std::string huge = good;
    huge[8] = huge[9] = huge[10] = static_cast<char>(0xff); // a width far beyond any picture
    const Case cases[] = {
        {"empty", ""},
        {"cut in the header", good.substr(0, 10)},
        {"cut in the pixels", good.substr(0, good.size() - 5)},
        {"longer than its pixels", good + "more"},
        {"another kind of file", otherMagic},
        {"an impossible size", huge},
        {"another document's rendering", contents(column)},
    };
    // Each case must give the right picture and also repair the file. The last one is sound in
    // itself and has the same width of 64, so neither its form nor its width gives it away.
    for (const Case& c : cases) {
        write(badge, c.bytes);
        auto texture = ImageDecoder::rasterizeSvg(kBadge, 64, 0);
        ASSERT_TRUE(texture) << c.what;
        EXPECT_EQ(texture->width, right->width) << c.what;
        EXPECT_EQ(texture->pixels, right->pixels) << c.what;
        EXPECT_EQ(contents(badge), good) << c.what << ": the file is written again whole";
    }
}

TEST_F(RenderingsKeptTest, EachDocumentAndSizeHasItsOwnRendering) {
    std::string other = kBadge;
    other.replace(other.find("#ffffff"), 7, "#000000"); // same length, another picture
    // With equal lengths, the length in the file name cannot separate the two; something drawn
    // from the contents has to.
    ASSERT_EQ(other.size(), kBadge.size());
    auto white = ImageDecoder::rasterizeSvg(kBadge, 80, 0);
    auto black = ImageDecoder::rasterizeSvg(other, 80, 0);
    auto wide = ImageDecoder::rasterizeSvg(kBadge, 160, 0);
    // Asked for by height, with the width left to follow. This makes the fourth file.
    auto tall = ImageDecoder::rasterizeSvg(kBadge, 0, 60);
    ASSERT_TRUE(white && black && wide && tall);
    EXPECT_EQ(files(".rgba").size(), 4u);
    EXPECT_NE(white->pixels, black->pixels);
    // Read back in another order than written, so that a mix-up between the files would show.
    EXPECT_EQ(ImageDecoder::rasterizeSvg(other, 80, 0)->pixels, black->pixels);
    EXPECT_EQ(ImageDecoder::rasterizeSvg(kBadge, 80, 0)->pixels, white->pixels);
    EXPECT_EQ(ImageDecoder::rasterizeSvg(kBadge, 160, 0)->width, 160);
    EXPECT_EQ(ImageDecoder::rasterizeSvg(kBadge, 0, 60)->height, 60);
}

TEST_F(RenderingsKeptTest, TheFolderIsTrimmedLeastRecentlyUsedFirst) {
    fs::create_directories(folder_);
    // The time is taken from the file system's own clock, the one last_write_time works with.
    const auto now = fs::file_time_type::clock::now();
    // Three old renderings of 10 MB (sparse files: only their size counts), the oldest first.
    std::vector<fs::path> old;
    for (int i = 0; i < 3; ++i) {
        fs::path p = folder_ / ("old-" + std::to_string(i) + ".rgba");
        write(p, "");
        fs::resize_file(p, 10u << 20);
        // Set after the resize, which would itself renew the time. The ages come out as 30, 29 and
        // 28 hours.
        fs::last_write_time(p, now - std::chrono::hours(30 - i));
        old.push_back(p);
    }
    fs::path other = folder_ / "notes.txt"; // not a rendering: left alone
    write(other, "x");
    // Keeping this small rendering sets off the trimming. With 20 MB of old files the folder is
    // still too large; with 10 MB it fits, so the third file stays.
    ASSERT_TRUE(ImageDecoder::rasterizeSvg(kBadge, 50, 0));

    EXPECT_FALSE(fs::exists(old[0]));
    EXPECT_FALSE(fs::exists(old[1]));
    EXPECT_TRUE(fs::exists(old[2])) << "the most recently used stays";
    EXPECT_TRUE(fs::exists(other));
    // The newest of the old files and the rendering just made.
    ASSERT_EQ(files(".rgba").size(), 2u);
}

TEST_F(RenderingsKeptTest, ReadingARenderingMakesItTheLastToGo) {
    ASSERT_TRUE(ImageDecoder::rasterizeSvg(kBadge, 50, 0));
    const fs::path kept = files(".rgba").front();
    fs::last_write_time(kept, fs::file_time_type::clock::now() - std::chrono::hours(48));
    // Read back from the file, not computed, as a file system may store times more coarsely than
    // the clock gives them.
    const auto before = fs::last_write_time(kept);
    ASSERT_TRUE(ImageDecoder::rasterizeSvg(kBadge, 50, 0));
    // The time of writing doubles as the time of last use. Reading moved it on from 48 hours ago
    // to within an hour of now.
    EXPECT_GT(fs::last_write_time(kept), before + std::chrono::hours(47));
}

TEST_F(RenderingsKeptTest, TheNaturalSizeIsKeptWithoutPixelsAndAFailureLeavesNothing) {
    auto first = ImageDecoder::decodeSvg(kBadge);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 40);
    EXPECT_EQ(first->height, 20);
    ASSERT_EQ(files(".size").size(), 1u);
    EXPECT_LT(fs::file_size(files(".size").front()), 64u);
    // Decoding only finds out the size and draws nothing, so there are no pixels to keep yet.
    EXPECT_TRUE(files(".rgba").empty());
    auto again = ImageDecoder::decodeSvg(kBadge);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, 40);
    EXPECT_EQ(again->height, 20);
    EXPECT_EQ(again->svgSource, kBadge);
    EXPECT_TRUE(again->pixels.empty());

    // Too damaged to give a size, so the document itself must be measured again.
    write(files(".size").front(), "broken");
    auto mended = ImageDecoder::decodeSvg(kBadge);
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->width, 40);

    std::string why;
    EXPECT_FALSE(ImageDecoder::decodeSvg("not a picture", &why));
    EXPECT_FALSE(ImageDecoder::rasterizeSvg(kBadge, -5, 0, &why));
    EXPECT_FALSE(ImageDecoder::rasterizeSvg("not a picture", 10, 0, &why));
    // The three failures added no file; the one size still belongs to the badge.
    EXPECT_EQ(files(".size").size(), 1u);
    EXPECT_EQ(files(".rgba").size(), 0u);
}

TEST_F(RenderingsKeptTest, NothingIsKeptWithoutAFolder) {
    // Takes back what SetUp switched on. As SetUp never creates the folder, its absence at the end
    // shows that neither call wrote there.
    ImageDecoder::keepRenderingsIn("");
    ASSERT_TRUE(ImageDecoder::rasterizeSvg(kBadge, 50, 0));
    ASSERT_TRUE(ImageDecoder::decodeSvg(kBadge));
    EXPECT_FALSE(fs::exists(folder_));
}
