#include "engine/pref_salvage.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace pb_engine {

std::int64_t pref_row_check(std::string_view key, std::int32_t value) {
    // CRC-32 (the polynomial of zip and PNG) of the key's bytes, then the value's four bytes, low first.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xffffffffu;
    auto add = [&](unsigned char byte) { crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8); };
    for (const char c : key) add(static_cast<unsigned char>(c));
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<unsigned char>(bits >> shift));
    return static_cast<std::int64_t>(crc ^ 0xffffffffu);
}

namespace {

// When SQLite cannot read the file (a smashed header, a broken schema page) the rows may still sit
// intact in the table's leaf pages and in the write-ahead log.

std::uint32_t be16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t le32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

bool valid_page_size(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// A SQLite varint: up to 9 bytes, big-endian, 7 bits a byte, all 8 bits of the ninth.
bool read_varint(const unsigned char* p, const unsigned char* end, std::uint64_t* value, const unsigned char** next) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return false;
        if (i == 8) {
            v = (v << 8) | p[i];
            *value = v;
            *next = p + 9;
            return true;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if ((p[i] & 0x80) == 0) {
            *value = v;
            *next = p + i + 1;
            return true;
        }
    }
    return false;
}

int serial_int_size(std::uint64_t type) {
    switch (type) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4: return 4;
        case 5: return 6;
        case 6: return 8;
        case 8:
        case 9: return 0;
        default: return -1;
    }
}

// A big-endian two's-complement integer of SQLite's serial types 1-6, 8 (zero) and 9 (one).
std::int64_t read_int(const unsigned char* p, std::uint64_t type, int size) {
    if (size == 0) return type == 9 ? 1 : 0;
    auto value = static_cast<std::int64_t>(static_cast<std::int8_t>(p[0]));  // the sign
    for (int b = 1; b < size; ++b) value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 8) | p[b];
    return value;
}

// One table leaf page. All of its cells must read as (text, 32-bit integer[, check]) records, else
// the page is taken for something else and left out: a wrong value is worse than a missing one.
void scan_leaf(const unsigned char* page, std::size_t usable, PrefRows* out) {
    if (usable < 8 || page[0] != 0x0d) return;
    const std::size_t cells = be16(page + 3);
    const std::size_t pointers_end = 8 + 2 * cells;
    if (cells == 0 || pointers_end > usable) return;
    const std::size_t max_local = usable - 35;
    const unsigned char* end = page + usable;
    PrefRows found;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t offset = be16(page + 8 + 2 * i);
        if (offset < pointers_end || offset >= usable) return;
        const unsigned char* p = page + offset;
        std::uint64_t payload = 0;
        std::uint64_t rowid = 0;
        if (!read_varint(p, end, &payload, &p) || !read_varint(p, end, &rowid, &p)) return;
        if (payload > max_local) continue;  // a long key spilling to overflow pages: not worth chasing
        if (payload > static_cast<std::uint64_t>(end - p)) return;
        const unsigned char* record = p;
        const unsigned char* record_end = p + payload;
        std::uint64_t header_size = 0;
        std::uint64_t key_type = 0;
        std::uint64_t value_type = 0;
        std::uint64_t check_type = 0;
        if (!read_varint(p, record_end, &header_size, &p) || !read_varint(p, record_end, &key_type, &p) ||
            !read_varint(p, record_end, &value_type, &p)) {
            return;
        }
        // Rows written before the check column existed have two columns.
        const bool checked = static_cast<std::uint64_t>(p - record) < header_size;
        if (checked && !read_varint(p, record_end, &check_type, &p)) return;
        if (static_cast<std::uint64_t>(p - record) != header_size) return;
        const int value_size = serial_int_size(value_type);
        const int check_size = checked ? serial_int_size(check_type) : 0;
        if (key_type < 13 || key_type % 2 == 0 || value_size < 0 || check_size < 0) return;
        const std::uint64_t key_size = (key_type - 13) / 2;
        if (header_size + key_size + static_cast<std::uint64_t>(value_size) + static_cast<std::uint64_t>(check_size) !=
            payload)
            return;
        std::string key(reinterpret_cast<const char*>(p), key_size);
        p += key_size;
        const std::int64_t value = read_int(p, value_type, value_size);
        p += value_size;
        if (value < INT32_MIN || value > INT32_MAX) return;
        // A row whose check fails was changed after it was written: left out, the rest of the page stays.
        if (checked && read_int(p, check_type, check_size) != pref_row_check(key, static_cast<std::int32_t>(value)))
            continue;
        if (!found.emplace(std::move(key), static_cast<std::int32_t>(value)).second) return;
    }
    out->merge(found);
}

void wal_checksum(bool big_endian, const unsigned char* data, std::size_t size, std::uint32_t* s0, std::uint32_t* s1) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint32_t x0 = big_endian ? be32(data + i) : le32(data + i);
        const std::uint32_t x1 = big_endian ? be32(data + i + 4) : le32(data + i + 4);
        *s0 += x0 + *s1;
        *s1 += x1 + *s0;
    }
}

// The newest committed image of each page in the write-ahead log.
std::map<std::uint32_t, const unsigned char*> committed_wal_pages(std::string_view wal, std::uint32_t* page_size) {
    std::map<std::uint32_t, const unsigned char*> committed;
    *page_size = 0;
    if (wal.size() < 32) return committed;
    const auto* w = reinterpret_cast<const unsigned char*>(wal.data());
    const std::uint32_t magic = be32(w);
    if ((magic & 0xfffffffe) != 0x377f0682 || be32(w + 4) != 3007000 || !valid_page_size(be32(w + 8))) return committed;
    const bool big_endian = (magic & 1) != 0;
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    wal_checksum(big_endian, w, 24, &s0, &s1);
    if (s0 != be32(w + 24) || s1 != be32(w + 28)) return committed;
    const std::size_t size = be32(w + 8);
    std::map<std::uint32_t, const unsigned char*> pending;
    for (std::size_t offset = 32; offset + 24 + size <= wal.size(); offset += 24 + size) {
        const unsigned char* frame = w + offset;
        if (be32(frame + 8) != be32(w + 16) || be32(frame + 12) != be32(w + 20)) break;  // an older log
        wal_checksum(big_endian, frame, 8, &s0, &s1);
        wal_checksum(big_endian, frame + 24, size, &s0, &s1);
        if (s0 != be32(frame + 16) || s1 != be32(frame + 20)) break;
        pending[be32(frame)] = frame + 24;
        if (be32(frame + 4) != 0) {  // a commit frame: the transaction is whole
            for (const auto& [number, image] : pending) committed[number] = image;
            pending.clear();
        }
    }
    *page_size = static_cast<std::uint32_t>(size);
    return committed;
}

}  // namespace

PrefRows salvage_rows(std::string_view main, std::string_view wal) {
    std::uint32_t wal_page_size = 0;
    const auto wal_pages = committed_wal_pages(wal, &wal_page_size);
    const auto* m = reinterpret_cast<const unsigned char*>(main.data());
    const bool header_intact = main.size() >= 100 && std::memcmp(m, "SQLite format 3", 16) == 0;
    const std::size_t reserved = header_intact ? m[20] : 0;

    // The log knows the page size; without it, try every size and keep the one that reads most.
    std::vector<std::uint32_t> sizes;
    if (wal_page_size != 0) {
        sizes.push_back(wal_page_size);
    } else {
        if (header_intact) {
            const std::uint32_t stored = be16(m + 16) == 1 ? 65536 : be16(m + 16);
            if (valid_page_size(stored)) sizes.push_back(stored);
        }
        for (std::uint32_t s = 512; s <= 65536; s *= 2) sizes.push_back(s);
    }
    PrefRows best;
    for (const std::uint32_t size : sizes) {
        if (size <= reserved + 35) continue;
        const std::size_t usable = size - reserved;
        std::map<std::uint32_t, const unsigned char*> pages;
        for (std::size_t i = 0; (i + 1) * size <= main.size(); ++i) pages[static_cast<std::uint32_t>(i + 1)] = m + i * size;
        if (size == wal_page_size) {
            for (const auto& [number, image] : wal_pages) pages[number] = image;
        }
        PrefRows rows;
        for (const auto& [number, image] : pages) {
            if (number != 1) scan_leaf(image, usable, &rows);  // page 1 is the schema
        }
        if (rows.size() > best.size()) best = std::move(rows);
    }
    return best;
}

}  // namespace pb_engine
