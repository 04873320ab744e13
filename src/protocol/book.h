// Opening book in the common 16-byte-entry format: big-endian entries sorted
// by position key. The file stays open and is searched in place; nothing of
// it is kept in memory. Whatever the file does meanwhile (it is replaced,
// truncated, turns out to be a pipe or a device, fails to read), the book
// answers "no move" and says so once; it never ends the process.
#pragma once

#include <cstdint>
#include <cstdio>

struct board_state;

constexpr int book_entry_bytes = 16;

struct book_entry {
  std::uint64_t key = 0;
  std::uint16_t move = 0;
  std::uint16_t weight = 0;
  std::uint16_t learn_count = 0;  // read, not used
  std::uint16_t learn_score = 0;  // read, not used
};

// The open book (null when there is none) and its number of whole entries,
// as of its last opening.
extern std::FILE* book_file;
extern std::int64_t book_entry_count;

// Opens the named file (relative to the working directory); a book still
// open is closed first. A missing or unreadable file simply means no book;
// only a regular file whose last whole entry can be read is opened.
void book_open_file(const char* name);
// Closes an open book; no book afterwards.
void book_close();
// True while a book is open.
bool book_is_open();

// Entry index of the open book into entry; false (entry unspecified) when
// it cannot be read whole: outside the file, a read error, no book.
bool book_read_entry(std::int64_t index, book_entry& entry);

// The book's move for the position with this key, chosen at random by
// weight, in the book's own move encoding; 0 when it has none. A read that
// fails on the way also gives 0 and sets book_read_failed.
int book_lookup(std::uint64_t key);
extern bool book_read_failed;

// Seeds the generator of the weighted choice: the same seed, the same
// sequence of choices, on every platform.
void book_seed(std::uint64_t seed);

// Whether a book move (book encoding) denotes the engine move: origin and
// destination agree, castling written as the king taking its own rook, a
// promotion carrying its piece (1 knight .. 4 queen) above the squares.
bool book_move_matches(int book_move, int engine_move);

// A legal move of board chosen from the book, or no_move (0). Asked while a
// book is open: a file whose size changed since it was opened is opened
// again first, and one that can no longer be read is closed; either is told
// in one info string. The board is used for move generation and left as it was.
int book_pick(board_state& board);
