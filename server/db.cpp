// The database under the world table, SQLite or PostgreSQL, behind one small interface.
#include "db.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// How long a connection waits for another one's write to end before it reports the database busy.
constexpr int SQLITE_BUSY_MS = 10000;

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool make_folders(const std::string& folder)
{
    if (folder.empty())
        return true;
    for (size_t at = 1; at <= folder.size(); at++) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        struct stat st {};
        if (stat(part.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : mkdir(part.c_str(), 0700) != 0)
            return false;
    }
    return true;
}

bool open_sqlite(Db& db, std::string& why)
{
    if (!make_folders(folder_of(db.target))) {
        why = "cannot make the folder of " + db.target + ": " + std::strerror(errno);
        return false;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(db.target.c_str(), &db.lite, flags, nullptr) != SQLITE_OK) {
        why = db.lite != nullptr ? sqlite3_errmsg(db.lite) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db.lite, SQLITE_BUSY_MS);
    // WAL lets readers go on beside the one writer; FULL syncs every commit, so a game answered
    // for is on the disk even if the machine loses its power right after.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        DbResult r = db_query(db, pragma);
        if (!r.ok) {
            why = r.error;
            return false;
        }
    }
    return true;
}

bool open_postgres(Db& db, std::string& why)
{
    db.pg = PQconnectdb(db.target.c_str());
    if (db.pg == nullptr || PQstatus(db.pg) != CONNECTION_OK) {
        why = db.pg != nullptr ? PQerrorMessage(db.pg) : "out of memory";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        return false;
    }
    // The server's notices (an index that exists already ...) are not the log's business.
    PQsetNoticeProcessor(db.pg, [](void*, const char*) {}, nullptr);
    return true;
}

sqlite3_stmt* prepared(Db& db, const std::string& sql, std::string& error)
{
    for (auto& [text, statement] : db.statements)
        if (text == sql)
            return statement;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db.lite, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db.lite);
        return nullptr;
    }
    db.statements.emplace_back(sql, statement);
    return statement;
}

DbResult query_sqlite(Db& db, const std::string& sql, const std::vector<DbValue>& values)
{
    DbResult r;
    sqlite3_stmt* s = prepared(db, sql, r.error);
    if (s == nullptr)
        return r;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    for (size_t i = 0; i < values.size(); i++) {
        // $1 may stand anywhere and more than once: bound by its name.
        const std::string name = "$" + std::to_string(i + 1);
        const int at = sqlite3_bind_parameter_index(s, name.c_str());
        if (at == 0)
            continue;
        const DbValue& v = values[i];
        switch (v.type) {
        case DbValue::NUL: sqlite3_bind_null(s, at); break;
        case DbValue::INT: sqlite3_bind_int64(s, at, v.number); break;
        case DbValue::TEXT:
            sqlite3_bind_text(s, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        case DbValue::BLOB:
            sqlite3_bind_blob(s, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    int step;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        DbRow row;
        const int columns = sqlite3_column_count(s);
        for (int c = 0; c < columns; c++) {
            if (sqlite3_column_type(s, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
                continue;
            }
            const void* data = sqlite3_column_type(s, c) == SQLITE_BLOB ? sqlite3_column_blob(s, c)
                                                                         : static_cast<const void*>(sqlite3_column_text(s, c));
            const int size = sqlite3_column_bytes(s, c);
            row.emplace_back(std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
        }
        r.rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) {
        r.error = sqlite3_errmsg(db.lite);
        r.rows.clear();
        sqlite3_reset(s);
        return r;
    }
    r.changes = sqlite3_changes(db.lite);
    sqlite3_reset(s);
    r.ok = true;
    return r;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// bytea in PostgreSQL's text form: \x and two hex digits a byte.
std::string bytes_of_bytea(const char* text, size_t size)
{
    if (size < 2 || text[0] != '\\' || text[1] != 'x')
        return std::string(text, size);
    std::string bytes;
    bytes.reserve((size - 2) / 2);
    for (size_t i = 2; i + 1 < size; i += 2) {
        const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return bytes;
}

DbResult query_postgres(Db& db, const std::string& sql, const std::vector<DbValue>& values)
{
    DbResult r;
    std::vector<std::string> texts(values.size());
    std::vector<const char*> pointers(values.size());
    std::vector<int> lengths(values.size()), formats(values.size());
    for (size_t i = 0; i < values.size(); i++) {
        const DbValue& v = values[i];
        if (v.type == DbValue::NUL) {
            pointers[i] = nullptr;
            continue;
        }
        texts[i] = v.type == DbValue::INT ? std::to_string(v.number) : v.bytes;
        pointers[i] = texts[i].data();
        lengths[i] = static_cast<int>(texts[i].size());
        formats[i] = v.type == DbValue::BLOB ? 1 : 0;
    }
    PGresult* res = PQexecParams(db.pg, sql.c_str(), static_cast<int>(values.size()), nullptr, pointers.data(),
                                 lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        r.error = res != nullptr ? PQresultErrorMessage(res) : PQerrorMessage(db.pg);
        while (!r.error.empty() && (r.error.back() == '\n' || r.error.back() == ' '))
            r.error.pop_back();
        PQclear(res);
        return r;
    }
    const int rows = PQntuples(res), columns = PQnfields(res);
    for (int row = 0; row < rows; row++) {
        DbRow out;
        for (int c = 0; c < columns; c++) {
            if (PQgetisnull(res, row, c)) {
                out.emplace_back(std::nullopt);
                continue;
            }
            const char* text = PQgetvalue(res, row, c);
            const size_t size = static_cast<size_t>(PQgetlength(res, row, c));
            out.emplace_back(PQftype(res, c) == 17 /* bytea */ ? bytes_of_bytea(text, size) : std::string(text, size));
        }
        r.rows.push_back(std::move(out));
    }
    const char* changed = PQcmdTuples(res);
    r.changes = changed != nullptr && *changed != '\0' ? std::atol(changed) : 0;
    PQclear(res);
    r.ok = true;
    return r;
}

}  // namespace

DbValue db_null()
{
    return DbValue();
}

DbValue db_int(int64_t value)
{
    DbValue v;
    v.type = DbValue::INT;
    v.number = value;
    return v;
}

DbValue db_text(const std::string& value)
{
    DbValue v;
    v.type = DbValue::TEXT;
    v.bytes = value;
    return v;
}

DbValue db_blob(const std::string& value)
{
    DbValue v;
    v.type = DbValue::BLOB;
    v.bytes = value;
    return v;
}

Db::~Db()
{
    for (auto& entry : statements)
        sqlite3_finalize(entry.second);
    if (lite != nullptr)
        sqlite3_close(lite);
    if (pg != nullptr)
        PQfinish(pg);
}

bool db_is_postgres(const std::string& target)
{
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Db> db_open(const std::string& target, std::string& why)
{
    auto db = std::make_unique<Db>();
    db->target = target;
    db->kind = db_is_postgres(target) ? DB_POSTGRES : DB_SQLITE;
    const bool opened = db->kind == DB_POSTGRES ? open_postgres(*db, why) : open_sqlite(*db, why);
    if (!opened)
        return nullptr;
    return db;
}

DbResult db_query(Db& db, const std::string& sql, const std::vector<DbValue>& values)
{
    return db.kind == DB_POSTGRES ? query_postgres(db, sql, values) : query_sqlite(db, sql, values);
}

bool db_relax_commits(Db& db)
{
    return db_query(db, db.kind == DB_SQLITE ? "PRAGMA synchronous=NORMAL" : "SET synchronous_commit = off").ok;
}

bool db_usable(Db& db)
{
    if (db.kind != DB_POSTGRES || PQstatus(db.pg) == CONNECTION_OK)
        return true;
    PQreset(db.pg);
    return PQstatus(db.pg) == CONNECTION_OK;
}

int64_t db_number(const std::optional<std::string>& column)
{
    return column ? std::strtoll(column->c_str(), nullptr, 10) : 0;
}

std::string db_shown_target(const std::string& target)
{
    if (!db_is_postgres(target))
        return target;
    // postgresql://user:password@host/... : the password stays out of the log.
    const size_t scheme = target.find("://") + 3;
    const size_t at = target.find('@', scheme);
    const size_t colon = target.find(':', scheme);
    if (at == std::string::npos || colon == std::string::npos || colon > at)
        return target;
    return target.substr(0, colon) + ":***" + target.substr(at);
}
