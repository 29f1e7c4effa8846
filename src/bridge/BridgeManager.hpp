// BridgeManager: the one door through which game code asks the host for advertisements, toasts,
// vibration, the rating prompt and analytics. Static operations only; each one (but initAds)
// does nothing while Common::NO_AD is set.
#pragma once

#include "engine/core/Component.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {
struct Texture;
}

class BridgeManager : public engine::ComponentOf<BridgeManager> {
public:
    static constexpr const char* kClassName = "BridgeManager";

    using rewardCallback_Delegate = std::function<void()>;
    using EventCallBack = std::function<void()>;

    // What the player is told, once, when progress cannot be saved right now.
    static constexpr const char* kCannotSaveToast = "Progress cannot be saved right now";
    // What the player is told, once, when the saved progress was damaged and what could be read
    // of it was kept: "Saved progress was damaged; kept 27 values".
    static std::string damagedProgressToast(std::size_t kept);

    // Creates the bridge object if needed and binds it to the host, and from then on lets the
    // progress store tell the player through a toast when it cannot save or found its file
    // damaged. Called first at start-up.
    static void initAds();
    static void showBannerAd(bool show);
    // Dropped by the bridge within 30 s of engine time of the last interstitial mark.
    static void showInterstitialAd();
    // Stores the three callbacks (empty ones too) and asks the host for a video. The reward is
    // paid only inside `rewardCallback`, which runs on a later frame once the host reports the
    // video watched; with NO_AD it runs at once instead.
    static void showRewardedVideoAd(rewardCallback_Delegate rewardCallback,
                                    rewardCallback_Delegate rewardFile = {},
                                    rewardCallback_Delegate rewardError = {});
    static void showToast(const std::string& msg);
    // The host has one short vibration; both arguments are ignored.
    static void vibrate(bool islong, int time);
    static void startRecord() {}
    static void stopRecord() {}
    // Hands `picture` to the host's share service. `successCallback` runs once on a later frame
    // when the host reports the picture shared, `failCallback` (if any) when it reports a
    // failure; a host without the service never answers. Without a picture nothing is asked.
    static void shareRecord(EventCallBack successCallback, EventCallBack failCallback,
                            std::shared_ptr<const engine::Texture> picture = {});
    // Logs "-------reportEvent-------->>name,location,type" and hands the event to the host.
    static void reportEvent(const std::string& eventName, const std::string& location,
                            const std::string& type);
    static void ShowRateApp();
};
