#include "protocol/position_command.h"

#include <cstring>

#include "board/make_move.h"
#include "board/move_text.h"

void handle_position(board_state& board, char* line, bool chess960) {
  char* fen = std::strstr(line, "fen ");
  char* moves = std::strstr(line, "moves ");
  if (fen != nullptr) {
    if (moves != nullptr) moves[-1] = 0;
    board_from_fen(board, fen + 4, chess960);
  } else {
    board_from_fen(board, start_fen, chess960);
  }
  if (moves == nullptr) return;

  const char* p = moves + 6;
  while (*p == ' ') ++p;
  while (*p != 0) {
    const int mv = parse_move_text(p, board);
    // A move that is not legal here would corrupt the board: the list ends.
    if (mv == no_move || !is_legal_move(board, mv)) return;
    undo_record undo;
    make_move(board, mv, undo);
    if (board.history_size >= root_history_limit) board_trim_history(board);
    p += (p[4] != ' ' && p[4] != 0) ? 5 : 4;
    while (*p == ' ') ++p;
  }
}
