// Opening book in the common 16-byte-entry format: big-endian entries sorted
// by position key. The file stays open and is searched in place; nothing of
// it is kept in memory.
#pragma once

#include <cstdint>
#include <cstdio>

struct board_state;

struct book_entry {
  std::uint64_t key = 0;
  std::uint16_t move = 0;
  std::uint16_t weight = 0;
  std::uint16_t learn_count = 0;  // read, not used
  std::uint16_t learn_score = 0;  // read, not used
};

// The open book, or nullptr; its number of whole entries.
extern std::FILE* book_file;
extern long book_entry_count;

// Opens the named file (relative to the working directory); a book still
// open is closed first. A missing or unreadable file simply means no book.
void book_open_file(const char* name);
// Closes an open book; no book afterwards.
void book_close();

void read_entry(long index, book_entry& entry);
std::uint64_t read_integer(int size);

// The book's move for the position with this key, chosen at random by
// weight, in the book's own move encoding; 0 when it has none.
int book_lookup(std::uint64_t key);

// Whether a book move (book encoding) denotes the engine move: origin and
// destination agree, castling written as the king taking its own rook, a
// promotion carrying its piece (1 knight .. 4 queen) above the squares.
bool book_move_matches(int book_move, int engine_move);

// A legal move of board chosen from the book, or no_move (0). Only to be
// asked when book_file is open with at least one entry. The board is used
// for move generation and left as it was.
int book_pick(board_state& board);
