// Nativebridge: outbound host calls, inbound callbacks, the interstitial throttle and the
// two-step event upload.
#include "bridge/Nativebridge.hpp"

#include "bridge/EventParams.hpp"
#include "bridge/UploadEndpoint.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/Prefs.hpp"

#include <nlohmann/json.hpp>

#include <utility>

engine::Weak<Nativebridge> Nativebridge::nativebridge;
std::mutex Nativebridge::syncObject;

namespace {

float engineTime() {
    return static_cast<float>(engine::Time::time());
}

// The device strings come from the host and end up in an upload's address: a broken host's
// endless text is cut to a size no real identifier, user agent or model name reaches.
constexpr size_t kMaxDeviceText = 1024;

std::string deviceText(const char* method, const std::string& text) {
    if (text.size() <= kMaxDeviceText)
        return text;
    engine::Log::warning(std::string("Nativebridge: ") + method + " text of " + std::to_string(text.size()) +
                         " bytes cut to " + std::to_string(kMaxDeviceText));
    return text.substr(0, kMaxDeviceText);
}

// Inbound entries go through here. An answer (to an advertisement or a video) that reaches a
// bridge not yet bound to a host cannot answer anything the bridge asked, so it is logged and
// dropped; anything else the host says on its own (the device strings) is kept until Init.
template <class F> engine::MethodTable::Entry inbound(std::string name, bool answer, F body) {
    return {name, [name, answer, body](engine::Component& c, const std::string& argument) {
                auto& bridge = static_cast<Nativebridge&>(c);
                if (bridge.isBound()) {
                    body(bridge, argument);
                } else if (answer) {
                    engine::Log::warning("Nativebridge: host message " + name + " before Init, dropped");
                } else {
                    bridge.keepUntilBound(name, argument);
                }
            }};
}

} // namespace

Nativebridge::~Nativebridge() {
    // Only the single bridge takes them along, not another copy of the component.
    if (!nativebridge || nativebridge.get() == this) {
        engine::Prefs::setTroubleHandler(nullptr);
        engine::Prefs::setDamageHandler(nullptr);
    }
}

Nativebridge* Nativebridge::Instance() {
    if (Nativebridge* existing = nativebridge.get())
        return existing;
    std::lock_guard lock(syncObject);
    if (Nativebridge* existing = nativebridge.get())
        return existing;
    engine::World& world = engine::Engine::get().world();
    engine::Node* node = world.createRoot(kObjectName);
    auto* bridge = node->addComponent<Nativebridge>();
    world.dontDestroyOnLoad(node);
    nativebridge = bridge;
    return bridge;
}

void Nativebridge::Init() {
    ajc = &engine::currentHost;
    currentActivity = &ajc();
    for (const auto& [method, text] : std::exchange(_keptMessages, {}))
        if (const engine::MethodTable::Entry* entry = methods().find(method))
            entry->invoke(*this, text);
}

void Nativebridge::keepUntilBound(const std::string& method, const std::string& text) {
    // A host that talks endlessly before start-up binds the bridge keeps only its first words.
    if (_keptMessages.size() >= kMaxKeptMessages) {
        engine::Log::warning("Nativebridge: host message " + method + " before Init, too many kept, dropped");
        return;
    }
    _keptMessages.emplace_back(method, text);
}

const engine::MethodTable& Nativebridge::methods() const {
    using Self = Nativebridge;
    static const engine::MethodTable table{
        &Component::methods(),
        {
            inbound("InterstitialAd_Closed", true,
                    [](Self& b, const std::string&) { b.InterstitialAd_Closed(); }),
            inbound("Callback_RewardAd", true, [](Self& b, const std::string&) { b.Callback_RewardAd(); }),
            inbound("Callback_File", true, [](Self& b, const std::string&) { b.Callback_File(); }),
            inbound("Callback_Error", true, [](Self& b, const std::string&) { b.Callback_Error(); }),
            inbound("Callback_ShareSuccess", true,
                    [](Self& b, const std::string&) { b.Callback_ShareSuccess(); }),
            inbound("Callback_ShareFail", true, [](Self& b, const std::string&) { b.Callback_ShareFail(); }),
            inbound("initIDFA", false, [](Self& b, const std::string& text) { b.initIDFA(text); }),
            inbound("initUA", false, [](Self& b, const std::string& text) { b.initUA(text); }),
            inbound("initDevice", false, [](Self& b, const std::string& text) { b.initDevice(text); }),
            inbound("ShowFullAd", false, [](Self& b, const std::string&) { b.ShowFullAd(); }),
            inbound("postKSApi", false, [](Self& b, const std::string&) { b.postKSApi(); }),
        }};
    return table;
}

void Nativebridge::fields(engine::FieldVisitor& v) {
    v.field("timeInterival_InterstitialAd", timeInterival_InterstitialAd);
    v.field("timer_InterstitialAd", timer_InterstitialAd);
}

engine::Host* Nativebridge::host(const char* method) const {
    if (!currentActivity) {
        engine::Log::warning(std::string("Nativebridge: ") + method + " before Init, not sent");
        return nullptr;
    }
    // Only the address is compared: a host replaced since Init is not called through a stale
    // pointer.
    engine::Host& now = ajc ? ajc() : engine::currentHost();
    if (&now != currentActivity) {
        engine::Log::error(std::string("Nativebridge: the host changed since Init, ") + method + " not sent");
        return nullptr;
    }
    return currentActivity;
}

void Nativebridge::callHost(const char* method, const std::vector<engine::HostArg>& args) const {
    if (engine::Host* h = host(method))
        h->call(method, args);
}

// --- outbound ---

void Nativebridge::ShowBanner(bool show) {
    if (!HaveAD)
        return;
    callHost("showBannerAd", {show});
}

void Nativebridge::ShowRectAd(bool show) {
    callHost("showRectAd", {show});
}

void Nativebridge::ShowInterstitialAd() {
    if (!HaveAD)
        return;
    float now = engineTime();
    if (timeInterival_InterstitialAd > now - timer_InterstitialAd)
        return; // dropped, not queued
    // The mark is taken before the host is asked, so a host that never reports the close still
    // spaces the requests.
    InterstitialAd_Closed();
    callHost("showInterstitialAd", {});
}

void Nativebridge::ShowRewardedVideoAd() {
    if (!HaveAD) {
        Callback_RewardAd();
        return;
    }
    callHost("showRewardedVideoAd", {});
}

void Nativebridge::ShowTips(const std::string& msg) {
    callHost("showTips", {msg});
}

void Nativebridge::ShowVib() {
    callHost("vibrateShort", {});
}

void Nativebridge::ShowRateApp() {
    if (!HaveAD)
        return;
    callHost("ShowRateApp", {});
}

void Nativebridge::reportAnalytics(const std::string& eventName, const std::string& page,
                                   const std::string& type) {
    callHost("postMessage", {eventName, EventParams(page, type).toJson()});
    callHost("TJ_Event", {page + "-" + type, 1});
}

void Nativebridge::TJEvent(const std::string& eve, int value) {
    callHost("TJ_Event", {eve, value});
}

void Nativebridge::GameExit() {
    callHost("GameExit", {});
}

void Nativebridge::ShareImage(engine::HostPicture picture) {
    callHost("shareImage", {std::move(picture)});
}

// --- inbound ---

void Nativebridge::InterstitialAd_Closed() {
    timer_InterstitialAd = engineTime();
}

// Each slot is emptied before its callback runs, so a callback that asks for the next video
// keeps the callbacks it stores for that one.
void Nativebridge::Callback_RewardAd() {
    timer_InterstitialAd = engineTime();
    if (auto callback = std::exchange(rewardCallback, nullptr))
        callback();
}

void Nativebridge::Callback_File() {
    if (auto callback = std::exchange(rewardFile, nullptr))
        callback();
}

void Nativebridge::Callback_Error() {
    if (auto callback = std::exchange(rewardError, nullptr))
        callback();
}

// A share has one answer: whichever comes first clears both slots.
void Nativebridge::Callback_ShareSuccess() {
    auto callback = std::exchange(shareSuccess, nullptr);
    shareFail = nullptr;
    if (callback)
        callback();
}

void Nativebridge::Callback_ShareFail() {
    auto callback = std::exchange(shareFail, nullptr);
    shareSuccess = nullptr;
    if (callback)
        callback();
}

void Nativebridge::initIDFA(const std::string& idfa) {
    _idfa = deviceText("initIDFA", idfa);
    engine::Log::debug("------initIDFA--------_>>" + _idfa);
}

void Nativebridge::initUA(const std::string& ua) {
    _ua = deviceText("initUA", ua);
}

void Nativebridge::initDevice(const std::string& device) {
    _device = deviceText("initDevice", device);
}

// --- event upload ---

std::optional<Nativebridge::Root> Nativebridge::Root::parse(const std::string& text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Root> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        return fail(text.empty() ? "empty answer" : "answer is not JSON");
    if (!document.is_object())
        return fail("answer is not a JSON object");
    Root root;
    auto take = [&](const char* name, std::string& into) {
        auto it = document.find(name);
        if (it != document.end() && it->is_string())
            into = it->get<std::string>();
    };
    take("ip", root.ip);
    take("pro", root.pro);
    take("proCode", root.proCode);
    take("city", root.city);
    take("cityCode", root.cityCode);
    take("region", root.region);
    take("regionCode", root.regionCode);
    take("addr", root.addr);
    take("regionNames", root.regionNames);
    take("err", root.err);
    return root;
}

std::string Nativebridge::uploadQuery(const std::string& eventType, const std::string& idfa,
                                      const std::string& ip, const std::string& ua,
                                      const std::string& model) {
    return engine::Http::form({{"event_type", eventType},
                               {"idfa", idfa},
                               {"ip", ip},
                               {"ua", ua},
                               {"model", model},
                               {"gameKey", "Merrowquint_IOS"}});
}

void Nativebridge::startEventUpload(const std::string& lookupUrl) {
    startCoroutine(PostRequest(lookupUrl));
}

engine::Routine Nativebridge::PostRequest(std::string url) {
    using engine::Log;
    // Everything a run needs is copied now: a host update during the run does not change it.
    const std::string form = engine::Http::form({{"ip", "ddd"}});
    const std::string eventType = "1";
    const std::string idfa = _idfa;
    const std::string ua = _ua;
    const std::string device = _device;

    // The requests are held only by this frame, so a run that is abandoned releases them.
    std::shared_ptr<engine::HttpRequest> lookup =
        engine::Http::postForm(url, form, UploadEndpoint::requestOptions());
    Log::debug("------PostRequest----11---_>>111");
    // The wait captures a plain pointer: GCC 12 destroys a lambda temporary inside a co_await
    // expression twice, which a captured shared_ptr does not survive. The frame keeps the request.
    engine::HttpRequest* lookupRequest = lookup.get();
    co_await engine::until([lookupRequest] { return lookupRequest->done(); });

    const engine::HttpResult& answer = lookup->result();
    if (answer.ok)
        Log::debug("Success Url");
    else
        Log::error(answer.error.empty() ? "HTTP status " + std::to_string(answer.status) : answer.error);

    std::string parseError;
    std::optional<Root> root = Root::parse(answer.body, &parseError);
    if (!root) {
        Log::error("------PostRequest: lookup answer rejected: " + parseError);
        co_return;
    }
    Log::debug("-----PostRequest----22-->>" + root->ip);

    std::string uploadUrl = UploadEndpoint::url(uploadQuery(eventType, idfa, root->ip, ua, device));
    Log::debug("-------PostRequest--33-->>" + uploadUrl);
    lookup.reset();

    std::shared_ptr<engine::HttpRequest> upload =
        engine::Http::postForm(uploadUrl, form, UploadEndpoint::requestOptions());
    Log::debug("------PostRequest---44----_>>222:");
    engine::HttpRequest* uploadRequest = upload.get();
    co_await engine::until([uploadRequest] { return uploadRequest->done(); });

    const engine::HttpResult& uploaded = upload->result();
    if (uploaded.ok) {
        Log::debug("------PostRequest---55----_>>222:" + uploaded.body);
        Log::debug("Success Url");
    } else {
        Log::error(uploaded.error.empty() ? "HTTP status " + std::to_string(uploaded.status)
                                          : uploaded.error);
    }
}
