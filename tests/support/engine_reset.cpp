#include "support/engine_reset.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "control/report.h"
#include "control/search_state.h"
#include "control/workers.h"
#include "protocol/command_loop.h"
#include "protocol/engine_settings.h"
#include "protocol/options.h"
#include "search/hash_table.h"
#include "search/params.h"
#include "search/search.h"
#include "search/tablebase.h"

namespace {

// Every test of the binary starts from the same engine, so that no result
// depends on which tests ran before it in the same process.
struct reset_before_each_test : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { engine_reset(); }
};

const bool listener_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new reset_before_each_test);
  return true;
}();

}  // namespace

void engine_reset(const std::vector<option_setting>& options) {
  // Workers of an earlier test end before anything they read changes.
  thread_pool_resize(1);
  option_defaults();
  option_store("Hash", "16");
  option_store("OwnBook", "false");
  for (const option_setting& setting : options) option_store(setting.first, setting.second);

  init_done = false;
  session = session_state{};
  board_from_fen(search_limits.board, start_fen);
  engine_init();
  thread_tables_allocate(max_threads);
  hash_clear();

  search_setup(options_read().search);
  tablebase_configure(options_read().tablebase);
  search_reset();
  report_lines_clear();
  for (thread_record& thread : threads) thread_record_reset(thread);
  search_poll = search_poll_stop_only;
  search_bitbase_probe = nullptr;
}
