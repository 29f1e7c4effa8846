// JsonValues: strict readers for the plain values of scene files.
#include "engine/resources/JsonValues.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace engine::json_values {

namespace {

// Joins the shape a reader wanted to what describe() makes of the value found, so readInt given
// `true` returns "expected an integer, got true".
std::string expected(const char* what, const nlohmann::json& j) {
    return std::string("expected ") + what + ", got " + describe(j);
}

// Numbers only: booleans are not numbers here, so `true` for a float is reported.
bool isNumber(const nlohmann::json& j) {
    return j.is_number();
}

// Fills `out` element by element, so a failure part way leaves earlier elements written; callers
// pass a local array and copy it on success. Slots past the array's length are not touched, which
// is how readVec3 and readColor supply a default for an optional last number.
std::string readNumbers(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount,
                        const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        return expected(what, j);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!isNumber(j[i]))
            return expected(what, j);
        double v = j[i].get<double>();
        if (!std::isfinite(v))
            return expected(what, j);
        out[i] = static_cast<float>(v);
    }
    return {};
}

// The digit's value from 0 to 15 in either letter case, or -1 for anything else, which readColor
// tests before combining two digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string describe(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return j.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string: {
        std::string s = j.get<std::string>();
        // Long strings are cut to their first 40 bytes to keep an error message on one readable
        // line.
        if (s.size() > 40)
            s = s.substr(0, 40) + "...";
        return "string \"" + s + "\"";
    }
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "number " + j.dump();
    case nlohmann::json::value_t::array:
        return "array of " + std::to_string(j.size());
    case nlohmann::json::value_t::object:
        return "object";
    default:
        return "value";
    }
}

std::string readBool(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean())
        return expected("true or false", j);
    out = j.get<bool>();
    return {};
}

std::string readInt(const nlohmann::json& j, int& out) {
    // A number written with a fraction is a float to the JSON library, so 3.0 is refused here
    // although its value is whole.
    if (j.is_number_integer()) {
        // number_unsigned is an integer too; both are read through the widest signed type.
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
            return expected("an integer in the 32-bit range", j);
        // The unsigned test above has to come first: 18446744073709551615 converted to a signed
        // 64-bit value would turn into -1 and pass this range check.
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return expected("an integer in the 32-bit range", j);
        out = static_cast<int>(v);
        return {};
    }
    return expected("an integer", j);
}

std::string readFloat(const nlohmann::json& j, float& out) {
    if (!isNumber(j))
        return expected("a number", j);
    double v = j.get<double>();
    // The range is checked while the value is still a double. 1e39 is finite there but beyond the
    // largest float (about 3.4e38), so the cast below could not represent it.
    if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max())
        return expected("a finite number", j);
    out = static_cast<float>(v);
    return {};
}

std::string readString(const nlohmann::json& j, std::string& out) {
    if (!j.is_string())
        return expected("a string", j);
    out = j.get<std::string>();
    return {};
}

std::string readVec2(const nlohmann::json& j, Vec2& out) {
    float v[2];
    if (auto e = readNumbers(j, v, 2, 2, "[x, y]"); !e.empty())
        return e;
    out = {v[0], v[1]};
    return {};
}

std::string readVec3(const nlohmann::json& j, Vec3& out) {
    // The third slot keeps its 0 when two numbers are given: [4, 5] becomes (4, 5, 0).
    float v[3] = {0.f, 0.f, 0.f};
    if (auto e = readNumbers(j, v, 2, 3, "[x, y, z]"); !e.empty())
        return e;
    out = {v[0], v[1], v[2]};
    return {};
}

std::string readColor(const nlohmann::json& j, Color& out) {
    const char* what = "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] in 0..1";
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // '#' with six or eight digits makes 7 or 9 characters; the short form "#fff" is refused.
        // The length is tested before s[0] is read, so an empty string is handled too.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return expected(what, j);
        // Alpha starts at 255, so a six-digit colour is opaque.
        int bytes[4] = {0, 0, 0, 255};
        // Each step reads the digit pair at i + 1 and i + 2, past the '#'. With 7 characters i
        // takes 0, 2 and 4; with 9 it also takes 6, which fills alpha. "#ff8000" gives 255, 128,
        // 0, 255.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0)
                return expected(what, j);
            bytes[i / 2] = hi * 16 + lo;
        }
        out = Color::rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
        return {};
    }
    // With three channels the fourth stays 1, which is opaque and also passes the range check
    // below.
    float v[4] = {1.f, 1.f, 1.f, 1.f};
    if (auto e = readNumbers(j, v, 3, 4, what); !e.empty())
        return e;
    // 0..255 channels written by mistake would all read as white; they are refused instead.
    for (float c : v)
        if (c < 0.f || c > 1.f)
            return expected(what, j);
    out = {v[0], v[1], v[2], v[3]};
    return {};
}

} // namespace engine::json_values
