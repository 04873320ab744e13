// Position, pawn and material keys: XOR sums over the random table of the
// common opening-book format, so that a position's key is its book key.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/types.h"

// 0..767 man on square (64 * (kind ^ 1) + sq64), 768..771 castling rights,
// 772..779 en-passant file, 780 white to move.
extern const std::array<std::uint64_t, 781> book_randoms;
// XOR of the castling entries of every right in the index.
extern const std::array<std::uint64_t, 16> rights_xor;

// The row of a piece code's keys in man_keys: kind ^ 1, the book's order;
// empty_key_row for an empty square and any code that is no man.
constexpr int empty_key_row = 12;
inline constexpr std::array<std::uint8_t, 256> code_key_row = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<std::uint8_t>(code_to_kind[c] < 0 ? empty_key_row : code_to_kind[c] ^ 1);
  return t;
}();
// The man entries of book_randoms by key row and sq64, with an all-zero row
// for an empty square, so that a move's keys need no test for a victim.
extern const std::array<std::array<std::uint64_t, 64>, 13> man_keys;

// 0 for an empty square.
inline std::uint64_t hash_of_man(int piece, int square) { return man_keys[code_key_row[piece]][sq_to_sq64[square]]; }
inline std::uint64_t hash_of_rights(int flags) { return rights_xor[flags]; }
inline std::uint64_t hash_of_ep(int square) { return book_randoms[772 + sq_file(square) - 4]; }
inline std::uint64_t hash_of_turn() { return book_randoms[780]; }
// Material key entry of the (n+1)-th man of a kind.
inline std::uint64_t hash_of_count(int kind, int n) { return book_randoms[16 * kind + n]; }

std::uint64_t full_hash(const board_state& board);
std::uint64_t full_pawn_hash(const board_state& board);
std::uint64_t full_material_hash(const board_state& board);
