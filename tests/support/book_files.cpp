/*
 * Encodes and decodes book moves, and writes and reads book files as 16-byte big-endian records.
 * The reader decodes the bytes itself, so a test can check the engine's reader against it.
 */
#include "support/book_files.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

std::uint16_t book_move_code(const char* text) {
  auto square = [](const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); };
  // For e2e4 the squares are 12 and 28, giving 12 * 64 + 28 = 796.
  int code = square(text) << 6 | square(text + 2);
  // Without a promotion letter, text[4] is the terminating zero and takes the default; the text
  // needs at least four characters.
  switch (text[4]) {
    case 'n': code |= 1 << 12; break;
    case 'b': code |= 2 << 12; break;
    case 'r': code |= 3 << 12; break;
    case 'q': code |= 4 << 12; break;
    default: break;
  }
  return static_cast<std::uint16_t>(code);
}

std::string book_move_text(std::uint16_t move) {
  std::string text;
  for (int square : {move >> 6 & 63, move & 63}) {
    text += static_cast<char>('a' + (square & 7));
    text += static_cast<char>('1' + (square >> 3));
  }
  int promotion = move >> 12 & 7;
  if (promotion >= 1 && promotion <= 4) text += "nbrq"[promotion - 1];
  return text;
}

std::string write_book_file(const std::string& name, const std::vector<book_record>& entries, int extra_bytes) {
  std::string path = ::testing::TempDir() + "velmor_book_" + std::to_string(getpid()) + "_" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Writes the highest byte first: 0x1234 in two bytes goes out as 0x12, then 0x34.
  auto put = [&out](std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; i--) out.put(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  for (const book_record& e : entries) {
    put(e.key, 8);
    put(e.move, 2);
    put(e.weight, 2);
    put(0x1234, 2);
    put(0x5678, 2);
  }
  for (int i = 0; i < extra_bytes; i++) out.put(static_cast<char>(0xA5));
  return path;
}

std::vector<book_record> book_records_for(const std::string& path, std::uint64_t key) {
  std::vector<book_record> found;
  std::ifstream in(path, std::ios::binary);
  unsigned char raw[16];
  // A tail shorter than 16 bytes fails the read and ends the loop, so it never yields a record.
  while (in.read(reinterpret_cast<char*>(raw), 16)) {
    std::uint64_t k = 0;
    for (int i = 0; i < 8; i++) k = k << 8 | raw[i];
    if (k == key)
      found.push_back(
          {k, static_cast<std::uint16_t>(raw[8] << 8 | raw[9]), static_cast<std::uint16_t>(raw[10] << 8 | raw[11])});
  }
  return found;
}
