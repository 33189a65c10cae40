// Connections to the world table's database shared by the server's threads: each takes one for a
// request or a game and gives it back.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db.h"

struct DbPool {
    std::string target;
    size_t most = 8;                          // connections open at once at the most
    std::mutex lock;
    std::condition_variable returned;
    std::vector<std::unique_ptr<Db>> idle;
    size_t open = 0;
};

// A connection taken from the pool, given back when the lease ends. `db` is null (and `why` says
// why) when none could be opened.
struct DbLease {
    DbPool* pool = nullptr;
    std::unique_ptr<Db> db;
    std::string why;
    DbLease() = default;
    DbLease(DbLease&& other) = default;
    DbLease& operator=(DbLease&&) = delete;
    DbLease(const DbLease&) = delete;
    ~DbLease();
};

DbLease db_lease(DbPool& pool);
