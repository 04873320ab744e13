// The book reader on arbitrary file contents: any file must give either a
// move that the file holds for the key asked, with a positive weight, or no
// move -- never a read outside the file, a hang or a crash.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "board/board.h"
#include "board/move_text.h"
#include "fuzz/fuzz_support.h"
#include "protocol/book.h"

// Boards the book is asked about: the start position (whose entries the
// seeds hold) and positions with castling and promotion moves.
static const char* const book_fens[] = {
    start_fen,
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "8/1P6/8/8/8/8/6p1/K6k w - - 0 1",
};
static board_state book_boards[std::size(book_fens)];

static char book_path[] = "/tmp/velmor-fuzz-book-XXXXXX";
static int book_fd = -1;

static std::uint64_t key_at(const std::uint8_t* data, std::size_t offset) {
  std::uint64_t key = 0;
  for (int i = 0; i < 8; i++) key = key << 8 | data[offset + i];
  return key;
}

// A move the file may legitimately answer for key: an entry with that key
// and a weight above zero carries it.
static bool file_offers(const std::uint8_t* data, std::size_t count, std::uint64_t key, int move) {
  for (std::size_t i = 0; i < count; i++) {
    const std::uint8_t* entry = data + 16 * i;
    int entry_move = entry[8] << 8 | entry[9];
    int weight = entry[10] << 8 | entry[11];
    if (key_at(entry, 0) == key && weight > 0 && entry_move == move) return true;
  }
  return false;
}

static void check_lookup(const std::uint8_t* data, std::size_t count, std::uint64_t key) {
  int move = book_lookup(key);
  if (move != 0 && !file_offers(data, count, key, move)) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (book_fd < 0) {
    fuzz_start_engine();
    for (std::size_t i = 0; i < std::size(book_fens); i++) board_from_fen(book_boards[i], book_fens[i]);
    book_fd = mkstemp(book_path);
    if (book_fd < 0) std::abort();
  }
  if (ftruncate(book_fd, 0) != 0 || pwrite(book_fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  book_seed(1);

  try {
    book_open_file(book_path);
    if (!book_is_open() || book_entry_count != static_cast<std::int64_t>(size / 16)) __builtin_trap();
    std::size_t count = size / 16;
    // The start position, then keys that the file holds (first, middle,
    // last entry) and their neighbours, which are absent or land between.
    check_lookup(data, count, 0x463B96181691FC9CULL);
    if (count > 0) {
      std::size_t picks[3] = {0, count / 2, count - 1};
      for (std::size_t pick : picks) {
        std::uint64_t key = key_at(data, 16 * pick);
        check_lookup(data, count, key);
        check_lookup(data, count, key + 1);
        check_lookup(data, count, key - 1);
      }
    }
    // A book move handed to the search must be legal on its board.
    for (board_state& board : book_boards) {
      int move = book_pick(board);
      if (move != 0) fuzz_require(is_legal_move(board, move));
      check_lookup(data, count, board.hash_key);
    }
    book_close();
    if (book_read_failed) __builtin_trap();
  } catch (const fuzz_exit&) {
    // Reading a book never ends the process.
    __builtin_trap();
  }
  return 0;
}
