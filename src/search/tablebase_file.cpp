#include "search/tablebase_file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t wdl_magic[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr std::uint8_t dtz_magic[4] = {0xD7, 0x66, 0x0C, 0xA5};

constexpr int flag_split = 1;    // byte 4: a sub-table per side to move
constexpr int flag_by_file = 2;  // byte 4: a sub-table per leading-pawn file

constexpr int pairs_constant = 0x80;    // sub-table header: one value throughout
constexpr int dtz_flag_side = 1;        // the side to move stored (table colours)
constexpr int dtz_flag_mapped = 2;      // values go through the outcome maps
constexpr int dtz_flag_win_plies = 4;   // wins stored in plies, not halved
constexpr int dtz_flag_loss_plies = 8;  // losses likewise
constexpr int dtz_flag_wide_map = 16;   // maps of 16-bit entries

constexpr int literal_mark = 0xFFF;  // right half of a symbol that is one value
constexpr int longest_code = 32;     // the stream refills 32 bits at a time

// Values of the leading groups of pawnless tables.
constexpr std::uint64_t three_lead_values = 31332;
constexpr std::uint64_t king_pair_values = 462;

// ------------------------------------------------------------ small numbers
constexpr std::array<std::array<std::uint64_t, tb_max_men + 1>, 65> binomial = [] {
  std::array<std::array<std::uint64_t, tb_max_men + 1>, 65> t{};
  for (int n = 0; n <= 64; ++n) {
    t[n][0] = 1;
    for (int k = 1; k <= tb_max_men; ++k) t[n][k] = n == 0 ? 0 : t[n - 1][k - 1] + t[n - 1][k];
  }
  return t;
}();

inline std::uint64_t choose(int n, int k) { return n < 0 || n > 64 ? 0 : binomial[n][k]; }

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
// Positive above the a1-h8 diagonal, 0 on it.
constexpr int diagonal_side(int sq) { return rank_of(sq) - file_of(sq); }
constexpr int flip_diagonal(int sq) { return ((sq >> 3) | (sq << 3)) & 63; }
constexpr int folded_file(int sq) { return file_of(sq) < 4 ? file_of(sq) : 7 - file_of(sq); }

// The a1-d1-d4 triangle: the six squares below the diagonal (b1 c1 d1 c2
// d2 d3) numbered 0..5, the four on it (a1 b2 c3 d4) 6..9; -1 elsewhere.
constexpr std::array<int, 64> triangle = [] {
  std::array<int, 64> t{};
  for (int& v : t) v = -1;
  int next = 0;
  for (int sq = 0; sq < 64; ++sq)
    if (file_of(sq) < 4 && rank_of(sq) < 4 && diagonal_side(sq) < 0) t[sq] = next++;
  for (int sq = 0; sq < 64; ++sq)
    if (file_of(sq) < 4 && diagonal_side(sq) == 0) t[sq] = next++;
  return t;
}();

// Squares below the diagonal, numbered 0..27 by square.
constexpr std::array<int, 64> below_diagonal = [] {
  std::array<int, 64> t{};
  int next = 0;
  for (int sq = 0; sq < 64; ++sq) t[sq] = diagonal_side(sq) < 0 ? next++ : -1;
  return t;
}();

// Squares on the diagonal, a1 = 0 .. h8 = 7.
constexpr int on_diagonal(int sq) { return file_of(sq); }

constexpr bool kings_apart(int a, int b) {
  const int df = file_of(a) - file_of(b), dr = rank_of(a) - rank_of(b);
  return df * df > 1 || dr * dr > 1;
}

// The two-king numbering, by the first king's triangle number and the
// second king's square; -1 where the second king cannot stand.
constexpr std::array<std::array<std::int16_t, 64>, 10> king_pair_index = [] {
  std::array<std::array<std::int16_t, 64>, 10> t{};
  for (auto& row : t)
    for (auto& v : row) v = -1;
  std::array<int, 10> first{};
  for (int sq = 0; sq < 64; ++sq)
    if (triangle[sq] >= 0) first[triangle[sq]] = sq;
  int next = 0;
  for (int k = 0; k < 6; ++k)
    for (int sq = 0; sq < 64; ++sq)
      if (kings_apart(first[k], sq)) t[k][sq] = static_cast<std::int16_t>(next++);
  for (int k = 6; k < 10; ++k)
    for (int sq = 0; sq < 64; ++sq)
      if (diagonal_side(sq) < 0 && kings_apart(first[k], sq)) t[k][sq] = static_cast<std::int16_t>(next++);
  for (int k = 6; k < 10; ++k)
    for (int sq = 0; sq < 64; ++sq)
      if (diagonal_side(sq) == 0 && kings_apart(first[k], sq)) t[k][sq] = static_cast<std::int16_t>(next++);
  return t;
}();

// Leading pawns: the folded order "file a..d, then rank 2..7" that picks the
// leading pawn and its file...
constexpr int pawn_fold(int sq) { return folded_file(sq) * 6 + rank_of(sq) - 1; }

// ...and the twisted order of the others, smaller nearer the middle files
// and the far ranks, the a..d half one above its e..h mirror.
constexpr int pawn_twist(int sq) {
  return 12 * (3 - folded_file(sq)) + 2 * (6 - rank_of(sq)) + (file_of(sq) < 4 ? 1 : 0);
}

constexpr int max_lead_pawns = tb_max_men - 2;

struct lead_pawn_tables {
  // First value of each leading square (by its fold) for k-1 = 0.. others.
  std::array<std::array<std::uint64_t, 24>, max_lead_pawns> start{};
  // Values of the leading group for each leading file.
  std::array<std::array<std::uint64_t, 4>, max_lead_pawns> size{};
};

constexpr lead_pawn_tables lead_pawns = [] {
  lead_pawn_tables t{};
  for (int others = 0; others < max_lead_pawns; ++others)
    for (int f = 0; f < 4; ++f) {
      std::uint64_t sum = 0;
      for (int r = 0; r < 6; ++r) {
        const int fold = 6 * f + r;
        t.start[others][fold] = sum;
        const int sq = 8 * (r + 1) + f;
        sum += others == 0 ? 1 : binomial[pawn_twist(sq)][others];
      }
      t.size[others][f] = sum;
    }
  return t;
}();

// ------------------------------------------------------------ byte access
inline bool inside(const tb_file& file, std::uint64_t at, std::uint64_t length) {
  return length <= file.size && at <= file.size - length;
}
inline std::uint32_t get_u16(const std::uint8_t* p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }
inline std::uint32_t get_u32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint32_t get_u32_big(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
inline std::uint64_t get_u64_big(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(get_u32_big(p)) << 32 | get_u32_big(p + 4);
}

// Writes why a file is refused into reason; false, for the caller to return.
bool refuse(char* reason, const char* text) {
  std::snprintf(reason, 64, "%s", text);
  return false;
}

// ------------------------------------------------------------ header parts
// The groups of a list of men, and whether the list holds exactly the
// class with equal men side by side and the leading (and second pawn)
// group as the class needs them. lead: men in the leading group.
bool set_groups(tb_part& part, int men, int lead, int second, bool pawns, const tb_material& material) {
  tb_material seen;
  for (int i = 0; i < men; ++i) {
    const int code = part.codes[i];
    const int type = code & 7, colour = code >> 3;
    if (type < tb_pawn || type > tb_king) return false;
    seen.count[colour][type] = static_cast<std::uint8_t>(seen.count[colour][type] + 1);
  }
  if (seen.count != material.count) return false;
  // A code in two places would have its men placed twice.
  for (int i = 0; i < men; ++i)
    for (int j = i + 2; j < men; ++j)
      if (part.codes[i] == part.codes[j] && part.codes[j - 1] != part.codes[i]) return false;
  const auto count_of = [&](int code) { return material.count[code >> 3][code & 7]; };
  if (pawns) {
    if ((part.codes[0] & 7) != tb_pawn || count_of(part.codes[0]) != lead) return false;
    if (second > 0 && ((part.codes[lead] & 7) != tb_pawn || count_of(part.codes[lead]) != second)) return false;
  } else if (lead == 3) {
    for (int i = 0; i < 3; ++i)
      if (count_of(part.codes[i]) != 1) return false;
  } else if ((part.codes[0] & 7) != tb_king || (part.codes[1] & 7) != tb_king) {
    return false;
  }
  part.group = {};
  part.group[0] = static_cast<std::uint8_t>(lead);
  int i = lead;
  if (second > 0) {
    part.group[i] = static_cast<std::uint8_t>(second);
    i += second;
  }
  while (i < men) {
    int j = i;
    while (j < men && part.codes[j] == part.codes[i]) ++j;
    part.group[i] = static_cast<std::uint8_t>(j - i);
    i = j;
  }
  return true;
}

// The factors of a list's groups: the leading group takes digit position
// order, the second pawn group (when second > 0) position order2, the
// others the remaining positions in list order. False when an order points
// past the digits.
bool set_factors(tb_part& part, int men, int lead, int second, int order, int order2, std::uint64_t lead_values) {
  int i = lead + second;
  int digits = second > 0 ? 2 : 1;
  for (int g = i; g < men; g += part.group[g]) ++digits;
  if (order >= digits || (second > 0 && (order2 >= digits || order2 == order))) return false;
  int free_squares = 64 - i;
  std::uint64_t weight = 1;
  bool lead_done = false, second_done = second == 0;
  for (int k = 0; k <= tb_max_men; ++k) {
    if (k == order) {
      part.factor[0] = weight;
      weight *= lead_values;
      lead_done = true;
    } else if (second > 0 && k == order2) {
      part.factor[lead] = weight;
      weight *= choose(48 - lead, second);
      second_done = true;
    } else if (i < men) {
      part.factor[i] = weight;
      weight *= choose(free_squares, part.group[i]);
      free_squares -= part.group[i];
      i += part.group[i];
    }
  }
  part.positions = weight;
  return lead_done && second_done && i >= men;
}

// The symbol entry s: its left and right halves.
inline void symbol_halves(const tb_file& file, const tb_pairs& pairs, int s, int& left, int& right) {
  const std::uint8_t* w = file.data + pairs.symbols_at + 3 * static_cast<std::uint64_t>(s);
  left = w[0] | (w[1] & 0xF) << 8;
  right = w[1] >> 4 | w[2] << 4;
}

// How many values each symbol stands for, walking the pair tree without
// recursion; false for a symbol out of range or a cycle.
bool count_symbol_values(const tb_file& file, tb_pairs& pairs) {
  const int n = pairs.symbol_count;
  pairs.symbol_values.assign(static_cast<std::size_t>(n), 0);
  std::vector<std::uint8_t> state(static_cast<std::size_t>(n), 0);  // 0 new, 1 open, 2 done
  std::vector<int> stack;
  for (int root = 0; root < n; ++root) {
    if (state[root] == 2) continue;
    stack.push_back(root);
    while (!stack.empty()) {
      const int s = stack.back();
      int left, right;
      symbol_halves(file, pairs, s, left, right);
      if (right == literal_mark) {
        pairs.symbol_values[s] = 0;
        state[s] = 2;
        stack.pop_back();
        continue;
      }
      if (left >= n || right >= n) return false;
      if (state[s] == 0) {
        state[s] = 1;
        for (int child : {left, right}) {
          if (state[child] == 1) return false;
          if (state[child] == 0) stack.push_back(child);
        }
        continue;
      }
      if (state[left] != 2 || state[right] != 2) return false;
      const std::uint64_t total = std::uint64_t{pairs.symbol_values[left]} + pairs.symbol_values[right] + 1;
      if (total > 0xFFFFFFFFu) return false;
      pairs.symbol_values[s] = static_cast<std::uint32_t>(total);
      state[s] = 2;
      stack.pop_back();
    }
  }
  return true;
}

// Reads the sub-table header at at for a sub-table of positions values;
// at then points past it.
bool parse_pairs(const tb_file& file, tb_pairs& pairs, std::uint64_t& at, std::uint64_t positions, char* reason) {
  if (!inside(file, at, 2)) return refuse(reason, "truncated header");
  const std::uint8_t* h = file.data + at;
  pairs = tb_pairs{};
  pairs.flags = h[0];
  if (h[0] & pairs_constant) {
    pairs.constant = true;
    pairs.constant_value = file.dtz ? 0 : h[1];
    at += 2;
    return true;
  }
  if (!inside(file, at, 12)) return refuse(reason, "truncated header");
  pairs.block_bits = h[1];
  pairs.index_bits = h[2];
  pairs.real_blocks = get_u32(h + 4);
  pairs.size_entries = std::uint64_t{pairs.real_blocks} + h[3];
  pairs.max_length = h[8];
  pairs.min_length = h[9];
  if (pairs.block_bits > 30 || pairs.index_bits < 1 || pairs.index_bits > 40)
    return refuse(reason, "bad block or index size");
  if (pairs.min_length < 1 || pairs.min_length > pairs.max_length || pairs.max_length > longest_code)
    return refuse(reason, "bad code lengths");
  const int lengths = pairs.max_length - pairs.min_length + 1;
  pairs.first_symbol_at = at + 10;
  if (!inside(file, pairs.first_symbol_at, 2 * static_cast<std::uint64_t>(lengths) + 2))
    return refuse(reason, "truncated header");
  pairs.symbol_count = static_cast<int>(get_u16(file.data + pairs.first_symbol_at + 2 * lengths));
  pairs.symbols_at = pairs.first_symbol_at + 2 * lengths + 2;
  const std::uint64_t symbol_bytes = 3 * static_cast<std::uint64_t>(pairs.symbol_count);
  if (pairs.symbol_count == 0 || !inside(file, pairs.symbols_at, symbol_bytes))
    return refuse(reason, "truncated symbol table");
  at = pairs.symbols_at + symbol_bytes + (pairs.symbol_count & 1);
  if (!count_symbol_values(file, pairs)) return refuse(reason, "bad symbol tree");

  // Each length's smallest code, from the longest (code 0) down.
  pairs.base.assign(static_cast<std::size_t>(lengths), 0);
  for (int i = lengths - 2; i >= 0; --i) {
    const std::int64_t first_here = get_u16(file.data + pairs.first_symbol_at + 2 * i);
    const std::int64_t first_next = get_u16(file.data + pairs.first_symbol_at + 2 * i + 2);
    const std::int64_t twice = static_cast<std::int64_t>(pairs.base[i + 1]) + first_here - first_next;
    if (twice < 0) return refuse(reason, "bad code table");
    pairs.base[i] = static_cast<std::uint64_t>(twice / 2);
    if (pairs.base[i] > (std::uint64_t{1} << (pairs.min_length + i))) return refuse(reason, "bad code table");
  }
  pairs.index_entries = (positions + (std::uint64_t{1} << pairs.index_bits) - 1) >> pairs.index_bits;
  return true;
}

// Lays the index, size and data areas of the sub-tables out in file order.
bool place_areas(tb_file& file, std::uint64_t at, int sides, char* reason) {
  for (int f = 0; f < file.file_count; ++f)
    for (int s = 0; s < sides; ++s) {
      tb_pairs& p = file.parts[f][s].pairs;
      p.index_at = at;
      at += 6 * p.index_entries;
    }
  for (int f = 0; f < file.file_count; ++f)
    for (int s = 0; s < sides; ++s) {
      tb_pairs& p = file.parts[f][s].pairs;
      p.sizes_at = at;
      at += 2 * p.size_entries;
    }
  for (int f = 0; f < file.file_count; ++f)
    for (int s = 0; s < sides; ++s) {
      tb_pairs& p = file.parts[f][s].pairs;
      at = (at + 63) & ~std::uint64_t{63};
      p.data_at = at;
      at += std::uint64_t{p.real_blocks} << p.block_bits;
      if (at > file.size) return refuse(reason, "truncated data");
    }
  if (at > file.size) return refuse(reason, "truncated tables");
  return true;
}

// The DTZ outcome maps of one sub-table, at at; at then points past them.
bool parse_maps(const tb_file& file, tb_pairs& p, std::uint64_t& at, char* reason) {
  if (!(p.flags & dtz_flag_mapped)) return true;
  p.mapped = true;
  p.wide_map = (p.flags & dtz_flag_wide_map) != 0;
  if (p.wide_map) at += at & 1;
  for (int m = 0; m < 4; ++m) {
    const int word = p.wide_map ? 2 : 1;
    if (!inside(file, at, static_cast<std::uint64_t>(word))) return refuse(reason, "truncated map");
    const std::uint32_t length = p.wide_map ? get_u16(file.data + at) : file.data[at];
    p.map_at[m] = at + word;
    p.map_length[m] = length;
    at += word + static_cast<std::uint64_t>(word) * length;
    if (!inside(file, p.map_at[m], static_cast<std::uint64_t>(word) * length)) return refuse(reason, "truncated map");
  }
  return true;
}

// ------------------------------------------------------------ decoding
// The value at index i of a sub-table; false when the data lead outside
// the file or to no symbol.
bool decode(const tb_file& file, const tb_pairs& p, std::uint64_t i, int& value) {
  if (p.constant) {
    value = p.constant_value;
    return true;
  }
  // The index entry: a block and the offset in it of the middle of the
  // entry's range.
  const std::uint64_t entry = i >> p.index_bits;
  if (entry >= p.index_entries) return false;
  const std::uint8_t* e = file.data + p.index_at + 6 * entry;
  std::int64_t block = get_u32(e);
  const std::int64_t half = std::int64_t{1} << (p.index_bits - 1);
  std::int64_t offset = static_cast<std::int64_t>(i & ((std::uint64_t{1} << p.index_bits) - 1)) - half + get_u16(e + 4);
  const std::int64_t blocks = static_cast<std::int64_t>(p.size_entries);
  if (block >= blocks) return false;
  const std::uint8_t* sizes = file.data + p.sizes_at;

  // Walk to the block that holds the value.
  while (offset < 0) {
    if (--block < 0) return false;
    offset += get_u16(sizes + 2 * block) + 1;
  }
  while (offset > static_cast<std::int64_t>(get_u16(sizes + 2 * block))) {
    offset -= get_u16(sizes + 2 * block) + 1;
    if (++block >= blocks) return false;
  }
  if (block >= static_cast<std::int64_t>(p.real_blocks)) return false;

  // Skip whole symbols of the block's stream until the offset falls in one.
  std::uint64_t at = p.data_at + (static_cast<std::uint64_t>(block) << p.block_bits);
  if (!inside(file, at, 8)) return false;
  std::uint64_t code = get_u64_big(file.data + at);
  at += 8;
  int used = 0;
  const std::uint8_t* first = file.data + p.first_symbol_at;
  int symbol;
  for (;;) {
    int l = p.min_length;
    while ((code >> (64 - l)) < p.base[l - p.min_length])
      if (++l > p.max_length) return false;
    const std::uint64_t s = get_u16(first + 2 * (l - p.min_length)) + ((code >> (64 - l)) - p.base[l - p.min_length]);
    if (s >= static_cast<std::uint64_t>(p.symbol_count)) return false;
    symbol = static_cast<int>(s);
    const std::int64_t count = std::int64_t{p.symbol_values[symbol]} + 1;
    if (offset < count) break;
    offset -= count;
    code <<= l;
    used += l;
    if (used >= 32) {
      used -= 32;
      if (!inside(file, at, 4)) return false;
      code |= static_cast<std::uint64_t>(get_u32_big(file.data + at)) << used;
      at += 4;
    }
  }

  // Down the pair tree to the one value.
  while (p.symbol_values[symbol] != 0) {
    int left, right;
    symbol_halves(file, p, symbol, left, right);
    const std::int64_t left_count = std::int64_t{p.symbol_values[left]} + 1;
    if (offset < left_count) {
      symbol = left;
    } else {
      offset -= left_count;
      symbol = right;
    }
  }
  int left, right;
  symbol_halves(file, p, symbol, left, right);
  value = file.dtz ? left : (left & 0xFF);
  return true;
}

// ------------------------------------------------------------ indexing
inline void sort_ascending(int* sq, int n) {
  for (int a = 1; a < n; ++a)
    for (int b = a; b > 0 && sq[b - 1] > sq[b]; --b) {
      const int t = sq[b];
      sq[b] = sq[b - 1];
      sq[b - 1] = t;
    }
}

// The groups after the leading ones (from man start on): each one's
// combination among the squares the men before it left.
std::uint64_t index_of_groups(const tb_part& part, int* sq, int men, int start) {
  std::uint64_t index = 0;
  for (int i = start; i < men; i += part.group[i]) {
    const int k = part.group[i];
    sort_ascending(sq + i, k);
    std::uint64_t s = 0;
    for (int m = 0; m < k; ++m) {
      const int p = sq[i + m];
      int below = 0;
      for (int j = 0; j < i; ++j) below += sq[j] < p;
      s += choose(p - below, m + 1);
    }
    index += s * part.factor[i];
  }
  return index;
}

template <typename F>
inline void map_squares(int* sq, int men, F f) {
  for (int i = 0; i < men; ++i) sq[i] = f(sq[i]);
}

bool index_pawnless(const tb_file& file, const tb_part& part, int* sq, std::uint64_t& index) {
  const int men = file.men;
  // The symmetries of the square: first man on a1-d4's quarter, then the
  // first leading man off the diagonal below it.
  if (file_of(sq[0]) >= 4) map_squares(sq, men, [](int s) { return s ^ 7; });
  if (rank_of(sq[0]) >= 4) map_squares(sq, men, [](int s) { return s ^ 56; });
  const int lead = file.three_lead ? 3 : 2;
  for (int i = 0; i < lead; ++i) {
    if (diagonal_side(sq[i]) == 0) continue;
    if (diagonal_side(sq[i]) > 0) map_squares(sq, men, flip_diagonal);
    break;
  }
  std::uint64_t lead_index;
  if (file.three_lead) {
    const int a = sq[0], b = sq[1], c = sq[2];
    const int b_skip = b > a, c_skip = (c > a) + (c > b);
    constexpr std::uint64_t band2 = 6 * 63 * 62, band3 = band2 + 4 * 28 * 62, band4 = band3 + 4 * 7 * 28;
    if (diagonal_side(a) != 0)
      lead_index = triangle[a] * 63 * 62 + (b - b_skip) * 62 + (c - c_skip);
    else if (diagonal_side(b) != 0)
      lead_index = band2 + on_diagonal(a) * 28 * 62 + below_diagonal[b] * 62 + (c - c_skip);
    else if (diagonal_side(c) != 0)
      lead_index = band3 + on_diagonal(a) * 7 * 28 + (on_diagonal(b) - b_skip) * 28 + below_diagonal[c];
    else
      lead_index = band4 + on_diagonal(a) * 7 * 6 + (on_diagonal(b) - b_skip) * 6 + (on_diagonal(c) - c_skip);
  } else {
    const int k = king_pair_index[triangle[sq[0]]][sq[1]];
    if (k < 0) return false;  // kings side by side: no such position
    lead_index = static_cast<std::uint64_t>(k);
  }
  index = lead_index * part.factor[0] + index_of_groups(part, sq, men, lead);
  return true;
}

std::uint64_t index_pawns(const tb_file& file, const tb_part& part, int* sq) {
  const int men = file.men, lead = file.lead_pawns;
  if (file_of(sq[0]) >= 4) map_squares(sq, men, [](int s) { return s ^ 7; });
  // The other leading pawns by falling twist.
  for (int a = 2; a < lead; ++a)
    for (int b = a; b > 1 && pawn_twist(sq[b - 1]) < pawn_twist(sq[b]); --b) {
      const int t = sq[b];
      sq[b] = sq[b - 1];
      sq[b - 1] = t;
    }
  std::uint64_t lead_index = lead_pawns.start[lead - 1][pawn_fold(sq[0])];
  for (int i = 1; i < lead; ++i) lead_index += choose(pawn_twist(sq[i]), lead - i);
  std::uint64_t index = lead_index * part.factor[0];
  int i = lead;
  if (file.other_pawns > 0) {
    const int k = file.other_pawns;
    sort_ascending(sq + i, k);
    std::uint64_t s = 0;
    for (int m = 0; m < k; ++m) {
      const int p = sq[i + m];
      int below = 0;
      for (int j = 0; j < lead; ++j) below += sq[j] < p;
      s += choose(p - below - 8, m + 1);
    }
    index += s * part.factor[i];
    i += k;
  }
  return index + index_of_groups(part, sq, men, i);
}

// How the position sits in the table: whether colours (and, for pawns,
// ranks) are swapped, and which side to move of the table it is.
struct orientation {
  int colour_swap;  // 0, or 1 to read the table's white as the board's black
  int table_side;
};

bool orient(const tb_file& file, const tb_position& position, orientation& o) {
  tb_material board;
  for (int c = 0; c < 2; ++c)
    for (int t = tb_pawn; t <= tb_king; ++t)
      board.count[c][t] = static_cast<std::uint8_t>(__builtin_popcountll(position.men[c][t]));
  if (file.symmetric) {
    if (board.count != file.material.count) return false;
    o.colour_swap = position.side_to_move;
    o.table_side = 0;
    return true;
  }
  if (board.count == file.material.count) {
    o.colour_swap = 0;
  } else if (board.count[0] == file.material.count[1] && board.count[1] == file.material.count[0]) {
    o.colour_swap = 1;
  } else {
    return false;
  }
  o.table_side = position.side_to_move ^ o.colour_swap;
  return true;
}

// Fills sq with the men of the list from man start on, in list order.
inline void place_men(const tb_part& part, const tb_position& position, int swap, int mirror, int start, int men,
                      int* sq) {
  for (int i = start; i < men;) {
    const int code = part.codes[i];
    std::uint64_t b = position.men[(code >> 3) ^ swap][code & 7];
    if (b == 0) return;
    while (b != 0 && i < men) {
      sq[i++] = __builtin_ctzll(b) ^ mirror;
      b &= b - 1;
    }
  }
}

// The sub-table and index of the position; false when it is not in it.
bool locate(const tb_file& file, const tb_position& position, const orientation& o, int side, const tb_part*& part,
            std::uint64_t& index) {
  int sq[tb_max_men] = {};
  if (!file.pawns) {
    part = &file.parts[0][side];
    place_men(*part, position, o.colour_swap, 0, 0, file.men, sq);
    if (!index_pawnless(file, *part, sq, index)) return false;
  } else {
    // The leading pawns first: the one first in fold order picks the file.
    const int mirror = o.colour_swap ? 56 : 0;
    std::uint64_t b = position.men[(file.lead_code >> 3) ^ o.colour_swap][file.lead_code & 7];
    int n = 0;
    for (; b != 0 && n < file.lead_pawns; b &= b - 1) sq[n++] = __builtin_ctzll(b) ^ mirror;
    for (int i = 1; i < n; ++i)
      if (pawn_fold(sq[i]) < pawn_fold(sq[0])) {
        const int t = sq[0];
        sq[0] = sq[i];
        sq[i] = t;
      }
    const int f = folded_file(sq[0]);
    if (f >= file.file_count || rank_of(sq[0]) < 1 || rank_of(sq[0]) > 6) return false;
    part = &file.parts[f][side];
    place_men(*part, position, o.colour_swap, mirror, file.lead_pawns, file.men, sq);
    for (int i = 0; i < file.lead_pawns + file.other_pawns; ++i)
      if (rank_of(sq[i]) < 1 || rank_of(sq[i]) > 6) return false;  // a pawn on a last rank
    index = index_pawns(file, *part, sq);
  }
  return index < part->positions;
}

}  // namespace

bool tb_material_from_name(const char* name, tb_material& material) {
  material = tb_material{};
  static constexpr char letters[] = "PNBRQK";
  int colour = 0, men = 0;
  int last = tb_king + 1;  // letters fall from K to P within a side
  if (name[0] != 'K') return false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == 'v') {
      if (colour == 1 || c[1] != 'K') return false;
      colour = 1;
      last = tb_king + 1;
      continue;
    }
    const char* hit = std::strchr(letters, *c);
    if (hit == nullptr || *c == '\0') return false;
    const int type = static_cast<int>(hit - letters) + 1;
    if (type > last || (type == tb_king && last != tb_king + 1)) return false;
    last = type;
    material.count[colour][type] += 1;
    if (++men > tb_max_men) return false;
  }
  return colour == 1;
}

bool tb_file_parse(tb_file& file, const std::uint8_t* data, std::uint64_t size, bool dtz, const tb_material& named,
                   char* reason) {
  file = tb_file{};
  file.data = data;
  file.size = size;
  file.dtz = dtz;
  reason[0] = '\0';

  // The class from its name: men, pawns, symmetry, the leading group.
  for (int c = 0; c < 2; ++c)
    for (int t = tb_pawn; t <= tb_king; ++t) file.men += named.count[c][t];
  if (file.men < 2 || file.men > tb_max_men || named.count[0][tb_king] != 1 || named.count[1][tb_king] != 1)
    return refuse(reason, "not a material class");
  const int pawns_first = named.count[0][tb_pawn], pawns_second = named.count[1][tb_pawn];
  file.pawns = pawns_first + pawns_second > 0;
  file.symmetric = named.count[0] == named.count[1];
  if (file.pawns) {
    // The leading side: the only one with pawns, else the one with fewer
    // (the second side on a tie).
    const bool first_leads = pawns_second == 0 || (pawns_first > 0 && pawns_first < pawns_second);
    file.lead_pawns = first_leads ? pawns_first : pawns_second;
    file.other_pawns = first_leads ? pawns_second : pawns_first;
  } else {
    int unique = 0;
    for (int c = 0; c < 2; ++c)
      for (int t = tb_pawn; t <= tb_king; ++t) unique += named.count[c][t] == 1;
    file.three_lead = unique >= 3;
  }

  // Magic and flags.
  if (size < 5 || std::memcmp(data, dtz ? dtz_magic : wdl_magic, 4) != 0) return refuse(reason, "bad magic");
  file.split = !dtz && (data[4] & flag_split) != 0;
  const int sides = file.split ? 2 : 1;
  if (!dtz && !file.symmetric && !file.split) return refuse(reason, "one side to move only");
  if (file.pawns) {
    if (!(data[4] & flag_by_file)) return refuse(reason, "pawn table not by file");
    file.file_count = 4;
  }

  // The lists of men, their groups and factors.
  std::uint64_t at = 5;
  const int list_files = file.pawns ? 4 : 1;
  const int order_bytes = file.pawns && file.other_pawns > 0 ? 2 : 1;
  for (int f = 0; f < list_files; ++f) {
    if (!inside(file, at, static_cast<std::uint64_t>(order_bytes + file.men))) return refuse(reason, "truncated");
    const std::uint8_t* d = data + at;
    for (int s = 0; s < sides; ++s) {
      tb_part& part = file.parts[f][s];
      const int shift = 4 * s;
      for (int i = 0; i < file.men; ++i) part.codes[i] = static_cast<std::uint8_t>((d[order_bytes + i] >> shift) & 0xF);
      if (f == 0 && s == 0) {
        for (int i = 0; i < file.men; ++i) {
          const int code = part.codes[i];
          if ((code & 7) >= tb_pawn && (code & 7) <= tb_king)
            file.material.count[code >> 3][code & 7] =
                static_cast<std::uint8_t>(file.material.count[code >> 3][code & 7] + 1);
        }
        if (!(file.material.count == named.count) &&
            !(file.material.count[0] == named.count[1] && file.material.count[1] == named.count[0]))
          return refuse(reason, "men differ from the name");
        file.lead_code = part.codes[0];
      }
      const int lead = file.pawns ? file.lead_pawns : (file.three_lead ? 3 : 2);
      const int second = file.pawns ? file.other_pawns : 0;
      if (!set_groups(part, file.men, lead, second, file.pawns, file.material) ||
          (file.pawns && part.codes[0] != file.lead_code))
        return refuse(reason, "bad list of men");
      const int order = (d[0] >> shift) & 0xF;
      const int order2 = order_bytes == 2 ? (d[1] >> shift) & 0xF : 0xF;
      const std::uint64_t lead_values = file.pawns        ? lead_pawns.size[file.lead_pawns - 1][f]
                                        : file.three_lead ? three_lead_values
                                                          : king_pair_values;
      if (!set_factors(part, file.men, lead, second, order, order2, lead_values))
        return refuse(reason, "bad group order");
    }
    at += order_bytes + file.men;
  }
  at += at & 1;

  // The sub-table headers, the DTZ maps, then the areas.
  for (int f = 0; f < file.file_count; ++f)
    for (int s = 0; s < sides; ++s)
      if (!parse_pairs(file, file.parts[f][s].pairs, at, file.parts[f][s].positions, reason)) return false;
  if (dtz) {
    for (int f = 0; f < file.file_count; ++f)
      if (!parse_maps(file, file.parts[f][0].pairs, at, reason)) return false;
    at += at & 1;
  }
  return place_areas(file, at, sides, reason);
}

bool tb_file_matches(const tb_file& file, const tb_position& position) {
  orientation o;
  return file.data != nullptr && orient(file, position, o);
}

bool tb_file_wdl(const tb_file& file, const tb_position& position, int& value) {
  orientation o;
  if (file.dtz || !orient(file, position, o)) return false;
  if (o.table_side == 1 && !file.split) return false;
  const tb_part* part;
  std::uint64_t index;
  if (!locate(file, position, o, o.table_side, part, index)) return false;
  int stored;
  if (!decode(file, part->pairs, index, stored) || stored > 4) return false;
  value = stored - 2;
  return true;
}

tb_dtz_status tb_file_dtz(const tb_file& file, const tb_position& position, int wdl, int& plies) {
  orientation o;
  if (!file.dtz || wdl == 0 || wdl < -2 || wdl > 2 || !orient(file, position, o)) return tb_dtz_failed;
  const tb_part* part;
  std::uint64_t index;
  // The sub-table header of the file the position falls in tells the side
  // stored; its men list is the same for both sides.
  if (!locate(file, position, o, 0, part, index)) return tb_dtz_failed;
  const tb_pairs& p = part->pairs;
  // A pawnless symmetric class stores its one side whatever the flag says.
  if ((file.pawns || !file.symmetric) && (p.flags & dtz_flag_side) != o.table_side) return tb_dtz_other_side;
  int value;
  if (!decode(file, p, index, value)) return tb_dtz_failed;
  if (p.mapped) {
    // Maps by outcome: win, loss, cursed win, blessed loss.
    const int map = wdl == 2 ? 0 : wdl == -2 ? 1 : wdl == 1 ? 2 : 3;
    if (value < 0 || static_cast<std::uint32_t>(value) >= p.map_length[map]) return tb_dtz_failed;
    const std::uint8_t* m = file.data + p.map_at[map];
    value = p.wide_map ? static_cast<int>(get_u16(m + 2 * value)) : m[value];
  }
  const bool in_plies = (wdl == 2 && (p.flags & dtz_flag_win_plies)) || (wdl == -2 && (p.flags & dtz_flag_loss_plies));
  plies = in_plies ? value : 2 * value;
  return tb_dtz_found;
}
