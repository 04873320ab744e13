// A small endgame bitbase library with the classic five-men entry points,
// answering from Gaviota tables through the system's Gaviota probing library.
// The engine loads it at run time; everything here must survive any argument
// values, so every input is checked before the probing library sees it.
#include <gtb-probe.h>

#include <dirent.h>
#include <pthread.h>
#include <cstddef>
#include <cstring>

#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int no_answer = 99999;
constexpr int win_score = 5000;

// The probing library keeps the path list until it is shut down, so it lives
// here; tables_ready says whether probes may reach the library at all. The
// probing library's own locking does not keep concurrent probes apart (they
// return wrong results), so every call into it holds tables_lock.
pthread_mutex_t tables_lock = PTHREAD_MUTEX_INITIALIZER;
const char** table_paths = nullptr;
bool tables_ready = false;

// Piece codes of the interface: white 2..6, black 8..12 (queen, rook,
// bishop, knight, pawn); 0 marks an empty slot.
constexpr unsigned char gaviota_piece[6] = {tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN, tb_NOPIECE};

void shut_tables() {
  if (tables_ready) {
    tbcache_done();
    tb_done();
    tables_ready = false;
  }
  if (table_paths != nullptr) table_paths = tbpaths_done(table_paths);
}

bool ends_with(const char* text, const char* tail) {
  std::size_t n = std::strlen(text), m = std::strlen(tail);
  return n >= m && std::strcmp(text + n - m, tail) == 0;
}

// The compression scheme with the most table files in the directory, the
// newer scheme winning ties; -1 when the directory holds no tables.
int scheme_in(const char* directory) {
  static const char* const endings[5] = {".gtb", ".gtb.cp1", ".gtb.cp2", ".gtb.cp3", ".gtb.cp4"};
  int count[5] = {0, 0, 0, 0, 0};
  DIR* dir = opendir(directory);
  if (dir == nullptr) return -1;
  while (dirent* item = readdir(dir))
    for (int s = 0; s < 5; s++)
      if (ends_with(item->d_name, endings[s])) count[s]++;
  closedir(dir);
  int best = -1;
  for (int s = 0; s < 5; s++)
    if (count[s] > 0 && (best < 0 || count[s] >= count[best])) best = s;
  return best;
}

bool square_ok(int square) { return square >= 0 && square < 64; }

int distance(int a, int b) {
  int files = (a & 7) - (b & 7), ranks = (a >> 3) - (b >> 3);
  if (files < 0) files = -files;
  if (ranks < 0) ranks = -ranks;
  return files > ranks ? files : ranks;
}

}  // namespace

// Opens the tables found in directory (its trailing separator optional) with
// a cache of cache_size bytes; the load mode is accepted and ignored, as the
// tables are always read on demand. Returns 1 when some table was found.
EGBB_EXPORT int load_egbb_5men(char* directory, int cache_size, int load_mode) {
  (void)load_mode;
  pthread_mutex_lock(&tables_lock);
  shut_tables();
  int found = 0;
  // Joined table names must fit the probing library's fixed path buffers.
  if (directory != nullptr && std::strlen(directory) < tb_MAXPATHLEN - 64) {
    const char* where = directory[0] != '\0' ? directory : ".";
    int scheme = scheme_in(where);
    if (scheme >= 0) {
      table_paths = tbpaths_init();
      if (table_paths != nullptr) table_paths = tbpaths_add(table_paths, where);
      if (table_paths != nullptr) {
        tb_init(0, scheme, table_paths);
        std::size_t bytes = cache_size > 0 ? static_cast<std::size_t>(cache_size) : 0;
        if (!tbcache_init(bytes, 0)) tbcache_init(0, 0);
        tables_ready = true;
        found = tb_availability() != 0;
      }
    }
  }
  pthread_mutex_unlock(&tables_lock);
  return found;
}

// Score for the side to move: 0 draw, 5000 - plies to mate for a win, the
// negation for a loss, 99999 when the tables cannot tell.
EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                                int square2, int piece3, int square3) {
  if ((side != 0 && side != 1) || !square_ok(white_king) || !square_ok(black_king) ||
      distance(white_king, black_king) < 2)
    return no_answer;

  unsigned white_squares[5] = {static_cast<unsigned>(white_king), tb_NOSQUARE, tb_NOSQUARE, tb_NOSQUARE, tb_NOSQUARE};
  unsigned black_squares[5] = {static_cast<unsigned>(black_king), tb_NOSQUARE, tb_NOSQUARE, tb_NOSQUARE, tb_NOSQUARE};
  unsigned char white_pieces[5] = {tb_KING, tb_NOPIECE, tb_NOPIECE, tb_NOPIECE, tb_NOPIECE};
  unsigned char black_pieces[5] = {tb_KING, tb_NOPIECE, tb_NOPIECE, tb_NOPIECE, tb_NOPIECE};
  int white_count = 1, black_count = 1;
  unsigned long long occupied = (1ULL << white_king) | (1ULL << black_king);

  const int pieces[3] = {piece1, piece2, piece3};
  const int squares[3] = {square1, square2, square3};
  for (int slot = 0; slot < 3; slot++) {
    int piece = pieces[slot], square = squares[slot];
    if (piece == 0) continue;
    bool white = piece >= 2 && piece <= 6;
    bool black = piece >= 8 && piece <= 12;
    if ((!white && !black) || !square_ok(square) || (occupied >> square & 1)) return no_answer;
    unsigned char kind = gaviota_piece[white ? piece - 2 : piece - 8];
    if (kind == tb_PAWN && (square < 8 || square >= 56)) return no_answer;
    occupied |= 1ULL << square;
    if (white) {
      white_squares[white_count] = static_cast<unsigned>(square);
      white_pieces[white_count++] = kind;
    } else {
      black_squares[black_count] = static_cast<unsigned>(square);
      black_pieces[black_count++] = kind;
    }
  }

  int score = no_answer;
  pthread_mutex_lock(&tables_lock);
  if (tables_ready) {
    unsigned info = tb_UNKNOWN, plies = 0;
    if (tb_probe_hard(side == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, white_squares,
                      black_squares, white_pieces, black_pieces, &info, &plies) &&
        plies < static_cast<unsigned>(win_score)) {
      int distance_score = win_score - static_cast<int>(plies);
      if (info == tb_DRAW)
        score = 0;
      else if (info == tb_WMATE)
        score = side == 0 ? distance_score : -distance_score;
      else if (info == tb_BMATE)
        score = side == 1 ? distance_score : -distance_score;
    }
  }
  pthread_mutex_unlock(&tables_lock);
  return score;
}

// The engine may close and reopen this library on every change of its
// path; the probing library's memory must not outlive the handle.
__attribute__((destructor)) static void egbb_unload() {
  pthread_mutex_lock(&tables_lock);
  shut_tables();
  pthread_mutex_unlock(&tables_lock);
}
