// flow_shots: plays the game's flow with the real SDL2 renderer and writes its screenshots: the
// main menu, the level list, a level being played, the settings dialog over it and the win dial.
// It starts at the loading scene like the program and presses buttons where they are on screen.
//   flow_shots --out FOLDER [--size WxH]
#include "board/GameCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "engine/backend/sdl/PngFile.hpp"
#include "engine/backend/sdl/SdlBackend.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/resources/Resources.hpp"
#include "progress/BoolArrayStore.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"
#include "screens/GameStart.hpp"
#include "screens/MainMenuCtrl.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Input;
using engine::Node;
using engine::Vec2;

class Shots {
public:
    Shots(engine::Engine& engine, engine::SdlBackend& backend, std::string out, std::string size)
        : engine_(engine), backend_(backend), out_(std::move(out)), size_(std::move(size)) {}

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_.step(1.f / 60.f);
    }
    // Frames with real time between them, until `done` or thirty seconds (a loaded machine is slow).
    template <class Pred> bool wait(Pred done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    Node* find(const std::string& path) const { return engine_.world().find(path); }
    Node* overlay(const std::string& name) const {
        Node* canvas = find("Canvas");
        for (auto& child : canvas->children())
            if (child->name() == name && !child->destroyPending())
                return child.get();
        return nullptr;
    }
    // A press and a release on the middle of a node's rectangle.
    bool tap(Node* n) {
        if (!n || !n->activeInHierarchy()) {
            std::fprintf(stderr, "flow_shots: nothing to press at %s\n", n ? n->path().c_str() : "(none)");
            return false;
        }
        Vec2 at = engine::Camera::worldToScreen(n->position());
        engine_.input().queue({Input::EventKind::PointerDown, at});
        step();
        engine_.input().queue({Input::EventKind::PointerUp, at});
        step();
        return true;
    }
    bool tap(const std::string& path) { return tap(find(path)); }
    bool save(const std::string& name) {
        step(3); // vector images settle at their drawn size
        auto picture = backend_.capture({0.f, 0.f, static_cast<float>(backend_.pixelWidth()),
                                         static_cast<float>(backend_.pixelHeight())});
        std::string why;
        std::string path = (fs::path(out_) / (name + "-" + size_ + ".png")).string();
        if (!picture || !engine::PngFile::save(*picture, path, &why)) {
            std::fprintf(stderr, "flow_shots: %s not written: %s\n", path.c_str(), why.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    }
    // Sets pieces down at their solutions as a finished drag would; every `stride`-th one.
    void place(size_t stride) {
        GameCtrl* b = GameManager::instance()->gameCtrl();
        for (size_t k = 0; k < b->_tileGroupArray.size(); k += stride)
            if (Node* group = b->_tileGroupArray[k]->find("Group")) {
                auto* g = group->getComponent<TileGroupCtrl>();
                b->putTilesGroupToMap(group, RowAndCol::make(g->resultRow, g->resultCol), false);
                step(2);
            }
        step(20);
    }

private:
    engine::Engine& engine_;
    engine::SdlBackend& backend_;
    std::string out_;
    std::string size_;
};

// A player some way into the game: the first 30 normal levels won and opened, some coins.
void seedProgress() {
    auto& gdm = GameDataManager::instance();
    std::vector<bool> won(90, false), opened(90, false);
    for (int i = 0; i < 30; ++i)
        won[static_cast<size_t>(i)] = opened[static_cast<size_t>(i)] = true;
    opened[30] = true;
    BoolArrayStore::write("isEasyWin", won);
    BoolArrayStore::write("isEasyOpen2", opened);
    Common::gameStage = GameStage::eEasy;
    gdm.setMaxOpen(34);
    gdm.setIsGuided(true);
    gdm.setCoins(240);
    gdm.setLastSignedDate(MainMenuCtrl::todayText()); // no sign-in offer in these pictures
}

} // namespace

int main(int argc, char** argv) {
    std::string out = ".";
    int width = 750, height = 1334;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2)
            ++i;
        else {
            std::fprintf(stderr, "usage: flow_shots --out FOLDER [--size WxH]\n");
            return 2;
        }
    }
    fs::create_directories(out);
    fs::path data = fs::temp_directory_path() / ("flow-shots-" + std::to_string(::getpid()));
    fs::create_directories(data);
    int status = 0;
    {
        engine::SdlBackendOptions options;
        options.width = width;
        options.height = height;
        const std::string fonts = engine::Resources::root() + "/fonts/";
        options.fonts = {fonts + "Quicksand-Regular.ttf", fonts + "Quicksand-Bold.ttf"};
        auto window = engine::SdlBackend::open(options);
        if (!window)
            return 1;
        engine::SdlBackend& backend = *window;
        engine::Engine engine(std::move(window));
        engine.setWindowSize(backend.pixelWidth(), backend.pixelHeight());
        GameStart start;
        start.services.prefsPath = (data / "prefs.db").string();
        if (!startGame(engine, std::move(start)))
            return 1;
        seedProgress(); // before the first frame brings the loading scene in
        Shots shots(engine, backend, out,
                    std::to_string(backend.pixelWidth()) + "x" + std::to_string(backend.pixelHeight()));
        auto check = [&status](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "flow_shots: %s\n", what);
                status = 1;
            }
        };
        shots.step(20);
        check(shots.save("flow-loading"), "no loading picture");
        check(shots.wait([&] { return shots.find("Canvas/MainMenu") != nullptr; }), "the menu never came");
        shots.step(10);
        check(shots.save("flow-menu"), "no menu picture");

        check(shots.tap("Canvas/MainMenu/BtnLevels"), "no level list button");
        shots.step(20);
        check(shots.save("flow-levels"), "no level list picture");
        check(shots.tap("Canvas/SelectLevel/BtnBack"), "no back button");
        shots.step(5);

        check(shots.tap("Canvas/MainMenu/BtnPlay"), "no Play button");
        shots.step(10);
        shots.place(2);
        check(shots.save("flow-level"), "no level picture");

        check(shots.tap("Canvas/TopView/BtnSetting"), "no settings button");
        shots.step(20);
        check(shots.save("flow-settings"), "no settings picture");
        check(shots.tap("Canvas/SettingView/BtnClose"), "no resume button");
        shots.step(5);

        shots.place(1);
        check(shots.wait([&] { return shots.overlay("DashboardView") != nullptr; }), "no win dial");
        shots.step(140); // the plain claim appears after two seconds
        check(shots.save("flow-dial"), "no dial picture");
        check(shots.tap(shots.overlay("DashboardView") ? shots.overlay("DashboardView")->find("BtnSingle")
                                                       : nullptr),
              "no plain claim");
        check(shots.wait([&] { return shots.overlay("DashboardView") == nullptr; }), "the dial stayed");
        shots.step(30);

        // The reward loop: the achievements of a player thirty levels in, a new day's sign-in,
        // and a picture level won through the share view to the lucky cards.
        GameManager* gm = GameManager::instance();
        gm->showMainmenuView();
        shots.step(10);
        check(shots.tap("Canvas/MainMenu/BtnAchieve"), "no achievements button");
        shots.step(20);
        check(shots.save("flow-achievements"), "no achievements picture");
        check(shots.tap("Canvas/AchievementView/BtnBack"), "no achievements back button");
        shots.step(5);

        auto& gdm = GameDataManager::instance();
        gdm.setLastSignedDate("");
        gdm.setSignDay(2);
        gm->mainMenuView->setActive(false);
        gm->showMainmenuView(); // the menu comes back on a new sign-in day
        check(shots.wait([&] { return shots.overlay("SignView") != nullptr; }), "no sign-in offer");
        shots.step(140);
        check(shots.save("flow-signin"), "no sign-in picture");
        check(shots.tap("Canvas/SignView/btnGet"), "no plain sign-in claim");
        check(shots.wait([&] { return shots.overlay("SignView") == nullptr; }), "the sign-in stayed");
        shots.step(10);

        gdm.setCurLevel2(37); // level 38, a picture
        check(shots.tap("Canvas/MainMenu/BtnPlay"), "no Play button for the picture");
        shots.step(10);
        shots.place(1);
        check(shots.wait([&] {
            Node* viewM = shots.find("Canvas/RecordShareView/ViewM");
            return viewM && viewM->activeInHierarchy();
        }),
              "no share view after the picture");
        shots.step(20);
        check(shots.save("flow-share"), "no share picture");
        check(shots.tap("Canvas/RecordShareView/ViewM/BtnClose"), "no share close button");
        check(shots.wait([&] { return shots.overlay("LuckyCardView") != nullptr; }), "no lucky cards");
        shots.step(170); // the entry and the shuffle
        Node* next = shots.find("Canvas/LuckyCardView/btnNext");
        for (int i = 1; i <= 3 && next && !next->activeSelf(); ++i)
            check(shots.tap("Canvas/LuckyCardView/Board/Card" + std::to_string(i)), "no card to turn");
        shots.step(60); // the coins land
        check(shots.save("flow-lucky"), "no lucky cards picture");
    }
    fs::remove_all(data);
    SDL_Quit();
    return status;
}
