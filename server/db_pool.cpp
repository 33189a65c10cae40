// Connections to the world table's database shared by the server's threads.
#include "db_pool.h"

DbLease db_lease(DbPool& pool)
{
    DbLease lease;
    lease.pool = &pool;
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.returned.wait(hold, [&] { return !pool.idle.empty() || pool.open < pool.most; });
    if (!pool.idle.empty()) {
        lease.db = std::move(pool.idle.back());
        pool.idle.pop_back();
        hold.unlock();
        if (!db_usable(*lease.db)) {
            lease.why = "the database connection was lost and cannot be made again";
            lease.db.reset();
            std::lock_guard<std::mutex> again(pool.lock);
            pool.open--;
            pool.returned.notify_one();
        }
        return lease;
    }
    pool.open++;
    hold.unlock();
    lease.db = db_open(pool.target, lease.why);
    if (lease.db == nullptr) {
        std::lock_guard<std::mutex> again(pool.lock);
        pool.open--;
        pool.returned.notify_one();
    }
    return lease;
}

DbLease::~DbLease()
{
    if (pool == nullptr || db == nullptr)
        return;
    std::lock_guard<std::mutex> hold(pool->lock);
    pool->idle.push_back(std::move(db));
    pool->returned.notify_one();
}
