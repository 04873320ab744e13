// The root search: every root move of one thread's list for one principal
// variation at one depth, leaving the line's result, a score for every move
// and the list re-sorted by those scores.
#pragma once

#include <cstdint>

struct board_state;
struct move_list;
struct search_thread_record;
struct thread_record;

// Principal-variation search over the list: the first move with the window,
// the others with a null window first. Returns the best score, or score_none
// when no move was searched.
int root_search_window(move_list& list, board_state& board, int alpha, int beta, int depth, thread_record& thread);

// Every move with the full window given, so every move gets a real score.
int root_search_full(move_list& list, board_state& board, int alpha, int beta, int depth, thread_record& thread);

// Stores the variation's moves as hints for the positions they were played
// in, by writer (for the fill count); the board is back as it was
// afterwards.
void pv_to_hash(const std::uint16_t* pv, board_state& board, search_thread_record& writer);
