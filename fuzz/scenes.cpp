// fuzz_scenes: the readers of scene content on any bytes: a scene file, a template file, a sheet
// description and a material file, each built from the same text against the shipped assets and
// every component class of the game. Each must build or refuse with a reason, never abort.
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/resources/SceneLoader.hpp"
#include "engine/resources/SheetLayout.hpp"
#include "screens/RegisterScreensComponents.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool ready = [] {
    engine::Log::setPrinting(false);
    const char* assets = std::getenv("GAME_ASSETS_DIR");
    engine::Resources::setRoot(assets && *assets ? assets : GAME_SOURCE_DIR "/assets");
    registerScreensComponents();
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    check(ready);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using Kind = engine::SceneLoader::FileKind;
    for (Kind kind : {Kind::Scene, Kind::Template}) {
        engine::LoadResult built = engine::SceneLoader::parse(text, "fuzz.json", kind);
        check(built.ok() != built.roots.empty() || (built.ok() && kind == Kind::Scene));
    }
    std::string error;
    if (auto document = engine::SceneLoader::parseJson(text, "fuzz.json", error)) {
        std::string why;
        if (auto rects = engine::SheetLayout::parse(*document, 700, 710, why)) {
            for (const engine::Rect& r : *rects)
                check(r.x >= 0 && r.y >= 0 && r.x + r.width <= 700 && r.y + r.height <= 710);
        } else {
            check(!why.empty());
        }
        error.clear();
        if (!engine::SceneLoader::materialFromJson(*document, error))
            check(!error.empty());
    } else {
        check(!error.empty());
    }
    return 0;
}
