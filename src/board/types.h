// Squares, colours, piece codes and moves, and the small constant tables
// that translate between them. Everything here is fixed by the rules of the
// game, so the tables are built at compile time and shared by all threads.
#pragma once

#include <array>
#include <cstdint>

// ---------------------------------------------------------------- squares
// A 16 x 16 mailbox: square = 16 * rank16 + file16, files and ranks 4..11
// on the board, a frame four squares wide around it.
constexpr int no_square = 0;

constexpr int sq_a1 = 0x44, sq_b1 = 0x45, sq_c1 = 0x46, sq_d1 = 0x47;
constexpr int sq_e1 = 0x48, sq_f1 = 0x49, sq_g1 = 0x4A, sq_h1 = 0x4B;
constexpr int sq_a8 = 0xB4, sq_b8 = 0xB5, sq_c8 = 0xB6, sq_d8 = 0xB7;
constexpr int sq_e8 = 0xB8, sq_f8 = 0xB9, sq_g8 = 0xBA, sq_h8 = 0xBB;

constexpr int sq_file(int sq) { return sq & 0xF; }
constexpr int sq_rank(int sq) { return sq >> 4; }
// 0 for a dark square (a1), 1 for a light one.
constexpr int sq_colour(int sq) { return (sq ^ (sq >> 4)) & 1; }
constexpr bool sq_on_board(int sq) { return ((sq - 0x44) & ~0x77) == 0; }
constexpr int sq_make(int file16, int rank16) { return 16 * rank16 + file16; }
// Between an en passant square (third or sixth rank) and the square of the
// pawn that passed it (fourth or fifth), both ways: the ranks 3 and 4, and 6
// and 5, differ in the lowest bit of the rank16.
constexpr int en_passant_pair(int sq) { return sq ^ 0x10; }

constexpr std::array<int, 64> sq64_to_sq = [] {
  std::array<int, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = 0x44 + 16 * (i >> 3) + (i & 7);
  return t;
}();

constexpr std::array<int, 256> sq_to_sq64 = [] {
  std::array<int, 256> t{};
  for (int& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[sq64_to_sq[i]] = i;
  return t;
}();

constexpr std::array<std::uint8_t, 256> last_rank_sq = [] {
  std::array<std::uint8_t, 256> t{};
  for (int s = 0; s < 256; ++s) t[s] = sq_on_board(s) && (sq_rank(s) == 4 || sq_rank(s) == 11) ? 1 : 0;
  return t;
}();

// ---------------------------------------------------------------- colours
constexpr int white = 0;
constexpr int black = 1;

constexpr std::array<int, 2> rel_rank_xor = {0, 15};
constexpr int rel_rank(int sq, int colour) { return sq_rank(sq) ^ rel_rank_xor[colour]; }

// ---------------------------------------------------------------- pieces
// A piece is a set of flag bits: colour (1 white, 2 black), pawn of a colour
// (4, 8), knight 16, diagonal slider 32, orthogonal slider 64, king 128.
constexpr int flag_white = 1;
constexpr int flag_black = 2;
constexpr int flag_white_pawn = 4;
constexpr int flag_black_pawn = 8;
constexpr int flag_knight = 16;
constexpr int flag_bishop = 32;
constexpr int flag_rook = 64;
constexpr int flag_king = 128;

constexpr int code_empty = 0;
constexpr int edge_code = 16;  // knight bit without colour: stops every walk

constexpr int white_pawn = 5, black_pawn = 10;
constexpr int white_knight = 17, black_knight = 18;
constexpr int white_bishop = 33, black_bishop = 34;
constexpr int white_rook = 65, black_rook = 66;
constexpr int white_queen = 97, black_queen = 98;
constexpr int white_king = 129, black_king = 130;

constexpr int code_colour(int piece) { return (piece & 3) - 1; }
constexpr bool code_is_pawn(int piece) { return (piece & 0xC) != 0; }
constexpr bool code_is_slider(int piece) { return (piece & 0x60) != 0; }
constexpr bool code_is_king(int piece) { return (piece & 0x80) != 0; }
// A queen moves as both a rook and a bishop.
constexpr bool code_is_queen(int piece) { return (piece & 0x60) == 0x60; }
constexpr bool code_has_colour(int piece, int colour) { return (piece & (colour + 1)) != 0; }

// Kind index: white pawn 0, black pawn 1, ..., white king 10, black king 11.
constexpr int kind_white_pawn = 0, kind_black_pawn = 1;
constexpr int kind_white_knight = 2, kind_black_knight = 3;
constexpr int kind_white_bishop = 4, kind_black_bishop = 5;
constexpr int kind_white_rook = 6, kind_black_rook = 7;
constexpr int kind_white_queen = 8, kind_black_queen = 9;
constexpr int kind_white_king = 10, kind_black_king = 11;

constexpr std::array<int, 13> kind_to_code = {5, 10, 17, 18, 33, 34, 65, 66, 97, 98, 129, 130, 0};

// Upper case white; serves FEN reading and move text.
constexpr const char piece_letters[] = "PpNnBbRrQqKk";

constexpr std::array<int, 256> code_to_kind = [] {
  std::array<int, 256> t{};
  for (int& v : t) v = -1;
  for (int k = 0; k < 12; ++k) t[kind_to_code[k]] = k;
  return t;
}();

// Piece lists are kept in decreasing order of this rank.
constexpr std::array<int, 256> list_rank = [] {
  std::array<int, 256> t{};
  for (int& v : t) v = -1;
  for (int k = 0; k < 12; ++k) t[kind_to_code[k]] = k / 2;
  return t;
}();

constexpr std::array<int, 256> exchange_value = [] {
  std::array<int, 256> t{};
  constexpr int values[6] = {100, 325, 325, 500, 1000, 10000};
  for (int k = 0; k < 12; ++k) t[kind_to_code[k]] = values[k / 2];
  return t;
}();

// Square increments of each non-pawn piece, 0-terminated, in generation order.
inline constexpr int knight_steps[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
inline constexpr int bishop_steps[5] = {-17, -15, 15, 17, 0};
inline constexpr int rook_steps[5] = {-16, -1, 1, 16, 0};
inline constexpr int queen_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
inline constexpr int king_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

inline constexpr std::array<const int*, 256> step_list = [] {
  std::array<const int*, 256> t{};
  for (auto& v : t) v = nullptr;
  t[white_knight] = t[black_knight] = knight_steps;
  t[white_bishop] = t[black_bishop] = bishop_steps;
  t[white_rook] = t[black_rook] = rook_steps;
  t[white_queen] = t[black_queen] = queen_steps;
  t[white_king] = t[black_king] = king_steps;
  return t;
}();

// ---------------------------------------------------------------- pawns
constexpr std::array<int, 2> pawn_step = {16, -16};
constexpr std::array<int, 2> pawn_code = {white_pawn, black_pawn};
// Uncoloured promotion pieces: knight, bishop, rook, queen.
constexpr std::array<int, 4> promo_code = {16, 32, 64, 96};

// ---------------------------------------------------------------- rank sets
// One colour's pawns on one file as a set of pawn-relative ranks:
// bit (r - 4) stands for pawn-relative rank r.
namespace rset_detail {
constexpr std::array<int, 16> by_rank(int (*f)(int)) {
  std::array<int, 16> t{};
  for (int r = 4; r <= 11; ++r) t[r] = f(r);
  return t;
}
constexpr int bits_between(int lo, int hi) {  // ranks lo..hi, cut to 4..11
  int b = 0;
  for (int r = lo; r <= hi; ++r)
    if (r >= 4 && r <= 11) b |= 1 << (r - 4);
  return b;
}
}  // namespace rset_detail

constexpr std::array<int, 16> rset_at = rset_detail::by_rank([](int r) { return 1 << (r - 4); });
constexpr std::array<int, 16> rset_below = rset_detail::by_rank([](int r) { return (1 << (r - 4)) - 1; });
constexpr std::array<int, 16> rset_upto = rset_detail::by_rank([](int r) { return 2 * (1 << (r - 4)) - 1; });
constexpr std::array<int, 16> rset_above = rset_detail::by_rank([](int r) { return 255 ^ (2 * (1 << (r - 4)) - 1); });
constexpr std::array<int, 16> rset_from = rset_detail::by_rank([](int r) { return 255 ^ ((1 << (r - 4)) - 1); });
constexpr std::array<int, 16> rset_next1 =
    rset_detail::by_rank([](int r) { return rset_detail::bits_between(r + 1, r + 1); });
constexpr std::array<int, 16> rset_next2 =
    rset_detail::by_rank([](int r) { return rset_detail::bits_between(r + 1, r + 2); });
constexpr std::array<int, 16> rset_next3 =
    rset_detail::by_rank([](int r) { return rset_detail::bits_between(r + 1, r + 3); });

constexpr std::array<int, 256> rset_lowest = [] {
  std::array<int, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int r = 11;
    for (int i = 7; i >= 0; --i)
      if (b & (1 << i)) r = 4 + i;
    t[b] = r;
  }
  return t;
}();
constexpr std::array<int, 256> rset_highest = [] {
  std::array<int, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int r = 4;
    for (int i = 0; i < 8; ++i)
      if (b & (1 << i)) r = 4 + i;
    t[b] = r;
  }
  return t;
}();
// The bits a byte holds: a rank set's ranks, or a line's squares gathered
// into a byte. Bytes, so that the table fills four cache lines.
constexpr std::array<std::uint8_t, 256> rset_count = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i) t[b] = static_cast<std::uint8_t>(t[b] + ((b >> i) & 1));
  return t;
}();
constexpr std::array<int, 256> rset_flip = [] {
  std::array<int, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if (b & (1 << i)) t[b] |= 1 << (7 - i);
  return t;
}();

// ---------------------------------------------------------------- moves
// 16 bits: destination sq64 in 0-5, origin sq64 in 6-11, promotion piece in
// 12-13 (index into promo_code), kind in 14-15.
using move16 = std::uint16_t;

constexpr int no_move = 0;
constexpr int null_move = 11;  // a1 to d2: no piece can play it

constexpr int move_castle = 0x4000;
constexpr int move_promotion = 0x8000;
constexpr int move_en_passant = 0xC000;
constexpr int promote_knight = 0x8000;
constexpr int promote_bishop = 0x9000;
constexpr int promote_rook = 0xA000;
constexpr int promote_queen = 0xB000;

constexpr bool mv_is_special(int mv) { return mv >= 0x4000; }
constexpr bool mv_is_promotion(int mv) { return (mv & 0xC000) == 0x8000; }
constexpr bool mv_is_en_passant(int mv) { return (mv & 0xC000) == 0xC000; }
constexpr bool mv_is_castle(int mv) { return (mv & 0xC000) == 0x4000; }
constexpr bool mv_is_queen_promotion(int mv) { return (mv & 0xF000) == 0xB000; }

constexpr int mv_from(int mv) { return sq64_to_sq[(mv >> 6) & 63]; }
constexpr int mv_to(int mv) { return sq64_to_sq[mv & 63]; }
constexpr int mv_make(int from, int to) { return sq_to_sq64[from] << 6 | sq_to_sq64[to]; }
constexpr int mv_make_kind(int from, int to, int flags) { return flags | sq_to_sq64[from] << 6 | sq_to_sq64[to]; }
// The promoted piece with its colour, taken from the destination rank.
constexpr int mv_promo_code(int mv) {
  return promo_code[(mv >> 12) & 3] + (sq_rank(mv_to(mv)) == 11 ? flag_white : flag_black);
}
