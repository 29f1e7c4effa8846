// DatabaseSalvage: the rows of a damaged SQLite file, read page by page past the damage.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// One column of a salvaged row: NULL, an integer, a real, a text or a blob (as bytes).
struct SalvagedValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes; // text or blob
};

struct SalvagedRow {
    std::vector<SalvagedValue> columns;
};

// Reads every row of every table leaf page of the database at `path` that can still be
// decoded, without SQLite's own b-tree walk: a damaged header, a truncated file or scribbled
// pages end nothing but the rows on the pages they hit. Committed pages of the "-wal" file
// beside it replace the file's own, as SQLite would read them; pages on the free list are
// passed over where the first page still tells which they are. Rows of the schema and of every
// table come back alike; the caller picks those of its own table by their shape.
std::vector<SalvagedRow> salvageRows(const std::string& path);

} // namespace engine
