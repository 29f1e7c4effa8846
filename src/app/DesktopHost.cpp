// DesktopHost: the host calls, the overlays that stand in for the phone's screens, and the
// timers of videos and toasts.
#include "app/DesktopHost.hpp"

#include "app/DesktopShare.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <sys/utsname.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace {

// Colours of the placeholders: dark slate on light cards, white on the saturated buttons.
const Color kScrim = Color::rgba8(20, 28, 38, 215);
const Color kCard = Color::rgba8(250, 246, 238);
const Color kInk = Color::rgba8(38, 50, 64);
const Color kAccent = Color::rgba8(214, 96, 48);
const Color kQuiet = Color::rgba8(96, 112, 128);
const Color kBanner = Color::rgba8(206, 216, 224);
const Color kToast = Color::rgba8(38, 50, 64, 235);
// How long the phone's short buzz lasts.
constexpr int kShortBuzzMs = 30;

constexpr const char* kNoVideoToast = "No video available right now";

// Each value names the one HostArg alternative a parameter must hold.
enum class Arg { Bool, Int, Text, Picture };

// The host methods, their argument lists and what the desktop does for them.
struct Method {
    std::vector<Arg> signature;
    // May take its arguments with std::get and no check, because call runs it only after matches
    // has accepted them.
    std::function<void(DesktopHost&, const std::vector<engine::HostArg>&)> run;
};

// The count and the type of each argument must agree in order, and nothing is converted: TJ_Event
// given a bool where it wants an Int is refused. An empty signature accepts only an empty list.
bool matches(const std::vector<engine::HostArg>& args, const std::vector<Arg>& signature) {
    if (args.size() != signature.size())
        return false;
    for (size_t i = 0; i < args.size(); ++i) {
        // A picture must also be non-null, since shareImage dereferences it without another look.
        bool ok = (signature[i] == Arg::Bool && std::holds_alternative<bool>(args[i])) ||
                  (signature[i] == Arg::Int && std::holds_alternative<int>(args[i])) ||
                  (signature[i] == Arg::Text && std::holds_alternative<std::string>(args[i])) ||
                  (signature[i] == Arg::Picture && std::holds_alternative<engine::HostPicture>(args[i]) &&
                   std::get<engine::HostPicture>(args[i]));
        if (!ok)
            return false;
    }
    return true;
}

// Gives the system's name and machine with a space between, such as "Linux x86_64", or plain
// "Desktop" when uname fails.
std::string systemModel() {
    utsname name{};
    if (uname(&name) != 0)
        return "Desktop";
    return std::string(name.sysname) + " " + name.machine;
}

// --- node building ---

Node* box(Node* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 position) {
    Node* node = parent->createChild(name);
    node->setAnchors(anchorMin, anchorMax);
    // With the pivot in the middle, the position places the node's centre relative to its anchors.
    // The banner, 100 high at y 50, so covers 0 to 100 from the bottom edge.
    node->setPivot({0.5f, 0.5f});
    node->setSizeDelta(size);
    node->setAnchoredPosition(position);
    return node;
}

Node* stretch(Node* parent, const char* name) {
    return box(parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// The raycast flag decides whether the image takes the pointer: panels and buttons do, the toast
// does not.
engine::Image* fill(Node* node, Color color, bool raycast) {
    auto* image = node->addComponent<engine::Image>();
    image->setColor(color);
    image->setRaycastTarget(raycast);
    return image;
}

engine::Text* label(Node* node, const std::string& text, int size, Color color, bool bold = false) {
    auto* t = node->addComponent<engine::Text>();
    t->setText(text);
    t->fontSize = size;
    t->bold = bold;
    t->setColor(color);
    // Text never takes the pointer, so a press on a button's caption goes to the image beneath it.
    t->setRaycastTarget(false);
    return t;
}

// Builds the button from a coloured image that takes the pointer, the Button component with its
// listener, and a white caption stretched over it.
engine::Button* button(Node* parent, const char* name, const std::string& text, Vec2 position, Color color,
                       std::function<void()> onClick, float width = 300.f) {
    Node* node = box(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {width, 96}, position);
    fill(node, color, true);
    auto* b = node->addComponent<engine::Button>();
    b->addListener(std::move(onClick));
    label(stretch(node, "Label"), text, 36, Color::rgba8(255, 255, 255), true);
    return b;
}

} // namespace

DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {
    if (options_.deviceModel.empty())
        options_.deviceModel = systemModel();
}

DesktopHost::~DesktopHost() {
    // The token goes first, so that a listener outliving this host finds it expired. The overlay
    // is then followed only while an engine exists, and its weak handle is null if the root has
    // already gone.
    life_.reset();
    if (engine::Engine::exists())
        if (Node* root = overlay_.get())
            root->destroy();
}

// Only posts to the inbox and never calls the bridge directly, so a host method can answer while
// the bridge is still inside call.
void DesktopHost::answer(const char* method, std::string text) {
    engine::HostInbox::post({kBridgeObject, method, std::move(text)});
}

// True means the call was accepted, not that it succeeded: a share that cannot be saved still
// returns true and reports its failure through an answer. An unknown method or wrong arguments
// return false and change nothing.
bool DesktopHost::call(const std::string& method, const std::vector<engine::HostArg>& args) {
    // Built once and shared by all hosts: the functions capture nothing and reach the host through
    // their parameter.
    static const std::map<std::string, Method, std::less<>> methods = {
        {"showBannerAd", {{Arg::Bool}, [](DesktopHost& h, auto& a) { h.banner_ = std::get<bool>(a[0]); }}},
        {"showRectAd", {{Arg::Bool}, [](DesktopHost& h, auto& a) { h.rectAd_ = std::get<bool>(a[0]); }}},
        {"showInterstitialAd",
         {{},
          [](DesktopHost& h, auto&) {
              // With no stand-in to show, the ad is over as soon as it was asked for.
              if (h.options_.adPlaceholders)
                  h.interstitial_ = true;
              else
                  h.answer("InterstitialAd_Closed");
          }}},
        {"showRewardedVideoAd",
         {{},
          [](DesktopHost& h, auto&) {
              if (h.video_) {
                  // One video at a time, as on a phone: the one showing answers for both.
                  engine::Log::warning("Host: a rewarded video is already showing");
                  // The second request gets no answer of its own and leaves the running countdown
                  // as it is.
                  return;
              }
              switch (h.options_.video) {
              case DesktopHostOptions::Video::Instant:
                  h.answer("Callback_RewardAd");
                  break;
              case DesktopHostOptions::Video::Fail:
                  // A phone says so when it has no video: the press must not seem to do nothing.
                  engine::Log::info("Host: no rewarded video available");
                  h.toast_ = kNoVideoToast;
                  h.toastLeft_ = h.options_.toastSeconds;
                  h.answer("Callback_Error");
                  break;
              case DesktopHostOptions::Video::Watch:
                  h.video_ = true;
                  h.videoLeft_ = h.options_.videoSeconds;
                  // A length of zero, which --video-seconds=0 allows, rewards at once: the flag is
                  // taken back before the overlay is refreshed, so the panel never appears.
                  if (h.videoLeft_ <= 0.f) {
                      h.video_ = false;
                      h.answer("Callback_RewardAd");
                  }
                  break;
              }
          }}},
        {"showTips",
         {{Arg::Text},
          [](DesktopHost& h, auto& a) {
              // There is one toast at a time: a new text replaces the one showing and starts the
              // full time again.
              h.toast_ = std::get<std::string>(a[0]);
              h.toastLeft_ = h.options_.toastSeconds;
          }}},
        {"vibrateShort",
         {{},
          [](DesktopHost&, auto&) {
              engine::Log::info("Host: vibrateShort (a short buzz)");
              DesktopShare::vibrate(kShortBuzzMs);
          }}},
        {"ShowRateApp", {{}, [](DesktopHost& h, auto&) { h.rateDialog_ = true; }}},
        {"postMessage",
         {{Arg::Text, Arg::Text},
          [](DesktopHost& h, auto& a) {
              // The sink is opened on first use, and stays null when analytics are off; the event
              // is then dropped.
              h.openAnalytics();
              if (h.analytics_)
                  h.analytics_->postMessage(std::get<std::string>(a[0]), std::get<std::string>(a[1]));
          }}},
        {"TJ_Event",
         {{Arg::Text, Arg::Int},
          [](DesktopHost& h, auto& a) {
              h.openAnalytics();
              if (h.analytics_)
                  h.analytics_->tjEvent(std::get<std::string>(a[0]), std::get<int>(a[1]));
          }}},
        {"shareImage",
         {{Arg::Picture},
          [](DesktopHost& h, auto& a) { h.sharePicture(*std::get<engine::HostPicture>(a[0])); }}},
        {"GameExit",
         {{},
          [](DesktopHost&, auto&) {
              engine::Log::info("Host: GameExit");
              if (engine::Engine::exists())
                  engine::Engine::get().quit();
          }}},
    };

    auto it = methods.find(method);
    if (it == methods.end()) {
        engine::Log::warning("Host: no method " + method);
        return false;
    }
    // Both refusals come before the device answers, so a mistaken first call does not use them up.
    if (!matches(args, it->second.signature)) {
        engine::Log::warning("Host: " + method + " called with the wrong arguments, ignored");
        return false;
    }
    // The bridge calls only once it is bound: a good moment to tell it about the device.
    if (!deviceSent_) {
        // Sent once per host, and posted ahead of whatever the method itself answers below.
        deviceSent_ = true;
        answer("initUA", options_.userAgent);
        answer("initDevice", options_.deviceModel);
    }
    it->second.run(*this, args);
    // Shows the new state within the call rather than at the next update. Without an engine the
    // state is still kept, and the overlay is built once there is one.
    if (engine::Engine::exists()) {
        ensureOverlay();
        refreshOverlay();
    }
    return true;
}

// Runs the timers first and draws from their result after, so a video or toast that has just ended
// is hidden in the same frame. Without an engine the timers stand still.
void DesktopHost::update(float deltaSeconds) {
    if (!engine::Engine::exists())
        return;
    engine::Engine& e = engine::Engine::get();
    if (video_) {
        videoLeft_ = std::max(0.f, videoLeft_ - deltaSeconds);
        if (videoLeft_ <= 0.f) {
            // Cleared before the answer, so the reward is given once and a later closeVideo finds
            // nothing to close.
            video_ = false;
            answer("Callback_RewardAd");
        } else {
            // The panel counts whole seconds: the next frame it needs is the next one shown.
            const float tick = videoLeft_ - std::floor(videoLeft_);
            // With 4.3 s left the panel reads 5 and the next frame is asked for in 0.3 s, when it
            // turns to 4. At exactly 4.0 the fraction is zero, so the request is for a whole
            // second instead of an immediate frame.
            e.requestFrameIn(tick > 0.f ? tick : std::min(1.f, videoLeft_));
        }
    }
    if (!toast_.empty()) {
        // An empty text is what marks the toast as gone, so clearing it is all that hides it;
        // until then a frame is requested for the moment it expires.
        toastLeft_ -= deltaSeconds;
        if (toastLeft_ <= 0.f)
            toast_.clear();
        else
            e.requestFrameIn(toastLeft_);
    }
    ensureOverlay();
    refreshOverlay();
}

// The flag makes a second press harmless: each interstitial shown is answered as closed once.
void DesktopHost::closeInterstitial() {
    if (!interstitial_)
        return;
    interstitial_ = false;
    answer("InterstitialAd_Closed");
    refreshOverlay();
}

// The early way out of a video. It and update both test and clear video_, so one video ends either
// with this answer or with the reward, never with both.
void DesktopHost::closeVideo() {
    if (!video_)
        return;
    video_ = false;
    answer("Callback_File");
    refreshOverlay();
}

// The choice is only logged; the bridge gets no answer from this dialog.
void DesktopHost::closeRateDialog(bool rate) {
    if (!rateDialog_)
        return;
    rateDialog_ = false;
    engine::Log::info(rate ? "Host: the player chose to rate the game" : "Host: the player declined to rate");
    refreshOverlay();
}

// Each way through sets a toast and posts one answer, done or failed. It does not refresh the
// overlay itself: call does that after running the method.
void DesktopHost::sharePicture(const engine::Texture& picture) {
    const std::string data = options_.dataFolder.empty() ? engine::defaultDataFolder() : options_.dataFolder;
    const std::string folder =
        options_.picturesFolder.empty() ? DesktopShare::picturesFolder(data) : options_.picturesFolder;
    std::string why;
    const std::string path = DesktopShare::save(picture, folder, &why);
    // An empty path is how save reports failure. The last shared picture then keeps its earlier
    // value.
    if (path.empty()) {
        engine::Log::warning("Host: the shared picture was not saved: " + why);
        // The whole reason is in the log; the toast names the folder as the player knows it.
        toast_ = "Could not save the picture in " + shortFolderName(folder);
        toastLeft_ = options_.toastSeconds;
        answer("Callback_ShareFail");
        return;
    }
    engine::Log::info("Host: the shared picture is saved as " + path);
    lastSharedPicture_ = path;
    toast_ = "Picture saved to " + path;
    toastLeft_ = options_.toastSeconds;
    answer("Callback_ShareSuccess");
}

std::string DesktopHost::shortFolderName(const std::string& folder) {
    namespace fs = std::filesystem;
    // Normalising keeps a final separator, and the last name is then empty: "/srv/Pictures/" gives
    // "Pictures" only through the parent below. For "/" the parent has no name either, so the
    // folder is returned as given.
    std::string name = fs::path(folder).lexically_normal().filename().string();
    if (name.empty()) {
        // "/", or a path ending in a separator that normalising kept.
        const fs::path parent = fs::path(folder).lexically_normal().parent_path();
        name = parent.filename().empty() ? folder : parent.filename().string();
    }
    // Characters, not bytes: a UTF-8 sequence is never cut through.
    size_t count = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: "é", the bytes C3
        // A9, counts once.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            continue;
        if (++count > kShortNameLength) {
            // Here i is the first byte of the 25th character, so exactly 24 are kept. Spaces left
            // at the cut are dropped before the dots, and a name of 24 characters or fewer is
            // returned whole.
            name.resize(i);
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            return name + "...";
        }
    }
    return name;
}

// Opens one sink at most for the host's life. With analytics off it returns before the flag is
// set.
void DesktopHost::openAnalytics() {
    if (analyticsTried_ || !options_.analytics)
        return;
    analyticsTried_ = true;
    std::string folder = options_.dataFolder.empty() ? engine::defaultDataFolder() : options_.dataFolder;
    if (folder.empty()) // never the working folder: the sink keeps the events until it can be made
        folder = engine::dataFolderName();
    analytics_ = std::make_unique<AnalyticsSink>(folder);
}

// --- overlays ---

Node* DesktopHost::ensureOverlay() {
    // Needs a living engine; call and update both check for one before coming here.
    engine::Engine& e = engine::Engine::get();
    engine::World& world = e.world();
    // The weak handle is null before the first build and again if the root has been destroyed, and
    // in both cases the overlay is built anew.
    Node* root = overlay_.get();
    if (!root) {
        e.service<engine::EventSystem>();
        root = world.createRoot(kOverlayName);
        root->setAnchors({0, 0}, {1, 1});
        root->setSizeDelta({0, 0});
        world.dontDestroyOnLoad(root);
        root->setHostLayer(true); // the phone's own screens: not in a capture of the game
        overlay_ = root;
        buildOverlay(root);
        // The rebuilt countdown text is blank. Without forgetting the last number, setCountdown
        // could take it as already shown and leave the panel empty.
        countdownShown_ = -1;
    }
    // Scenes loaded later add their roots after ours: move back on top.
    const auto& roots = world.roots();
    // This runs each frame, so the root is moved and the engine marked dirty only when another
    // root has come after it. With four roots it goes to index 3.
    if (roots.empty() || roots.back().get() != root) {
        world.setRootIndex(root, static_cast<int>(roots.size()) - 1);
        e.markDirty();
    }
    return root;
}

// Builds all the panels at once, whatever is showing; refreshOverlay, which both callers of
// ensureOverlay run next, switches each on or off.
void DesktopHost::buildOverlay(Node* root) {
    // The listeners hold the host as a bare pointer, so each must test this weak copy of the token
    // before touching it.
    std::weak_ptr<const char> alive = life_;
    auto guarded = [this, alive](void (DesktopHost::*action)()) {
        return [this, alive, action] {
            if (!alive.expired())
                (this->*action)();
        };
    };

    // Banner: along the bottom edge, taking the taps that land on it.
    Node* banner = box(root, "Banner", {0, 0}, {1, 0}, {0, 100}, {0, 50});
    fill(banner, kBanner, true);
    label(stretch(banner, "Label"), "Banner ad", 32, kQuiet);
    bannerNode_ = banner;

    // Centred 400 up and 500 high, it spans 150 to 650 and so clears the banner below it.
    Node* rect = box(root, "RectAd", {0.5f, 0.f}, {0.5f, 0.f}, {600, 500}, {0, 400});
    fill(rect, kBanner, true);
    label(stretch(rect, "Label"), "Advertisement", 40, kQuiet);
    rectAdNode_ = rect;

    // Interstitial: over the whole game until closed.
    Node* inter = stretch(root, "Interstitial");
    // The scrim takes the pointer too, so a tap beside the card does not reach the game.
    fill(inter, kScrim, true);
    Node* interCard = box(inter, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {620, 760}, {0, 0});
    fill(interCard, kCard, true);
    label(box(interCard, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 200}, {0, 160}), "Interstitial ad", 48,
          kInk, true);
    button(interCard, "BtnClose", "Close", {0, -240}, kAccent, guarded(&DesktopHost::closeInterstitial));
    interstitialNode_ = inter;

    // Rewarded video: a countdown; closing before it ends forfeits the reward.
    Node* video = stretch(root, "RewardedVideo");
    fill(video, kScrim, true);
    Node* videoCard = box(video, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {620, 760}, {0, 0});
    fill(videoCard, kCard, true);
    label(box(videoCard, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 120}, {0, 240}), "Rewarded video", 48,
          kInk, true);
    // Left blank here and kept by weak handle for setCountdown to fill.
    countdownText_ =
        label(box(videoCard, "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 160}, {0, 60}), "", 40, kInk);
    label(box(videoCard, "Hint", {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 100}, {0, -80}),
          "Closing now forfeits the reward", 28, kQuiet);
    button(videoCard, "BtnClose", "Close", {0, -240}, kQuiet, guarded(&DesktopHost::closeVideo));
    videoNode_ = video;

    // Rating prompt: a small dialog.
    Node* rate = stretch(root, "RateApp");
    fill(rate, kScrim, true);
    Node* rateCard = box(rate, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {620, 440}, {0, 0});
    fill(rateCard, kCard, true);
    label(box(rateCard, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 160}, {0, 100}),
          "Enjoying the game?\nRate it!", 40, kInk, true);
    // These two listeners are written out because guarded takes only actions without arguments,
    // and closeRateDialog needs the choice.
    button(
        rateCard, "BtnRate", "Rate", {-140, -110}, kAccent,
        [this, alive] {
            if (!alive.expired())
                closeRateDialog(true);
        },
        250.f);
    // At 250 wide the buttons span -265 to -15 and 15 to 265. The default width of 300 would make
    // them overlap in the middle.
    button(
        rateCard, "BtnLater", "Later", {140, -110}, kQuiet,
        [this, alive] {
            if (!alive.expired())
                closeRateDialog(false);
        },
        250.f);
    rateNode_ = rate;

    // Toast: low on the screen, never in the way of the pointer.
    Node* toast = box(root, "Toast", {0.5f, 0.f}, {0.5f, 0.f}, {640, 110}, {0, 300});
    fill(toast, kToast, false);
    toastText_ = label(stretch(toast, "Label"), "", 32, Color::rgba8(255, 255, 255));
    toastNode_ = toast;
}

// Rounds up, so 4.3 s reads 5 and 0.2 s reads 1; 0 is never shown, because a video that reaches
// zero is no longer showing.
void DesktopHost::setCountdown() {
    int seconds = static_cast<int>(std::ceil(videoLeft_));
    // Sets the text only when the whole second changes, not on each frame.
    if (seconds == countdownShown_)
        return;
    countdownShown_ = seconds;
    if (engine::Text* t = countdownText_.get())
        t->setText("Reward in " + std::to_string(seconds) + " s");
}

// Derives what is visible from the host's flags and toast text alone, so callers change those
// first and then call this. Before the overlay is built it does nothing.
void DesktopHost::refreshOverlay() {
    if (!overlay_.get())
        return;
    // Touches a node only when its state differs, and skips one that has been destroyed.
    auto show = [](const engine::Weak<Node>& node, bool on) {
        if (Node* n = node.get(); n && n->activeSelf() != on)
            n->setActive(on);
    };
    // The ads' flags are recorded even with placeholders off, so the two getters, not the raw
    // flags, decide. The interstitial's flag needs no such test, as it is set only with
    // placeholders on.
    show(bannerNode_, bannerShown());
    show(rectAdNode_, rectAdShown());
    show(interstitialNode_, interstitial_);
    show(videoNode_, video_);
    show(rateNode_, rateDialog_);
    show(toastNode_, !toast_.empty());
    if (video_)
        setCountdown();
    // An expired toast keeps its old text on the hidden node until the next one replaces it.
    if (engine::Text* t = toastText_.get(); t && t->text() != toast_ && !toast_.empty())
        t->setText(toast_);
}
