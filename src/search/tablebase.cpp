#include "search/tablebase.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/mapped_file.h"
#include "base/services.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/tablebase_file.h"

tablebase_options_record tablebase_options;
int tablebase_probe_men = 0;
int tablebase_largest = 0;
tablebase_hit_counter tablebase_hits[max_threads];

namespace {

// ------------------------------------------------------------ the tables
struct table_entry {
  tb_material material;
  mapped_file wdl_map, dtz_map;
  tb_file wdl, dtz;
  bool has_wdl = false, has_dtz = false;
  std::string wdl_path, dtz_path;
};

std::vector<table_entry> tables;

// Per entry, the files found corrupt while probing (damage_wdl, damage_dtz),
// set by any search thread and never probed again; and those of them
// already handed out as notes (main thread only).
constexpr std::uint8_t damage_wdl = 1, damage_dtz = 2;
std::unique_ptr<std::atomic<std::uint8_t>[]> damage;
std::vector<std::uint8_t> damage_noted;

std::size_t index_of(const table_entry* entry) { return static_cast<std::size_t>(entry - tables.data()); }

bool damaged(const table_entry* entry, std::uint8_t file) {
  return (damage[index_of(entry)].load(std::memory_order_relaxed) & file) != 0;
}

void mark_damaged(const table_entry* entry, std::uint8_t file) {
  damage[index_of(entry)].fetch_or(file, std::memory_order_relaxed);
}

// Material keys: three bits for each count of pawns, knights, bishops,
// rooks and queens, white's then black's. Both colourings of a class lead
// to its entry.
constexpr int key_slots = 8192;  // a power of two, above twice the classes of seven men
struct key_slot {
  std::uint32_t key = 0;
  int entry = -1;
};
key_slot key_table[key_slots];

std::uint32_t key_of(const tb_material& m, int first) {
  std::uint32_t key = 0;
  for (int side = 0; side < 2; ++side)
    for (int t = tb_pawn; t <= tb_queen; ++t)
      key |= std::uint32_t{m.count[first ^ side][t]} << (3 * (t - 1 + 5 * side));
  return key;
}

std::uint32_t key_of_board(const board_state& board) {
  std::uint32_t key = 0;
  for (int kind = kind_white_pawn; kind <= kind_black_queen; ++kind)
    key |= static_cast<std::uint32_t>(board.kind_count[kind]) << (3 * (kind / 2 + 5 * (kind & 1)));
  return key;
}

inline std::uint32_t slot_of(std::uint32_t key) { return (key * 0x9E3779B1u) >> 19; }

void key_insert(std::uint32_t key, int entry) {
  for (std::uint32_t s = slot_of(key);; s = (s + 1) & (key_slots - 1)) {
    if (key_table[s].entry < 0) {
      key_table[s] = {key, entry};
      return;
    }
    if (key_table[s].key == key) return;
  }
}

const table_entry* entry_of(const board_state& board) {
  const std::uint32_t key = key_of_board(board);
  for (std::uint32_t s = slot_of(key);; s = (s + 1) & (key_slots - 1)) {
    if (key_table[s].entry < 0) return nullptr;
    if (key_table[s].key == key) return &tables[static_cast<std::size_t>(key_table[s].entry)];
  }
}

// Every class name of up to tb_max_men men in its file-name form: the side
// with more men first, of equal sides the one with the stronger men.
void name_classes(std::vector<std::string>& names) {
  static constexpr char letters[] = "QRBNP";
  std::vector<std::string> sides;  // the non-king men of one side, strongest first
  for (int q = 0; q <= 5; ++q)
    for (int r = 0; q + r <= 5; ++r)
      for (int b = 0; q + r + b <= 5; ++b)
        for (int n = 0; q + r + b + n <= 5; ++n)
          for (int p = 0; q + r + b + n + p <= 5; ++p) {
            const int counts[5] = {q, r, b, n, p};
            std::string side;
            for (int i = 0; i < 5; ++i) side.append(static_cast<std::size_t>(counts[i]), letters[i]);
            sides.push_back(side);
          }
  const auto strength = [](const std::string& side) {
    std::string order;
    for (char c : side) order += static_cast<char>('0' + (std::strchr(letters, c) - letters));
    return order;
  };
  for (const std::string& a : sides)
    for (const std::string& b : sides) {
      if (a.size() + b.size() + 2 > static_cast<std::size_t>(tb_max_men)) continue;
      if (a.size() < b.size() || (a.size() == b.size() && strength(a) > strength(b))) continue;
      if (a.empty() && b.empty()) continue;  // two bare kings need no table
      names.push_back("K" + a + "vK" + b);
    }
}

void close_entry(table_entry& entry) {
  mapped_file_close(entry.wdl_map);
  mapped_file_close(entry.dtz_map);
}

// Opens the first readable file of the name among the directories; true
// when one was opened and passed its checks. Each file skipped adds a note.
bool open_table(const std::vector<std::string>& directories, const std::string& name, bool dtz,
                const tb_material& material, mapped_file& map, tb_file& file, std::string& opened,
                std::vector<std::string>& notes) {
  for (const std::string& directory : directories) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += name;
    path += dtz ? ".rtbz" : ".rtbw";
    const mapped_file_status status = mapped_file_open(path.c_str(), map);
    if (status == mapped_missing) continue;
    if (status != mapped_ok) {
      notes.push_back("Syzygy table " + path + " skipped: " +
                      (status == mapped_too_large ? "too large for this build's memory"
                       : status == mapped_empty   ? "empty"
                                                  : "unreadable"));
      continue;
    }
    char reason[64];
    if (tb_file_parse(file, map.data, map.size, dtz, material, reason)) {
      opened = path;
      return true;
    }
    notes.push_back("Syzygy table " + path + " skipped: " + reason);
    mapped_file_close(map);
  }
  return false;
}

// ------------------------------------------------------------ positions
tb_position position_of(const board_state& board) {
  tb_position p;
  for (int kind = 0; kind < 12; ++kind) p.men[kind & 1][kind / 2 + 1] = board.men_of_kind[kind];
  p.side_to_move = board.side_to_move;
  return p;
}

bool is_capture(const board_state& board, int move) { return victim_on_to(board, move) != code_empty; }
bool is_pawn_move(const board_state& board, int move) { return code_is_pawn(board.occupant[mv_from(move)]); }

// The stored WDL value, two bare kings being a draw.
bool stored_wdl(const board_state& board, int& value) {
  if (board.men_total == 2) {
    value = 0;
    return true;
  }
  const table_entry* entry = entry_of(board);
  if (entry == nullptr || !entry->has_wdl || damaged(entry, damage_wdl)) return false;
  // A legal position of the table's class always has an index and a
  // value: failing, the data are corrupt.
  if (tb_file_wdl(entry->wdl, position_of(board), value)) return true;
  mark_damaged(entry, damage_wdl);
  return false;
}

// The captures (en passant aside) searched with an alpha-beta window over
// the WDL values, then the stored value for the other moves. capture_best
// tells that a winning capture gave the result.
bool capture_search(board_state& board, int alpha, int beta, int& value, bool& capture_best) {
  move_list list;
  list_legal(board, list);
  for (int i = 0; i < list.count; ++i) {
    const int m = list.moves[i];
    if (!is_capture(board, m)) continue;
    undo_record undo;
    make_move(board, m, undo);
    int child;
    bool unused;
    const bool ok = capture_search(board, -beta, -alpha, child, unused);
    unmake_move(board, m, undo);
    if (!ok) return false;
    if (-child > alpha) {
      if (-child >= beta) {
        value = -child;
        capture_best = true;
        return true;
      }
      alpha = -child;
    }
  }
  int stored;
  if (!stored_wdl(board, stored)) return false;
  if (alpha >= stored) {
    value = alpha;
    capture_best = alpha > 0;
  } else {
    value = stored;
    capture_best = false;
  }
  return true;
}

// The best WDL value the en-passant captures give (-3 for none); every_move
// tells whether they are all the legal moves there are.
bool en_passant_value(board_state& board, int& best, bool& every_move) {
  best = -3;
  every_move = true;
  move_list list;
  list_legal(board, list);
  for (int i = 0; i < list.count; ++i) {
    const int m = list.moves[i];
    if (!mv_is_en_passant(m)) {
      every_move = false;
      continue;
    }
    undo_record undo;
    make_move(board, m, undo);
    int child;
    bool unused;
    const bool ok = capture_search(board, -2, 2, child, unused);
    unmake_move(board, m, undo);
    if (!ok) return false;
    if (-child > best) best = -child;
  }
  return true;
}

bool probe_wdl(board_state& board, int& wdl) {
  bool capture_best;
  if (!capture_search(board, -2, 2, wdl, capture_best)) return false;
  if (board.ep_target == 0) return true;
  int ep;
  bool only_ep;
  if (!en_passant_value(board, ep, only_ep)) return false;
  // An en-passant capture counts when it is better, or when it is forced.
  if (ep > -3 && (ep >= wdl || (wdl == 0 && only_ep))) wdl = ep;
  return true;
}

// DTZ of a WDL value when the zeroing move comes at once.
int zeroing_dtz(int wdl) {
  const int sign = wdl > 0 ? 1 : -1;
  return sign * (wdl == 2 || wdl == -2 ? 1 : 101);
}

constexpr int dtz_recursion_limit = 4;  // sound files need two levels

bool probe_dtz_at(board_state& board, int& dtz, int level);

bool is_checkmate(board_state& board) { return in_check(board) && count_legal(board) == 0; }

// DTZ ignoring en passant.
bool dtz_without_ep(board_state& board, int& dtz, int level) {
  int wdl;
  bool capture_best;
  if (!capture_search(board, -2, 2, wdl, capture_best)) return false;
  if (wdl == 0) {
    dtz = 0;
    return true;
  }
  if (capture_best) {
    dtz = zeroing_dtz(wdl);
    return true;
  }
  move_list list;
  list_legal(board, list);

  // A win by a pawn push is a zeroing move at once.
  if (wdl > 0) {
    for (int i = 0; i < list.count; ++i) {
      const int m = list.moves[i];
      if (!is_pawn_move(board, m) || is_capture(board, m) || mv_is_en_passant(m)) continue;
      undo_record undo;
      make_move(board, m, undo);
      int child;
      const bool ok = probe_wdl(board, child);
      unmake_move(board, m, undo);
      if (!ok) return false;
      if (-child == wdl) {
        dtz = wdl == 2 ? 1 : 101;
        return true;
      }
    }
  }

  // The table, where it holds this side to move.
  const table_entry* entry = entry_of(board);
  if (entry == nullptr || !entry->has_dtz || damaged(entry, damage_dtz)) return false;
  int plies;
  const tb_dtz_status status = tb_file_dtz(entry->dtz, position_of(board), wdl, plies);
  if (status == tb_dtz_failed) {
    mark_damaged(entry, damage_dtz);
    return false;
  }
  if (status == tb_dtz_found) {
    dtz = zeroing_dtz(wdl) + (wdl > 0 ? plies : -plies);
    return true;
  }
  if (level >= dtz_recursion_limit) return false;

  // Otherwise one ply: the winner's best non-zeroing piece move, or the
  // loser's longest resistance.
  if (wdl > 0) {
    int best = 0xFFFF;
    for (int i = 0; i < list.count; ++i) {
      const int m = list.moves[i];
      if (is_pawn_move(board, m) || is_capture(board, m)) continue;
      undo_record undo;
      make_move(board, m, undo);
      int child;
      const bool ok = probe_dtz_at(board, child, level + 1);
      const bool mate = ok && child == -1 && is_checkmate(board);
      unmake_move(board, m, undo);
      if (!ok) return false;
      const int v = -child;
      if (mate)
        best = 1;
      else if (v > 0 && v + 1 < best)
        best = v + 1;
    }
    dtz = best;
    return true;
  }
  int best = -1;
  for (int i = 0; i < list.count; ++i) {
    const int m = list.moves[i];
    undo_record undo;
    make_move(board, m, undo);
    int v;
    bool ok = true;
    if (board.halfmove_clock == 0) {
      if (wdl == -2) {
        v = -1;
      } else {
        int child;
        bool unused;
        ok = capture_search(board, 1, 2, child, unused);
        v = child == 2 ? 0 : -101;
      }
    } else {
      int child;
      ok = probe_dtz_at(board, child, level + 1);
      v = -child - 1;
    }
    unmake_move(board, m, undo);
    if (!ok) return false;
    if (v < best) best = v;
  }
  dtz = best;
  return true;
}

bool probe_dtz_at(board_state& board, int& dtz, int level) {
  if (!dtz_without_ep(board, dtz, level)) return false;
  if (board.ep_target == 0) return true;
  int ep;
  bool only_ep;
  if (!en_passant_value(board, ep, only_ep)) return false;
  if (ep == -3) return true;
  // The en-passant result as a DTZ, taken where it beats the rest.
  static constexpr int wdl_as_dtz[5] = {-1, -101, 0, 101, 1};
  const int v1 = wdl_as_dtz[ep + 2];
  const int v = dtz;
  bool take;
  if (v < -100)
    take = v1 >= 0;
  else if (v < 0)
    take = v1 >= 0 || v1 < -100;
  else if (v > 100)
    take = v1 > 0;
  else if (v > 0)
    take = v1 == 1;
  else
    take = v1 >= 0 || only_ep;
  if (take) dtz = v1;
  return true;
}

bool probe_allowed(const board_state& board) {
  return board.castle_rights == 0 && board.men_total <= tablebase_largest && board.men_total <= tb_max_men;
}

}  // namespace

void tablebase_unload() {
  for (table_entry& entry : tables) close_entry(entry);
  tables.clear();
  damage.reset();
  damage_noted.clear();
  for (key_slot& slot : key_table) slot = key_slot{};
  tablebase_largest = 0;
  tablebase_probe_men = 0;
}

tablebase_summary tablebase_load(const char* paths) {
  tablebase_unload();
  tablebase_summary summary;
  if (paths == nullptr || paths[0] == '\0' || std::strcmp(paths, "<empty>") == 0) return summary;

  // The directories, those missing reported and dropped.
  std::vector<std::string> directories;
  const char separator = path_list_separator();
  for (const char* p = paths;;) {
    const char* end = std::strchr(p, separator);
    std::string directory = end != nullptr ? std::string(p, static_cast<std::size_t>(end - p)) : std::string(p);
    if (!directory.empty()) {
      if (directory_exists(directory.c_str()))
        directories.push_back(directory);
      else
        summary.notes.push_back("Syzygy directory " + directory + " not found");
    }
    if (end == nullptr) break;
    p = end + 1;
  }

  // Every class in turn, its WDL and DTZ files from the first directory
  // that has a sound one.
  std::vector<std::string> names;
  if (!directories.empty()) name_classes(names);
  tables.reserve(names.size());
  for (const std::string& name : names) {
    table_entry entry;
    if (!tb_material_from_name(name.c_str(), entry.material)) continue;
    entry.has_wdl =
        open_table(directories, name, false, entry.material, entry.wdl_map, entry.wdl, entry.wdl_path, summary.notes);
    entry.has_dtz =
        open_table(directories, name, true, entry.material, entry.dtz_map, entry.dtz, entry.dtz_path, summary.notes);
    if (!entry.has_wdl && !entry.has_dtz) continue;
    const int men = entry.has_wdl ? entry.wdl.men : entry.dtz.men;
    summary.wdl_tables += entry.has_wdl;
    summary.dtz_tables += entry.has_dtz;
    if (men > summary.men) summary.men = men;
    if (entry.has_wdl && men > tablebase_largest) tablebase_largest = men;
    tables.push_back(std::move(entry));
  }
  // The files point into their own mappings, which the moves above kept.
  damage = std::make_unique<std::atomic<std::uint8_t>[]>(tables.size());
  damage_noted.assign(tables.size(), 0);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    key_insert(key_of(tables[i].material, 0), static_cast<int>(i));
    key_insert(key_of(tables[i].material, 1), static_cast<int>(i));
  }
  tablebase_configure(tablebase_options);
  return summary;
}

void tablebase_configure(const tablebase_options_record& options) {
  tablebase_options = options;
  if (tablebase_options.probe_limit < 0) tablebase_options.probe_limit = 0;
  if (tablebase_options.probe_limit > tb_max_men) tablebase_options.probe_limit = tb_max_men;
  tablebase_probe_men =
      tablebase_largest < tablebase_options.probe_limit ? tablebase_largest : tablebase_options.probe_limit;
}

bool tablebase_wdl(board_state& board, int& wdl) { return probe_allowed(board) && probe_wdl(board, wdl); }

bool tablebase_dtz(board_state& board, int& dtz) { return probe_allowed(board) && probe_dtz_at(board, dtz, 0); }

const tb_file* tablebase_wdl_file(const board_state& board) {
  const table_entry* entry = entry_of(board);
  return entry != nullptr && entry->has_wdl ? &entry->wdl : nullptr;
}

const tb_file* tablebase_dtz_file(const board_state& board) {
  const table_entry* entry = entry_of(board);
  return entry != nullptr && entry->has_dtz ? &entry->dtz : nullptr;
}

std::vector<std::string> tablebase_damage_notes() {
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::uint8_t fresh = static_cast<std::uint8_t>(damage[i].load(std::memory_order_relaxed) & ~damage_noted[i]);
    if (fresh & damage_wdl) notes.push_back("Syzygy table " + tables[i].wdl_path + " is corrupt, no longer probed");
    if (fresh & damage_dtz) notes.push_back("Syzygy table " + tables[i].dtz_path + " is corrupt, no longer probed");
    damage_noted[i] = static_cast<std::uint8_t>(damage_noted[i] | fresh);
  }
  return notes;
}

std::uint64_t tablebase_hits_total() {
  std::uint64_t sum = 0;
  for (const tablebase_hit_counter& counter : tablebase_hits) sum += counter.hits;
  return sum;
}
