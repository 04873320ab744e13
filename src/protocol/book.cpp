// Opening book lookups straight from the file: a binary search over the
// sorted entries, then a weighted random pick among the position's entries.
#include "protocol/book.h"

#include <string>

#include "base/platform.h"
#include "base/services.h"
#include "board/board.h"
#include "board/movegen.h"

std::FILE* book_file = nullptr;
std::int64_t book_entry_count = 0;
bool book_read_failed = false;

namespace {

// The name the book was opened under, to open it again when it changes,
// and its size then.
std::string book_name;
std::int64_t book_opened_size = 0;

// The weighted choice's own generator (splitmix64): the C library's rand()
// differs between platforms, and where it gives only 15 bits the choice
// would be far from the weights.
std::uint64_t book_random_state = 0x9E3779B97F4A7C15ULL;

std::uint64_t book_random() {
  std::uint64_t z = (book_random_state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t big_endian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; i++) value = value << 8 | bytes[i];
  return value;
}

// Opens name as the book: a regular file whose whole entries can all be
// reached (a file under /sys states a size it does not hold).
bool open_as_book(const char* name) {
  if (*name == '\0') return false;
  std::FILE* file = file_open_for_reading(name);
  if (file == nullptr) return false;
  const file_status_record status = file_status_open(file);
  if (!status.regular || status.size < 0) {
    std::fclose(file);
    return false;
  }
  // Unbuffered: every entry is read from the file as it is now, never from
  // a block read before the file was written again.
  std::setvbuf(file, nullptr, _IONBF, 0);
  book_file = file;
  book_entry_count = status.size / book_entry_bytes;
  book_opened_size = status.size;
  book_entry last;
  if (book_entry_count > 0 && !book_read_entry(book_entry_count - 1, last)) {
    book_close();
    return false;
  }
  return true;
}

}  // namespace

void book_seed(std::uint64_t seed) { book_random_state = seed; }

void book_open_file(const char* name) {
  book_close();
  book_name.clear();
  if (name == nullptr) return;
  if (open_as_book(name)) book_name = name;
}

void book_close() {
  // A read-only file has nothing to lose at closing: its result is moot.
  if (book_file != nullptr) std::fclose(book_file);
  book_file = nullptr;
  book_entry_count = 0;
}

bool book_is_open() { return book_file != nullptr; }

bool book_read_entry(std::int64_t index, book_entry& entry) {
  unsigned char bytes[book_entry_bytes];
  if (index < 0 || index >= book_entry_count) return false;
  if (!file_seek(book_file, index * book_entry_bytes)) return false;
  if (std::fread(bytes, 1, sizeof bytes, book_file) != sizeof bytes) {
    std::clearerr(book_file);
    return false;
  }
  entry.key = big_endian(bytes, 8);
  entry.move = static_cast<std::uint16_t>(big_endian(bytes + 8, 2));
  entry.weight = static_cast<std::uint16_t>(big_endian(bytes + 10, 2));
  entry.learn_count = static_cast<std::uint16_t>(big_endian(bytes + 12, 2));
  entry.learn_score = static_cast<std::uint16_t>(big_endian(bytes + 14, 2));
  return true;
}

int book_lookup(std::uint64_t key) {
  book_read_failed = false;
  if (!book_is_open() || book_entry_count < 1) return 0;
  // Step 1: the first entry of the key, by binary search.
  std::int64_t lo = 0, hi = book_entry_count - 1;
  book_entry entry;
  while (hi > lo) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (!book_read_entry(mid, entry)) {
      book_read_failed = true;
      return 0;
    }
    if (entry.key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (!book_read_entry(lo, entry)) {
    book_read_failed = true;
    return 0;
  }
  if (entry.key != key) return 0;

  // Step 2: one draw per entry of the key keeps the running choice fair:
  // after n entries each has been kept with probability weight / sum so far.
  int best = 0;
  std::uint64_t sum = 0;
  for (std::int64_t index = lo; index < book_entry_count; index++) {
    if (index > lo && !book_read_entry(index, entry)) {
      book_read_failed = true;
      return 0;
    }
    if (entry.key != key) break;
    sum += entry.weight;
    if (sum > 0 && book_random() % sum < entry.weight) best = entry.move;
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
  if (!book_is_open()) return 0;
  // Step 1: a file whose size changed since it was opened (a new book
  // copied over the old one) is opened again: its entry count is new.
  const file_status_record now = file_status_open(book_file);
  if (!now.regular || now.size != book_opened_size) {
    const std::string name = book_name;
    book_open_file(name.c_str());
    if (book_is_open())
      send_line("info string book %s changed, reopened with %lld entries", name.c_str(),
                static_cast<long long>(book_entry_count));
    else
      send_line("info string book %s changed and cannot be read, no book moves", name.c_str());
  }

  // Step 2: the book's move, if every read it took succeeded.
  const int best = book_lookup(board.hash_key);
  if (book_read_failed) {
    send_line("info string book %s cannot be read, no book moves", book_name.c_str());
    book_close();
    return 0;
  }
  if (best == 0) return 0;

  // Step 3: the legal move it names.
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
