// A whole position command on arbitrary text (the fuzz input follows
// "position "): a FEN and a move list in any shape, read in standard and in
// Chess960 mode. A refused FEN leaves the board as it was (the start
// position here); either way the board ends consistent, and every legal move
// on it plays and takes back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "board/board.h"
#include "fuzz/fuzz_support.h"
#include "protocol/position_command.h"

static board_state board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_start_engine();
  static const char command[] = "position ";
  const std::size_t prefix = sizeof(command) - 1;
  std::unique_ptr<char[]> line(new char[prefix + size + 1]);
  for (bool chess960 : {false, true}) {
    // The command cuts its line: each mode gets a fresh copy.
    std::memcpy(line.get(), command, prefix);
    std::memcpy(line.get() + prefix, data, size);
    line[prefix + size] = 0;
    board_from_fen(board, start_fen, chess960);
    try {
      handle_position(board, line.get(), chess960);
    } catch (const fuzz_exit& end) {
      fuzz_require(end.status == 1);
      return 0;
    }
    require_board_consistent(board);
    require_moves_reversible(board);
  }
  return 0;
}
