// The window on a real X server (Xvfb, no window manager) with each of SDL's renderers: a window
// resized by the program or by the desktop, while the program sleeps, is drawn and shown over the
// whole of its new area, and what another window covered for a moment is drawn again. The window_resize
// program does the resizing (see its opening comment).
#include "engine/core/ScreenFrame.hpp"
#include "support/Processes.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace sdltest;

namespace {

#ifdef WINDOW_RESIZE_BINARY

struct Rgb {
    int r, g, b;
};

// A PNG's pixels, x from the left and y from the top.
class Picture {
public:
    explicit Picture(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) +
                        static_cast<size_t>(y) * surface_->pitch + static_cast<size_t>(x) * 4;
        return {p[0], p[1], p[2]};
    }

private:
    SDL_Surface* surface_ = nullptr;
};

class WindowResize : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowResize, AResizedWindowIsDrawnAndShownAllOver) {
    Xvfb x(1600, 1600);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string folder = tempFolder("window-resize");
    // Larger (taller than a phone: all frame), landscape (bars at the sides), then the desktop's
    // resizes: larger again, and a live drag through a few sizes; last, a window over it for a
    // moment.
    const std::vector<std::string> steps = {"sdl:500x1000", "sdl:1200x700", "x:1000x1500",   "x:1100x800",
                                            "x:1300x850",   "x:1500x900",   "cover:1500x900"};
    std::vector<std::string> args = {folder};
    args.insert(args.end(), steps.begin(), steps.end());
    RunResult r = run(WINDOW_RESIZE_BINARY, args,
                      {{"DISPLAY", x.display()},
                       {"SDL_VIDEODRIVER", "x11"},
                       {"SDL_RENDER_DRIVER", GetParam()},
                       {"ASAN_OPTIONS", "detect_leaks=0"}}, // the GL drivers keep some memory for good
                      120);
    ASSERT_TRUE(r.finished) << r.output;
    if (r.output.find(std::string("renderer=") + GetParam() + "\n") == std::string::npos)
        GTEST_SKIP() << "SDL cannot make the " << GetParam() << " renderer here:\n" << r.output;
    // 142: its alarm, a sleep that the window's change never ended.
    ASSERT_EQ(r.exitCode, 0) << r.output;

    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        const std::string size = step.substr(step.find(':') + 1);
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(size.c_str(), "%dx%d", &w, &h), 2);
        const engine::ScreenFrame frame = engine::ScreenFrame::fit(w, h);
        for (const char* which : {"drawn", "shown"}) {
            const Picture picture(folder + "/" + std::to_string(i + 1) + "-" + which + ".png");
            ASSERT_TRUE(picture.loaded()) << step << " " << which << ": " << IMG_GetError();
            ASSERT_EQ(picture.width(), w);
            ASSERT_EQ(picture.height(), h);
            // The frame's corners and centre are the scene's red; the top right corner lies far
            // outside the window's first 300 x 600 pixels.
            const int x0 = frame.x, x1 = frame.x + frame.width - 1;
            for (auto [px, py] : {std::pair{x0, 0}, std::pair{x1, 0}, std::pair{x0, h - 1},
                                  std::pair{x1, h - 1}, std::pair{(x0 + x1) / 2, h / 2}}) {
                const Rgb c = picture.at(px, py);
                EXPECT_TRUE(c.r > 240 && c.g < 16 && c.b < 16)
                    << step << " " << which << " at " << px << "," << py << ": " << c.r << "," << c.g << ","
                    << c.b;
            }
            if (frame.pillarboxed()) {
                const Rgb side = picture.at(w - 1, 0); // the bars: the clear colour, shaded
                EXPECT_TRUE(side.r < 16 && side.g < 16 && side.b < 16) << step << " " << which;
            }
        }
    }
    std::filesystem::remove_all(folder);
}

// A piece held and moved by a pointer sending 500 motions a second, while each frame takes longer
// to draw than half a display's frame: at most the display's rate of frames are shown, with each
// renderer (OpenGL's drivers on Xvfb say they wait for vsync and do not).
TEST_P(WindowResize, APointerFasterThanTheDisplayIsShownAtMostAtTheDisplaysRate) {
    Xvfb x(1600, 1600);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string folder = tempFolder("window-pacing");
    RunResult r = run(WINDOW_RESIZE_BINARY, {folder, "drag:2x500"},
                      {{"DISPLAY", x.display()},
                       {"SDL_VIDEODRIVER", "x11"},
                       {"SDL_RENDER_DRIVER", GetParam()},
                       {"ASAN_OPTIONS", "detect_leaks=0"}},
                      120);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(r.finished) << r.output;
    if (r.output.find(std::string("renderer=") + GetParam() + "\n") == std::string::npos)
        GTEST_SKIP() << "SDL cannot make the " << GetParam() << " renderer here:\n" << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    long frames = 0, motions = 0;
    double seconds = 0, rate = 0;
    const size_t at = r.output.find("drag: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at, "drag: %ld frames in %lf s, %ld motions, display %lf",
                          &frames, &seconds, &motions, &rate),
              4)
        << r.output;
    EXPECT_GE(static_cast<double>(motions), 3.0 * rate * seconds) << r.output;
    EXPECT_LE(static_cast<double>(frames), rate * seconds + 3) << r.output;
    EXPECT_GE(frames, 10) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowResize, ::testing::Values("opengl", "opengles2", "software"),
                         [](const auto& tested) { return std::string(tested.param); });

#endif

} // namespace
