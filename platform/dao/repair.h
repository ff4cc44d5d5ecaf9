// Repairing a damaged file of the engine: every row that can still be read is rebuilt into a new
// file, with the damaged file's tables, indexes, views, triggers and hidden tables; the new file
// takes the damaged one's place, and the damaged file is kept beside it under a name that says what
// it is and when it was put aside, so that nothing a later tool could still read is lost.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win/clock.h"

namespace dao {

class DBEngine;

// How the rows of a damaged file are read back.
enum class SalvageMethod {
    // Every page of the file is read for the rows it holds (SQLite's page-level recovery): a
    // damaged page loses its own rows only, whichever page of a table it is.
    Pages,
    // Each table is read in rowid order, and around the rowid ranges whose reading fails: a damaged
    // leaf page loses its own rows, a damaged inner page the rows of the pages below it.
    Rowids,
};

// The methods this build repairs with, in the order they are tried: Pages, then Rowids, where its
// SQLite carries the page-level recovery; Rowids alone otherwise.
std::vector<SalvageMethod> BuiltSalvageMethods();

// What a repair did: whether it rebuilt the file, the rows of the rebuilt file's tables (the
// engine's hidden tables left out), and the rows read from the damaged file's pages that could not
// be put back into a table (see PlaceLostRows).
struct RepairOutcome {
    bool rebuilt = false;
    std::int64_t rowsKept = 0;
    std::int64_t rowsUnplaced = 0;
};

// Repairs the engine's file `host` (`windowsPath` in error texts) unless it reads as sound:
//  - the rebuilt file is written beside it under a temporary name no other process uses, and is
//    renamed over it once whole and synced, with the damaged file's permission bits and group;
//  - the damaged file is kept as DamagedName(host, the clock's now), "-2", "-3"... added when it is
//    taken, with the same bits; a rollback journal left beside it goes with it, never to be
//    played over the rebuilt file.
// Each of `methods` is tried in turn until one makes such a file. A file whose list of tables
// cannot be read (its header damaged) is rebuilt from what the page-level recovery reads, when that
// holds the engine's catalogue. Raises 3343 when no sound file with all
// the tables and indexes the damaged file lists can be made (the file is then left as it was),
// 3187 when another process keeps the file locked, 3043 when the rebuilt file cannot be put in
// place.
RepairOutcome RepairFile(const std::filesystem::path& host, std::string_view windowsPath, int busyTimeoutMs,
                         const std::vector<SalvageMethod>& methods);

// DBEngine::RepairDatabase of `engine`, telling what the repair did.
RepairOutcome RepairDatabaseOf(const DBEngine& engine, std::string_view name);

// "<file name>.damaged-YYYY-MM-DDTHH-MM-SS" beside `host`.
std::filesystem::path DamagedName(const std::filesystem::path& host, const win::CivilTime& when);

// Reads the rows of a table whose rowids lie in [from, to]: up from `from`, copying each row read,
// or down from `to`, reading the rowids alone and copying nothing. False when the reading stopped at
// a failure before the range ended. `last` is the rowid of the last row read, if any.
using RowidRangeRead = std::function<bool(std::int64_t from, std::int64_t to, bool descending,
                                          std::optional<std::int64_t>& last)>;

// Copies every row of a table that `read` can reach, each once and mostly in rowid order: from
// each end of the rowids, then around the ranges where reading fails, from starts galloping in from
// either side of them (every start, in a range of up to 65,536 rowids). A range in which every
// start fails costs a number of reads logarithmic in its width.
void ReadAroundFailures(const RowidRangeRead& read);

}  // namespace dao
