// The database under the world table, SQLite or PostgreSQL, behind one small interface: SQL text
// with $1, $2 ... for its values, and rows of text.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

enum DbKind { DB_SQLITE, DB_POSTGRES };

struct DbValue {
    enum Type { NUL, INT, TEXT, BLOB } type = NUL;
    int64_t number = 0;
    std::string bytes;   // text, or the bytes of a blob
};
DbValue db_null();
DbValue db_int(int64_t value);
DbValue db_text(const std::string& value);
DbValue db_blob(const std::string& value);

using DbRow = std::vector<std::optional<std::string>>;   // a blob comes as its bytes
struct DbResult {
    bool ok = false;
    std::string error;
    std::vector<DbRow> rows;
    long changes = 0;   // rows an INSERT, UPDATE or DELETE changed
};

// One connection. It is used by one thread at a time.
struct Db {
    DbKind kind = DB_SQLITE;
    std::string target;                   // the file, or the postgresql:// address
    sqlite3* lite = nullptr;
    pg_conn* pg = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt*>> statements;   // SQLite's, prepared once
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();
};

// A target that begins with postgresql:// or postgres:// is a PostgreSQL database; anything else
// is the path of an SQLite file (made, with its folder, when missing).
bool db_is_postgres(const std::string& target);
// Null, and why, when the database cannot be opened.
std::unique_ptr<Db> db_open(const std::string& target, std::string& why);
DbResult db_query(Db& db, const std::string& sql, const std::vector<DbValue>& values = {});
// Commits on this connection return before they reach the disk (SQLite's synchronous NORMAL in WAL
// mode, PostgreSQL's synchronous_commit off): they survive the process's death, not a power cut. For
// what can be done again if lost (a verdict, a claim), never for a game answered for.
bool db_relax_commits(Db& db);
// A connection that lost its server (PostgreSQL restarted) is opened again; false when it cannot be.
bool db_usable(Db& db);
// The integer in a row's column, 0 when it is null.
int64_t db_number(const std::optional<std::string>& column);
// The address without its password, for messages.
std::string db_shown_target(const std::string& target);
