// Per-thread material table: everything the evaluation needs to know about
// the bare piece counts, cached by the material key.
#pragma once

#include <cstdint>

#include "eval/table_handles.h"
#include "eval/weights.h"

struct board_state;

// Ending codes: small endings that get their own treatment.
enum ending_code : int {
  ending_none = 0,
  ending_kk = 1,
  ending_kbk = 2,
  ending_kkb = 3,
  ending_knk = 4,
  ending_kkn = 5,
  ending_kpk = 6,
  ending_kkp = 7,
  ending_kqkq = 8,
  ending_kqkp = 9,
  ending_kpkq = 10,
  ending_krkr = 11,
  ending_krkp = 12,
  ending_kpkr = 13,
  ending_kbkb = 14,
  ending_kbkp = 15,
  ending_kpkb = 16,
  ending_kbpk = 17,
  ending_kkbp = 18,
  ending_knkn = 19,
  ending_knkp = 20,
  ending_kpkn = 21,
  ending_knpk = 22,
  ending_kknp = 23,
  ending_krpkr = 24,
  ending_krkrp = 25,
  ending_kbpkb = 26,
  ending_kbkbp = 27,
};

// material_entry::flags
inline constexpr int draw_test = 1;
inline constexpr int single_bishops = 2;
// A side rule (rook_pawn_rule, bishop_rule or knight_rule below) or an
// ending of its own applies: the draw rules have something to look at.
inline constexpr int draw_rules_apply = 4;

// material_entry::side_flags
inline constexpr int rook_pawn_rule = 1;
inline constexpr int bishop_rule = 2;
inline constexpr int knight_rule = 4;
inline constexpr int king_safety_on = 8;

struct material_entry {
  std::uint32_t lock;   // high half of the material key; 0 in an empty slot
  std::uint8_t ending;  // ending_code
  std::uint8_t flags;
  std::uint8_t side_flags[2];  // by colour
  std::uint8_t scale[2];       // sixteenths, by colour
  std::int16_t phase;          // 0 all pieces on .. 256 none left
  // Weighted balances, white's view. 32 bits: at the top of the material
  // weight's range a lopsided balance does not fit in 16.
  std::int32_t opening;
  std::int32_t endgame;
};

inline constexpr int material_entry_count = 4096;

extern int material_weight;
extern int exchange_bonus;
extern int king_pawn_bonus;
extern int rook_pawn_penalty;

// Takes the material weight, the exchange bonus and the two endgame terms.
// Cached entries carry the weights they were made with: every thread's
// tables must be emptied after (eval_tables_clear).
void material_setup(const eval_weights_record& weights);

// The thread's entry for the board's material (in its allocated tables),
// computed on a miss. The reference holds until the thread's next probe.
const material_entry& material_probe(const board_state& board, const eval_tables& tables);
material_entry material_compute(const board_state& board);
