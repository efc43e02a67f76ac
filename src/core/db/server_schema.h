// Server schema: what the program keeps on the practice's PostgreSQL server besides the rows —
// its tables, the server functions every commit and catch-up calls, and the settings of the
// program's role and of each of its sessions. Every connection runs setUpScript once: it makes
// what is missing and brings an older layout up to date, under the commit lock, so computers
// starting together never race. Whatever later narrows what the program's role may do (its
// own role, row security, functions that run as the tables' owner) belongs here too.
//
// A commit is one call of quelvo_commit: it takes the lock, checks and writes, and the lock
// goes with the call's own transaction, so it is never held while the server waits for a
// computer. Every commit carries an id the server keeps with its change rows; a call with an id
// already there writes nothing again and answers where it landed. The data's identity
// (quelvo_identity) is the object ids of its tables with a random text kept beside the rows:
// recreating the tables or the database (PostgreSQL's own dump and restore, a new database)
// changes the first, the program's own restore the second. Together with the last change row a
// computer applied (its sequence and commit id, the anchor), it tells a computer whether change
// rows can still bring it up to the server (quelvo_follows). Text only; any thread.
#ifndef QUELVO_CORE_DB_SERVER_SCHEMA_H_
#define QUELVO_CORE_DB_SERVER_SCHEMA_H_

#include <chrono>
#include <string>

namespace quelvo::server_schema {

// The practice's one commit queue, shared by every computer: the key of its advisory lock.
inline constexpr const char* kCommitLockKey = "7513920461";
// The lock computers starting together take to decide which one writes the day's copy.
inline constexpr const char* kDailyCopyLockKey = "7513920462";

// How long a statement may wait for a lock, and a transaction for its computer, before the
// server gives up on it: a computer cut off in the middle of something frees the others within
// a few seconds instead of when the server's own connection finally times out.
inline constexpr std::chrono::seconds kLockWait{3};
inline constexpr std::chrono::seconds kIdleInTransaction{4};

// The tables, indexes, functions and role settings, made when missing, as one script of
// statements (no parameters) run under the commit lock.
std::string setUpScript();

// The libpq "options" value every connection of the program starts with: the waits above, and
// the server's side of the link watched as closely as the computer's (keepalives and the
// user timeout), so a computer gone silent is noticed by the server in seconds too.
std::string sessionOptions();

// The outcomes quelvo_commit answers, first column of its one row.
inline constexpr const char* kApplied = "applied";    // written; second column its last change
inline constexpr const char* kLanded = "landed";      // this id was written before; likewise
inline constexpr const char* kOutdated = "outdated";  // others committed after `since`
inline constexpr const char* kReload = "reload";      // change rows cannot bring it up to date
inline constexpr const char* kDiverged = "diverged";  // a document is not as memory had it
inline constexpr const char* kExists = "exists";      // a path it creates exists; third column

// SELECT * FROM quelvo_commit(commit id, since, anchor, identity, paths, parents, datas,
// expects): arrays of text (a missing data deletes its path); `expects` one letter per path: "p"
// memory held the document, "a" it did not, "n" a create of a path not read, "." not known. A
// `since` below 0 checks nothing but the creates (a commit outside any section). An anchor is a
// commit id, empty for none.
inline constexpr const char* kCommitSql =
    "SELECT * FROM quelvo_commit($1, $2::bigint, nullif($3, ''), $4, $5::text[], $6::text[], "
    "$7::text[], $8)";

// Asked beside every read a section makes: whether others committed after $1, or the data are
// no longer those a computer at ($1, anchor $2, identity $3) follows.
inline constexpr const char* kBehindSql =
    "SELECT coalesce((SELECT max(seq) FROM quelvo_changes), 0) > $1::bigint OR "
    "NOT coalesce(quelvo_follows($1::bigint, nullif($2, ''), $3), false)";

// Whether the commit id $1 is among the change rows: did a commit whose answer was lost land.
inline constexpr const char* kLandedSql =
    "SELECT EXISTS (SELECT 1 FROM quelvo_changes WHERE commit_id = $1)";

// The latest text of every path changed after $1 (seq, path, data, commit id of that change),
// in the order of its last change; first a row of sequence 0 when those changes cannot bring a
// computer at ($1, anchor $2, empty for none, identity $3) up to the server.
inline constexpr const char* kChangesSql =
    "SELECT c.seq, c.path, d.data, x.commit_id FROM "
    "(SELECT path, max(seq) AS seq FROM quelvo_changes WHERE seq > $1::bigint GROUP BY path) c "
    "LEFT JOIN quelvo_docs d ON d.path = c.path JOIN quelvo_changes x ON x.seq = c.seq "
    "UNION ALL SELECT 0, NULL, NULL, NULL "
    "WHERE NOT coalesce(quelvo_follows($1::bigint, nullif($2, ''), $3), false) ORDER BY 1";

// Where a computer that loads every document now starts following the changes: the data's
// identity, the last change row (or the last trimmed away) and its commit id.
inline constexpr const char* kHorizonSql = "SELECT * FROM quelvo_horizon()";

}  // namespace quelvo::server_schema

#endif  // QUELVO_CORE_DB_SERVER_SCHEMA_H_
