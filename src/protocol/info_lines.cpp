/*
 * Turns the records of a running search into "info" lines and hands each to send_line. Nothing
 * here runs until info_lines_install has put the five functions into report_sink, through which
 * the reports then arrive. A block of variations formats its table hits once and passes that text
 * to each of its lines, which add the score, the estimate and the moves. Move text is written
 * against the shared search_limits.board, so that board must hold the searched root.
 */
#include "protocol/info_lines.h"

#include <cstdio>
#include <cstring>

#include "base/services.h"
#include "board/move_text.h"
#include "control/report.h"
#include "control/search_state.h"

namespace {

// A variation's text stops growing past this length: with the longest
// move text and its blank it stays within info_pv_text_size - 1.
constexpr int info_pv_text_size = 512;
constexpr int info_pv_text_last_start = 505;

void depth_started(int depth) { send_line("info depth %d", depth); }

void depth_done(const report_depth_record& depth) {
  send_line("info depth %d seldepth %d time %.0f nodes %lld nps %.0f", depth.depth, depth.seldepth, depth.time_ms,
            static_cast<long long>(depth.nodes), depth.nps);
}

void current_move(int move, int number) {
  char text[8];
  board_move_text(search_limits.board, move, text);
  send_line("info currmove %s currmovenumber %d", text, number);
}

// " tbhits N" when the tables are loaded, else nothing.
void tbhits_text(bool has_tbhits, std::uint64_t tbhits, char* text, std::size_t size) {
  // The text is ended first, so without tables the callers still append a valid, empty string.
  text[0] = '\0';
  if (has_tbhits) std::snprintf(text, size, " tbhits %llu", static_cast<unsigned long long>(tbhits));
}

void line(int number, const report_line& entry, const char* hits) {
  static const char* const bound_words[4] = {"", " upperbound", " lowerbound", ""};
  // The mask keeps the index within the four words: 1 gives upperbound, 2 lowerbound, 0 and 3
  // nothing.
  const char* word = bound_words[entry.bound & 3];
  const long long nodes = static_cast<long long>(entry.nodes);
  // The estimate follows the score itself, before its bound, as GUIs that
  // draw it expect.
  char wdl_text[32] = "";
  if (entry.has_wdl)
    std::snprintf(wdl_text, sizeof wdl_text, " wdl %d %d %d", entry.wdl.win, entry.wdl.draw, entry.wdl.loss);
  char pv_text[info_pv_text_size];
  info_pv_text(entry.pv, pv_text);
  // A mate of 0 means no mate was found, so the score goes out as cp; any other value replaces it.
  if (entry.mate == 0)
    send_line("info multipv %d depth %d seldepth %d score cp %d%s%s time %.0f nodes %lld%s pv %s", number, entry.depth,
              entry.seldepth, entry.value, wdl_text, word, entry.time_ms, nodes, hits, pv_text);
  else
    send_line("info multipv %d depth %d seldepth %d score mate %d%s%s time %.0f nodes %lld%s pv %s", number,
              entry.depth, entry.seldepth, entry.mate, wdl_text, word, entry.time_ms, nodes, hits, pv_text);
}

void lines(const report_block_record& block) {
  char hits[32];
  tbhits_text(block.has_tbhits, block.tbhits, hits, sizeof hits);
  // The lines are numbered from 1: block.lines[0] goes out as multipv 1.
  for (int j = 0; j < block.count; ++j) line(j + 1, *block.lines[j], hits);
}

void status(const report_status_record& status) {
  char hits[32];
  tbhits_text(status.has_tbhits, status.tbhits, hits, sizeof hits);
  send_line("info time %.0f nodes %lld nps %.0f cpuload %.0f%s", status.time_ms, static_cast<long long>(status.nodes),
            status.nps, status.cpu_load_permille, hits);
  send_line("info hashfull %.0f", status.hash_full_permille);
}

}  // namespace

int info_pv_text(const std::uint16_t* pv, char* text) {
  int length = 0;
  text[0] = '\0';
  for (int i = 0; i < max_pv_length && pv[i] != 0; ++i) {
    // From length 505 a blank and a five-character promotion reach 511, which leaves the last of
    // the 512 bytes for the NUL.
    if (length > info_pv_text_last_start) break;
    char move[8];
    board_move_text(search_limits.board, pv[i], move);
    if (length > 0) text[length++] = ' ';
    int size = static_cast<int>(std::strlen(move));
    // The copy includes the NUL, so the text is ended after every move; the next blank overwrites
    // it.
    std::memcpy(text + length, move, static_cast<std::size_t>(size) + 1);
    length += size;
  }
  return length;
}

// The functions are matched to the sink's fields by position, so their order here matters.
void info_lines_install() { report_sink = report_sink_record{depth_started, depth_done, current_move, lines, status}; }
