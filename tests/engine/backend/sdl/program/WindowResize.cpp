// window_resize: opens the game's window on an X display with the renderer SDL_RENDER_DRIVER
// names, fills the screen with red and lets the window be resized, each time once it stands still
// again writing two pictures: what the renderer drew (read back) and what the X server shows in
// the window.
//   window_resize FOLDER STEP...   STEP: sdl:WxH    the program resizes its own window
//                                        x:WxH      the X server resizes it (as a desktop does)
//                                                   while the program sleeps with nothing to do
//                                        cover:WxH  another window covers it for a moment while
//                                                   it sleeps (WxH: the size it has)
//                                        drag:SxR   a piece held and moved by a pointer sending R
//                                                   motions a second, each frame taking 10 ms
//                                                   to draw; after two seconds, counts the frames
//                                                   shown over S seconds
// Pictures are named by the step's place, from 1: FOLDER/1-drawn.png, FOLDER/1-shown.png...
// Prints "renderer=NAME", then one line per step; a drag's is "drag: FRAMES frames in SECONDS s,
// MOTIONS motions, display RATE".
#include "../PointerFlood.hpp"
#include "engine/backend/sdl/PngFile.hpp"
#include "engine/backend/sdl/SdlBackend.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Frames as the program's loop runs them until the backend has the size and the screen stands
// still again, everything drawn presented.
bool settle(engine::Engine& e, engine::SdlBackend& sdl, int w, int h) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const double idle = e.idleSeconds();
        const bool sized = sdl.pixelWidth() == w && sdl.pixelHeight() == h && e.frame().windowWidth == w;
        if (sized && std::isinf(idle) && sdl.framesPresented() == sdl.framesDrawn())
            return true;
        sdl.waitForNextFrame(0.0); // presents what was drawn
        e.step(1.f / 60.f);
    }
    return false;
}

// The window's picture as the X server has it.
std::shared_ptr<engine::Texture> shown(Display* display, Window window, int w, int h) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    auto out = std::make_shared<engine::Texture>();
    out->width = w;
    out->height = h;
    out->format = engine::Texture::Format::RGB24;
    out->pixels.resize(static_cast<size_t>(w) * h * 3);
    out->version = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            std::uint8_t* o = &out->pixels[(static_cast<size_t>(y) * w + x) * 3];
            o[0] = static_cast<std::uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            o[1] = static_cast<std::uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            o[2] = static_cast<std::uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    XDestroyImage(image);
    return out;
}

bool save(const std::shared_ptr<engine::Texture>& picture, const std::string& path) {
    std::string why;
    if (picture && engine::PngFile::save(*picture, path, &why))
        return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), picture ? why.c_str() : "nothing to write");
    return false;
}

// A piece follows a pointer far faster than the display while each frame takes 10 ms to draw
// (longer than half a display's frame, as OpenGL drawn by the processor takes at a phone's
// size); prints the frames shown over `seconds`, after two seconds' start.
void drag(engine::Engine& e, engine::SdlBackend& sdl, engine::Node* root, int seconds, int motionsPerSecond) {
    engine::Node* piece = root->createChild("Piece");
    piece->setSizeDelta({100, 100});
    piece->addComponent<engine::Image>()->setColor({0, 0, 1, 1});
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 150;
    press.button.y = 300;
    SDL_PushEvent(&press);
    std::atomic<bool> done{false};
    std::atomic<long> sent{0};
    std::thread pointer = test::floodPointer(done, sent, motionsPerSecond, 300);
    auto run = [&](double forSeconds) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < forSeconds) {
            sdl.waitForNextFrame(e.idleSeconds());
            e.step(1.f / 60.f);
            piece->setLocalPosition({engine::Input::pointerPosition().x - 150.f, 0.f, 0.f});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    run(2.0);
    const long presented = sdl.framesPresented(), motions = sent;
    const auto start = std::chrono::steady_clock::now();
    run(seconds);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = true;
    pointer.join();
    std::printf("drag: %ld frames in %.3f s, %ld motions, display %.0f\n", sdl.framesPresented() - presented,
                took, sent - motions, 1.0 / sdl.frameSeconds());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_resize FOLDER STEP...\n");
        return 1;
    }
    engine::SdlBackendOptions options;
    options.width = 300;
    options.height = 600;
    auto backend = engine::SdlBackend::open(options);
    if (!backend)
        return 1;
    engine::SdlBackend& sdl = *backend;
    std::printf("renderer=%s\n", sdl.rendererName().c_str());
    std::fflush(stdout);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(sdl.sdlWindow(), &wm) || wm.subsystem != SDL_SYSWM_X11) {
        std::fprintf(stderr, "not an X window\n");
        return 1;
    }
    const Window window = wm.info.x11.window;
    // A connection of its own, as another program's: the desktop that resizes, and the screen
    // that is looked at.
    Display* desktop = XOpenDisplay(nullptr);
    if (!desktop) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    SDL_SetWindowPosition(sdl.sdlWindow(), 0, 0);

    engine::Engine e(std::move(backend));
    engine::Node* root = e.world().createRoot("Root");
    root->setAnchors({0, 0}, {1, 1});
    root->setSizeDelta({0, 0});
    root->addComponent<engine::Image>()->setColor({1, 0, 0, 1});
    if (!settle(e, sdl, options.width, options.height)) {
        std::fprintf(stderr, "the window never stood still at its first size\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        const size_t colon = step.find(':');
        int w = 0, h = 0;
        if (colon == std::string::npos || std::sscanf(step.c_str() + colon + 1, "%dx%d", &w, &h) != 2 ||
            w <= 0 || h <= 0) {
            std::fprintf(stderr, "not a step: %s\n", argv[i]);
            return 1;
        }
        const std::string how = step.substr(0, colon);
        if (how == "drag") {
            drag(e, sdl, root, w, h);
            continue;
        }
        if (how == "sdl") {
            SDL_SetWindowSize(sdl.sdlWindow(), w, h);
        } else if (how == "x" || how == "cover") {
            // The program is asleep with nothing to do; only the window's change can wake it.
            std::thread resizer([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (how == "x") {
                    XResizeWindow(desktop, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
                } else {
                    // A white window over it, gone again: what it covered is the program's to draw.
                    XSetWindowAttributes a{};
                    a.override_redirect = True;
                    a.background_pixel = WhitePixel(desktop, DefaultScreen(desktop));
                    const Window cover =
                        XCreateWindow(desktop, DefaultRootWindow(desktop), 0, 0, static_cast<unsigned>(w),
                                      static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
                    XMapRaised(desktop, cover);
                    XSync(desktop, False);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    XDestroyWindow(desktop, cover);
                }
                XSync(desktop, False);
            });
            const long drawn = sdl.framesDrawn();
            alarm(20);
            sdl.waitForNextFrame(e.idleSeconds());
            resizer.join();
            e.step(1.f / 60.f);
            // The pointer's leaving may have woken it first; the window's own news must come,
            // and be drawn, while it sleeps.
            while (sdl.framesDrawn() == drawn) {
                sdl.waitForNextFrame(e.idleSeconds());
                e.step(1.f / 60.f);
            }
            alarm(0);
        } else {
            std::fprintf(stderr, "not a way to resize: %s\n", how.c_str());
            return 1;
        }
        if (!settle(e, sdl, w, h)) {
            std::fprintf(stderr, "%s: the window is %dx%d\n", argv[i], sdl.pixelWidth(), sdl.pixelHeight());
            return 1;
        }
        XSync(desktop, False);
        const std::string base = std::string(argv[1]) + "/" + std::to_string(i - 1);
        if (!save(shown(desktop, window, w, h), base + "-shown.png") ||
            !save(sdl.captureWindow(), base + "-drawn.png"))
            return 1;
        std::printf("%s: %s-shown.png %s-drawn.png\n", argv[i], base.c_str(), base.c_str());
        std::fflush(stdout);
    }
    XCloseDisplay(desktop);
    return 0;
}
