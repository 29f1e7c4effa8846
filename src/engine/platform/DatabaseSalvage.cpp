// DatabaseSalvage: SQLite's file format read by hand (pages, cells, records, overflow chains and
// the write-ahead log's frames), every offset checked against the bytes there are.
#include "engine/platform/DatabaseSalvage.hpp"

#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace engine {

namespace {

constexpr char kMagic[] = "SQLite format 3"; // and its terminating zero: 16 bytes
constexpr size_t kHeaderBytes = 100;
constexpr std::uint8_t kTableLeaf = 0x0d;
// A damaged chain may loop or run on; no row of ours is anywhere near this long.
constexpr size_t kMaxOverflowPages = 4096;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint16_t be16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

bool validPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// A varint of one to nine bytes at `at`; false when it runs past `end`.
bool varint(const unsigned char*& at, const unsigned char* end, std::uint64_t& out) {
    out = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return false;
        unsigned char b = *at++;
        if (i == 8) {
            out = (out << 8) | b;
            return true;
        }
        out = (out << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return true;
    }
    return true;
}

// The database as pages by number (from 1), the log's committed frames over the file's own.
struct Image {
    std::uint32_t pageSize = 0;
    std::uint32_t usable = 0;
    std::map<std::uint32_t, std::string> pages;

    const std::string* page(std::uint32_t number) const {
        auto it = pages.find(number);
        return it == pages.end() ? nullptr : &it->second;
    }
};

// The committed frames of a write-ahead log: a frame belongs to the log's current run when its
// salts match the header's, and counts once a commit frame (one with a database size) follows.
void applyLog(const std::string& log, Image& image) {
    if (log.size() < 32)
        return;
    const auto* h = reinterpret_cast<const unsigned char*>(log.data());
    const std::uint32_t magic = be32(h);
    if (magic != 0x377f0682 && magic != 0x377f0683)
        return;
    const std::uint32_t pageSize = be32(h + 8);
    if (pageSize != image.pageSize)
        return;
    std::map<std::uint32_t, std::string> uncommitted;
    for (size_t at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
        const auto* f = h + at;
        if (std::memcmp(f + 8, h + 16, 8) != 0)
            break;
        const std::uint32_t number = be32(f);
        if (number == 0)
            break;
        uncommitted[number] = log.substr(at + 24, pageSize);
        if (be32(f + 4) != 0) { // a commit: everything since the last one is in
            for (auto& [n, bytes] : uncommitted)
                image.pages[n] = std::move(bytes);
            uncommitted.clear();
        }
    }
}

Image readImage(const std::string& path) {
    Image image;
    const std::string file = readAll(path);
    const auto* h = reinterpret_cast<const unsigned char*>(file.data());
    if (file.size() >= kHeaderBytes && std::memcmp(h, kMagic, 16) == 0) {
        std::uint32_t size = be16(h + 16);
        size = size == 1 ? 65536 : size;
        if (validPageSize(size) && h[20] < size / 2) {
            image.pageSize = size;
            image.usable = size - h[20];
        }
    }
    const std::string log = readAll(path + "-wal");
    if (!image.pageSize && log.size() >= 32) {
        // A broken header: the log knows the page size, else SQLite's own default.
        const std::uint32_t fromLog = be32(reinterpret_cast<const unsigned char*>(log.data()) + 8);
        image.pageSize = validPageSize(fromLog) ? fromLog : 0;
    }
    if (!image.pageSize)
        image.pageSize = 4096;
    if (!image.usable)
        image.usable = image.pageSize;
    // A page cut short by a truncated file stays short; its rows are read as far as they go.
    for (size_t at = 0, number = 1; at < file.size(); at += image.pageSize, ++number)
        image.pages[static_cast<std::uint32_t>(number)] = file.substr(at, image.pageSize);
    applyLog(log, image);
    return image;
}

// The pages on the free list, as far as page 1 and the trunk pages can be followed: their old
// rows are gone from the database and must not come back.
std::set<std::uint32_t> freePages(const Image& image) {
    std::set<std::uint32_t> free;
    const std::string* first = image.page(1);
    if (!first || first->size() < kHeaderBytes || std::memcmp(first->data(), kMagic, 16) != 0)
        return free;
    std::uint32_t trunk = be32(reinterpret_cast<const unsigned char*>(first->data()) + 32);
    std::set<std::uint32_t> seen;
    while (trunk && seen.insert(trunk).second) {
        const std::string* t = image.page(trunk);
        if (!t || t->size() < 8)
            break;
        free.insert(trunk);
        const auto* p = reinterpret_cast<const unsigned char*>(t->data());
        const std::uint32_t count = be32(p + 4);
        for (std::uint32_t i = 0; i < count && 8 + 4 * (size_t(i) + 1) <= t->size(); ++i)
            free.insert(be32(p + 8 + 4 * i));
        trunk = be32(p);
    }
    return free;
}

// One record's columns from its payload bytes; false when the header does not fit its body.
bool decodeRecord(const std::string& payload, SalvagedRow& row) {
    const auto* begin = reinterpret_cast<const unsigned char*>(payload.data());
    const auto* end = begin + payload.size();
    const unsigned char* at = begin;
    std::uint64_t headerSize = 0;
    if (!varint(at, end, headerSize) || headerSize > payload.size() || headerSize < size_t(at - begin))
        return false;
    const unsigned char* headerEnd = begin + headerSize;
    const unsigned char* body = headerEnd;
    while (at < headerEnd) {
        std::uint64_t type = 0;
        if (!varint(at, headerEnd, type))
            return false;
        SalvagedValue v;
        size_t length = 0;
        if (type >= 1 && type <= 6) {
            static constexpr size_t kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
            length = kIntBytes[type];
        } else if (type == 7) {
            length = 8;
        } else if (type >= 12) {
            length = static_cast<size_t>((type - 12) / 2);
        } else if (type == 10 || type == 11) {
            return false; // reserved: this is no record
        }
        if (length > size_t(end - body))
            return false;
        if (type >= 1 && type <= 6) {
            std::int64_t value = (body[0] & 0x80) ? -1 : 0; // sign-extended, big-endian
            for (size_t i = 0; i < length; ++i)
                value = static_cast<std::int64_t>((static_cast<std::uint64_t>(value) << 8) | body[i]);
            v.kind = SalvagedValue::Kind::Integer;
            v.integer = value;
        } else if (type == 7) {
            std::uint64_t bits = 0;
            for (size_t i = 0; i < 8; ++i)
                bits = (bits << 8) | body[i];
            v.kind = SalvagedValue::Kind::Real;
            std::memcpy(&v.real, &bits, sizeof bits);
        } else if (type == 8 || type == 9) {
            v.kind = SalvagedValue::Kind::Integer;
            v.integer = type == 9 ? 1 : 0;
        } else if (type >= 12) {
            v.kind = type % 2 ? SalvagedValue::Kind::Text : SalvagedValue::Kind::Blob;
            v.bytes.assign(reinterpret_cast<const char*>(body), length);
        }
        body += length;
        row.columns.push_back(std::move(v));
    }
    return body == end;
}

// The rows of one table leaf page; a cell that does not decode is skipped, the others kept.
void leafRows(const Image& image, std::uint32_t number, const std::string& page,
              std::vector<SalvagedRow>& out) {
    const size_t headerAt = number == 1 ? kHeaderBytes : 0;
    if (page.size() < headerAt + 8 || static_cast<unsigned char>(page[headerAt]) != kTableLeaf)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(page.data());
    const size_t usable = std::min<size_t>(image.usable, page.size());
    const std::uint16_t cells = be16(p + headerAt + 3);
    for (size_t i = 0; i < cells; ++i) {
        const size_t pointerAt = headerAt + 8 + 2 * i;
        if (pointerAt + 2 > usable)
            break;
        const size_t cellAt = be16(p + pointerAt);
        if (cellAt < pointerAt + 2 || cellAt >= usable)
            continue;
        const unsigned char* at = p + cellAt;
        const unsigned char* end = p + usable;
        std::uint64_t payloadSize = 0, rowid = 0;
        if (!varint(at, end, payloadSize) || !varint(at, end, rowid) || payloadSize > (1u << 30))
            continue;
        // How much of the payload the cell itself holds, as SQLite decides it for table leaves.
        const size_t u = image.usable, x = u - 35;
        size_t local = static_cast<size_t>(payloadSize);
        if (payloadSize > x) {
            const size_t m = ((u - 12) * 32 / 255) - 23;
            const size_t k = m + static_cast<size_t>((payloadSize - m) % (u - 4));
            local = k <= x ? k : m;
        }
        if (local > size_t(end - at))
            continue;
        std::string payload(reinterpret_cast<const char*>(at), local);
        if (local < payloadSize) {
            if (size_t(end - at) < local + 4)
                continue;
            std::uint32_t next = be32(at + local);
            std::set<std::uint32_t> seen;
            while (payload.size() < payloadSize && next && seen.size() < kMaxOverflowPages &&
                   seen.insert(next).second) {
                const std::string* o = image.page(next);
                const size_t take =
                    std::min<size_t>(u - 4, static_cast<size_t>(payloadSize) - payload.size());
                if (!o || o->size() < 4 + take)
                    break;
                payload.append(*o, 4, take);
                next = be32(reinterpret_cast<const unsigned char*>(o->data()));
            }
            if (payload.size() < payloadSize)
                continue; // the rest of this row is lost
        }
        SalvagedRow row;
        if (decodeRecord(payload, row))
            out.push_back(std::move(row));
    }
}

} // namespace

std::vector<SalvagedRow> salvageRows(const std::string& path) {
    std::vector<SalvagedRow> rows;
    const Image image = readImage(path);
    if (image.usable < 480) // too small for SQLite's own size rules
        return rows;
    const std::set<std::uint32_t> free = freePages(image);
    for (const auto& [number, page] : image.pages)
        if (!free.count(number))
            leafRows(image, number, page, rows);
    return rows;
}

} // namespace engine
