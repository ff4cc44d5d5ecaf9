// The rows a page-level recovery finds on pages it cannot tie to their table (the leaves below a
// damaged root or inner page of a table), put back into the table they came from wherever that can
// be told.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct sqlite3;

namespace dao {

struct LostRows {
    std::int64_t placed = 0;    // rows put back into their table
    std::int64_t unplaced = 0;  // rows no table could be told apart for, or that their table refused
};

// `lost` is the recovery's lost-and-found table of the rebuilt file `copy` (rootpgno, pgno, nfield,
// id, c0, c1, ...); `damaged` the tables of the damaged file whose reading failed, the only ones
// that can have lost rows. The rows of one page belong to one table: they go, with their rowids,
// into the one damaged table whose column count and column kinds (text, number) fit every row of
// the page; a page that fits no damaged table, or more than one, is not placed. Entries of index
// pages (no rowid) are no rows and are not counted. `lost` is dropped at the end.
LostRows PlaceLostRows(sqlite3* copy, const std::string& lost, const std::set<std::string>& damaged);

}  // namespace dao
