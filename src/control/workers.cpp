#include "control/workers.h"

#include <pthread.h>
#include <sched.h>

#include "control/root_search.h"
#include "search/history.h"
#include "search/params.h"

namespace {

// Wake-ups of one worker. Statically initialised POSIX objects: they have no
// destructors, so leaving the process while a worker waits on them is safe.
struct worker_wake_record {
  int pending = 0;  // wake-ups signalled and not yet consumed
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
};

worker_wake_record worker_wake[max_threads];
pthread_t worker_handle[max_threads];
// Workers 1 .. workers_started - 1 exist and must be joined at a rebuild.
int workers_started = 1;

// Deep searches keep move lists on the stack; do not depend on the
// platform's default thread stack, which may be small. A few kilobytes a
// ply over at most a few hundred plies fit well within this.
constexpr std::size_t worker_stack_bytes = 8u * 1024u * 1024u;

void wait_for_wake_up(int thread) {
  worker_wake_record& wake = worker_wake[thread];
  pthread_mutex_lock(&wake.mutex);
  while (wake.pending == 0) pthread_cond_wait(&wake.cond, &wake.mutex);
  wake.pending -= 1;
  pthread_mutex_unlock(&wake.mutex);
}

}  // namespace

void workers_create() {
  workers_started = 1;
  pthread_attr_t attributes;
  bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, worker_stack_bytes);
  for (int t = 1; t < thread_count; ++t) {
    worker_wake[t].pending = 0;
    threads[t].done = 0;
    threads[t].exited = 0;
    if (pthread_create(&worker_handle[t], have_attributes ? &attributes : nullptr, worker_main, &threads[t]) != 0) {
      // Search with the workers that did start rather than wait later for
      // one that does not exist.
      thread_count = t;
      break;
    }
    workers_started = t + 1;
  }
  if (have_attributes) pthread_attr_destroy(&attributes);
}

void workers_wake() {
  for (int t = 1; t < workers_started; ++t) {
    worker_wake_record& wake = worker_wake[t];
    pthread_mutex_lock(&wake.mutex);
    wake.pending += 1;
    pthread_cond_signal(&wake.cond);
    pthread_mutex_unlock(&wake.mutex);
  }
}

void workers_stop() {
  for (int t = 1; t < workers_started; ++t) threads[t].search.stop.store(1, std::memory_order_relaxed);
  // The acquire pairs with the worker's release of done: its result lines
  // and counters are complete once done is seen.
  for (int t = 1; t < workers_started; ++t)
    while (threads[t].done.load(std::memory_order_acquire) == 0) sched_yield();
}

void workers_exit() {
  search_limits.workers_exit.store(1, std::memory_order_relaxed);
  workers_wake();
}

void thread_pool_resize(int requested_count) {
  search_limits.workers_exit.store(1, std::memory_order_relaxed);
  workers_wake();
  for (int t = 1; t < workers_started; ++t) {
    while (threads[t].exited.load(std::memory_order_acquire) == 0) sched_yield();
    pthread_join(worker_handle[t], nullptr);
  }
  workers_started = 1;
  search_limits.workers_exit.store(0, std::memory_order_relaxed);
  thread_count = requested_count > max_threads ? max_threads : requested_count < 1 ? 1 : requested_count;
  search_reset();
  workers_create();
  // Every slot, whatever count the tables were made for.
  thread_tables_allocate(thread_count);
}

void* worker_main(void* arg) {
  thread_record& thread = *static_cast<thread_record*>(arg);
  thread.exited.store(0, std::memory_order_relaxed);
  for (;;) {
    wait_for_wake_up(thread.search.index);
    if (search_limits.workers_exit.load(std::memory_order_relaxed) != 0) {
      thread.exited.store(1, std::memory_order_release);
      return nullptr;
    }
    iterate_worker(thread);
    thread.done.store(1, std::memory_order_release);
  }
}

void iterate_worker(thread_record& thread) {
  root_state_record& root = thread.root;
  board_state& board = thread.board;
  try {
    root.list = search_limits.root_moves;
    board = search_limits.board;
    timer_start(thread);
    ordering_reset(thread.search.ordering);
    search_setup_thread(root.list, board, thread.search);
    thread.search.depth = 1;
    thread.abort_armed.store(1, std::memory_order_relaxed);
    board = search_limits.board;
    // The main thread's window rule, on the worker's single line.
    int delta = aspiration_first_step;
    search_window window;
    for (int depth = 1; depth <= last_iteration; ++depth) {
      for (;;) {
        window_clamp(window);
        if (depth == 1)
          root_search_full(root.list, board, window.alpha, window.beta, depth, thread);
        else
          root_search_window(root.list, board, window.alpha, window.beta, depth, thread);
        if (window_update(window, delta, thread.lines[0].value)) break;
        board = search_limits.board;
      }
      status_update(thread);
      if (depth == last_iteration) return;
      thread.search.depth = depth + 1;
      thread.abort_armed.store(1, std::memory_order_relaxed);
      board = search_limits.board;
      if (depth + 1 <= full_window_last_depth) window = search_window{};
    }
  } catch (const search_abort&) {
    status_update(thread);
  }
}
