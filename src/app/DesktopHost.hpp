// DesktopHost: plays the phone app's part on a desktop. It answers the bridge's host calls with
// placeholders drawn above the game (banner, interstitial, rewarded video, rating prompt,
// toasts), saves shared pictures, logs vibration, quits on GameExit and records analytics; its
// answers go back to the bridge as inbound messages, delivered on a later frame as a phone's
// would be.
//
// Install it before the bridge is bound:
//   DesktopHostOptions options;            // or options.consume(argv[i]) for each switch
//   engine::setCurrentHost(std::make_unique<DesktopHost>(options));
#pragma once

#include "app/AnalyticsSink.hpp"
#include "app/DesktopHostOptions.hpp"
#include "engine/core/Types.hpp"
#include "engine/platform/Host.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class Text;
struct Texture;
} // namespace engine

class DesktopHost : public engine::Host {
public:
    // The host's own persistent root node, kept last among the roots so that it draws above the
    // game and takes the pointer first.
    static constexpr const char* kOverlayName = "DesktopHostOverlay";
    // Where answers are addressed.
    static constexpr const char* kBridgeObject = engine::HostInbox::kBridgeObject;

    explicit DesktopHost(DesktopHostOptions options = {});
    ~DesktopHost() override;

    bool call(const std::string& method, const std::vector<engine::HostArg>& args) override;
    void update(float deltaSeconds) override;

    // What is showing now.
    // What shows on screen: an ad's stand-in only with the placeholders switched on.
    bool bannerShown() const { return banner_ && options_.adPlaceholders; }
    bool rectAdShown() const { return rectAd_ && options_.adPlaceholders; }
    bool interstitialShown() const { return interstitial_; }
    bool videoShown() const { return video_; }
    float videoSecondsLeft() const { return videoLeft_; }
    bool rateDialogShown() const { return rateDialog_; }
    // The toast on screen, empty when none.
    const std::string& toast() const { return toast_; }

    // The overlay root (null until the engine's first frame with this host, or the first call).
    engine::Node* overlay() const { return overlay_.get(); }
    // The analytics sink, opened by the first analytics call; null when analytics are off.
    AnalyticsSink* analytics() const { return analytics_.get(); }
    const DesktopHostOptions& options() const { return options_; }

    // The file the last shared picture went to; empty before the first.
    const std::string& lastSharedPicture() const { return lastSharedPicture_; }

    // A folder as a toast names it: its last name only, cut to kShortNameLength characters
    // ("..." after them), so the message fits its box whatever the path.
    static constexpr size_t kShortNameLength = 24;
    static std::string shortFolderName(const std::string& folder);

    // What the overlays' buttons do.
    void closeInterstitial();
    void closeVideo(); // before the end: the video failed
    void closeRateDialog(bool rate);

private:
    void answer(const char* method, std::string text = {});
    engine::Node* ensureOverlay();
    void buildOverlay(engine::Node* root);
    void refreshOverlay();
    void setCountdown();
    void openAnalytics();
    // Saves a shared picture in the pictures folder and answers the share done, or failed.
    void sharePicture(const engine::Texture& picture);

    DesktopHostOptions options_;
    bool banner_ = false, rectAd_ = false, interstitial_ = false, video_ = false, rateDialog_ = false;
    float videoLeft_ = 0.f;
    std::string toast_;
    float toastLeft_ = 0.f;
    bool deviceSent_ = false;
    bool analyticsTried_ = false;
    std::unique_ptr<AnalyticsSink> analytics_;
    std::string lastSharedPicture_;

    engine::Weak<engine::Node> overlay_;
    engine::Weak<engine::Node> bannerNode_, rectAdNode_, interstitialNode_, videoNode_, rateNode_, toastNode_;
    engine::Weak<engine::Text> countdownText_, toastText_;
    int countdownShown_ = -1;
    // Button listeners check it, so that a click after the host is gone does nothing.
    engine::LifeToken life_ = engine::makeLifeToken();
};
