// BoolArrayStore: boolean lists kept in the preference store as one text, the elements written
// "True" or "False" and joined by "|" (three elements: False|True|False).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class BoolArrayStore {
public:
    BoolArrayStore() = delete;

    // Stores `list` under `key`; false, and nothing stored, for an empty list or when the store
    // refused the write (logged here with the key).
    static bool write(std::string_view key, const std::vector<bool>& list);
    // The stored list, or an empty list when the key is absent.
    static std::vector<bool> read(std::string_view key);
    // The stored list whatever its length when the key is present; otherwise `defaultSize`
    // copies of `defaultValue` (nothing is stored).
    static std::vector<bool> read(std::string_view key, bool defaultValue, int defaultSize);

    // The text form and back. A piece other than "True" or "False" (letter case ignored) reads as
    // false and is reported in `badPieces` (their count).
    static std::string encode(const std::vector<bool>& list);
    static std::vector<bool> decode(std::string_view text, int* badPieces = nullptr);
};
