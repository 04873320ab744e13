/*
 * Sets up boards from FEN, turns moves into text and checks board records for the tests. Legal
 * moves pass from list_legal through move_string to text that tests can sort or search. Records
 * are checked in two ways: board_difference sets two boards side by side, while
 * board_inconsistency copies one board, has board_init_list derive its lists and sums afresh, and
 * compares the two. Both stop at the first mismatch and return a name for it, so the order of the
 * checks decides which one is reported.
 */
#include "support/board_helpers.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "board/keys.h"
#include "board/move_text.h"

board_state& test_board(const char* fen) {
  // The record belongs to the function, so all callers share it: a later call also changes the
  // board that an earlier reference points to.
  static std::unique_ptr<board_state> board(new board_state());
  board_from_fen(*board, fen);
  return *board;
}

board_state& test_board_960(const char* fen) {
  static std::unique_ptr<board_state> board(new board_state());
  board_from_fen(*board, fen, true);
  return *board;
}

std::string board_move_string(const board_state& board, int mv) {
  char text[8];
  board_move_text(board, mv, text);
  return text;
}

std::string move_string(int mv) {
  char text[8];
  move_text(mv, text);
  return text;
}

std::vector<std::string> texts_of(const move_list& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.push_back(move_string(list.moves[i]));
  return out;
}

std::vector<std::string> legal_texts(board_state& board) {
  move_list list;
  list_legal(board, list);
  return texts_of(list);
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The text is matched against move_string, not board_move_string, so it must have the form
// move_text writes.
int legal_move(board_state& board, const std::string& text) {
  move_list list;
  list_legal(board, list);
  for (int i = 0; i < list.count; ++i)
    if (move_string(list.moves[i]) == text) return list.moves[i];
  return no_move;
}

namespace {
// The arrays are taken by reference, so sizeof covers every element; a pointer parameter would
// compare only its own size in bytes.
template <typename T, std::size_t n>
bool same(const T (&a)[n], const T (&b)[n]) {
  return std::memcmp(a, b, sizeof(a)) == 0;
}

std::vector<int> sorted_ints(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

std::string board_difference(const board_state& a, const board_state& b) {
// The macros return from the enclosing function, with #f giving the field's name as text. They are
// undefined afterwards because board_inconsistency defines the same names with another comparison.
#define VELMOR_SAME_ARRAY(f) \
  if (!same(a.f, b.f)) return #f;
#define VELMOR_SAME(f) \
  if (a.f != b.f) return #f;
  VELMOR_SAME(occupied)
  VELMOR_SAME_ARRAY(men_of)
  VELMOR_SAME_ARRAY(men_of_kind)
  VELMOR_SAME_ARRAY(material_sum)
  VELMOR_SAME_ARRAY(occupant)
  VELMOR_SAME_ARRAY(list_index)
  VELMOR_SAME_ARRAY(piece_list)
  VELMOR_SAME_ARRAY(piece_count)
  VELMOR_SAME_ARRAY(pawn_list)
  VELMOR_SAME_ARRAY(pawn_count)
  VELMOR_SAME(men_total)
  VELMOR_SAME_ARRAY(kind_count)
  VELMOR_SAME_ARRAY(pawn_ranks)
  VELMOR_SAME(side_to_move)
  VELMOR_SAME(castle_rights)
  VELMOR_SAME(ep_target)
  VELMOR_SAME(halfmove_clock)
  VELMOR_SAME(history_size)
  VELMOR_SAME(recapture_sq)
  VELMOR_SAME(last_mover)
  VELMOR_SAME(last_move)
  VELMOR_SAME(pst_opening)
  VELMOR_SAME(pst_endgame)
  VELMOR_SAME(hash_key)
  VELMOR_SAME(pawn_hash)
  VELMOR_SAME(material_hash)
  VELMOR_SAME(chess960)
  VELMOR_SAME(castle_classic)
  if (std::memcmp(a.castle_paths, b.castle_paths, sizeof(a.castle_paths)) != 0) return "castle_paths";
  VELMOR_SAME_ARRAY(castle_keep)
#undef VELMOR_SAME
#undef VELMOR_SAME_ARRAY
  const int n = std::min(a.history_size, key_history_size);
  // The sizes already agree here. Only the first n keys count, with n capped at the array's
  // length; entries past history_size may differ without making the boards differ.
  if (std::memcmp(a.key_history, b.key_history, sizeof(a.key_history[0]) * static_cast<unsigned>(n)) != 0)
    return "key_history";
  return "";
}

std::string board_inconsistency(const board_state& board) {
  // board_init_list derives everything from these fields; the history and
  // the last-move fields are not part of the derivation.
  std::unique_ptr<board_state> fresh(new board_state());
  std::memcpy(fresh.get(), &board, sizeof(board_state));
  board_init_list(*fresh);
  fresh->history_size = board.history_size;
  fresh->recapture_sq = board.recapture_sq;
  fresh->last_mover = board.last_mover;
  fresh->last_move = board.last_move;
  std::memcpy(fresh->key_history, board.key_history, sizeof(board.key_history));
  // Lists are compared as sets: move order may legitimately differ from the
  // square order of a fresh set-up.
  for (int colour = 0; colour < 2; ++colour) {
    // The set comparison below ignores order, so the first slot is checked on its own.
    if (board.piece_list[colour][0] != fresh->piece_list[colour][0]) return "king not first";
    std::vector<int> a(board.piece_list[colour], board.piece_list[colour] + board.piece_count[colour]);
    std::vector<int> b(fresh->piece_list[colour], fresh->piece_list[colour] + fresh->piece_count[colour]);
    // The slot after the last counted entry must hold 0: with a count of 3, entries 0 to 2 are
    // squares and entry 3 is the terminator.
    if (board.piece_list[colour][board.piece_count[colour]] != 0) return "piece_list terminator";
    if (board.pawn_list[colour][board.pawn_count[colour]] != 0) return "pawn_list terminator";
    // list_rank may stay level or fall along the list, but never rise; pieces of equal rank may
    // stand in either order.
    for (int i = 1; i < board.piece_count[colour]; ++i)
      if (list_rank[board.occupant[a[i - 1]]] < list_rank[board.occupant[a[i]]]) return "piece_list order";
    // sorted_ints works on copies, so a keeps its list order for the list_index check below. Lists
    // of different lengths also fail here, before piece_count is compared.
    if (sorted_ints(a) != sorted_ints(b)) return "piece_list";
    std::vector<int> pa(board.pawn_list[colour], board.pawn_list[colour] + board.pawn_count[colour]);
    std::vector<int> pb(fresh->pawn_list[colour], fresh->pawn_list[colour] + fresh->pawn_count[colour]);
    if (sorted_ints(pa) != sorted_ints(pb)) return "pawn_list";
    // list_index must be the inverse of the list: the square at place i maps back to i.
    for (int i = 0; i < board.piece_count[colour]; ++i)
      if (board.list_index[a[i]] != i) return "list_index of piece";
    for (int i = 0; i < board.pawn_count[colour]; ++i)
      if (board.list_index[pa[i]] != i) return "list_index of pawn";
  }
  for (int sq = 0; sq < 256; ++sq)
    if (board.occupant[sq] == 0 && sq_on_board(sq) && board.list_index[sq] != -1) return "list_index of empty";
#define VELMOR_SAME_ARRAY(f) \
  if (std::memcmp(board.f, fresh->f, sizeof(board.f)) != 0) return #f;
#define VELMOR_SAME(f) \
  if (board.f != fresh->f) return #f;
  VELMOR_SAME(occupied)
  VELMOR_SAME_ARRAY(men_of)
  VELMOR_SAME_ARRAY(men_of_kind)
  VELMOR_SAME_ARRAY(material_sum)
  VELMOR_SAME_ARRAY(piece_count)
  VELMOR_SAME_ARRAY(pawn_count)
  VELMOR_SAME(men_total)
  VELMOR_SAME_ARRAY(kind_count)
  VELMOR_SAME_ARRAY(pawn_ranks)
  VELMOR_SAME(pst_opening)
  VELMOR_SAME(pst_endgame)
  VELMOR_SAME(hash_key)
  VELMOR_SAME(pawn_hash)
  VELMOR_SAME(material_hash)
#undef VELMOR_SAME
#undef VELMOR_SAME_ARRAY
  return "";
}
