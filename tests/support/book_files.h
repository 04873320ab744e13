// Opening-book files for tests: written entry by entry in the book format,
// and read back independently of the engine's own reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct book_record {
  std::uint64_t key;
  std::uint16_t move;  // book encoding: to | from << 6 | promotion << 12
  std::uint16_t weight;
};

// Book move text ("e2e4", "e7e8q") in the book's encoding; castling is given
// as the book stores it (king onto its own rook, "e1h1").
std::uint16_t book_move_code(const char* text);
std::string book_move_text(std::uint16_t move);

// Writes the entries in the given order (big-endian, 16 bytes each) plus
// extra_bytes trailing bytes to a fresh file under the test temporary
// directory; returns its path.
std::string write_book_file(const std::string& name, const std::vector<book_record>& entries, int extra_bytes = 0);

// Every entry of the file with this key, in file order.
std::vector<book_record> book_records_for(const std::string& path, std::uint64_t key);
