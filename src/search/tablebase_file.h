// One Syzygy table file (.rtbw win/draw/loss, .rtbz distance to zeroing):
// its header parsed and checked once, then single positions looked up in
// its compressed data. Knows nothing of moves: captures, en passant and the
// side the DTZ file does not store are the prober's business
// (search/tablebase.h). The bytes are untrusted: every offset, size and
// index read from them is checked against their length, and a lookup that
// would leave them fails instead.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Men a table may hold, kings included.
constexpr int tb_max_men = 7;

// Piece types as the files code them; a man's code is its type, plus
// tb_black_flag for the table's black.
constexpr int tb_pawn = 1, tb_knight = 2, tb_bishop = 3, tb_rook = 4, tb_queen = 5, tb_king = 6;
constexpr int tb_black_flag = 8;

// A position as a table reads it: the squares (bit 0 = a1 .. bit 63 = h8) of
// each colour's men of each type (index 1..6 as above; 0 unused).
struct tb_position {
  std::uint64_t men[2][7] = {};
  int side_to_move = 0;  // 0 white, 1 black
};

// Men of each type (1..6) of each colour, as in a file name.
struct tb_material {
  std::array<std::array<std::uint8_t, 7>, 2> count{};
};

// The compressed values of one sub-table and how to read them.
struct tb_pairs {
  std::uint8_t flags = 0;  // first header byte (in DTZ files: side stored, map, units)
  bool constant = false;   // every position has constant_value
  int constant_value = 0;
  int block_bits = 0;  // log2 of a block's bytes
  int index_bits = 0;  // log2 of the positions one index entry covers
  std::uint32_t real_blocks = 0;
  std::uint64_t size_entries = 0;  // words of the size table
  std::uint64_t index_entries = 0;
  int min_length = 0, max_length = 0;  // code lengths in bits
  std::uint64_t first_symbol_at = 0;   // file offset of the first-symbol word of min_length
  std::uint64_t symbols_at = 0;        // file offset of the 3-byte symbol entries
  int symbol_count = 0;
  std::vector<std::uint32_t> symbol_values;  // values each symbol stands for, minus one
  std::vector<std::uint64_t> base;           // smallest code of each length, right-aligned
  std::uint64_t index_at = 0, sizes_at = 0, data_at = 0;
  // DTZ value maps, by outcome (win, loss, cursed win, blessed loss).
  bool mapped = false;
  bool wide_map = false;
  std::array<std::uint64_t, 4> map_at{};
  std::array<std::uint32_t, 4> map_length{};
};

// One sub-table: one side to move of one leading-pawn file.
struct tb_part {
  std::array<std::uint8_t, tb_max_men> codes{};  // the men in index order
  std::array<std::uint8_t, tb_max_men> group{};  // size of the group starting at each man (0 inside one)
  std::array<std::uint64_t, tb_max_men> factor{};
  std::uint64_t positions = 0;
  tb_pairs pairs;
};

struct tb_file {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  bool dtz = false;
  bool pawns = false;
  int men = 0;
  bool symmetric = false;   // both colours hold the same men
  bool three_lead = false;  // pawnless: three unique men lead (else the kings)
  int lead_pawns = 0, other_pawns = 0;
  std::uint8_t lead_code = 0;  // pawn tables: the leading pawns' code
  bool split = false;          // WDL: one sub-table per side to move
  int file_count = 1;          // pawn tables: 4, one per leading file
  tb_material material;        // the table's own white and black
  std::array<std::array<tb_part, 2>, 4> parts{};
};

// Parses and checks the header of a table's bytes (data, size: they must
// outlive file) for the material class named, WDL or DTZ. False with a
// short reason in reason (at least 64 bytes) when the bytes are not a
// usable table of that class; file is then unusable.
bool tb_file_parse(tb_file& file, const std::uint8_t* data, std::uint64_t size, bool dtz, const tb_material& named,
                   char* reason);

// Whether the position's men are those of the table's class, either way
// round.
bool tb_file_matches(const tb_file& file, const tb_position& position);

// The stored WDL value of the position (-2 loss, -1 blessed loss, 0 draw,
// 1 cursed win, 2 win for the side to move), as stored: the best move may
// be a capture, which the table does not account for. False when the
// position is not of the table's class or the data are corrupt.
bool tb_file_wdl(const tb_file& file, const tb_position& position, int& value);

// What a DTZ lookup found.
enum tb_dtz_status { tb_dtz_found, tb_dtz_other_side, tb_dtz_failed };

// The stored DTZ of the position, whose WDL value (from the side to move,
// not 0) is wdl: plies to the zeroing move, as stored (before the capture
// rules). tb_dtz_other_side when the file holds only the other side to move.
tb_dtz_status tb_file_dtz(const tb_file& file, const tb_position& position, int wdl, int& plies);

// Reads a material class from a table name such as "KRPvKN"; false for a
// name that is not one (each side a king first, then Q R B N P in order,
// at most tb_max_men men).
bool tb_material_from_name(const char* name, tb_material& material);
