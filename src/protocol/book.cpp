// Opening book lookups straight from the file: a binary search over the
// sorted entries, then a weighted random pick among the position's entries.
#include "protocol/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "board/board.h"
#include "board/movegen.h"

std::FILE* book_file = nullptr;
long book_entry_count = 0;

void book_open_file(const char* name) {
  book_close();
  if (name == nullptr) return;
  // A directory opens like a file but cannot be read: no book. Opening
  // does not wait for a writer on a named pipe; the pipe then fails to
  // seek like any other unpositionable file.
  struct stat status;
  if (stat(name, &status) == 0 && S_ISDIR(status.st_mode)) return;
  int fd = open(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return;
  }
  if (std::fseek(file, 0, SEEK_END) != 0) fatal_error("book_open(): fseek(): %s\n", std::strerror(errno));
  long size = std::ftell(file);
  if (size < 0) fatal_error("book_open(): ftell(): %s\n", std::strerror(errno));
  book_file = file;
  book_entry_count = size / 16;
}

void book_close() {
  if (book_file == nullptr) return;
  std::FILE* file = book_file;
  book_file = nullptr;
  book_entry_count = 0;
  if (std::fclose(file) != 0) fatal_error("book_close(): fclose(): %s\n", std::strerror(errno));
}

std::uint64_t read_integer(int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; i++) {
    int c = std::fgetc(book_file);
    if (c == EOF) {
      if (std::ferror(book_file)) fatal_error("read_integer(): fgetc(): %s\n", std::strerror(errno));
      fatal_error("read_integer(): fgetc(): EOF reached\n");
    }
    value = value << 8 | static_cast<unsigned char>(c);
  }
  return value;
}

void read_entry(long index, book_entry& entry) {
  if (std::fseek(book_file, index * 16, SEEK_SET) != 0)
    fatal_error("read_entry(): fseek(): %s\n", std::strerror(errno));
  entry.key = read_integer(8);
  entry.move = static_cast<std::uint16_t>(read_integer(2));
  entry.weight = static_cast<std::uint16_t>(read_integer(2));
  entry.learn_count = static_cast<std::uint16_t>(read_integer(2));
  entry.learn_score = static_cast<std::uint16_t>(read_integer(2));
}

int book_lookup(std::uint64_t key) {
  if (book_file == nullptr || book_entry_count < 1) return 0;
  long lo = 0, hi = book_entry_count - 1;
  book_entry entry;
  while (hi > lo) {
    long mid = lo + (hi - lo) / 2;
    read_entry(mid, entry);
    if (entry.key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  read_entry(lo, entry);
  if (entry.key != key) return 0;

  // One draw per entry keeps the running choice fair: after n entries each
  // has been kept with probability weight / sum so far.
  int best = 0;
  std::uint64_t sum = 0;
  for (long index = lo; index < book_entry_count; index++) {
    if (index > lo) read_entry(index, entry);
    if (entry.key != key) break;
    int r = std::rand();
    sum += entry.weight;
    double x = std::floor(static_cast<double>(sum) * (1.0 / 2147483648.0) * r);
    if (entry.weight > x) best = entry.move;
  }
  return best;
}

bool book_move_matches(int book_move, int engine_move) {
  if ((engine_move & 0xFFF) == book_move) return true;
  int from = engine_move >> 6 & 63, to = engine_move & 63;
  switch (engine_move & 0xC000) {
    case 0x4000: {
      // The book writes castling as the king moving onto its own rook.
      int rook = to > from ? to + 1 : to - 2;
      return book_move == (from << 6 | rook);
    }
    case 0x8000: return (book_move & 0xFFF) == (engine_move & 0xFFF) && book_move >> 12 == (engine_move >> 12 & 3) + 1;
    default: return false;
  }
}

int book_pick(board_state& board) {
  int best = book_lookup(board.hash_key);
  if (best == 0) return 0;
  move_list legal;
  list_legal(board, legal);
  for (int i = 0; i < legal.count; i++) {
    const int move = legal.moves[i];
    // The book writes castling as the king taking the rook the board's
    // right names, wherever that rook starts.
    if (mv_is_castle(move)) {
      const int rook = board.castle_paths[castle_right_of(mv_to(move))].rook_from;
      if (best == (move & 0xFFF) || best == mv_make(mv_from(move), rook)) return move;
    } else if (book_move_matches(best, move)) {
      return move;
    }
  }
  return 0;
}
