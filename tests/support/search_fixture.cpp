#include "protocol/option_records.h"
#include "support/search_fixture.h"

#include "board/make_move.h"
#include "board/move_text.h"
#include "control/search_state.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/piece_square.h"
#include "search/hash_table.h"
#include "search/move_order.h"
#include "search/params.h"

void search_fixture_setup() {
    static bool tables_ready = false;
    if (!tables_ready) {
        pawn_tables_allocate(2);
        material_tables_allocate(2);
        eval_apply_weights(options_read().eval);
        tables_ready = true;
    }
    hash_allocate_entries(1u << 12);
    hash_new_search();
    search_setup(options_read().search);
    for (int t = 0; t < 2; t++) {
        ordering_reset(t);
        search_thread[t].nodes = 0;
        search_thread[t].seldepth = 0;
        search_thread[t].depth = 0;
        search_thread[t].check_plies = quiescence_check_plies;
        search_thread[t].check_ply_limit = 1 - quiescence_check_plies;
        search_thread[t].stop = 0;
        search_thread[t].poll_interval = 1 << 30;
        search_thread[t].poll_countdown = 1 << 30;
    }
}

void board_from_moves(board_state& board, const char* fen, const std::vector<std::string>& moves) {
    board_from_fen(board, fen);
    for (const std::string& text : moves) {
        undo_record undo;
        make_move(board, parse_move_text(text.c_str(), board), undo);
    }
}

std::string text_of(int move) {
    char text[8];
    move_text(move, text);
    return text;
}

std::vector<std::string> move_texts(const move_list& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; i++) out.push_back(text_of(list.moves[i]));
    return out;
}

int move_of(board_state& board, const char* text) {
    move_list list;
    list_legal(board, list);
    for (int i = 0; i < list.count; i++)
        if (text_of(list.moves[i]) == text) return list.moves[i];
    return 0;
}
