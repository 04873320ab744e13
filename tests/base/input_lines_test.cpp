// The input queue: bytes as reads deliver them, lines as the command loop
// takes them; and the threads the engine starts.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/input_lines.h"
#include "base/platform.h"

namespace {

// Everything waiting in the queue, as (kind, text) pairs.
std::vector<std::pair<input_kind, std::string>> drain() {
  std::vector<std::pair<input_kind, std::string>> items;
  while (input_waiting()) {
    input_item item = input_next();
    items.emplace_back(item.kind, item.text);
  }
  return items;
}

using item_list = std::vector<std::pair<input_kind, std::string>>;

}  // namespace

// Reads cut lines anywhere; only whole lines are waiting, in order, with
// their carriage returns and inner bytes as sent.
TEST(input_lines, reads_make_whole_lines_wherever_they_are_cut) {
  struct feed_case {
    const char* what;
    std::vector<std::string> reads;
    item_list expected;
  };
  const feed_case cases[] = {
      {"two lines in one read", {"uci\nisready\n"}, {{input_kind::line, "uci"}, {input_kind::line, "isready"}}},
      {"a line over three reads", {"is", "rea", "dy\r\n"}, {{input_kind::line, "isready\r"}}},
      {"empty lines stay lines", {"\n\n"}, {{input_kind::line, ""}, {input_kind::line, ""}}},
      {"a NUL byte is an ordinary byte",
       {std::string("isready\0x\n", 10)},
       {{input_kind::line, std::string("isready\0x", 9)}}},
      {"no newline yet: nothing waits", {"isre"}, {}},
  };
  for (const feed_case& c : cases) {
    SCOPED_TRACE(c.what);
    input_forget();
    for (const std::string& read : c.reads) input_feed(read.data(), read.size());
    EXPECT_EQ(drain(), c.expected);
  }
  input_forget();
}

// A partial line waits for its end without holding back the lines before
// it; the end of the input delivers it, then the end, for good.
TEST(input_lines, end_of_input_delivers_the_last_partial_line_then_the_end) {
  input_forget();
  const std::string text = "stop\nisre";
  input_feed(text.data(), text.size());
  EXPECT_EQ(drain(), (item_list{{input_kind::line, "stop"}}));
  EXPECT_FALSE(input_waiting());
  input_feed_end();
  EXPECT_EQ(drain(), (item_list{{input_kind::line, "isre"}, {input_kind::end, ""}}));
  // Taken again and again, as every later read would find it.
  EXPECT_EQ(input_next().kind, input_kind::end);
  input_feed("uci\n", 4);
  EXPECT_EQ(input_next().kind, input_kind::end);
  input_forget();
}

// Up to the limit a line is kept whole, however many reads it spans; one
// byte more and the whole line is dropped, marked once, and the next line
// is read as usual.
TEST(input_lines, a_line_over_the_limit_is_dropped_whole) {
  for (const std::size_t length : {input_line_limit, input_line_limit + 1}) {
    SCOPED_TRACE(length);
    input_forget();
    const std::string chunk(1 << 20, 'p');
    for (std::size_t fed = 0; fed < length; fed += chunk.size())
      input_feed(chunk.data(), std::min(chunk.size(), length - fed));
    input_feed("\nisready\n", 9);
    input_item first = input_next();
    if (length <= input_line_limit) {
      EXPECT_EQ(first.kind, input_kind::line);
      EXPECT_EQ(first.text.size(), length);
    } else {
      EXPECT_EQ(first.kind, input_kind::dropped);
      EXPECT_EQ(first.text, "");
    }
    EXPECT_EQ(drain(), (item_list{{input_kind::line, "isready"}}));
  }
  input_forget();
}

// A line fed on one thread is taken by a waiting one.
TEST(input_lines, a_waiting_taker_gets_the_line_fed_meanwhile) {
  input_forget();
  struct handoff {
    std::string taken;
  } record;
  platform_thread* taker =
      thread_start([](void* r) { static_cast<handoff*>(r)->taken = input_next().text; }, &record, 0);
  ASSERT_NE(taker, nullptr);
  input_feed("ponderhit\n", 10);
  thread_join(taker);
  EXPECT_EQ(record.taken, "ponderhit");
  input_forget();
}

// The stack a search thread is given is the engine's own size, not the
// system's default, and the body runs with its argument.
TEST(platform_threads, a_search_thread_gets_the_stack_asked_for) {
  struct stack_record {
    std::size_t stack_bytes = 0;
    int argument = 0;
  } record{0, 41};
  platform_thread* thread = thread_start(
      [](void* r) {
        stack_record& seen = *static_cast<stack_record*>(r);
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
          pthread_attr_getstacksize(&attributes, &seen.stack_bytes);
          pthread_attr_destroy(&attributes);
        }
        seen.argument += 1;
      },
      &record, search_stack_bytes);
  ASSERT_NE(thread, nullptr);
  thread_join(thread);
  EXPECT_EQ(record.argument, 42);
  EXPECT_GE(record.stack_bytes, search_stack_bytes);
}
