// FEN reading on arbitrary text, by classic and by Chess960 castling rules:
// either the defined fatal end (bad FEN, illegal position: status 1) or a
// board whose every derived field agrees with its squares and on which every
// legal move plays and takes back.
#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "fuzz/fuzz_support.h"

static board_state board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_start_engine();
    auto text = fuzz_text(data, size);
    // Both castling rules read the same grammar; each board must hold.
    for (bool chess960 : {false, true}) {
        try {
            board_from_fen(board, text.get(), chess960);
        } catch (const fuzz_exit& end) {
            fuzz_require(end.status == 1);
            return 0;
        }
        require_board_consistent(board);
        require_moves_reversible(board);
    }
    return 0;
}
