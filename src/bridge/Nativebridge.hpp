// Nativebridge: the game's end of the link to the host app. Outbound it calls host methods by
// name; inbound the host's answers arrive as messages to the root node "Nativebridge" and are
// delivered on the main thread by this component's method table. It also keeps the
// rewarded-video callbacks between request and answer, throttles interstitials on engine time,
// keeps the device strings the host supplies and runs the event upload.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "engine/platform/Host.hpp"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Nativebridge : public engine::ComponentOf<Nativebridge> {
public:
    static constexpr const char* kClassName = "Nativebridge";
    // The name of the persistent root node that host messages are addressed to.
    static constexpr const char* kObjectName = "Nativebridge";

    using rewardCallback_Delegate = std::function<void()>;
    // Gives the host the engine currently talks to (on a phone: the player class whose static
    // field holds the current activity).
    using HostAccessor = engine::Host& (*)();

    // The address lookup's answer. Each property is taken from the string member of the same
    // name; missing members (and members that are not strings) leave it empty.
    struct Root {
        std::string ip, pro, proCode, city, cityCode, region, regionCode, addr, regionNames, err;

        // nullopt (with the reason in `error`) when the text is not a JSON object.
        static std::optional<Root> parse(const std::string& text, std::string* error = nullptr);
    };

    Nativebridge() = default;
    // The progress store's toasts are shown through the bridge (BridgeManager::initAds): when the
    // bridge goes they go with it, and a store in trouble later tells the next bridge instead.
    ~Nativebridge() override;

    // The single bridge, created on first use on its own persistent root node.
    static Nativebridge* Instance();

    // Binds the bridge to the current host; calling it again binds again.
    void Init();
    bool isBound() const { return currentActivity != nullptr; }

    // --- outbound ---
    void ShowBanner(bool show);
    void ShowRectAd(bool show);
    void ShowInterstitialAd();
    void ShowRewardedVideoAd();
    void ShowTips(const std::string& msg);
    void ShowVib();
    void ShowRateApp();
    void reportAnalytics(const std::string& eventName, const std::string& page, const std::string& type);
    void TJEvent(const std::string& eve, int value);
    void GameExit();
    // Asks the host to share a picture; it answers with Callback_ShareSuccess or _ShareFail.
    void ShareImage(engine::HostPicture picture);

    // --- inbound (also called from inside the bridge) ---
    void InterstitialAd_Closed();
    void Callback_RewardAd();
    void Callback_File();
    void Callback_Error();
    // The share asked for by ShareImage was done, or failed; each runs its stored callback once.
    void Callback_ShareSuccess();
    void Callback_ShareFail();
    void initIDFA(const std::string& idfa);
    void initUA(const std::string& ua);
    void initDevice(const std::string& device);
    void ShowFullAd() {}
    void postKSApi() {}

    // Starts one run of the event upload on this object: a lookup POST to `lookupUrl`, then the
    // upload POST. Nothing in the game starts it; the app decides when.
    void startEventUpload(const std::string& lookupUrl);

    // A message the host sent before Init that is not an answer: delivered by Init.
    void keepUntilBound(const std::string& method, const std::string& text);

    const std::string& idfa() const { return _idfa; }
    const std::string& ua() const { return _ua; }
    const std::string& device() const { return _device; }

    const engine::MethodTable& methods() const override;
    void fields(engine::FieldVisitor& v) override;

    HostAccessor ajc = nullptr;
    // Target of every outbound call; set by Init. The host must stay installed while bound: a
    // host replaced after Init is noticed and not called (Init binds the new one).
    engine::Host* currentActivity = nullptr;
    rewardCallback_Delegate rewardCallback;
    rewardCallback_Delegate rewardFile;
    rewardCallback_Delegate rewardError;
    rewardCallback_Delegate shareSuccess;
    rewardCallback_Delegate shareFail;
    float timeInterival_InterstitialAd = 30.f;
    float timer_InterstitialAd = -30.f;

private:
    engine::Routine PostRequest(std::string url);
    static std::string uploadQuery(const std::string& eventType, const std::string& idfa,
                                   const std::string& ip, const std::string& ua, const std::string& model);
    // The host to call, or null (with a log line) when unbound or the host has been replaced.
    engine::Host* host(const char* method) const;
    void callHost(const char* method, const std::vector<engine::HostArg>& args) const;

    static engine::Weak<Nativebridge> nativebridge;
    static std::mutex syncObject;

    bool HaveAD = true;
    std::string _idfa;
    std::string _ua;
    std::string _device;
    static constexpr size_t kMaxKeptMessages = 32;
    std::vector<std::pair<std::string, std::string>> _keptMessages; // method, text
};
