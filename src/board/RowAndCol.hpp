// RowAndCol: one board cell; row 0 is the top row, column 0 the left column.
#pragma once

#include <cstdint>

struct RowAndCol {
    std::int32_t row = 0;
    std::int32_t col = 0;

    static RowAndCol make(std::int32_t r, std::int32_t c) { return RowAndCol{r, c}; }

    friend bool operator==(const RowAndCol&, const RowAndCol&) = default;
};
