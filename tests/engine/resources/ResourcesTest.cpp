// Resources: texts, PNG and SVG pictures, sliced sheets, fonts, clips and materials by name, the
// cache, missing resources and names that try to leave the assets folder.
#include "engine/resources/Resources.hpp"
#include "TempAssets.hpp"
#include "engine/core/Heap.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/ResourceStore.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>

using namespace engine;
using restest::TempAssets;

namespace {

// Four bytes to a pixel and no padding between rows: on a 40-wide picture (35, 15) starts at byte
// (15 * 40 + 35) * 4 = 2540. Nothing checks the range, so the texture must hold pixels and x and y
// must lie inside it.
std::array<int, 4> pixel(const Texture& t, int x, int y) {
    const auto* p = t.pixels.data() + (static_cast<size_t>(y) * t.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The colour the fixture sheets give the cell read as number i.
std::array<int, 4> cellColour(int i) {
    // Red climbs and green falls by 30 a cell, so neighbours differ plainly: cell 0 is (0, 255,
    // 100), cell 7 is (210, 45, 100). The values stay within a byte up to i = 8.
    return {i * 30, 255 - i * 30, 100, 255};
}

// Counts lines at Warning or above, the comparison adding 0 or 1, so lines of lower levels do not
// upset tests that expect an exact number.
size_t warnings(const Log::Capture& log) {
    size_t n = 0;
    for (auto& l : log.lines())
        n += l.level >= LogLevel::Warning;
    return n;
}

TEST(Resources, TextIsFoundWhateverItsExtension) {
    TempAssets assets;
    assets.write("t/a.json", "{\"x\": 1}");
    assets.write("t/b.bytes", "bytes");
    assets.write("t/c", "bare");
    // The three escaped bytes are the UTF-8 byte order mark. A hex escape swallows all hex digits
    // that follow it, so the dash after \xBF matters: a letter from a to f there would become part
    // of the escape.
    assets.write("t/bom.txt", "\xEF\xBB\xBF---lv0---");
    EXPECT_EQ(Resources::loadText("LevelData/levelsmap"), "line one\nline two\n");
    EXPECT_EQ(Resources::loadText("t/a"), "{\"x\": 1}");
    EXPECT_EQ(Resources::loadText("t/b"), "bytes");
    EXPECT_EQ(Resources::loadText("t/c"), "bare");
    EXPECT_EQ(Resources::loadText("t/bom"), "---lv0---") << "the byte order mark is not part of the text";
}

TEST(Resources, PngIsDecodedToRgbaInReadingOrder) {
    TempAssets assets;
    SpritePtr s = Resources::loadSprite("sprites/dot");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->texture);
    const Texture& t = *s->texture;
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.format, Texture::Format::RGBA32);
    EXPECT_FALSE(t.isVector());
    EXPECT_EQ(t.path, "sprites/dot");
    EXPECT_EQ(pixel(t, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    // Green keeps its full 255 at alpha 128, and the last pixel is still white at alpha 0: colours
    // come out as stored, not multiplied by their alpha.
    EXPECT_EQ(pixel(t, 1, 0), (std::array<int, 4>{0, 255, 0, 128}));
    EXPECT_EQ(pixel(t, 0, 1), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(t, 1, 1), (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_EQ(s->rect, (Rect{0, 0, 2, 2}));
}

TEST(Resources, RgbPngGainsAnOpaqueAlpha) {
    TempAssets assets;
    SpritePtr s = Resources::loadSprite("GeniusImages/1-1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture->width, 40);
    // Pixel (35, 15) lies in column 3 of row 1, so in cell 1 * 4 + 3 = 7. loadSprite takes the
    // whole picture, including this cell, which the sheet of the same name leaves out.
    EXPECT_EQ(pixel(*s->texture, 35, 15), cellColour(7));
}

TEST(Resources, SvgKeepsItsSourceAndNaturalSizeButNoPixels) {
    TempAssets assets;
    SpritePtr s = Resources::loadSprite("sprites/cell");
    ASSERT_TRUE(s);
    const Texture& t = *s->texture;
    EXPECT_TRUE(t.isVector());
    EXPECT_NE(t.svgSource.find("<svg"), std::string::npos);
    EXPECT_EQ(t.width, 40);
    EXPECT_EQ(t.height, 30);
    EXPECT_EQ(s->size(), Vec2(40, 30));
    EXPECT_TRUE(t.pixels.empty())
        << "a renderer rasterises the source; a copy at natural size is dead weight";
    // Checked besides empty(), because a vector that was filled and then cleared is empty yet
    // still holds its memory.
    EXPECT_EQ(t.pixels.capacity(), 0u);

    // A renderer draws it at the size it is shown at.
    auto big = ImageDecoder::rasterizeSvg(t.svgSource, 80, 0);
    // The height of 0 leaves that side to the picture's shape: 80 / 40 * 30 = 60. The corner pixel
    // read below shows that the drawing fills the new size and is not left at 40 x 30 inside it.
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 80);
    EXPECT_EQ(big->height, 60);
    EXPECT_EQ(pixel(*big, 79, 59), (std::array<int, 4>{0x33, 0x66, 0x99, 255}));
}

// The file is found but cannot be decoded, so the caller gets a null sprite, and the warning names
// the file with its extension, which the name asked for lacks.
TEST(Resources, DamagedImageIsEmptyAndLogged) {
    TempAssets assets;
    assets.write("sprites/broken.png", "not a png at all");
    Log::Capture log;
    EXPECT_FALSE(Resources::loadSprite("sprites/broken"));
    EXPECT_EQ(warnings(log), 1u);
    EXPECT_TRUE(log.contains("sprites/broken.png"));
}

// The 40 x 20 picture has room for eight cells of 10 x 10, four to a row; the sheet ends at seven,
// so the bottom right cell gives no sprite.
TEST(Resources, GridSheetComesInReadingOrderAndStopsAtCount) {
    TempAssets assets;
    auto sheet = Resources::loadSheet("GeniusImages/1-1");
    ASSERT_EQ(sheet.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Sprite& s = *sheet[static_cast<size_t>(i)];
        // Each cell is a texture of its own, so that a cell drawn scaled never samples the next.
        EXPECT_EQ(s.rect, (Rect{0, 0, 10, 10}));
        EXPECT_EQ(s.texture->width, 10);
        EXPECT_EQ(s.texture->height, 10);
        EXPECT_EQ(pixel(*s.texture, 5, 5), cellColour(i));
        // The two opposite corners catch a cut that is off by a single pixel, which the centre
        // alone would miss.
        EXPECT_EQ(pixel(*s.texture, 0, 0), cellColour(i));
        EXPECT_EQ(pixel(*s.texture, 9, 9), cellColour(i));
        EXPECT_EQ(s.name, "1-1_" + std::to_string(i));
    }
    EXPECT_NE(sheet[0]->texture, sheet[6]->texture);
}

TEST(Resources, ExplicitRectsAreSortedIntoReadingOrder) {
    TempAssets assets;
    auto sheet = Resources::loadSheet("sheets/rects");
    ASSERT_EQ(sheet.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Sprite& s = *sheet[static_cast<size_t>(i)];
        // The sample is taken two pixels in from the corner of the sprite's own rect, so it is
        // right whether the rect starts at 0 or further into the texture. The colour tells which
        // cell it is, and so checks the order.
        EXPECT_EQ(pixel(*s.texture, int(s.rect.x) + 2, int(s.rect.y) + 2), cellColour(i));
    }
}

// With no description file beside it, the picture becomes one sprite covering all of it. The
// LargeImages tests below lean on this when they load plain pictures with loadSheet.
TEST(Resources, ImageWithoutDescriptionIsASheetOfOne) {
    TempAssets assets;
    auto sheet = Resources::loadSheet("GeniusImages/2-2");
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(sheet[0]->rect, (Rect{0, 0, 4, 4}));
}

// Two columns by two rows make 4 cells, so a count of 5 cannot be met and the whole sheet is
// refused, not cut short at 4. The second call is just as empty but adds no line, so the failure
// is remembered.
TEST(Resources, BadSheetDescriptionGivesNoSpritesAndOneLogLine) {
    TempAssets assets;
    assets.write("GeniusImages/2-2.sheet.json", R"({"columns": 2, "rows": 2, "count": 5})");
    Log::Capture log;
    EXPECT_TRUE(Resources::loadSheet("GeniusImages/2-2").empty());
    EXPECT_TRUE(Resources::loadSheet("GeniusImages/2-2").empty());
    EXPECT_EQ(warnings(log), 1u);
    EXPECT_TRUE(log.contains("2-2.sheet.json")) << "the line names the description file";
    EXPECT_TRUE(log.contains("count"));
}

// Six names are tried, all but the clip's twice, and each leaves one line. Failure shows as a null
// pointer, an empty sheet or an empty optional, so callers must test what they get.
TEST(Resources, MissingResourceIsEmptyAndLoggedOnce) {
    TempAssets assets;
    Log::Capture log;
    EXPECT_FALSE(Resources::loadSprite("GeniusImages/91-2"));
    EXPECT_FALSE(Resources::loadSprite("GeniusImages/91-2"));
    EXPECT_TRUE(Resources::loadSheet("GeniusImages/91-1").empty());
    EXPECT_TRUE(Resources::loadSheet("GeniusImages/91-1").empty());
    EXPECT_FALSE(Resources::loadText("LevelData/nothing"));
    EXPECT_FALSE(Resources::loadText("LevelData/nothing"));
    EXPECT_FALSE(Resources::loadFont("fonts/None"));
    EXPECT_FALSE(Resources::loadFont("fonts/None"));
    EXPECT_FALSE(Resources::loadClip("sounds/none"));
    EXPECT_FALSE(Resources::loadTemplate("prefabs/None"));
    EXPECT_FALSE(Resources::loadTemplate("prefabs/None"));
    EXPECT_EQ(log.count("GeniusImages/91-2"), 1u);
    EXPECT_EQ(log.count("GeniusImages/91-1"), 1u);
    EXPECT_EQ(log.count("LevelData/nothing"), 1u);
    EXPECT_EQ(log.count("fonts/None"), 1u);
    EXPECT_EQ(log.count("sounds/none"), 1u);
    EXPECT_EQ(log.count("prefabs/None"), 1u);
    EXPECT_EQ(warnings(log), 6u);
}

// 1e999 is well-formed JSON but lies past the largest double, about 1.8e308. One such number fails
// the whole file, even nested as in the material's floats, so no infinity gets into a sheet or a
// shader value.
TEST(Resources, NumberBeyondADoubleInASheetOrMaterialIsRefusedWithOneLine) {
    TempAssets assets;
    assets.write("GeniusImages/2-2.sheet.json", R"({"columns": 1e999, "rows": 1, "count": 1})");
    assets.write("materials/Huge.mat.json", R"({"shader": "x", "floats": {"_Light": -1e999}})");
    Log::Capture log;
    EXPECT_TRUE(Resources::loadSheet("GeniusImages/2-2").empty());
    EXPECT_FALSE(Resources::loadMaterial("materials/Huge"));
    EXPECT_EQ(warnings(log), 2u);
    EXPECT_TRUE(log.contains("2-2.sheet.json"));
    EXPECT_TRUE(log.contains("Huge.mat.json"));
}

TEST(Resources, ResultsAreCachedByName) {
    TempAssets assets;
    // Pointers are compared: the second call must hand out the same object, not an equal copy.
    EXPECT_EQ(Resources::loadSprite("sprites/dot"), Resources::loadSprite("sprites/dot"));
    EXPECT_EQ(Resources::loadTemplate("prefabs/TileItem"), Resources::loadTemplate("prefabs/TileItem"));
    EXPECT_EQ(Resources::loadMaterial("materials/Light"), Resources::loadMaterial("materials/Light"));
    // The cache answers without the file: it is what was loaded first.
    std::filesystem::remove(assets.root() / "sprites/dot.png");
    EXPECT_TRUE(Resources::loadSprite("sprites/dot"));
    Resources::clearCache();
    EXPECT_FALSE(Resources::loadSprite("sprites/dot"));
}

// Pictures of 40 x 40 (6,400 bytes each) counted as large, with room for two of them.
class LargeImages : public ::testing::Test {
protected:
    // Pictures keep their pixels (drawn shapes keep only their source): four copies of a 40 x 20 PNG.
    static constexpr size_t kBytes = 40 * 20 * 4;
    // Makes four pictures of 40 * 20 * 4 = 3,200 bytes, without descriptions, so each loads as a
    // sheet of one. The budget is 6,400 bytes, and the second argument sets the size from which a
    // picture counts as large.
    void SetUp() override {
        std::ifstream in(assets.root() / "GeniusImages/1-1.png", std::ios::binary);
        // The extra parentheses round the first iterator keep the compiler from reading this line
        // as a function declaration.
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* name : {"a", "b", "c", "d"})
            assets.write(std::string("big/") + name + ".png", png);
        ResourceStore::instance().setLargeImageBudget(2 * kBytes, kBytes);
    }
    // The store is a single instance that outlives the test, so a tiny budget left in it would
    // carry over to the tests that run next.
    void TearDown() override {
        ResourceStore::instance().setLargeImageBudget(ResourceStore::kDefaultLargeImageBudget);
    }
    // A weak pointer lets a test watch a picture without keeping it alive. An empty sheet gives an
    // expired one, so a failed load shows up in the caller's check and not as a read past the end.
    static std::weak_ptr<Texture> textureOf(const std::vector<SpritePtr>& sheet) {
        return sheet.empty() ? std::weak_ptr<Texture>() : sheet[0]->texture;
    }
    TempAssets assets;
};

// "a" and "b" fill the 6,400 bytes and "c" would make 9,600, so one has to go. The sheets passed
// to textureOf are temporaries, gone by the next statement; that is what leaves both pictures free
// to be released.
TEST_F(LargeImages, UnusedOnesGoLeastRecentlyAskedForFirstOncePastTheBudget) {
    std::weak_ptr<Texture> a = textureOf(Resources::loadSheet("big/a"));
    std::weak_ptr<Texture> b = textureOf(Resources::loadSheet("big/b"));
    ASSERT_FALSE(a.expired());
    ASSERT_FALSE(b.expired());
    EXPECT_EQ(ResourceStore::instance().largeImageBytes(), 2 * kBytes);
    // Asking for "a" again makes "b" the one asked for longest ago.
    EXPECT_EQ(textureOf(Resources::loadSheet("big/a")).lock(), a.lock());

    auto c = Resources::loadSheet("big/c");
    EXPECT_TRUE(b.expired());
    EXPECT_FALSE(a.expired());
    EXPECT_EQ(ResourceStore::instance().largeImageBytes(), 2 * kBytes);
    // A released picture is simply read again.
    auto again = Resources::loadSheet("big/b");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->texture->width, 40);
}

TEST_F(LargeImages, PicturesInUseStayWhateverTheBudget) {
    auto a = Resources::loadSheet("big/a");
    SpritePtr b = Resources::loadSprite("big/b");
    auto c = Resources::loadSheet("big/c");
    std::weak_ptr<Texture> weakA = textureOf(a);
    // 9,600 bytes against a budget of 6,400, and nothing is released: the budget yields to
    // pictures that someone still holds.
    EXPECT_EQ(ResourceStore::instance().largeImageBytes(), 3 * kBytes);
    EXPECT_EQ(Resources::loadSheet("big/a")[0]->texture, a[0]->texture);
    EXPECT_EQ(Resources::loadSprite("big/b"), b);

    a.clear(); // the scene that showed "a" is gone
    // Loading "d" makes the store look for room. "a" is no longer held and goes, while "b", "c"
    // and "d" are all in use, so the total is 9,600 again, still over the budget.
    auto d = Resources::loadSheet("big/d");
    EXPECT_TRUE(weakA.expired());
    EXPECT_EQ(ResourceStore::instance().largeImageBytes(), 3 * kBytes);
}

// A level's pictures are still drawn when the next level's come in, so they stay over the budget;
// once the frames after are drawn they go, with no further picture coming in to make room.
TEST_F(LargeImages, PicturesKeptOverTheBudgetWhileInUseGoOnceTheFramesAfterAreDrawn) {
    auto a = Resources::loadSheet("big/a");
    SpritePtr b = Resources::loadSprite("big/b");
    auto c = Resources::loadSheet("big/c");
    std::weak_ptr<Texture> weakA = textureOf(a);
    EXPECT_EQ(ResourceStore::instance().largeImageBytes(), 3 * kBytes);

    a.clear(); // the level that showed "a" is left
    // Starts a countdown of two frames: the first heapFrameEnded() leaves "a" in place and the
    // second releases it. The total falls from 9,600 to 6,400, and "b" and "c" stay because they
    // are held.
    engine::releaseFreeMemoryAfterFrames(2);
    engine::heapFrameEnded();
    EXPECT_FALSE(weakA.expired()) << "the frame on screen may still draw it";
    engine::heapFrameEnded();
    EXPECT_TRUE(weakA.expired());
    EXPECT_EQ(ResourceStore::instance().largeImageBytes(), 2 * kBytes);
    EXPECT_EQ(Resources::loadSprite("big/b"), b);
}

// The 2 x 2 picture takes 16 bytes, far under the 3,200 that make a picture large. Four large ones
// then go through a budget for two, and the small one, held by the cache alone, must outlast them.
TEST_F(LargeImages, SmallImagesAreNeverReleased) {
    SpritePtr dot = Resources::loadSprite("sprites/dot");
    std::weak_ptr<Texture> weakDot = dot->texture;
    dot.reset();
    for (const char* name : {"big/a", "big/b", "big/c", "big/d"})
        Resources::loadSheet(name);
    EXPECT_FALSE(weakDot.expired());
}

// The contents are neither a real font nor a real sound, so loading must not parse them. The
// handle carries the name asked for in path and the file found for it in filePath.
TEST(Resources, FontsAndClipsAreHandlesToTheirFiles) {
    TempAssets assets;
    std::string ttf = assets.write("fonts/Main.ttf", "font bytes");
    std::string otf = assets.write("fonts/Title.otf", "font bytes");
    std::string ogg = assets.write("sounds/click.ogg", "ogg bytes");
    std::string wav = assets.write("sounds/win.wav", "wav bytes");
    FontPtr f = Resources::loadFont("fonts/Main");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->path, "fonts/Main");
    EXPECT_EQ(f->filePath, ttf);
    EXPECT_EQ(Resources::loadFont("fonts/Title")->filePath, otf);
    AudioClipPtr c = Resources::loadClip("sounds/click");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->path, "sounds/click");
    EXPECT_EQ(c->filePath, ogg);
    EXPECT_EQ(Resources::loadClip("sounds/win")->filePath, wav);
}

TEST(Resources, MaterialFileGivesOneSharedMaterial) {
    TempAssets assets;
    MaterialPtr m = Resources::loadMaterial("materials/Light");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader, "UI/Light");
    EXPECT_FLOAT_EQ(m->getFloat("_Progress"), 0.25f);
    m->setFloat("_Progress", 0.75f);
    // Both pointers lead to the same object, so a value set through one shows through the other.
    // Changing a loaded material changes it for everyone who loaded that name.
    EXPECT_FLOAT_EQ(Resources::loadMaterial("materials/Light")->getFloat("_Progress"), 0.75f);
}

class ResourceNames : public ::testing::TestWithParam<const char*> {};

TEST_P(ResourceNames, NamesOutsideTheAssetsFolderAreRefused) {
    TempAssets assets;
    Log::Capture log;
    const std::string name = GetParam();
    EXPECT_FALSE(Resources::isValidName(name));
    EXPECT_FALSE(Resources::loadText(name)) << name;
    EXPECT_FALSE(Resources::loadSprite(name));
    EXPECT_FALSE(Resources::loadTemplate(name));
    EXPECT_EQ(Resources::loadText(name), std::nullopt);
    // Text is asked for twice, sprite and template once: three kinds, three warnings.
    // isValidName() adds none of its own.
    EXPECT_EQ(warnings(log), 3u) << "one line per kind, not per call";
    EXPECT_TRUE(log.contains("refused"));
}

// A doubled slash, a leading "./" or a trailing slash would not leave the folder, yet such names
// are refused too: a name has to be in its plain form. The backslash and drive letter cases run on
// every platform alike.
INSTANTIATE_TEST_SUITE_P(Traversal, ResourceNames,
                         ::testing::Values("../secret", "LevelData/../../secret", "/etc/passwd",
                                           "a\\..\\secret", "C:/secret", "", "LevelData//levelsmap",
                                           "./LevelData/levelsmap", "LevelData/"));

// Two dots are refused as a whole part of a name, not as a piece of a longer one such as "..a" or
// "z..".
TEST(Resources, OrdinaryNamesAreAccepted) {
    for (const char* name :
         {"LevelData/levelsmap", "GeniusImages/12-1", "a", "sprites/btn_hint.v2", "x/..y/z..", "..a"})
        EXPECT_TRUE(Resources::isValidName(name)) << name;
}

TEST(Resources, TheSecretNextToTheFolderIsReallyThere) {
    // Guards the traversal test: the file it must not reach exists one level above the root.
    TempAssets assets;
    EXPECT_TRUE(std::filesystem::exists(assets.root().parent_path() / "secret.txt"));
}

} // namespace

namespace {

// A picture shown smaller than it was drawn is decoded at the size shown: a sheet cell by cell,
// to whole pixels, with the cells' colours; a picture keeping its shape. Nothing changes for the
// picture at its own size, and a screen that shows the whole picture gets that same picture.
TEST(Resources, ASheetShownSmallerIsDecodedCellByCellAtTheSizeShown) {
    TempAssets assets;
    const auto own = Resources::loadSheet("GeniusImages/1-1");
    // The smaller of the two ratios to the 10 x 10 cell decides, and the side is brought to a
    // whole pixel: (3.5, 6) gives 3.5 and so 4, (7, 2) gives 2. The cells stay square.
    for (auto [shown, side] :
         {std::pair{Vec2(5.f), 5}, std::pair{Vec2(3.5f, 6.f), 4}, std::pair{Vec2(7.f, 2.f), 2}}) {
        SCOPED_TRACE(side);
        const auto sheet = Resources::loadSheet("GeniusImages/1-1", shown);
        ASSERT_EQ(sheet.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            const Sprite& s = *sheet[static_cast<size_t>(i)];
            EXPECT_EQ(s.texture->width, side);
            EXPECT_EQ(s.texture->height, side);
            EXPECT_EQ(s.rect, (Rect{0, 0, static_cast<float>(side), static_cast<float>(side)}));
            EXPECT_EQ(pixel(*s.texture, 0, 0), cellColour(i));
            EXPECT_EQ(pixel(*s.texture, side - 1, side - 1), cellColour(i)) << "no colour from the next cell";
        }
        EXPECT_EQ(Resources::loadSheet("GeniusImages/1-1", shown), sheet) << "kept, not decoded again";
    }
    EXPECT_EQ(Resources::loadSheet("GeniusImages/1-1"), own);
    EXPECT_EQ(own[0]->texture->width, 10) << "the picture at its own size is untouched";
    // At the cell's own size and above it the very same sprites come back: sheets are reduced for
    // a size, not enlarged.
    EXPECT_EQ(Resources::loadSheet("GeniusImages/1-1", Vec2(10.f)), own);
    EXPECT_EQ(Resources::loadSheet("GeniusImages/1-1", Vec2(40.f)), own);
}

TEST(Resources, ASheetWithAStrideHasClearBlanksAndIsReducedByItsOwnCells) {
    TempAssets assets;
    // The fixture's 40 x 20 picture as a board of four columns in a list of six to a row.
    assets.write("GeniusImages/1-1.sheet.json", R"({"columns": 4, "rows": 2, "stride": 6})");
    // Each row has six places, four from the picture and two blank, so two rows give 12 sprites.
    // The same checks run on cells of 10 pixels and then of 5.
    for (const auto& sheet :
         {Resources::loadSheet("GeniusImages/1-1"), Resources::loadSheet("GeniusImages/1-1", Vec2(5.f))}) {
        ASSERT_EQ(sheet.size(), 12u);
        const int side = sheet[0]->texture->width;
        SCOPED_TRACE(side);
        for (int i = 0; i < 12; ++i) {
            const Sprite& s = *sheet[static_cast<size_t>(i)];
            // The picture's numbering skips the blanks: i = 7 is column 1 of row 1, picture cell 1
            // * 4 + 1 = 5, while i = 4 and i = 5 are blank.
            const int col = i % 6, cell = i / 6 * 4 + col;
            if (col >= 4) {
                EXPECT_EQ(s.size(), Vec2(1.f)) << i;
                EXPECT_EQ(pixel(*s.texture, 0, 0), (std::array<int, 4>{0, 0, 0, 0})) << i;
            } else {
                EXPECT_EQ(s.texture->height, side) << i;
                EXPECT_EQ(pixel(*s.texture, side / 2, side / 2), cellColour(cell)) << i;
            }
        }
    }
    // The loop reads the side from the sheet it is checking, so a sheet left at 10 pixels would
    // pass there. This line shows that the second one was really reduced.
    EXPECT_EQ(Resources::loadSheet("GeniusImages/1-1", Vec2(5.f))[0]->texture->width, 5);
}

TEST(Resources, APictureShownSmallerKeepsItsShapeAndAVectorOneIsNeverReduced) {
    TempAssets assets;
    const SpritePtr own = Resources::loadSprite("GeniusImages/1-1");
    // The ratios are 20 / 40 = 0.5 and 100 / 20 = 5; the smaller serves both sides and gives 20 x
    // 10. Cell 0 has then shrunk to 5 x 5, with pixel (2, 2) at its middle.
    const SpritePtr half = Resources::loadSprite("GeniusImages/1-1", Vec2(20.f, 100.f));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->texture->width, 20);
    EXPECT_EQ(half->texture->height, 10);
    EXPECT_EQ(half->size(), Vec2(20.f, 10.f));
    EXPECT_EQ(pixel(*half->texture, 2, 2), cellColour(0));
    EXPECT_EQ(Resources::loadSprite("GeniusImages/1-1", Vec2(20.f, 100.f)), half);
    EXPECT_EQ(Resources::loadSprite("GeniusImages/1-1", Vec2(40.f, 20.f)), own);
    EXPECT_EQ(Resources::loadSprite("sprites/cell", Vec2(1.f)), Resources::loadSprite("sprites/cell"));
    EXPECT_FALSE(Resources::loadSprite("../secret", Vec2(1.f))) << "the name is checked as ever";
}

} // namespace
