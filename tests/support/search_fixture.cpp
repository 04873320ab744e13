/*
 * Readies the engine for searches inside the test process and replays moves given as text onto a
 * board.
 */
#include "support/search_fixture.h"

#include "board/make_move.h"
#include "board/move_text.h"
#include "search/hash_table.h"

void search_fixture_setup(const std::vector<option_setting>& options) {
  engine_reset(options);
  hash_allocate_entries(1u << 12);
  hash_new_search();
}

void board_from_moves(board_state& board, const char* fen, const std::vector<std::string>& moves) {
  board_from_fen(board, fen);
  // Each text is parsed against the board reached so far, so the moves must come in playing order.
  for (const std::string& text : moves) {
    undo_record undo;
    make_move(board, parse_move_text(text.c_str(), board), undo);
  }
}
