/*
 * Sets up the engine for evaluation tests and supplies positions, which pass between the helpers
 * as FEN text. A board is built from that text and written back from the occupant array, while the
 * colour flip works on the text alone. The two random generators each own one Mersenne Twister for
 * the whole call and reduce its raw output with a remainder, so equal arguments give the same
 * draws again. Both reuse one heap board for their positions.
 */
#include "support/eval_positions.h"

#include <cctype>
#include <random>
#include <sstream>
#include <string>

#include "board/make_move.h"
#include "board/movegen.h"
#include "board/types.h"
#include "eval/evaluate.h"
#include "protocol/engine_settings.h"
#include "support/engine_reset.h"

void eval_test_setup() { engine_reset(); }

void eval_set_option(const char* name, const char* value) {
  std::string line = std::string("setoption name ") + name + " value " + value;
  handle_setoption(line.data(), false);
}

void eval_restore_defaults() { engine_reset(); }

std::unique_ptr<board_state> eval_board(const std::string& fen) {
  auto board = std::make_unique<board_state>();
  board_from_fen(*board, fen.c_str());
  return board;
}

std::string board_to_fen(const board_state& board) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = board.occupant[sq64_to_sq[8 * rank + file]];
      if (code == code_empty) {
        ++empty;
        continue;
      }
      // A run of empty squares is written only when a man or the end of the rank ends it: a lone
      // pawn on e2 gives 4, then P, then 3 after the loop, so "4P3".
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += piece_letters[code_to_kind[code]];
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += board.side_to_move == white ? " w " : " b ";
  std::string rights;
  if (board.castle_rights & castle_white_short) rights += 'K';
  if (board.castle_rights & castle_white_long) rights += 'Q';
  if (board.castle_rights & castle_black_short) rights += 'k';
  if (board.castle_rights & castle_black_long) rights += 'q';
  text += rights.empty() ? "-" : rights;
  text += ' ';
  // Zero stands for no en-passant square. File and rank numbers of the board start at 4, so e3 has
  // file 8 and rank 6, giving 'a' + 4 and '1' + 2.
  if (board.ep_target) {
    text += static_cast<char>('a' + sq_file(board.ep_target) - 4);
    text += static_cast<char>('1' + sq_rank(board.ep_target) - 4);
  } else {
    text += '-';
  }
  text += ' ' + std::to_string(board.halfmove_clock) + " 1";
  return text;
}

std::string flip_fen(const std::string& fen) {
  std::istringstream in(fen);
  // The clock keeps its "0" when the text ends after the en-passant field. A full-move number is
  // not read; the result carries 1.
  std::string placement, side, rights, ep, clock = "0";
  in >> placement >> side >> rights >> ep >> clock;
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement) {
    if (c == '/') {
      ranks.push_back(rank);
      rank.clear();
    } else {
      // Swapping the case swaps the colour; digits pass through toupper unchanged.
      rank += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                          : static_cast<char>(std::toupper(c));
    }
  }
  ranks.push_back(rank);
  std::string out;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += *it;
  }
  out += side == "w" ? " b " : " w ";
  std::string flipped;
  // Each right is looked up in the opposite case, in fixed order, so the result stays in KQkq
  // order: "Kq" becomes "Qk".
  for (char c : std::string("KQkq")) {
    const char from = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                  : static_cast<char>(std::toupper(c));
    if (rights.find(from) != std::string::npos) flipped += c;
  }
  out += flipped.empty() ? "-" : flipped;
  out += ' ';
  if (ep == "-") {
    out += '-';
  } else {
    out += ep[0];
    // The file stays and the rank is mirrored: '3' becomes '1' + 5, which is '6'.
    out += static_cast<char>('1' + ('8' - ep[1]));
  }
  out += ' ' + clock + " 1";
  return out;
}

std::vector<std::string> random_game_positions(unsigned seed, int games, int max_plies) {
  std::mt19937 random(seed);
  std::vector<std::string> positions;
  auto board = std::make_unique<board_state>();
  for (int g = 0; g < games; ++g) {
    board_from_fen(*board, start_fen);
    for (int ply = 0; ply < max_plies; ++ply) {
      move_list list;
      list_legal(*board, list);
      // The count is tested before it serves as divisor below. A clock of 100 plies is the
      // fifty-move limit.
      if (list.count == 0 || board->halfmove_clock >= 100) break;
      const int pick = static_cast<int>(random() % static_cast<unsigned>(list.count));
      undo_record undo;
      make_move(*board, list.moves[pick], undo);
      // Stored after the move, so the start position is left out and a final mate or stalemate is
      // kept.
      positions.push_back(board_to_fen(*board));
    }
  }
  return positions;
}

std::vector<std::string> random_placements(unsigned seed, int count, int percent, const std::string& squares,
                                           const std::string& men) {
  std::mt19937 random(seed);
  std::vector<std::string> positions;
  auto board = std::make_unique<board_state>();
  // Bounded, so that a board refusing everything ends the test short of
  // positions rather than never.
  for (long tries = 0; static_cast<int>(positions.size()) < count && tries < 100L * count; ++tries) {
    char grid[64];
    for (char& c : grid) c = '.';
    auto strew = [&](int i) {
      // An occupied square is left alone, which protects the kings placed beforehand. A pawn drawn
      // for an end rank leaves its square empty rather than being drawn again.
      if (grid[i] != '.' || static_cast<int>(random() % 100) >= percent) return;
      const char man = men[random() % men.size()];
      const int rank = i / 8;
      if ((man == 'P' || man == 'p') && (rank == 0 || rank == 7)) return;
      grid[i] = man;
    };
    grid[random() % 64] = 'K';
    for (int tries = 0; tries < 64; ++tries) {
      const int i = static_cast<int>(random() % 64);
      if (grid[i] == '.') {
        grid[i] = 'k';
        break;
      }
    }
    // Squares are read as letter and digit pairs: "b3" gives 8 * 2 + 1 = 17, counting from a1 = 0.
    for (std::size_t j = 0; j + 1 < squares.size(); j += 2) strew(8 * (squares[j + 1] - '1') + (squares[j] - 'a'));
    if (squares.empty())
      for (int i = 0; i < 64; ++i) strew(i);
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        const char c = grid[8 * rank + file];
        if (c == '.') {
          ++empty;
          continue;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        empty = 0;
        fen += c;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      if (rank) fen += '/';
    }
    fen += random() % 2 ? " w - - 0 1" : " b - - 0 1";
    fen_error error;
    if (board_read_fen(*board, fen.c_str(), error)) positions.push_back(fen);
  }
  return positions;
}
