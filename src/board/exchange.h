// Static exchange evaluation: what a move wins or loses on its destination
// square when both sides keep recapturing with their cheapest man and each
// may stop when going on would lose. Reads the board, changes nothing.
#pragma once

struct board_state;

// Material balance in centipawns for the side making the move (positive =
// wins material). Any move works; a quiet move to an attacked square gives
// minus what it loses.
int exchange_score(const board_state& board, int move);

// exchange_score(board, move) >= threshold, answered without the whole
// exchange where its first steps decide: the mover is the most the move can
// lose, and the first enemy man to take back is the most that whatever
// follows can win back.
bool exchange_at_least(const board_state& board, int move, int threshold);
