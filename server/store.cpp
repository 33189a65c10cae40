// The world table in its database: the games sent, the queue of those waiting to be played, the
// ranks, and the numbered versions of the schema.
#include "store.h"

#include <mutex>

namespace {

// The steps from one schema version to the next: steps[0] makes version 1. Each database has its own
// words for a few types; the tables, columns and indexes are the same.
struct SchemaStep {
    std::vector<const char*> sqlite;
    std::vector<const char*> postgres;
};

const std::vector<SchemaStep>& schema_steps()
{
    // games.submitted, decided and claim_until are milliseconds since 1970 (UTC). A game's name is
    // the one the table shows; no address or other trace of who sent it is kept.
    static const std::vector<SchemaStep> steps = {
        {{"CREATE TABLE games (seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, replay BLOB NOT NULL, "
          "submitted BIGINT NOT NULL, mode INTEGER NOT NULL, skill INTEGER NOT NULL, name TEXT NOT NULL, "
          "state TEXT NOT NULL, reason TEXT, score BIGINT, height BIGINT, level BIGINT, frames BIGINT, "
          "verified_by TEXT, decided BIGINT, claim TEXT, claim_until BIGINT, failures INTEGER NOT NULL DEFAULT 0, "
          "recheck TEXT)",
          "CREATE TABLE name_bests (mode INTEGER NOT NULL, skill INTEGER NOT NULL, name TEXT NOT NULL, "
          "seq BIGINT NOT NULL, score BIGINT NOT NULL, height BIGINT NOT NULL, PRIMARY KEY (mode, skill, name))"},
         {"CREATE TABLE games (seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE, replay BYTEA NOT NULL, "
          "submitted BIGINT NOT NULL, mode INTEGER NOT NULL, skill INTEGER NOT NULL, name TEXT NOT NULL, "
          "state TEXT NOT NULL, reason TEXT, score BIGINT, height BIGINT, level BIGINT, frames BIGINT, "
          "verified_by TEXT, decided BIGINT, claim TEXT, claim_until BIGINT, failures INTEGER NOT NULL DEFAULT 0, "
          "recheck TEXT)",
          "CREATE TABLE name_bests (mode INTEGER NOT NULL, skill INTEGER NOT NULL, name TEXT NOT NULL, "
          "seq BIGINT NOT NULL, score BIGINT NOT NULL, height BIGINT NOT NULL, PRIMARY KEY (mode, skill, name))"}},
    };
    return steps;
}

// Indexes in words both databases take, made with the version that brought their tables.
const std::vector<std::vector<const char*>>& schema_indexes()
{
    static const std::vector<std::vector<const char*>> indexes = {
        {"CREATE INDEX games_pending ON games (seq) WHERE state = 'pending'",
         "CREATE INDEX games_ranked ON games (mode, skill, score DESC, height DESC, seq) WHERE state = 'verified'",
         "CREATE INDEX games_verified ON games (seq) WHERE state = 'verified'",
         "CREATE INDEX name_bests_ranked ON name_bests (mode, skill, score DESC, height DESC, seq)"},
    };
    return indexes;
}

const char* const GAME_COLUMNS =
    "seq, id, state, reason, mode, skill, name, score, height, level, frames, submitted, verified_by, recheck";

StoredGame game_of_row(const DbRow& row)
{
    StoredGame g;
    g.seq = db_number(row[0]);
    g.id = row[1].value_or("");
    g.state = row[2].value_or("");
    g.reason = row[3].value_or("");
    g.mode = static_cast<int32_t>(db_number(row[4]));
    g.skill = static_cast<int32_t>(db_number(row[5]));
    g.name = row[6].value_or("");
    g.played = row[7].has_value();
    g.score = db_number(row[7]);
    g.height = db_number(row[8]);
    g.level = db_number(row[9]);
    g.frames = db_number(row[10]);
    g.submittedMs = db_number(row[11]);
    g.verifiedBy = row[12].value_or("");
    g.recheck = row[13].value_or("");
    return g;
}

std::vector<StoredGame> games_of(const DbResult& r)
{
    std::vector<StoredGame> games;
    for (const DbRow& row : r.rows)
        games.push_back(game_of_row(row));
    return games;
}

// SQLite has one writer at a time, and a connection that finds the file locked sleeps in growing
// steps before it looks again: the writers of this process wait their turn here instead, in order,
// and only another process on the same file meets SQLite's own waiting.
std::mutex sqlite_writes;

struct WriteTurn {
    std::unique_lock<std::mutex> hold;
    explicit WriteTurn(const Db& db)
    {
        if (db.kind == DB_SQLITE)
            hold = std::unique_lock<std::mutex>(sqlite_writes);
    }
};

// A write transaction. SQLite takes its write lock at the start, so two connections never both
// read first and then wait on each other to write.
bool begin_write(Db& db)
{
    return db_query(db, db.kind == DB_SQLITE ? "BEGIN IMMEDIATE" : "BEGIN").ok;
}

bool commit(Db& db)
{
    if (db_query(db, "COMMIT").ok)
        return true;
    db_query(db, "ROLLBACK");
    return false;
}

void roll_back(Db& db)
{
    db_query(db, "ROLLBACK");
}

bool run_all(Db& db, const std::vector<const char*>& statements, std::string& why)
{
    for (const char* sql : statements) {
        DbResult r = db_query(db, sql);
        if (!r.ok) {
            why = r.error;
            return false;
        }
    }
    return true;
}

}  // namespace

int store_schema_version(Db& db)
{
    DbResult table = db_query(db, db.kind == DB_SQLITE
                                      ? "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"
                                      : "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() "
                                        "AND tablename = 'schema_version'");
    if (!table.ok || table.rows.empty())
        return -1;
    if (db_number(table.rows[0][0]) == 0)
        return 0;
    DbResult r = db_query(db, "SELECT max(version) FROM schema_version");
    return r.ok && !r.rows.empty() ? static_cast<int>(db_number(r.rows[0][0])) : -1;
}

bool store_prepare(Db& db, std::string& why)
{
    const WriteTurn turn(db);
    if (!begin_write(db)) {
        why = "cannot begin a transaction";
        return false;
    }
    // Servers starting together on one PostgreSQL database upgrade it one after the other.
    if (db.kind == DB_POSTGRES && !db_query(db, "SELECT pg_advisory_xact_lock(7411030)").ok) {
        roll_back(db);
        why = "cannot lock the schema";
        return false;
    }
    if (!run_all(db, {"CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"}, why)) {
        roll_back(db);
        return false;
    }
    const int version = store_schema_version(db);
    if (version < 0) {
        roll_back(db);
        why = "cannot read the schema version";
        return false;
    }
    if (version > SCHEMA_VERSION) {
        roll_back(db);
        why = "the database has schema version " + std::to_string(version) + ", made by a newer cliffhop-server; "
              "this one knows versions up to " + std::to_string(SCHEMA_VERSION);
        return false;
    }
    for (int next = version + 1; next <= SCHEMA_VERSION; next++) {
        const SchemaStep& step = schema_steps()[static_cast<size_t>(next - 1)];
        if (!run_all(db, db.kind == DB_SQLITE ? step.sqlite : step.postgres, why) ||
            !run_all(db, schema_indexes()[static_cast<size_t>(next - 1)], why)) {
            roll_back(db);
            why = "upgrading the schema to version " + std::to_string(next) + ": " + why;
            return false;
        }
    }
    if (version < SCHEMA_VERSION &&
        (!db_query(db, "DELETE FROM schema_version").ok ||
         !db_query(db, "INSERT INTO schema_version (version) VALUES ($1)", {db_int(SCHEMA_VERSION)}).ok)) {
        roll_back(db);
        why = "cannot write the schema version";
        return false;
    }
    if (!commit(db)) {
        why = "cannot commit the schema";
        return false;
    }
    return true;
}

AddOutcome store_add_game(Db& db, const std::string& id, const std::string& bytes, int32_t mode, int32_t skill,
                          const std::string& name, int64_t nowMs, std::string& why)
{
    const WriteTurn turn(db);
    // One statement is its own transaction: the game is on the disk when it returns.
    DbResult r = db_query(db,
                          "INSERT INTO games (id, replay, submitted, mode, skill, name, state) "
                          "VALUES ($1, $2, $3, $4, $5, $6, 'pending') ON CONFLICT (id) DO NOTHING",
                          {db_text(id), db_blob(bytes), db_int(nowMs), db_int(mode), db_int(skill), db_text(name)});
    if (!r.ok) {
        why = r.error;
        return ADD_FAILED;
    }
    return r.changes == 1 ? ADD_NEW : ADD_KNOWN;
}

std::optional<StoredGame> store_find_game(Db& db, const std::string& id, bool& ok)
{
    DbResult r = db_query(db, std::string("SELECT ") + GAME_COLUMNS + " FROM games WHERE id = $1", {db_text(id)});
    ok = r.ok;
    if (!r.ok || r.rows.empty())
        return std::nullopt;
    return game_of_row(r.rows[0]);
}

std::optional<std::string> store_replay_bytes(Db& db, const std::string& id, bool& ok)
{
    DbResult r = db_query(db, "SELECT replay FROM games WHERE id = $1", {db_text(id)});
    ok = r.ok;
    if (!r.ok || r.rows.empty() || !r.rows[0][0])
        return std::nullopt;
    return r.rows[0][0];
}

std::vector<StoredGame> store_table(Db& db, int32_t mode, int32_t skill, bool all, int64_t limit, int64_t offset,
                                    bool& ok)
{
    // Each name's best is kept up to date as games are verified (name_bests), so a page of the
    // table is a walk down an index however many games there are.
    const std::string sql =
        all ? std::string("SELECT ") + GAME_COLUMNS +
                  " FROM games WHERE state = 'verified' AND mode = $1 AND skill = $2 "
                  "ORDER BY score DESC, height DESC, seq ASC LIMIT $3 OFFSET $4"
            : "SELECT g.seq, g.id, g.state, g.reason, g.mode, g.skill, g.name, g.score, g.height, g.level, g.frames, "
              "g.submitted, g.verified_by, g.recheck FROM name_bests b JOIN games g ON g.seq = b.seq "
              "WHERE b.mode = $1 AND b.skill = $2 ORDER BY b.score DESC, b.height DESC, b.seq ASC LIMIT $3 OFFSET $4";
    DbResult r = db_query(db, sql, {db_int(mode), db_int(skill), db_int(limit), db_int(offset)});
    ok = r.ok;
    return games_of(r);
}

std::vector<StoredGame> store_verified_after(Db& db, int64_t after, int64_t limit, bool& ok)
{
    DbResult r = db_query(db,
                          std::string("SELECT ") + GAME_COLUMNS +
                              " FROM games WHERE state = 'verified' AND seq > $1 ORDER BY seq LIMIT $2",
                          {db_int(after), db_int(limit)});
    ok = r.ok;
    return games_of(r);
}

int64_t store_count(Db& db, const std::string& state, bool& ok)
{
    DbResult r = db_query(db, "SELECT count(*) FROM games WHERE state = $1", {db_text(state)});
    ok = r.ok && !r.rows.empty();
    return ok ? db_number(r.rows[0][0]) : 0;
}

std::optional<ClaimedGame> store_claim(Db& db, const std::string& token, int64_t nowMs, int64_t leaseMs, bool& ok)
{
    const WriteTurn turn(db);
    // PostgreSQL: a game another server is taking at this moment is passed over, not waited for.
    const std::string lock = db.kind == DB_POSTGRES ? " FOR UPDATE SKIP LOCKED" : "";
    DbResult r = db_query(db,
                          "UPDATE games SET claim = $1, claim_until = $2 WHERE seq = (SELECT seq FROM games "
                          "WHERE state = 'pending' AND (claim_until IS NULL OR claim_until < $3) ORDER BY seq LIMIT 1" +
                              lock + ") RETURNING seq, id, replay, failures, reason",
                          {db_text(token), db_int(nowMs + leaseMs), db_int(nowMs)});
    ok = r.ok;
    if (!r.ok || r.rows.empty())
        return std::nullopt;
    ClaimedGame c;
    c.seq = db_number(r.rows[0][0]);
    c.id = r.rows[0][1].value_or("");
    c.bytes = r.rows[0][2].value_or("");
    c.failures = static_cast<int>(db_number(r.rows[0][3]));
    c.lastFailure = r.rows[0][4].value_or("");
    return c;
}

bool store_verify(Db& db, int64_t seq, const std::string& token, const GameResult& result,
                  const std::string& build, int64_t nowMs)
{
    const WriteTurn turn(db);
    if (!begin_write(db))
        return false;
    DbResult r = db_query(db,
                          "UPDATE games SET state = 'verified', reason = NULL, score = $3, height = $4, level = $5, "
                          "frames = $6, verified_by = $7, decided = $8, claim = NULL, claim_until = NULL "
                          "WHERE seq = $1 AND claim = $2 AND state = 'pending' RETURNING mode, skill, name",
                          {db_int(seq), db_text(token), db_int(result.score), db_int(result.height), db_int(result.level),
                           db_int(result.frames), db_text(build), db_int(nowMs)});
    if (!r.ok || r.rows.empty()) {
        roll_back(db);
        return false;
    }
    // The name's best in this table: the better game stays, by score, then height, then who was first.
    DbResult best = db_query(
        db,
        "INSERT INTO name_bests (mode, skill, name, seq, score, height) VALUES ($1, $2, $3, $4, $5, $6) "
        "ON CONFLICT (mode, skill, name) DO UPDATE SET seq = excluded.seq, score = excluded.score, "
        "height = excluded.height WHERE excluded.score > name_bests.score OR (excluded.score = name_bests.score "
        "AND (excluded.height > name_bests.height OR (excluded.height = name_bests.height "
        "AND excluded.seq < name_bests.seq)))",
        {db_int(db_number(r.rows[0][0])), db_int(db_number(r.rows[0][1])), db_text(r.rows[0][2].value_or("")),
         db_int(seq), db_int(result.score), db_int(result.height)});
    if (!best.ok) {
        roll_back(db);
        return false;
    }
    return commit(db);
}

bool store_reject(Db& db, int64_t seq, const std::string& token, const std::string& reason,
                  const std::string& build, int64_t nowMs)
{
    const WriteTurn turn(db);
    DbResult r = db_query(db,
                          "UPDATE games SET state = 'rejected', reason = $3, verified_by = $4, decided = $5, "
                          "claim = NULL, claim_until = NULL WHERE seq = $1 AND claim = $2 AND state = 'pending'",
                          {db_int(seq), db_text(token), db_text(reason), db_text(build), db_int(nowMs)});
    return r.ok && r.changes == 1;
}

bool store_fail(Db& db, int64_t seq, const std::string& token, const std::string& why)
{
    const WriteTurn turn(db);
    // The reason of a pending game is only ever how its last worker stopped.
    DbResult r = db_query(db,
                          "UPDATE games SET failures = failures + 1, reason = $3, claim = NULL, claim_until = NULL "
                          "WHERE seq = $1 AND claim = $2 AND state = 'pending'",
                          {db_int(seq), db_text(token), db_text(why)});
    return r.ok && r.changes == 1;
}

bool store_release(Db& db, int64_t seq, const std::string& token)
{
    const WriteTurn turn(db);
    DbResult r = db_query(db,
                          "UPDATE games SET claim = NULL, claim_until = NULL WHERE seq = $1 AND claim = $2 "
                          "AND state = 'pending'",
                          {db_int(seq), db_text(token)});
    return r.ok && r.changes == 1;
}

bool store_mark_recheck(Db& db, int64_t seq, const std::string& note)
{
    const WriteTurn turn(db);
    DbResult r = db_query(db, "UPDATE games SET recheck = $2 WHERE seq = $1",
                          {db_int(seq), note.empty() ? db_null() : db_text(note)});
    return r.ok;
}
