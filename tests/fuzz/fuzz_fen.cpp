// FEN reading on arbitrary text, by classic and by Chess960 castling rules:
// either a refusal with one of the two defined messages (bad FEN with its
// position, illegal position) or a board whose every derived field agrees
// with its squares and on which every legal move plays and takes back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "fuzz/fuzz_support.h"

static board_state board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_start_engine();
  auto text = fuzz_text(data, size);
  // Both castling rules read the same grammar; each board must hold.
  for (bool chess960 : {false, true}) {
    fen_error error;
    if (!board_read_fen(board, text.get(), error, chess960)) {
      static const char bad_fen[] = "board_from_fen(): bad FEN (pos=";
      fuzz_require(std::strncmp(error.text, bad_fen, sizeof(bad_fen) - 1) == 0 ||
                   std::strcmp(error.text, "board_init_list(): illegal position\n") == 0);
      return 0;
    }
    require_board_consistent(board);
    require_moves_reversible(board);
  }
  return 0;
}
