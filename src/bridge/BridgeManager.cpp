// BridgeManager: forwards to the bridge object unless advertisements are switched off.
#include "bridge/BridgeManager.hpp"

#include "bridge/Nativebridge.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "progress/Common.hpp"

#include <utility>

void BridgeManager::initAds() {
    Nativebridge::Instance()->Init();
    // From here on the host can show a toast: a progress store that cannot write (a full disk,
    // a read-only folder) says so once, now if it already could not, and one that had to set a
    // damaged file aside says how much of it was kept.
    engine::Prefs::setTroubleHandler([] { showToast(kCannotSaveToast); });
    engine::Prefs::setDamageHandler([](std::size_t kept) { showToast(damagedProgressToast(kept)); });
}

std::string BridgeManager::damagedProgressToast(std::size_t kept) {
    if (kept == 0)
        return "Saved progress was damaged and is lost";
    return "Saved progress was damaged; kept " + std::to_string(kept) + (kept == 1 ? " value" : " values");
}

void BridgeManager::showBannerAd(bool show) {
    if (Common::NO_AD)
        return;
    Nativebridge::Instance()->ShowBanner(show);
}

void BridgeManager::showInterstitialAd() {
    if (Common::NO_AD)
        return;
    Nativebridge::Instance()->ShowInterstitialAd();
}

void BridgeManager::showRewardedVideoAd(rewardCallback_Delegate rewardCallback,
                                        rewardCallback_Delegate rewardFile,
                                        rewardCallback_Delegate rewardError) {
    if (Common::NO_AD) {
        // The reward runs inside this call, before the caller continues; the other two callbacks
        // are discarded.
        if (rewardCallback)
            rewardCallback();
        return;
    }
    Nativebridge* bridge = Nativebridge::Instance();
    // Stored before the request, since a bridge with HaveAD off pays the reward inside
    // ShowRewardedVideoAd. A second request made before an answer replaces these callbacks.
    bridge->rewardCallback = std::move(rewardCallback);
    bridge->rewardFile = std::move(rewardFile);
    bridge->rewardError = std::move(rewardError);
    bridge->ShowRewardedVideoAd();
}

void BridgeManager::showToast(const std::string& msg) {
    if (Common::NO_AD)
        return;
    Nativebridge::Instance()->ShowTips(msg);
}

void BridgeManager::vibrate(bool islong, int time) {
    (void)islong;
    (void)time;
    if (Common::NO_AD)
        return;
    Nativebridge::Instance()->ShowVib();
}

void BridgeManager::shareRecord(EventCallBack successCallback, EventCallBack failCallback,
                                std::shared_ptr<const engine::Texture> picture) {
    if (Common::NO_AD)
        return;
    // Neither callback runs on this path, so a caller must not wait for one.
    if (!picture) {
        engine::Log::info("BridgeManager: no picture to share");
        return;
    }
    Nativebridge* bridge = Nativebridge::Instance();
    bridge->shareSuccess = std::move(successCallback);
    bridge->shareFail = std::move(failCallback);
    bridge->ShareImage(std::move(picture));
}

void BridgeManager::reportEvent(const std::string& eventName, const std::string& location,
                                const std::string& type) {
    if (Common::NO_AD)
        return;
    engine::Log::debug("-------reportEvent-------->>" + eventName + "," + location + "," + type);
    // The bridge makes two host calls from this: location "DailyChallenge_startgame" with type "0"
    // also goes out as "DailyChallenge_startgame-0" with value 1.
    Nativebridge::Instance()->reportAnalytics(eventName, location, type);
}

void BridgeManager::ShowRateApp() {
    if (Common::NO_AD)
        return;
    Nativebridge::Instance()->ShowRateApp();
}
