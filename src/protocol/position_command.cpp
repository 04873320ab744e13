#include "protocol/position_command.h"

#include <cstring>

#include "base/services.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "protocol/refusal.h"

namespace {

// The position read from a FEN before it replaces the root: a refused text
// leaves the engine on its last good position. Large, so not on the stack.
board_state fen_board;

}  // namespace

void handle_position(board_state& board, char* line, bool chess960) {
  // Step 1: the starting position, from the FEN when the line gives one.
  char* fen = std::strstr(line, "fen ");
  char* moves = std::strstr(line, "moves ");
  // A trimmed line loses the blank after a final "fen": still a FEN asked for.
  const std::size_t length = std::strlen(line);
  const bool bare_fen = fen == nullptr && length >= 4 && std::strcmp(line + length - 4, " fen") == 0;
  const char* fen_text = fen != nullptr ? fen + 4 + std::strspn(fen + 4, " ") : nullptr;
  if (bare_fen || (fen_text != nullptr && (*fen_text == '\0' || fen_text == moves))) {
    refuse_input("handle_position(): fen without a position\n");
    return;
  }
  if (fen != nullptr && moves != nullptr) moves[-1] = 0;
  if (fen != nullptr) {
    fen_error error;
    if (!board_read_fen(fen_board, fen + 4, error, chess960)) {
      refuse_input(error.text);
      return;
    }
    board = fen_board;
  } else {
    board_from_fen(board, start_fen, chess960);
  }
  if (moves == nullptr) return;

  // Step 2: the moves, played while each is legal in the position reached.
  const char* p = moves + 6;
  while (*p == ' ') ++p;
  while (*p != 0) {
    const int mv = parse_move_text(p, board);
    // A move that is not legal here would corrupt the board: the list ends,
    // and the user learns where the position parts from the GUI's.
    if (mv == no_move || !is_legal_move(board, mv)) {
      int length = 0;
      while (p[length] != ' ' && p[length] != 0) ++length;
      const int shown = static_cast<int>(text_cut_length(p, static_cast<std::size_t>(length), move_echo_limit));
      send_line("info string illegal move %.*s, the moves from it on are ignored", shown, p);
      return;
    }
    undo_record undo;
    make_move(board, mv, undo);
    if (board.side_to_move == white && board.fullmove < fullmove_limit) ++board.fullmove;
    if (board.history_size >= root_history_limit) board_trim_history(board);
    p += (p[4] != ' ' && p[4] != 0) ? 5 : 4;
    while (*p == ' ') ++p;
  }
}
