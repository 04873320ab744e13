// The pawn and material keys foreseen for a move, against those make_move
// leaves, over every legal move of random games.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/table_prefetch.h"
#include "support/board_helpers.h"

namespace {
// Starts rich in the moves that change the keys in unusual ways: castling
// both ways, en passant, promotions with and without a capture, and
// captures of pawns and of pieces.
const char* const game_starts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P6/8/3pP3/8/8/6p1/4K2R w K d6 0 1",
    "r1n1k2r/1P4P1/8/2pP4/8/8/1p4p1/R1N1K2R w KQkq c6 0 1",
};

// What kind of move mv is on b, for the record of what the games covered.
enum move_sort { sort_quiet, sort_castle, sort_en_passant, sort_promotion, sort_takes_pawn, sort_takes_piece, sort_count };

move_sort sort_of(const board_state& b, int mv) {
  if (mv_is_castle(mv)) return sort_castle;
  if (mv_is_en_passant(mv)) return sort_en_passant;
  if (mv_is_promotion(mv)) return sort_promotion;
  const int victim = b.occupant[mv_to(mv)];
  if (victim == code_empty) return sort_quiet;
  return code_is_pawn(victim) ? sort_takes_pawn : sort_takes_piece;
}
}  // namespace

TEST(eval_table_prefetch, foreseen_keys_are_those_make_move_leaves) {
  std::mt19937 random(2027);
  int seen[sort_count] = {};
  for (const char* fen : game_starts) {
    for (int game = 0; game < 4; ++game) {
      board_state& b = test_board(fen);
      for (int ply = 0; ply < 150; ++ply) {
        move_list list;
        list_legal(b, list);
        if (list.count == 0) break;
        for (int i = 0; i < list.count; ++i) {
          const int mv = list.moves[i];
          seen[sort_of(b, mv)] += 1;
          const eval_keys_record foreseen = eval_keys_after_move(b, mv);
          undo_record undo;
          make_move(b, mv, undo);
          const std::string where = std::string(fen) + " game " + std::to_string(game) + " ply " +
                                    std::to_string(ply) + " " + move_string(mv);
          ASSERT_EQ(foreseen.pawn_hash, b.pawn_hash) << where;
          ASSERT_EQ(foreseen.material_hash, b.material_hash) << where;
          unmake_move(b, mv, undo);
        }
        const int mv = list.moves[random() % static_cast<unsigned>(list.count)];
        undo_record undo;
        make_move(b, mv, undo);
      }
    }
  }
  // The games must have met every sort of move, or the comparison above
  // proved less than it claims.
  for (int s = 0; s < sort_count; ++s) EXPECT_GT(seen[s], 0) << "no move of sort " << s;
}

TEST(eval_table_prefetch, foreseen_keys_in_chess960_castling) {
  // The king lands where its rook stood, and the rook where the king stood.
  board_state& b = test_board_960("1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1");
  move_list list;
  list_legal(b, list);
  int castles = 0;
  for (int i = 0; i < list.count; ++i) {
    const int mv = list.moves[i];
    if (!mv_is_castle(mv)) continue;
    ++castles;
    const eval_keys_record foreseen = eval_keys_after_move(b, mv);
    undo_record undo;
    make_move(b, mv, undo);
    EXPECT_EQ(foreseen.pawn_hash, b.pawn_hash) << move_string(mv);
    EXPECT_EQ(foreseen.material_hash, b.material_hash) << move_string(mv);
    unmake_move(b, mv, undo);
  }
  EXPECT_GT(castles, 0);
}
