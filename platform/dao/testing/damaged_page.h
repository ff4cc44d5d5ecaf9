// A page of a table really damaged in the file on disk, for the tests of what meets the damage.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dao/collation.h"

namespace dao::testing {

// The leaf pages of `table` in key order, read from the file `host` (none when it cannot be read).
inline std::vector<std::int64_t> LeafPagesOf(const std::filesystem::path& host, const std::string& table, std::int64_t& pageSize) {
    std::vector<std::int64_t> pages;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        RegisterJetCollation(db);
        sqlite3_stmt* size = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &size, nullptr) == SQLITE_OK && sqlite3_step(size) == SQLITE_ROW) {
            pageSize = sqlite3_column_int64(size, 0);
        }
        sqlite3_finalize(size);
        sqlite3_stmt* leaves = nullptr;
        const char* sql = "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path";
        if (sqlite3_prepare_v2(db, sql, -1, &leaves, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(leaves, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(leaves) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(leaves, 0));
        }
        sqlite3_finalize(leaves);
    }
    sqlite3_close_v2(db);
    return pages;
}

// Zeroes the first bytes of the `index`-th leaf page of `table` (its page header: the page no
// longer reads as a page of any kind). False when the table has no such leaf.
inline bool DamageLeafOf(const std::filesystem::path& host, const std::string& table, std::size_t index) {
    std::int64_t pageSize = 0;
    const auto leaves = LeafPagesOf(host, table, pageSize);
    if (index >= leaves.size() || pageSize <= 0) return false;
    std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((leaves[index] - 1) * pageSize);
    file.write("\0\0\0\0", 4);
    return static_cast<bool>(file);
}

}  // namespace dao::testing
