/*
 * Converts option texts into typed fields of an option_records, looking each option up by name.
 * Numbers go through option_spin, which clamps to the row's range, switches through option_bool,
 * and the two pruning combos through combo_mode. The names must match rows of option_table, since
 * the getters end in fatal_error for an unknown one.
 */
#include "protocol/option_records.h"

#include "base/services.h"
#include "board/types.h"
#include "protocol/options.h"

namespace {

// "Always" and "Never" as written (any case); any other text, the combo's
// middle choice included, is the tested mode.
pruning_mode combo_mode(const char* name) {
  // The pointer is only compared here and not kept, because option_store frees the old text when
  // the option changes.
  const char* text = option_get(name);
  if (text_equal_nocase(text, "Always")) return pruning_always;
  if (text_equal_nocase(text, "Never")) return pruning_never;
  return pruning_when_tested;
}

}  // namespace

option_records options_read() {
  option_records records;

  search_options_record& search = records.search;
  search.null_move = combo_mode("NullMove Pruning");
  // Clamped to the row's 1 to 4: a stored "9" is read as 4.
  search.null_reduction = option_spin("NullMove Reduction");
  search.verification = combo_mode("Verification Search");
  search.verification_reduction = option_spin("Verification Reduction");
  // True for "true", "yes" or "1" in any case; any other text, such as "on", reads as false.
  search.history_pruning = option_bool("History Pruning");
  search.history_threshold = option_spin("History Threshold");
  search.futility_pruning = option_bool("Futility Pruning");
  search.futility_margin = option_spin("Futility Margin");
  search.extended_futility_margin = option_spin("Extended Futility Margin");
  search.delta_pruning = option_bool("Delta Pruning");
  search.delta_margin = option_spin("Delta Margin");
  search.quiescence_check_plies = option_spin("Quiescence Check Plies");

  eval_weights_record& eval = records.eval;
  // The weights stop at their row's limits too: a Material of 500 is read as 400.
  eval.material = option_spin("Material");
  eval.piece_activity = option_spin("Piece Activity");
  eval.piece_square_activity = option_spin("Piece Square Activity");
  eval.king_safety = option_spin("King Safety");
  eval.pawn_structure = option_spin("Pawn Structure");
  eval.passed_pawns = option_spin("Passed Pawns");
  eval.lazy_eval = option_bool("Velmor Lazy Eval");
  eval.lazy_margin = option_spin("Velmor Lazy Eval Margin");
  eval.lazy_mobility_margin = option_spin("Velmor Lazy Eval Mobility Margin");
  eval.exchange_bonus = option_spin("Velmor Exchange Bonus");
  eval.king_pawn_bonus = option_spin("Velmor King Pawn Endgame Bonus");
  eval.rook_pawn_penalty = option_spin("Velmor Rook Pawn Endgame Penalty");

  tablebase_options_record& tablebase = records.tablebase;
  tablebase.probe_depth = option_spin("SyzygyProbeDepth");
  tablebase.fifty_move_rule = option_bool("Syzygy50MoveRule");
  tablebase.probe_limit = option_spin("SyzygyProbeLimit");

  // The table size keeps the raw number: its own rule maps values outside
  // the announced range (below 4 gives the default size).
  records.hash_megabytes = option_int("Hash");
  const int threads = option_int("Number of Threads");
  // Clamped here because option_int applies no row range: 40 gives 16, while 0 or a text without a
  // number gives 1.
  records.thread_count = threads > max_threads ? max_threads : threads < 1 ? 1 : threads;
  return records;
}
