#pragma once
// A list's table between the UI thread, which alone changes it, and the threads that read it. A
// reader on another thread holds the lock while it reads, so a worker copies even 100,000 rows on
// its own thread instead of holding up the window, and a change waits only for a copy in progress.
// The UI thread reads without the lock: no change can run beside it. A plain mutex, not a shared
// one: readers beside each other are rare, and mingw's shared mutex (winpthreads' rwlock) has let a
// reader in beside a change.

#include <mutex>
#include <utility>
#include <vector>

#include "platform/list_control.h"
#include "platform/list_table.h"
#include "platform/pending_events.h"

namespace platform {

class LockedListTable {
  public:
    explicit LockedListTable(std::vector<ListControl::Column> columns) : table_(std::move(columns)) {}

    // Any thread: `read(const ListTable&)` sees the table between two changes.
    template <class Read>
    auto read(Read&& read) const {
        if (isUiThread()) return read(table_);
        std::lock_guard lock(mutex_);
        return read(table_);
    }

    // UI thread only: `change(ListTable&)` runs while no other thread reads.
    template <class Change>
    auto change(Change&& change) {
        std::lock_guard lock(mutex_);
        return change(table_);
    }

    // UI thread only: the table as the view reads it while it paints.
    const ListTable& viewed() const { return table_; }

  private:
    mutable std::mutex mutex_;
    ListTable table_;
};

}  // namespace platform
