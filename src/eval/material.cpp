/*
 * Turns bare piece counts into what the evaluation can know without looking at squares: opening
 * and endgame balances, a phase, an ending code, rule flags and a scale for each colour. A probe
 * looks up the material key in the thread's table and, on a miss, fills the slot from a fresh
 * computation. That computation counts both sides once and hands the counts to the helpers, which
 * see nothing else of the board; the flag and scale helpers judge one side against the other, so
 * they run twice with the sides swapped.
 */
#include "eval/material.h"

#include "board/board.h"
#include "board/types.h"

// Set by material_setup, before any evaluation, from the option values.
int material_weight;
int exchange_bonus;
int king_pawn_bonus;
int rook_pawn_penalty;

namespace {

struct side_counts {
  int pawns, knights, bishops, rooks, queens;
  int pieces() const { return knights + bishops + rooks + queens; }
  int men() const { return pieces() + pawns; }
  // In units of a minor piece, pawns left out: a rook counts 2 and a queen 4, the same ratio the
  // phase uses.
  int weight() const { return knights + bishops + 2 * rooks + 4 * queens; }
};

// Adding the colour to white's kind relies on black's kind following it directly. The values fill
// side_counts by position, so their order must match its members.
side_counts counts_of(const board_state& board, int colour) {
  return {board.kind_count[kind_white_pawn + colour], board.kind_count[kind_white_knight + colour],
          board.kind_count[kind_white_bishop + colour], board.kind_count[kind_white_rook + colour],
          board.kind_count[kind_white_queen + colour]};
}

// Matching the number of men first lets one count identify a lone man and two counts a pair. Rook
// and pawn against rook has mw 2 and mb 1 and gives ending_krpkr; one more pawn on either side
// gives ending_none.
int ending_of(const side_counts& w, const side_counts& b) {
  const int mw = w.men(), mb = b.men();
  if (mw == 0 && mb == 0) return ending_kk;
  if (mw == 1 && mb == 0) {
    if (w.bishops == 1) return ending_kbk;
    if (w.knights == 1) return ending_knk;
    if (w.pawns == 1) return ending_kpk;
    return ending_none;
  }
  if (mw == 0 && mb == 1) {
    if (b.bishops == 1) return ending_kkb;
    if (b.knights == 1) return ending_kkn;
    if (b.pawns == 1) return ending_kkp;
    return ending_none;
  }
  if (mw == 1 && mb == 1) {
    if (w.queens == 1 && b.queens == 1) return ending_kqkq;
    if (w.queens == 1 && b.pawns == 1) return ending_kqkp;
    if (w.pawns == 1 && b.queens == 1) return ending_kpkq;
    if (w.rooks == 1 && b.rooks == 1) return ending_krkr;
    if (w.rooks == 1 && b.pawns == 1) return ending_krkp;
    if (w.pawns == 1 && b.rooks == 1) return ending_kpkr;
    if (w.bishops == 1 && b.bishops == 1) return ending_kbkb;
    if (w.bishops == 1 && b.pawns == 1) return ending_kbkp;
    if (w.pawns == 1 && b.bishops == 1) return ending_kpkb;
    if (w.knights == 1 && b.knights == 1) return ending_knkn;
    if (w.knights == 1 && b.pawns == 1) return ending_knkp;
    if (w.pawns == 1 && b.knights == 1) return ending_kpkn;
    return ending_none;
  }
  if (mw == 2 && mb == 0) {
    if (w.bishops == 1 && w.pawns == 1) return ending_kbpk;
    if (w.knights == 1 && w.pawns == 1) return ending_knpk;
    return ending_none;
  }
  if (mw == 0 && mb == 2) {
    if (b.bishops == 1 && b.pawns == 1) return ending_kkbp;
    if (b.knights == 1 && b.pawns == 1) return ending_kknp;
    return ending_none;
  }
  if (mw == 2 && mb == 1) {
    if (w.rooks == 1 && w.pawns == 1 && b.rooks == 1) return ending_krpkr;
    if (w.bishops == 1 && w.pawns == 1 && b.bishops == 1) return ending_kbpkb;
    return ending_none;
  }
  if (mw == 1 && mb == 2) {
    if (w.rooks == 1 && b.rooks == 1 && b.pawns == 1) return ending_krkrp;
    if (w.bishops == 1 && b.bishops == 1 && b.pawns == 1) return ending_kbkbp;
    return ending_none;
  }
  return ending_none;
}

int side_flags_of(const side_counts& x, const side_counts& y) {
  int flags = 0;
  // Any number of bishops passes here; bishop_rule narrows that to one or none, against a side
  // that still has a piece.
  if (x.pawns >= 1 && x.knights == 0 && x.rooks == 0 && x.queens == 0) {
    flags |= rook_pawn_rule;
    if (x.bishops <= 1 && y.pieces() >= 1) flags |= bishop_rule;
  }
  if (x.pawns == 1 && x.knights == 1 && x.bishops == 0 && x.rooks == 0 && x.queens == 0 && y.pieces() >= 1)
    flags |= knight_rule;
  // Depends on y alone: a queen with only pawns beside it does not set the flag.
  if (y.queens >= 1 && y.pieces() >= 2) flags |= king_safety_on;
  return flags;
}

int scale_of(const side_counts& x, const side_counts& y) {
  const int wx = x.weight(), wy = y.weight();
  if (x.pawns == 0) {
    if (wx == 1) return 0;
    if (x.knights == 2 && wx == 2) return y.pawns > 0 && wy == 0 ? 1 : 0;
    // Must come before the general test below, which would see a lead of 1 and return 2.
    if (x.bishops == 2 && wx == 2 && wy == 1 && y.knights == 1) return 8;
    // Rook against bishop leads by 1 and gets 2; queen against rook leads by 2 and gets 16.
    return wx - wy < 2 && x.rooks + 2 * x.queens < 3 ? 2 : 16;
  }
  if (x.pawns == 1) {
    if (y.knights == 0 && y.bishops == 0 && y.rooks == 0) return 16;
    if (wx == 1 || (x.knights == 2 && wx == 2)) return 4;
    // Reckons y's weight after giving a minor, or failing that a rook, for the last pawn. Rook and
    // pawn against rook and bishop: 3 becomes 2, the lead is 0, so 8. Against a lone rook: 2
    // becomes 0, the lead is 2, so 16.
    const int w_prime = y.knights + y.bishops > 0 ? wy - 1 : wy - 2;
    return wx - w_prime <= 1 && x.rooks + 2 * x.queens <= 2 ? 8 : 16;
  }
  return 16;
}

}  // namespace

void material_setup(const eval_weights_record& weights) {
  material_weight = percent_to_weight(weights.material);
  // These three are stored unscaled, but join the balances before the multiplication by
  // material_weight, which therefore scales them too.
  exchange_bonus = weights.exchange_bonus;
  king_pawn_bonus = weights.king_pawn_bonus;
  rook_pawn_penalty = weights.rook_pawn_penalty;
}

material_entry material_compute(const board_state& board) {
  const side_counts w = counts_of(board, white);
  const side_counts b = counts_of(board, black);
  material_entry e{};

  e.ending = static_cast<std::uint8_t>(ending_of(w, b));
  // True for bare kings or a single minor on the board; bishop against bishop has two minors and
  // so is named separately.
  const bool minor_only = w.pawns + w.rooks + w.queens + b.pawns + b.rooks + b.queens == 0 &&
                          w.knights + w.bishops + b.knights + b.bishops < 2;
  if (minor_only || e.ending == ending_kbkb || e.ending == ending_kpk || e.ending == ending_kkp ||
      e.ending == ending_kbpk || e.ending == ending_kkbp)
    e.flags |= draw_test;
  if (w.knights + w.rooks + w.queens + b.knights + b.rooks + b.queens == 0 && w.bishops == 1 && b.bishops == 1 &&
      w.pawns - b.pawns >= -2 && w.pawns - b.pawns <= 2)
    e.flags |= single_bishops;

  e.side_flags[white] = static_cast<std::uint8_t>(side_flags_of(w, b));
  e.side_flags[black] = static_cast<std::uint8_t>(side_flags_of(b, w));
  e.scale[white] = static_cast<std::uint8_t>(scale_of(w, b));
  e.scale[black] = static_cast<std::uint8_t>(scale_of(b, w));
  // scale_of gives both sides 2 in these endings, so this has to follow its calls.
  if (e.ending == ending_kqkq || e.ending == ending_krkr) e.scale[white] = e.scale[black] = 0;
  constexpr int side_rules = rook_pawn_rule | bishop_rule | knight_rule;
  // The mask keeps king_safety_on, which shares the byte, from switching on the draw rules.
  if (((e.side_flags[white] | e.side_flags[black]) & side_rules) || e.ending != ending_none)
    e.flags |= draw_rules_apply;

  // The full set adds up to 24, giving phase 0. With only the queens gone t is 8 and the phase
  // (2048 + 12) / 24 = 85. Promotions can push t below zero, hence the clamp.
  int t = 24 - (w.knights + w.bishops + b.knights + b.bishops) - 2 * (w.rooks + b.rooks) - 4 * (w.queens + b.queens);
  if (t < 0) t = 0;
  e.phase = static_cast<std::int16_t>((t * 256 + 12) / 24);

  int opening = 75 * (w.pawns - b.pawns) + 325 * (w.knights - b.knights) + 325 * (w.bishops - b.bishops) +
                490 * (w.rooks - b.rooks) + 975 * (w.queens - b.queens);
  int endgame = 90 * (w.pawns - b.pawns) + 310 * (w.knights - b.knights) + 320 * (w.bishops - b.bishops) +
                510 * (w.rooks - b.rooks) + 1000 * (w.queens - b.queens);

  const int vw = 325 * (w.knights + w.bishops) + 490 * w.rooks + 975 * w.queens;
  const int vb = 325 * (b.knights + b.bishops) + 490 * b.rooks + 975 * b.queens;
  // Rewards more piece value held against more pawns: a rook against bishop and pawn is 490 to 325
  // with a pawn fewer, so the rook's side gains the bonus.
  if (vw > vb && w.pawns < b.pawns) {
    opening += exchange_bonus;
    endgame += exchange_bonus;
  } else if (vb > vw && b.pawns < w.pawns) {
    opening -= exchange_bonus;
    endgame -= exchange_bonus;
  }

  if (w.bishops >= 2) {
    opening += 45;
    endgame += 65;
  }
  if (b.bishops >= 2) {
    opening -= 45;
    endgame -= 65;
  }

  if (w.pieces() == 0 && b.pieces() == 0) {
    if (w.pawns >= b.pawns + 2)
      endgame += 2 * king_pawn_bonus;
    else if (w.pawns == b.pawns + 1)
      endgame += king_pawn_bonus;
    if (b.pawns >= w.pawns + 2)
      endgame -= 2 * king_pawn_bonus;
    else if (b.pawns == w.pawns + 1)
      endgame -= king_pawn_bonus;
  }

  if (w.pieces() == 1 && b.pieces() == 1 && w.rooks == 1 && b.rooks == 1) {
    if (w.pawns > b.pawns) endgame -= rook_pawn_penalty;
    if (w.pawns < b.pawns) endgame += rook_pawn_penalty;
  } else if (w.pieces() == 2 && b.men() - w.pawns == 2 && w.queens == 1 && b.queens == 1) {
    if (w.knights == 1 && b.bishops == 1)
      endgame += 10;
    else if (w.bishops == 1 && b.knights == 1)
      endgame -= 10;
  }

  e.opening = opening * material_weight / 256;
  e.endgame = endgame * material_weight / 256;
  return e;
}

const material_entry& material_probe(const board_state& board, const eval_tables& tables) {
  material_entry* slot = &tables.material[static_cast<std::uint32_t>(board.material_hash) & (material_entry_count - 1)];
  const auto lock = static_cast<std::uint32_t>(board.material_hash >> 32);
  if (slot->lock == lock) return *slot;
  *slot = material_compute(board);
  // material_compute leaves the lock zero and the assignment overwrites the whole slot, so the
  // lock is written last.
  slot->lock = lock;
  return *slot;
}
