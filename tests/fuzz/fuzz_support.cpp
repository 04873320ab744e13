/*
 * Gives the fuzz targets their start-up, their way out of engine exits and their checks on a
 * board. An engine exit becomes a thrown fuzz_exit that a target can catch, while a broken
 * requirement aborts the process. The board checks rebuild each derived value from the 256 squares
 * and compare it with the stored one. The reversibility check builds on that: it runs the
 * consistency check after each move and a byte comparison with a snapshot after each take-back.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/occupancy.h"
#include "board/types.h"
#include "eval/weights.h"
#include "protocol/command_loop.h"
#include "protocol/options.h"

[[noreturn]] void fuzz_process_exit(int status) { throw fuzz_exit{status}; }

[[noreturn]] void fuzz_failure(const char* condition, const char* file, int line) {
  // Through the sanitizer's report channel: it stays open when the fuzzer
  // closes the target's standard error (-close_fd_mask).
  char text[512];
  std::snprintf(text, sizeof(text), "%s:%d: fuzz requirement failed: %s", file, line, condition);
  __sanitizer_report_error_summary(text);
  // Abort rather than throw: a target that catches fuzz_exit cannot swallow a failed requirement.
  std::abort();
}

// Input may hold zero bytes itself: the three bytes 'a', 0, 'b' give a block of four that C string
// functions read as "a".
std::unique_ptr<char[]> fuzz_text(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = 0;
  return text;
}

void fuzz_start_engine() {
  static bool started = false;
  if (started) return;
  started = true;
  int null_fd = open("/dev/null", O_WRONLY);
  // Only descriptor 1 is redirected, so reports on standard error still come out. After dup2
  // descriptor 1 refers to /dev/null by itself and the first descriptor can go.
  dup2(null_fd, 1);
  close(null_fd);
  engine_startup();
  eval_apply_weights(options_read().eval);
}

namespace {

// Linear search over the twelve kinds. It has to pass before a square's code is used as an index
// into code_to_kind or exchange_value.
bool valid_code(int code) {
  for (int kind = 0; kind < 12; kind++)
    if (kind_to_code[kind] == code) return true;
  return false;
}

// The board with the list slots beyond each terminator cleared: those hold
// whatever earlier positions left there and mean nothing.
board_state normalised(const board_state& board) {
  // Clearing starts one past the count, so the terminator itself is still compared: with three
  // pieces, slots 0 to 2 hold squares, slot 3 the terminator, and slots 4 to 31 are zeroed.
  board_state copy = board;
  for (int colour = 0; colour < 2; colour++) {
    for (int i = copy.piece_count[colour] + 1; i < 32; i++) copy.piece_list[colour][i] = 0;
    for (int i = copy.pawn_count[colour] + 1; i < 16; i++) copy.pawn_list[colour][i] = 0;
  }
  return copy;
}

// Fields equal, and the key stack equal as far as it is in use; the first
// difference is reported by its byte offset in the record.
bool same_board(const board_state& a, const board_state& b) {
  static board_state first, second;
  first = normalised(a);
  second = normalised(b);
  const unsigned char* x = reinterpret_cast<const unsigned char*>(&first);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(&second);
  // With three keys in use the comparison ends 24 bytes into key_history. A field must be declared
  // before key_history to be compared at all.
  std::size_t used = offsetof(board_state, key_history) + sizeof(std::uint64_t) * a.history_size;
  for (std::size_t at = 0; at < used; at++) {
    if (x[at] != y[at]) {
      char text[96];
      std::snprintf(text, sizeof(text), "boards differ at byte %zu of the record", at);
      __sanitizer_report_error_summary(text);
      return false;
    }
  }
  return true;
}

}  // namespace

void require_board_consistent(const board_state& board) {
  fuzz_require(board.side_to_move == white || board.side_to_move == black);
  int men = 0, material[2] = {0, 0}, kinds[16] = {};
  std::uint64_t men_of[2] = {0, 0};
  std::uint64_t men_of_kind[12] = {};
  for (int sq = 0; sq < 256; sq++) {
    int code = board.occupant[sq];
    if (!sq_on_board(sq)) {
      // The border must be intact too, which catches a write that strayed off the board.
      fuzz_require(code == edge_code);
      continue;
    }
    if (code == 0) {
      fuzz_require(board.list_index[sq] == -1);
      continue;
    }
    fuzz_require(valid_code(code));
    int colour = code_colour(code);
    int index = board.list_index[sq];
    if (code_is_pawn(code)) {
      fuzz_require(index >= 0 && index < board.pawn_count[colour]);
      // Square to index and index back to square must agree, so two men can never share one list
      // slot.
      fuzz_require(board.pawn_list[colour][index] == sq);
      fuzz_require(!last_rank_sq[sq]);
      material[colour] += 100;
    } else {
      fuzz_require(index >= 0 && index < board.piece_count[colour]);
      fuzz_require(board.piece_list[colour][index] == sq);
      // Kings add nothing to the material sum.
      if (!code_is_king(code)) material[colour] += exchange_value[code];
    }
    kinds[code_to_kind[code]]++;
    men_of[colour] |= sq_set[sq];
    men_of_kind[code_to_kind[code]] |= sq_set[sq];
    men++;
  }
  fuzz_require(men_of[white] == board.men_of[white] && men_of[black] == board.men_of[black]);
  fuzz_require((men_of[white] | men_of[black]) == board.occupied);
  for (int kind = 0; kind < 12; ++kind) fuzz_require(men_of_kind[kind] == board.men_of_kind[kind]);
  fuzz_require(men == board.men_total);
  // All 16 counters are compared, so one that no man on the board maps to must be zero.
  for (int kind = 0; kind < 16; kind++) fuzz_require(kinds[kind] == board.kind_count[kind]);
  for (int colour = 0; colour < 2; colour++) {
    fuzz_require(material[colour] == board.material_sum[colour]);
    // The king is in the piece list, hence at least one piece. These bounds come before the
    // terminator checks, which use the counts as indexes.
    fuzz_require(board.piece_count[colour] >= 1 && board.pawn_count[colour] <= 8);
    fuzz_require(board.piece_count[colour] + board.pawn_count[colour] <= 16);
    fuzz_require(board.piece_list[colour][board.piece_count[colour]] == 0);
    fuzz_require(board.pawn_list[colour][board.pawn_count[colour]] == 0);
    fuzz_require(board.occupant[board.piece_list[colour][0]] == (colour == white ? white_king : black_king));
    // The list runs from high to low list_rank; equal neighbours are allowed.
    for (int i = 1; i < board.piece_count[colour]; i++)
      fuzz_require(list_rank[board.occupant[board.piece_list[colour][i - 1]]] >=
                   list_rank[board.occupant[board.piece_list[colour][i]]]);
  }
  fuzz_require(kinds[kind_white_king] == 1 && kinds[kind_black_king] == 1);
  fuzz_require(board.hash_key == full_hash(board));
  fuzz_require(board.pawn_hash == full_pawn_hash(board));
  fuzz_require(board.material_hash == full_material_hash(board));

  const int* occ = board.occupant;
  fuzz_require(board.castle_rights >= 0 && board.castle_rights <= 15);
  // Each right held has its king and rook on their start squares, the
  // classic ones unless the board was read by Chess960 rules.
  for (int right = 0; right < castle_right_count; right++) {
    if (!(board.castle_rights & (1 << right))) continue;
    const castle_path& path = board.castle_paths[right];
    // Rights 0 and 1 are white's, 2 and 3 black's, so right / 2 is the colour, and a black code is
    // the white one plus 1. Ranks count from 4: right 3 needs black's king and rook on rank 11,
    // the eighth.
    fuzz_require(occ[path.king_from] == white_king + right / 2 && occ[path.rook_from] == white_rook + right / 2);
    fuzz_require(sq_rank(path.king_from) == (right < 2 ? 4 : 11) && sq_rank(path.rook_from) == sq_rank(path.king_from));
    if (!board.chess960)
      fuzz_require(path.king_from == castle_standard_king[right / 2] && path.rook_from == castle_standard_rook[right]);
  }
  if (board.ep_target != 0) {
    int sq = board.ep_target;
    int mover = board.side_to_move;
    fuzz_require(sq_on_board(sq) && occ[sq] == 0);
    // Rank 6 for white to move, rank 3 for black, the pawn that just
    // advanced behind it and a pawn of the mover beside that one.
    fuzz_require(rel_rank(sq, mover) == 9);
    fuzz_require(occ[en_passant_pair(sq)] == pawn_code[mover ^ 1]);
    // No test for the edge files is needed: a neighbour off the board holds edge_code, which is no
    // pawn.
    fuzz_require(occ[en_passant_pair(sq) - 1] == pawn_code[mover] || occ[en_passant_pair(sq) + 1] == pawn_code[mover]);
  }
  fuzz_require(board.halfmove_clock >= 0);
  // same_board relies on this range when it works out how many keys to compare.
  fuzz_require(board.history_size >= 0 && board.history_size <= key_history_size);
  fuzz_require(!sq_attacked_by(board, king_square(board, board.side_to_move ^ 1), board.side_to_move));
}

// Goes one ply deep and expects a consistent board, since the snapshot is the standard for each
// take-back.
void require_moves_reversible(board_state& board) {
  move_list list;
  list_legal(board, list);
  fuzz_require(list.count >= 0 && list.count <= max_moves);
  const board_state before = board;
  for (int i = 0; i < list.count; i++) {
    int mv = list.moves[i];
    char text[8];
    board_move_text(board, mv, text);
    fuzz_require(parse_move_text(text, board) == mv);
    fuzz_require(is_legal_move(board, mv));
    undo_record undo;
    make_move(board, mv, undo);
    // The mover is now the side not to move, so a move that leaves its own king attacked fails
    // here.
    require_board_consistent(board);
    unmake_move(board, mv, undo);
    // The snapshot predates the text and legality calls, so a change they leave on the board shows
    // up here as well. Passing also means that the next move starts from the same position.
    fuzz_require(same_board(board, before));
  }
}
