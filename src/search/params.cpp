#include "search/params.h"

#include <cmath>

#include "base/services.h"
#include "protocol/options.h"
#include "search/hash_table.h"
#include "search/move_order.h"
#include "search/thread_record.h"

bool null_move_enabled;
bool null_move_fail_high;
int null_reduction;
bool verification_enabled;
bool verification_endgame;
int verification_reduction;
bool history_reductions;
int history_threshold;
bool futility_pruning;
int futility_margin;
int extended_futility_margin;
bool delta_pruning;
int delta_margin;
int quiescence_check_plies;

int reduction_table[64][64];

void build_reduction_table() {
    for (int d = 0; d < 64; d++)
        for (int m = 0; m < 64; m++) {
            int r = 0;
            if (d > 0 && m > 0) {
                double x = std::log(static_cast<double>(d)) * std::log(static_cast<double>(m)) * (1.0 / 3.0);
                if (x >= 1.0) r = static_cast<int>(std::floor(x));
            }
            reduction_table[d][m] = r;
        }
}

void search_setup() {
    const char* null_text = option_get("NullMove Pruning");
    if (text_equal_nocase(null_text, "Always")) {
        null_move_enabled = true;
        null_move_fail_high = false;
    } else if (text_equal_nocase(null_text, "Never")) {
        null_move_enabled = false;
        null_move_fail_high = false;
    } else {
        null_move_enabled = true;
        null_move_fail_high = true;
    }
    null_reduction = option_spin("NullMove Reduction");
    const char* verify_text = option_get("Verification Search");
    if (text_equal_nocase(verify_text, "Always")) {
        verification_enabled = true;
        verification_endgame = false;
    } else if (text_equal_nocase(verify_text, "Never")) {
        verification_enabled = false;
        verification_endgame = false;
    } else {
        verification_enabled = true;
        verification_endgame = true;
    }
    verification_reduction = option_spin("Verification Reduction");
    history_reductions = option_bool("History Pruning");
    history_threshold = (option_spin("History Threshold") * 16384 + 50) / 100;
    build_reduction_table();
    futility_pruning = option_bool("Futility Pruning");
    futility_margin = option_spin("Futility Margin");
    extended_futility_margin = option_spin("Extended Futility Margin");
    delta_pruning = option_bool("Delta Pruning");
    delta_margin = option_spin("Delta Margin");
    quiescence_check_plies = option_spin("Quiescence Check Plies");
}

void root_order(move_list& list, const board_state& board, int thread) {
    for (int i = 0; i < list.count; i++) {
        const int m = list.moves[i];
        list.scores[i] = static_cast<std::int16_t>(-((m & 4095) * 4 + ((m >> 12) & 3)));
    }
    sort_moves(list);
    hash_entry hit;
    const int hash_move = hash_probe(board.hash_key, hit) ? hit.move : 0;
    score_moves(list, board, 0, hash_move, thread);
    sort_moves(list);
}

void search_setup_thread(move_list& list, const board_state& board, int thread) {
    search_thread[thread].check_plies = quiescence_check_plies;
    search_thread[thread].check_ply_limit = 1 - quiescence_check_plies;
    root_order(list, board, thread);
}
