#include "base/input_lines.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "base/platform.h"
#include "base/services.h"

namespace {

// Bytes asked of the system in one read.
constexpr std::size_t read_chunk_bytes = 65536;

// The reader stops reading while the queued lines hold this many bytes,
// so that a flood of input the engine does not take (a long set-up, a
// perft) waits in the system's pipe as it always did, not in memory.
constexpr std::size_t queue_byte_limit = 4 * input_line_limit;

// What one queued item counts against queue_byte_limit: its text and
// about what the queue keeps beside it, so that a flood of empty lines
// is bounded too.
std::size_t queued_size(const input_item& item) { return item.text.size() + sizeof(input_item); }

// Made once and never destroyed: the process may leave while the reader
// waits on them.
struct input_queue_record {
  std::mutex mutex;
  std::condition_variable arrived;  // an item was queued
  std::condition_variable taken;    // an item left the queue
  std::deque<input_item> items;
  std::size_t queued_bytes = 0;
  std::string partial;    // the line being read, up to its newline
  bool dropping = false;  // the line being read is too long: its bytes are skipped
  bool ended = false;     // the end or a failure is in the queue or was taken
  input_item last;        // the end or failure once taken
  bool last_taken = false;
};

input_queue_record& queue = *new input_queue_record;

// Items in the queue, for input_waiting without the lock.
std::atomic<std::size_t> waiting_items{0};

// Under the lock.
void push_item(input_item&& item) {
  queue.queued_bytes += queued_size(item);
  queue.items.push_back(std::move(item));
  waiting_items.store(queue.items.size(), std::memory_order_release);
  queue.arrived.notify_one();
}

// Under the lock: the line being read has its newline.
void finish_line(double arrival) {
  input_item item;
  item.arrival = arrival;
  if (queue.dropping) {
    item.kind = input_kind::dropped;
  } else {
    item.kind = input_kind::line;
    item.text = std::move(queue.partial);
  }
  queue.partial.clear();
  queue.dropping = false;
  push_item(std::move(item));
}

// Under the lock: the bytes of one read, split at their newlines.
void take_bytes(const char* bytes, std::size_t length) {
  if (queue.ended) return;
  while (length > 0) {
    const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', length));
    const std::size_t part = newline != nullptr ? static_cast<std::size_t>(newline - bytes) : length;
    if (!queue.dropping) {
      if (queue.partial.size() + part > input_line_limit) {
        queue.dropping = true;
        // The bytes kept so far go back at once: the line may be huge.
        std::string().swap(queue.partial);
      } else {
        queue.partial.append(bytes, part);
      }
    }
    if (newline == nullptr) return;
    finish_line(now_real());
    bytes += part + 1;
    length -= part + 1;
  }
}

// Under the lock: the input ends, after a last line without newline.
void take_end(input_kind kind, const char* failure) {
  if (queue.ended) return;
  if (!queue.partial.empty() || queue.dropping) finish_line(now_real());
  input_item item;
  item.kind = kind;
  if (failure != nullptr) item.text = failure;
  queue.ended = true;
  push_item(std::move(item));
}

void reader_main(void*) {
  char* buffer = static_cast<char*>(my_malloc(read_chunk_bytes));
  for (;;) {
    const long long got = standard_input_read(buffer, read_chunk_bytes);
    std::unique_lock<std::mutex> lock(queue.mutex);
    if (got <= 0) {
      take_end(got == 0 ? input_kind::end : input_kind::failure, got == 0 ? nullptr : platform_failure_text());
      break;
    }
    take_bytes(buffer, static_cast<std::size_t>(got));
    while (queue.queued_bytes > queue_byte_limit) queue.taken.wait(lock);
  }
  std::free(buffer);
}

}  // namespace

void input_reader_start() {
  // The reader keeps no deep frames: the system's default stack will do.
  platform_thread* reader = thread_start(reader_main, nullptr, 0);
  if (reader == nullptr) fatal_error("input_reader_start(): no thread for reading the input\n");
  // Never joined: it ends with the input, or with the process.
}

bool input_waiting() { return waiting_items.load(std::memory_order_acquire) != 0; }

input_item input_next() {
  std::unique_lock<std::mutex> lock(queue.mutex);
  while (queue.items.empty() && !queue.last_taken) queue.arrived.wait(lock);
  if (queue.items.empty()) return queue.last;
  input_item item = std::move(queue.items.front());
  queue.items.pop_front();
  queue.queued_bytes -= queued_size(item);
  waiting_items.store(queue.items.size(), std::memory_order_release);
  if (item.kind == input_kind::end || item.kind == input_kind::failure) {
    queue.last = item;
    queue.last_taken = true;
  }
  queue.taken.notify_one();
  return item;
}

void input_feed(const char* bytes, std::size_t length) {
  std::lock_guard<std::mutex> lock(queue.mutex);
  take_bytes(bytes, length);
}

void input_feed_end() {
  std::lock_guard<std::mutex> lock(queue.mutex);
  take_end(input_kind::end, nullptr);
}

void input_forget() {
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.items.clear();
  queue.queued_bytes = 0;
  std::string().swap(queue.partial);
  queue.dropping = false;
  queue.ended = false;
  queue.last = input_item{};
  queue.last_taken = false;
  waiting_items.store(0, std::memory_order_release);
  queue.taken.notify_all();
}
