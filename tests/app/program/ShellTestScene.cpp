// ShellTestScene: background, board, pieces with the light sweep, a clipped scrolling tray, a
// button with a click sound, a text, and a captured preview.
#include "program/ShellTestScene.hpp"

#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/AudioSource.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"

#include <string>

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace {

// --- pictures, drawn as SVG so they stay crisp at any density ---

const char* kBackgroundSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="128" viewBox="0 0 64 128">
<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="128">
<stop offset="0" stop-color="#FFF3DF"/><stop offset="1" stop-color="#CFEDEA"/></linearGradient></defs>
<rect width="64" height="128" fill="url(#g)"/></svg>)svg";

// The darker rectangle starts 4 units lower than the light one, so only a strip of it shows under
// the board as a shadow.
const char* kBoardSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">
<rect x="2" y="6" width="116" height="112" rx="22" fill="#5C6B7A" fill-opacity="0.25"/>
<rect x="2" y="2" width="116" height="112" rx="22" fill="#E9EEF2"/></svg>)svg";

// The 4-unit inset on each side leaves a gap of 8 between neighbouring cells, about 6.7 when the
// picture is drawn at 84.
const char* kCellSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
<rect x="4" y="4" width="92" height="92" rx="17" fill="#8496A8"/>
<rect x="8" y="10" width="84" height="82" rx="14" fill="#A3B3C2"/></svg>)svg";

// The strokes are parallel diagonals: x + y is constant along each of them, at 48, 72, 96, 120 and
// 144, so they lie evenly spaced.
const char* kFilledSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
<rect x="4" y="4" width="92" height="92" rx="17" fill="#46535F"/>
<g stroke="#5D6B78" stroke-width="5" stroke-linecap="round">
<line x1="14" y1="34" x2="34" y2="14"/><line x1="14" y1="58" x2="58" y2="14"/>
<line x1="16" y1="80" x2="80" y2="16"/><line x1="34" y1="86" x2="86" y2="34"/>
<line x1="58" y1="86" x2="86" y2="58"/></g></svg>)svg";

// A tile of a piece: shadow, a lighter rim that keeps piece edges visible, body, a top highlight.
std::string tileSvg(const std::string& body, const std::string& rim) {
    // The body is inset by 5 units from the rim at the left, right and top, which leaves the
    // lighter edge visible. Both colours are pasted into the fill attributes as they are, so they
    // must be valid SVG colours.
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
<rect x="4" y="9" width="92" height="89" rx="18" fill="#3A2A1A" fill-opacity="0.28"/>
<rect x="4" y="3" width="92" height="90" rx="18" fill=")svg" +
           rim + R"svg("/><rect x="9" y="8" width="82" height="80" rx="14" fill=")svg" + body +
           R"svg("/><rect x="16" y="13" width="68" height="22" rx="11" fill="#FFFFFF" fill-opacity="0.30"/></svg>)svg";
}

const char* kButtonSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">
<rect x="2" y="8" width="116" height="110" rx="30" fill="#7A2E0E"/>
<rect x="2" y="2" width="116" height="108" rx="30" fill="#C8501E"/>
<rect x="14" y="10" width="92" height="30" rx="15" fill="#FFFFFF" fill-opacity="0.18"/></svg>)svg";

const char* kOutlineSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
<rect x="7" y="7" width="86" height="86" rx="16" fill="#FFFFFF" fill-opacity="0.25" stroke="#FFFFFF" stroke-width="6"/></svg>)svg";

// A picture that cannot be decoded is logged and gives null, and the scene is built on without it.
engine::SpritePtr svgSprite(const std::string& name, const std::string& source) {
    std::string why;
    auto texture = engine::ImageDecoder::decodeSvg(source, &why);
    if (!texture) {
        engine::Log::warning("Test scene: cannot draw " + name + " (" + why + ")");
        return nullptr;
    }
    // A picture made from text has no file, so it gets a name of its own under "test/".
    texture->path = "test/" + name;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = name;
    sprite->texture = texture;
    // The rectangle covers the whole texture and uses the decoded size, which need not be the size
    // written in the SVG.
    sprite->rect = {0.f, 0.f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return sprite;
}

// With equal anchors, size is the node's own size and position its offset from that point. With
// anchors from {0, 0} to {1, 1}, a size of {0, 0} fills the parent, as the background and the
// button's label do.
Node* box(Node* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 position) {
    Node* n = parent->createChild(name);
    n->setAnchors(anchorMin, anchorMax);
    n->setSizeDelta(size);
    n->setAnchoredPosition(position);
    return n;
}

// Pictures ignore the pointer unless the caller turns it back on, as the tray and the button do;
// otherwise a decoration could take their presses.
engine::Image* image(Node* node, engine::SpritePtr sprite, Color color = {}) {
    auto* img = node->addComponent<engine::Image>();
    img->setSprite(std::move(sprite));
    img->setColor(color);
    img->setRaycastTarget(false);
    return img;
}

// Takes no pointer input either, so a press on the word "Play" goes to the button behind it.
engine::Text* text(Node* node, const std::string& s, int size, Color color, bool bold,
                   engine::TextAlign align = engine::TextAlign::MiddleCenter) {
    auto* t = node->addComponent<engine::Text>();
    t->setText(s);
    t->fontSize = size;
    t->bold = bold;
    t->alignment = align;
    t->setColor(color);
    t->setRaycastTarget(false);
    return t;
}

// Runs the light sweep of a material: the position climbs by 0.012 per frame from 0 past 1, as
// the game's win effect does, then rests.
class TestSweep : public engine::ComponentOf<TestSweep> {
public:
    static constexpr const char* kClassName = "TestSweep";

    // Must be set before the first sweep, because update() uses it directly; build() sets it right
    // after adding the component.
    engine::MaterialPtr material;
    float delay = 0.4f; // seconds before the first sweep

    // Also restarts a sweep that is under way, so pressing Play again sends the light back to the
    // beginning.
    void sweep() { running_ = true, position_ = 0.f; }

    void update() override {
        if (!running_) {
            // The subtraction happens inside the condition, and only while time is left: with 0.02
            // left and a frame of 0.03 the delay becomes -0.01 and the sweep starts. From then on
            // neither branch is taken, so the component rests until sweep() is called again. While
            // waiting, it asks for a frame just when the delay runs out instead of drawing all the
            // time.
            if (delay > 0.f && (delay -= engine::Time::deltaTime()) <= 0.f)
                sweep();
            else if (delay > 0.f)
                engine::Engine::get().requestFrameIn(delay);
            // A sweep started above makes its first step in the next update.
            return;
        }
        // The step is per frame and not per second, so a sweep takes about 84 frames (84 x 0.012 =
        // 1.008) at any frame rate.
        position_ += 0.012f;
        material->setFloat("_LightPosition", position_);
        // A changed material value does not move any node, so the screen is marked to be drawn
        // again while the light travels.
        engine::Engine::get().markDirty();
        // Checked after the value has been written, so the material is left at the end position
        // and not one step short of it.
        if (position_ >= 1.f)
            running_ = false;
    }

private:
    bool running_ = false;
    float position_ = 0.f;
};

// Fills its RawImage with a capture of a rectangle of the screen, taken at the end of the first
// frame, as the game's share view does.
class TestPreview : public engine::ComponentOf<TestPreview> {
public:
    static constexpr const char* kClassName = "TestPreview";

    Node* source = nullptr; // the node whose screen rectangle is captured

    void start() override { startCoroutine(capture()); }

private:
    engine::Routine capture() {
        // Waits until the frame has been drawn, since before that there would be no board on the
        // screen to capture. The wait also gives build() time to set source, which is why the
        // check for null comes after it.
        co_await engine::endOfFrame();
        if (!source)
            co_return;
        engine::Vec3 corners[4];
        source->worldCorners(corners);
        // Both limits start at the first corner and then grow to take in the others, so neither
        // the order of the corners nor the direction of the axes matters. Corners at (10, 20),
        // (10, 80), (60, 80) and (60, 20) give the rectangle {10, 20, 50, 60}.
        Vec2 lo = engine::Camera::worldToScreen(corners[0]), hi = lo;
        for (auto& c : corners) {
            Vec2 p = engine::Camera::worldToScreen(c);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        auto picture = engine::Engine::get().backend().capture({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
        // When the capture fails, the image keeps the alpha of 0 that build() gave it, so no empty
        // white square appears.
        if (auto* raw = node()->getComponent<engine::RawImage>(); raw && picture) {
            raw->setTexture(picture);
            raw->setColor({1.f, 1.f, 1.f, 1.f});
        }
    }
};

} // namespace

Node* ShellTestScene::build(engine::World& world) {
    const Color ink = Color::rgba8(46, 58, 72);
    // Shared by the title, the subtitle and the status line.
    Node* root = world.createRoot(kRoot);
    // Stretched over the whole parent with no extra size, so the children's anchors refer to the
    // edges and the centre of the full area.
    root->setAnchors({0.f, 0.f}, {1.f, 1.f});
    root->setSizeDelta({0.f, 0.f});

    image(box(root, "Background", {0, 0}, {1, 1}, {0, 0}, {0, 0}), svgSprite("background", kBackgroundSvg));

    text(box(root, "Title", {0.5f, 1.f}, {0.5f, 1.f}, {700, 110}, {0, -110}), "Tile Puzzle", 76, ink, true);
    text(box(root, "Subtitle", {0.5f, 1.f}, {0.5f, 1.f}, {560, 100}, {0, -200}),
         "Drag every piece onto the board to finish the picture", 30, ink, false);

    // The board: 6 x 6 cells, a few fixed ones, and two placed pieces and a hint.
    constexpr int kCells = 6;
    // Six steps of 84 make 504; the extra 40 on the board leaves a margin of 20 on each side.
    constexpr float kStep = 84.f;
    Node* board =
        box(root, "Board", {0.5f, 0.5f}, {0.5f, 0.5f}, {kCells * kStep + 40, kCells * kStep + 40}, {0, 110});
    image(board, svgSprite("board", kBoardSvg));
    // Each sprite is decoded once and then shared: the 36 cells use two of them, and the piece
    // colours return in the tray and the lifted tile.
    auto cell = svgSprite("cell", kCellSvg), filled = svgSprite("filled", kFilledSvg);
    auto warm = svgSprite("piece", tileSvg("#E8743B", "#FFB27A")),
         teal = svgSprite("piece2", tileSvg("#2F8F9D", "#8FD3DA"));
    auto gold = svgSprite("hint", tileSvg("#E9B824", "#FFE48A"));
    // One string for each row, from the top: '#' is a fixed cell, 'A' and 'B' are placed pieces,
    // 'H' is the hint and '.' is an empty cell. Each string needs kCells characters, because the
    // loop reads that many.
    const char* map[kCells] = {"..##..", ".AA...", ".A.BB.", "#..B..", "..HH.#", "..H..."};
    // All tiles on the board share this one material, so a single change of the light position by
    // TestSweep moves the sweep across every piece together.
    auto sweep = std::make_shared<engine::Material>();
    sweep->shader = "LightSweep";
    sweep->setFloat("_LightPosition", 0.f);
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            // The offset of the cell's centre from the board's centre, with y pointing up: row 0,
            // column 0 lies at (-210, 210) and row 5, column 5 at (210, -210). The drop preview
            // below uses the same grid: 1.5 and -0.5 steps are column 4 of row 3, an empty cell.
            Vec2 at{(c - (kCells - 1) * 0.5f) * kStep, ((kCells - 1) * 0.5f - r) * kStep};
            char k = map[r][c];
            Node* n = box(board, "Cell" + std::to_string(r) + "_" + std::to_string(c), {0.5f, 0.5f},
                          {0.5f, 0.5f}, {kStep, kStep}, at);
            // A cell under a piece or hint gets the plain cell picture; the coloured tile is a
            // child node on top of it.
            image(n, k == '#' ? filled : cell);
            if (k == 'A' || k == 'B' || k == 'H') {
                Node* t = box(n, "Tile", {0.5f, 0.5f}, {0.5f, 0.5f}, {kStep, kStep}, {0, 0});
                image(t, k == 'A' ? warm : k == 'B' ? teal : gold)->setMaterial(sweep);
            }
        }
    // The drop preview, and a piece being dragged: lifted, turned, a little transparent.
    image(box(board, "Preview", {0.5f, 0.5f}, {0.5f, 0.5f}, {kStep, kStep}, {1.5f * kStep, -0.5f * kStep}),
          svgSprite("outline", kOutlineSvg), {1.f, 1.f, 1.f, 0.9f});
    // A child of the root and not of the board, and a tenth larger than a cell, so it looks raised
    // off the grid.
    Node* lifted = box(root, "Lifted", {0.5f, 0.5f}, {0.5f, 0.5f}, {kStep * 1.1f, kStep * 1.1f}, {238, 350});
    lifted->setLocalEulerAngles({0, 0, 12});
    // The group's alpha fades the node as a whole, so the tile's sprite and colour can stay as
    // they are for the other places that use it.
    lifted->addComponent<engine::CanvasGroup>()->setAlpha(0.85f);
    image(lifted, warm);

    // The tray: a strip of pieces wider than its viewport, clipped, dragged sideways.
    Node* tray = box(root, "Tray", {0.5f, 0.f}, {0.5f, 0.f}, {660, 150}, {0, 330});
    // It has no sprite, just a translucent white fill. It takes pointer input so that a drag can
    // also begin in the gaps between the pieces.
    image(tray, nullptr, Color::rgba8(255, 255, 255, 110))->setRaycastTarget(true);
    tray->addComponent<engine::RectMask2D>();
    // The strip is 1275 wide in a tray of 660, so 615 can be scrolled into view. Slot centres lie
    // at 75 + i * 125: the first slot covers 20 to 130 and the last 1145 to 1255, which leaves 20
    // free at both ends.
    Node* content = box(tray, "Content", {0.f, 0.5f}, {0.f, 0.5f}, {10 * 125.f + 25.f, 130}, {0, 0});
    // With the pivot on the left edge, position 0 puts the start of the strip at the tray's left
    // side; a central pivot would hide half of it there.
    content->setPivot({0.f, 0.5f});
    for (int i = 0; i < 10; ++i)
        image(box(content, "Slot" + std::to_string(i), {0.f, 0.5f}, {0.f, 0.5f}, {110, 110},
                  {75 + i * 125.f, 0}),
              i % 3 == 0   ? teal
              : i % 3 == 1 ? warm
                           : gold);
    auto* scroll = tray->addComponent<engine::ScrollRect>();
    scroll->setContent(content);
    scroll->setVertical(false);

    // The button, its click sound, and the text it changes.
    Node* status = box(root, "Status", {0.5f, 0.f}, {0.5f, 0.f}, {600, 60}, {0, 225});
    auto* statusText = text(status, "Tap Play to sweep the light", 32, ink, false);
    Node* button = box(root, "BtnPlay", {0.5f, 0.f}, {0.5f, 0.f}, {320, 110}, {0, 120});
    auto* look = image(button, svgSprite("button", kButtonSvg));
    look->type = engine::ImageType::Sliced;
    // The corners, with a radius of 30 set in by 2, and the rounded ends of the highlight lie
    // within these 40 units, so stretching the button to 320 wide leaves them undistorted.
    look->border = {40, 40, 40, 40};
    look->setRaycastTarget(true);
    text(box(button, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 4}), "Play", 44, {1, 1, 1, 1}, true);
    auto* click = button->addComponent<engine::AudioSource>();
    click->clip = engine::Resources::loadClip("sounds/click");
    // The clip sounds only from the button's listener, not when the scene opens.
    click->playOnAwake = false;
    auto* sweeper = root->addComponent<TestSweep>();
    sweeper->material = sweep;
    auto* btn = button->addComponent<engine::Button>();
    // The listener calls through plain pointers, and these weak handles tell it whether each
    // component is still there. It therefore neither keeps the components alive nor calls one that
    // is gone, and each of the three is checked by itself.
    engine::Weak<engine::Component> statusLife(statusText), sweeperLife(sweeper), clickLife(click);
    // The count is on the heap because the lambda cannot change its own captured values, and
    // because copies of the listener then share one count.
    auto presses = std::make_shared<int>(0);
    btn->addListener([statusLife, sweeperLife, clickLife, statusText, sweeper, click, presses] {
        if (clickLife)
            click->play();
        if (sweeperLife)
            sweeper->sweep();
        if (statusLife)
            statusText->setText("Played " + std::to_string(++*presses) +
                                (*presses == 1 ? " time" : " times"));
    });

    // Background music, looping.
    auto* music = root->addComponent<engine::AudioSource>();
    music->loop = true;
    music->volume = 0.6f;
    music->clip = engine::Resources::loadClip("sounds/music");
    music->play(); // the clip came after the source woke

    // A capture of the board, shown small in a corner once taken.
    Node* preview = box(root, "Preview", {0.f, 1.f}, {0.f, 1.f}, {110, 110}, {80, -90});
    // Fully transparent until TestPreview has a picture and sets the alpha to 1.
    preview->addComponent<engine::RawImage>()->setColor({1, 1, 1, 0});
    // The board is the area to capture; the pointer is read only after the end of the frame, so
    // setting it after adding the component is early enough.
    preview->addComponent<TestPreview>()->source = board;
    return root;
}
