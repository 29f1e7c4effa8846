// BoolArrayStore: the "True|False|..." text form of boolean lists in the preference store.
#include "progress/BoolArrayStore.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string BoolArrayStore::encode(const std::vector<bool>& list) {
    std::string text;
    text.reserve(list.size() * 6);
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += '|';
        text += list[i] ? "True" : "False";
    }
    return text;
}

std::vector<bool> BoolArrayStore::decode(std::string_view text, int* badPieces) {
    std::vector<bool> list;
    int bad = 0;
    size_t begin = 0;
    // Every "|" ends a piece, so n separators always give n + 1 elements (an empty text is one
    // unreadable piece, as it would be for any splitter).
    while (true) {
        size_t end = text.find('|', begin);
        std::string_view piece =
            text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        if (equalsIgnoringCase(piece, "true")) {
            list.push_back(true);
        } else {
            if (!equalsIgnoringCase(piece, "false"))
                ++bad;
            list.push_back(false);
        }
        if (end == std::string_view::npos)
            break;
        begin = end + 1;
    }
    if (badPieces)
        *badPieces = bad;
    return list;
}

bool BoolArrayStore::write(std::string_view key, const std::vector<bool>& list) {
    if (list.empty())
        return false;
    if (engine::Prefs::instance().setString(key, encode(list)))
        return true;
    engine::Log::error("BoolArrayStore: \"" + std::string(key) + "\" was not saved");
    return false;
}

namespace {

// Handed to the store as the fallback so that one read tells an absent key from a stored list;
// no list is ever written as this text.
constexpr std::string_view kAbsent = "\x01"
                                     "absent";

std::optional<std::vector<bool>> readStored(std::string_view key) {
    const std::string text = engine::Prefs::instance().getString(key, kAbsent);
    if (text == kAbsent)
        return std::nullopt;
    int bad = 0;
    std::vector<bool> list = BoolArrayStore::decode(text, &bad);
    if (bad > 0)
        engine::Log::warning("BoolArrayStore: \"" + std::string(key) + "\" holds " + std::to_string(bad) +
                             " piece(s) that are neither True nor False; read as False");
    return list;
}

} // namespace

std::vector<bool> BoolArrayStore::read(std::string_view key) {
    return readStored(key).value_or(std::vector<bool>{});
}

std::vector<bool> BoolArrayStore::read(std::string_view key, bool defaultValue, int defaultSize) {
    if (auto stored = readStored(key))
        return std::move(*stored);
    return std::vector<bool>(static_cast<size_t>(std::max(defaultSize, 0)), defaultValue);
}
