// Http's form encoding, the same for every transport.
#include "engine/platform/Http.hpp"

namespace engine {

std::string Http::encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // '~' is encoded too: the game's upload peer expects only letters, digits, '-', '.' and
        // '_' unchanged, and every server decodes %7E the same.
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::string Http::form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        out += encode(name);
        out += '=';
        out += encode(value);
    }
    return out;
}

} // namespace engine
