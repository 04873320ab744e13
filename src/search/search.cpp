#include "search/search.h"

#include "base/bitbase_library.h"
#include "board/attacks.h"
#include "board/exchange.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/recognisers.h"
#include "search/hash_table.h"
#include "search/move_order.h"
#include "search/params.h"
#include "search/quiescence.h"

namespace {

inline int bitbase_code(int piece) {
    int code;
    if (code_is_pawn(piece))
        code = 6;
    else if ((piece & 0x60) == 0x60)
        code = 2;
    else if (piece & flag_rook)
        code = 3;
    else if (piece & flag_bishop)
        code = 4;
    else
        code = 5;
    return code_colour(piece) == white ? code : code + 6;
}

inline int non_king_pieces(const board_state& board, int colour) { return board.piece_count[colour] - 1; }

}  // namespace

egbb_probe_function search_bitbase_probe = nullptr;

int bitbase_probe(const board_state& board) {
    int piece[3] = {0, 0, 0};
    int square[3] = {0, 0, 0};
    int n = 0;
    for (int colour = white; colour <= black; colour++) {
        for (int i = 1; i < board.piece_count[colour]; i++) {
            if (n == 3) return egbb_no_answer;
            const int sq = board.piece_list[colour][i];
            piece[n] = bitbase_code(board.occupant[sq]);
            square[n++] = sq_to_sq64[sq];
        }
        for (int i = 0; i < board.pawn_count[colour]; i++) {
            if (n == 3) return egbb_no_answer;
            const int sq = board.pawn_list[colour][i];
            piece[n] = bitbase_code(board.occupant[sq]);
            square[n++] = sq_to_sq64[sq];
        }
    }
    return search_bitbase_probe(board.side_to_move, sq_to_sq64[board.piece_list[white][0]],
                      sq_to_sq64[board.piece_list[black][0]], piece[0], square[0], piece[1], square[1], piece[2],
                      square[2]);
}

bool few_pieces_left(const board_state& board) {
    const int piece_men = board.piece_count[white] + board.piece_count[black];
    return piece_men == 3 || (piece_men == 5 && board.piece_count[white] >= 2 && board.piece_count[black] >= 2);
}

child_depth_record child_depth(board_state& board, int move, int depth, int type, bool single_reply,
                               bool few_pieces, bool parent_extended) {
    const int victim = victim_on_to(board, move);
    const bool capture = victim != 0;
    // Extensions: a capture of a piece into a bare ending, the only reply to
    // a check, a check that is not a losing sacrifice at a cut node.
    if (type != node_cut && capture && !code_is_pawn(victim) && few_pieces) return {depth, false, false};
    if (single_reply) return {depth, false, false};
    if (gives_check(board, move) && !(type == node_cut && exchange_score(board, move) < exchange_loss_limit))
        return {depth, false, false};
    // A new passed pawn, and a capture that does not lose, keep the depth
    // too, but not at a cut node; a capture only once in a row.
    const bool passed = passed_pawn_move(board, move);
    if (type != node_cut && passed) return {depth, false, true};
    if (type != node_cut && capture && !parent_extended && exchange_score(board, move) >= exchange_loss_limit)
        return {depth, true, false};
    return {depth - 1, false, passed};
}

bool passed_pawn_move(const board_state& board, int move) {
    const int from = mv_from(move);
    if (!code_is_pawn(board.occupant[from])) return false;
    const int me = board.side_to_move;
    const int to = mv_to(move);
    const int file = sq_file(to);
    const int ahead = rset_above[rel_rank(to, me)];
    if (board.pawn_ranks[me][file] & ahead) return false;
    const int enemy = board.pawn_ranks[me ^ 1][file - 1] | board.pawn_ranks[me ^ 1][file] |
                      board.pawn_ranks[me ^ 1][file + 1];
    return (rset_flip[enemy] & ahead) == 0;
}

namespace {

struct node_result {
    bool done;
    int value;
};

// After a null move failed high: the node's own moves at reduced depth.
// Ends the node (table, killers, history) when the cut is confirmed.
node_result verification_search(board_state& board, int alpha0, int beta0, int depth, int height,
                                 std::uint16_t* pv, const attack_info& check, int hash_move, int thread) {
    count_node(thread);
    pv[0] = 0;
    note_height(height, thread);
    const int vd = depth - verification_reduction;
    move_picker picker;
    picker_start(picker, board, check, vd, height, hash_move, thread);
    int alpha = alpha0;
    int best = score_none;
    int best_move = 0;
    std::uint16_t child[256];
    for (int m; (m = picker_next(picker, thread)) != 0;) {
        int nd = vd - 1;
        if (gives_check(board, m) && exchange_score(board, m) >= -100) nd = vd;
        undo_record undo;
        make_move(board, m, undo);
        hash_prefetch(board.hash_key);
        const int v = -search_node(board, -beta0, -alpha, nd, height + 1, child, node_all, false, thread);
        unmake_move(board, m, undo);
        if (v > best) {
            best = v;
            copy_pv(pv, m, child);
            if (v > alpha) {
                alpha = v;
                best_move = m;
                if (v >= beta0) break;
            }
        }
    }
    if (best == score_none) best = 0;
    if (best < beta0) return {false, 0};
    if (best_move != 0 && move_is_quiet(board, best_move)) {
        record_best_move(board, best_move, depth, height, thread);
        const std::uint16_t searched[1] = {static_cast<std::uint16_t>(best_move)};
        record_cut(board, searched, 1, best_move, thread);
    }
    const int bound = (best > alpha0 ? bound_lower : 0) + (best < beta0 ? bound_upper : 0);
    hash_write(board.hash_key, best_move, depth, bound, score_to_hash(best, height), thread);
    return {true, best};
}

}  // namespace

int search_node(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv, int type,
                bool ext, int thread) {
    search_thread_record& status = search_thread[thread];
    if (depth <= 0) {
        status.check_ply_limit = type == node_pv ? -status.check_plies : 1 - status.check_plies;
        return enter_quiescence(board, alpha, beta, 0, height, pv, thread);
    }

    count_node(thread);
    pv[0] = 0;
    note_height(height, thread);

    if (search_draw(board)) return 0;

    attack_info check;
    find_checkers(board, check);
    const bool in_check = check.checker_count > 0;
    const int me = board.side_to_move;

    bool probed = false;
    if (search_bitbase_probe != nullptr && board.men_total <= 5) {
        const int limit = (2 * status.depth) / 3;
        if ((board.men_total < 5 || height <= limit) &&
            (height >= limit || board.recapture_sq != 0 || code_is_pawn(board.last_mover))) {
            const int r = bitbase_probe(board);
            if (r != egbb_no_answer) {
                probed = true;
                // A lost position in check without an evasion is mated here;
                // any other result is seen from this height, as a table score.
                if (r < 0 && in_check && !has_evasion(board, check)) return height - score_mate;
                return score_from_hash(r, height);
            }
        }
    }
    if (!probed && board.men_total <= 4 && recognised_draw(board, thread)) return 0;

    int closed = 0;
    if (mate_distance_window(board, check, in_check, height, alpha, beta, closed)) return closed;
    const int alpha0 = alpha;
    const int beta0 = beta;

    int hash_move = 0;
    hash_entry hit;
    const bool have_hit = hash_probe(board.hash_key, hit);
    if (have_hit) {
        hash_move = hit.move;
        if (type != node_pv) {
            int bound = hit.gen_bound & 3;
            bool counts = hit.depth >= depth;
            if (!counts) {
                if (hit.value < -score_mate_band && (bound & bound_upper)) {
                    counts = true;
                    bound = bound_upper;
                } else if (hit.value > score_mate_band && (bound & bound_lower)) {
                    counts = true;
                    bound = bound_lower;
                }
            }
            if (counts) {
                const int v = score_from_hash(hit.value, height);
                if (bound == bound_exact) return v;
                if ((bound & bound_lower) && v >= beta0) return v;
                if ((bound & bound_upper) && v <= alpha0) return v;
            }
        }
    }

    if (height > 254) return evaluate(board, alpha0, beta0, thread);

    std::uint16_t child[256];

    if (null_move_enabled && type != node_pv && depth > 1 && !in_check && beta0 >= -score_mate_band &&
        beta0 <= score_mate_band && non_king_pieces(board, me) >= 1) {
        const int R = null_reduction;
        const bool vetoed = have_hit && (hit.gen_bound & bound_upper) && hit.depth >= depth - R - 1 &&
                            score_from_hash(hit.value, height) < beta0;
        bool try_null = !vetoed;
        if (try_null && null_move_fail_high && depth > R + 1 && evaluate(board, alpha0, beta0, thread) < beta0)
            try_null = false;
        if (try_null) {
            null_undo saved;
            make_null(board, saved);
            const int v = -search_node(board, -beta0, 1 - beta0, depth - R - 1, height + 1, child, -type, false, thread);
            unmake_null(board, saved);
            if (v >= beta0) {
                if (verification_enabled && depth > verification_reduction &&
                    !(verification_endgame && non_king_pieces(board, me) > 2)) {
                    const node_result verified =
                        verification_search(board, alpha0, beta0, depth, height, pv, check, hash_move, thread);
                    if (verified.done) return verified.value;
                    pv[0] = 0;
                } else {
                    const int capped = v < score_mate_band ? v : score_mate_band;
                    const int bound = (capped > alpha0 ? bound_lower : 0) + (capped < beta0 ? bound_upper : 0);
                    hash_write(board.hash_key, 0, depth, bound, score_to_hash(capped, height), thread);
                    return capped;
                }
            }
        }
    }

    if (type != node_pv && !in_check && hash_move == 0 && depth < 4) {
        const int t = beta0 - 39 * depth - 261;
        if (evaluate(board, t - 1, t, thread) < t) {
            status.check_ply_limit = 1 - status.check_plies;
            const int q = enter_quiescence(board, t - 1, t, 0, height, pv, thread);
            if (q < t) return q;
        }
    }

    if (type == node_pv && depth > 2 && hash_move == 0) {
        const int d = depth / 2;
        int v = search_node(board, alpha0, beta0, d, height, child, node_pv, false, thread);
        if (v <= alpha0) search_node(board, -score_mate, beta0, d, height, child, node_pv, false, thread);
        hash_move = child[0];
    }

    move_picker picker;
    picker_start(picker, board, check, depth, height, hash_move, thread);
    const bool single_reply = in_check && picker.list.count == 1;
    const bool full = depth > 2;
    const bool shallow = !in_check && depth <= 6;
    const bool few_pieces = few_pieces_left(board);
    const int history_limit = (2 * history_threshold) / (depth + depth % 2);

    int best = score_none;
    int best_move = 0;
    int futility_value = 0;
    bool futility_known = false;
    bool quiet_considered = false;
    std::uint16_t searched[256];
    int searched_count = 0;

    for (int m; (m = picker_next(picker, thread)) != 0;) {
        const int victim = victim_on_to(board, m);
        const bool capture = victim != 0;
        const bool quiet = (m & 0x8000) == 0 && !capture;

        const child_depth_record child_rule = child_depth(board, m, depth, type, single_reply, few_pieces, ext);
        const int nd = child_rule.depth;
        const bool cx = child_rule.capture_extended;
        const bool passed = child_rule.passed;

        if (nd < depth) {
            if (type != node_pv && shallow && picker.quiet_ratio < history_limit && searched_count > depth && !passed)
                continue;
            if (futility_pruning && type != node_pv && !in_check && depth <= 5 && quiet && !passed) {
                if (!futility_known) {
                    const int margin =
                        depth == 1 ? futility_margin : extended_futility_margin + 100 * (depth % 2);
                    futility_value = evaluate(board, alpha - margin, alpha, thread) + margin;
                    futility_known = true;
                }
                if (futility_value <= alpha) {
                    if (futility_value > best) {
                        best = futility_value;
                        pv[0] = 0;
                    }
                    continue;
                }
            }
        }

        int r = 0;
        if (history_reductions && !in_check && nd < depth && full && searched_count >= 3 && !passed) {
            if (!quiet_considered && !quiet) {
                r = 0;
            } else {
                r = reduction_table[depth < 63 ? depth : 63][searched_count < 63 ? searched_count : 63];
                quiet_considered = true;
            }
        }

        undo_record undo;
        make_move(board, m, undo);
        hash_prefetch(board.hash_key);
        int v;
        if (type != node_pv || best == score_none) {
            v = -search_node(board, -beta0, -alpha, nd - r, height + 1, child, -type, cx, thread);
            if (r > 0 && v >= beta0)
                v = -search_node(board, -beta0, -alpha, nd, height + 1, child, -type, cx, thread);
        } else {
            v = -search_node(board, -alpha - 1, -alpha, nd - r, height + 1, child, node_cut, cx, thread);
            if (v > alpha && r > 0) {
                v = -search_node(board, -beta0, -alpha, nd - r, height + 1, child, node_pv, cx, thread);
                if (v >= beta0) v = -search_node(board, -beta0, -alpha, nd, height + 1, child, node_pv, cx, thread);
            } else if (v > alpha) {
                v = -search_node(board, -beta0, -alpha, nd, height + 1, child, node_pv, cx, thread);
            }
        }
        unmake_move(board, m, undo);
        searched[searched_count++] = static_cast<std::uint16_t>(m);

        if (v > best) {
            best = v;
            copy_pv(pv, m, child);
            if (v > alpha) {
                alpha = v;
                best_move = m;
                if (v >= beta0) break;
            }
        }
        if (type == node_cut) type = node_all;
    }

    if (searched_count == 0 && best == score_none) return in_check ? height - score_mate : 0;

    if (best_move != 0 && move_is_quiet(board, best_move)) {
        record_best_move(board, best_move, depth, height, thread);
        if (best >= beta0) record_cut(board, searched, searched_count, best_move, thread);
    }
    const int bound = (best > alpha0 ? bound_lower : 0) + (best < beta0 ? bound_upper : 0);
    hash_write(board.hash_key, best_move, depth, bound, score_to_hash(best, height), thread);
    return best;
}
