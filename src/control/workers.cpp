#include "control/workers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/platform.h"
#include "control/iterate.h"
#include "search/hash_table.h"

namespace {

// Wake-ups of one worker.
struct worker_wake_record {
  int pending = 0;  // wake-ups signalled and not yet consumed
  std::mutex mutex;
  std::condition_variable cond;
};

// Made once and never destroyed: the process may leave (quit, end of
// input, the end of a tool's run) while workers wait on them, and a
// condition variable must not be destroyed under its waiters.
worker_wake_record* const worker_wake = new worker_wake_record[max_threads];
platform_thread* worker_handle[max_threads];
// Workers 1 .. workers_started - 1 exist and must be joined at a rebuild.
int workers_started = 1;

void wait_for_wake_up(int thread) {
  worker_wake_record& wake = worker_wake[thread];
  std::unique_lock<std::mutex> lock(wake.mutex);
  while (wake.pending == 0) wake.cond.wait(lock);
  wake.pending -= 1;
}

void wake_every_worker() {
  for (int t = 1; t < workers_started; ++t) {
    worker_wake_record& wake = worker_wake[t];
    std::lock_guard<std::mutex> lock(wake.mutex);
    wake.pending += 1;
    wake.cond.notify_one();
  }
}

}  // namespace

void workers_create() {
  workers_started = 1;
  for (int t = 1; t < thread_count; ++t) {
    worker_wake[t].pending = 0;
    threads[t].done = false;
    threads[t].exited = false;
    worker_handle[t] = thread_start(worker_main, &threads[t], search_stack_bytes);
    if (worker_handle[t] == nullptr) {
      // Search with the workers that did start rather than wait later for
      // one that does not exist.
      thread_count = t;
      break;
    }
    workers_started = t + 1;
  }
}

void workers_wake() {
  // Before any worker runs: the flag is read at every node of every thread.
  hash_share(workers_started > 1);
  wake_every_worker();
}

void workers_stop() {
  for (int t = 1; t < workers_started; ++t) threads[t].search.stop.store(true, std::memory_order_relaxed);
  // The acquire pairs with the worker's release of done: its result lines
  // and counters are complete once done is seen.
  for (int t = 1; t < workers_started; ++t)
    while (!threads[t].done.load(std::memory_order_acquire)) std::this_thread::yield();
}

void workers_exit() {
  search_limits.workers_exit.store(true, std::memory_order_relaxed);
  // A quit may come while the workers search: the table is left as it is.
  wake_every_worker();
}

void thread_pool_resize(int requested_count) {
  search_limits.workers_exit.store(true, std::memory_order_relaxed);
  wake_every_worker();
  for (int t = 1; t < workers_started; ++t) {
    while (!threads[t].exited.load(std::memory_order_acquire)) std::this_thread::yield();
    thread_join(worker_handle[t]);
    worker_handle[t] = nullptr;
  }
  workers_started = 1;
  search_limits.workers_exit.store(false, std::memory_order_relaxed);
  thread_count = requested_count > max_threads ? max_threads : requested_count < 1 ? 1 : requested_count;
  search_reset();
  // The tables before the stacks: what memory is left then goes to stacks,
  // and no worker starts without its tables. Then every other slot's go,
  // whatever count they were made for.
  thread_count = thread_tables_allocate(thread_count);
  workers_create();
  thread_tables_allocate(thread_count);
}

void worker_main(void* arg) {
  thread_record& thread = *static_cast<thread_record*>(arg);
  thread.exited.store(false, std::memory_order_relaxed);
  for (;;) {
    wait_for_wake_up(thread.search.index);
    if (search_limits.workers_exit.load(std::memory_order_relaxed)) {
      thread.exited.store(true, std::memory_order_release);
      return;
    }
    iterate(thread);
    thread.done.store(true, std::memory_order_release);
  }
}
