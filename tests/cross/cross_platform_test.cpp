// The engine built for another platform (Windows, 32-bit soft-float ARM,
// AArch64) run under its emulator beside the native build of the same
// sources: the tools must print what the native binary prints, and a UCI
// session through pipes must behave as a GUI expects. Each CTest entry sets
// the environment naming one target:
//   VELMOR_CROSS_NAME      windows, armel or arm64
//   VELMOR_CROSS_BINARY    the cross-built binary
//   VELMOR_CROSS_LAUNCHER  the emulator command, words separated by blanks
//   VELMOR_CROSS_LINE_END  crlf or lf: how the session's commands end
//   VELMOR_CROSS_INSPECT   readelf or objdump of the target's binutils
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/uci_harness.h"

namespace {

// Emulated runs are slow, and slower still while other tests share the
// machine: the full bench under qemu-arm takes half a minute on its own.
constexpr int tool_timeout_ms = 900000;
constexpr int reply_timeout_ms = 120000;

struct cross_target {
  std::string name;
  std::string binary;
  std::vector<std::string> launcher;
  std::string line_end;
  std::string inspect;
};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const cross_target& target() {
  static const cross_target configured = [] {
    cross_target t;
    t.name = environment("VELMOR_CROSS_NAME");
    t.binary = environment("VELMOR_CROSS_BINARY");
    t.launcher = words_of(environment("VELMOR_CROSS_LAUNCHER"));
    t.line_end = environment("VELMOR_CROSS_LINE_END") == "crlf" ? "\r\n" : "\n";
    t.inspect = environment("VELMOR_CROSS_INSPECT");
    return t;
  }();
  return configured;
}

// Windows writes its lines ending in "\r\n": compared as text, a line is
// what comes before its ending.
std::string without_carriage_return(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

struct tool_run {
  std::vector<std::string> lines;
  int status = -1;
  std::string errors;
};

tool_run run_binary(const std::string& binary, const std::vector<std::string>& launcher,
                    const std::vector<std::string>& arguments) {
  tool_run run;
  uci_process engine;
  engine.launcher = launcher;
  if (!uci_start(engine, arguments, "", binary)) return run;
  uci_close_input(engine);
  for (const std::string& line : uci_read_all(engine, tool_timeout_ms))
    run.lines.push_back(without_carriage_return(line));
  run.status = uci_wait_exit(engine, tool_timeout_ms);
  run.errors = uci_read_stderr(engine);
  return run;
}

tool_run run_cross(const std::vector<std::string>& arguments) {
  return run_binary(target().binary, target().launcher, arguments);
}

tool_run run_native(const std::vector<std::string>& arguments) { return run_binary(VELMOR_BINARY, {}, arguments); }

std::string line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  return "";
}

// The legal moves of a position as the native perft lists them ("e2e4: 20").
std::set<std::string> legal_moves(const std::vector<std::string>& fen_words) {
  std::vector<std::string> arguments = {"perft", "1"};
  arguments.insert(arguments.end(), fen_words.begin(), fen_words.end());
  std::set<std::string> moves;
  for (const std::string& line : run_native(arguments).lines) {
    std::size_t colon = line.find(':');
    if (colon != std::string::npos && line.compare(0, 5, "Nodes") != 0) moves.insert(line.substr(0, colon));
  }
  return moves;
}

std::string output_of(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;) text.append(chunk, got);
  ::pclose(pipe);
  return text;
}

void expect_configured() {
  ASSERT_FALSE(target().name.empty()) << "VELMOR_CROSS_NAME is not set";
  ASSERT_FALSE(target().binary.empty()) << "VELMOR_CROSS_BINARY is not set";
}

}  // namespace

TEST(cross_bench, node_count_matches_native) {
  ASSERT_NO_FATAL_FAILURE(expect_configured());
  const tool_run native = run_native({"bench"});
  const tool_run cross = run_cross({"bench"});
  EXPECT_EQ(cross.status, 0) << cross.errors;
  const std::string nodes = line_starting(native.lines, "Nodes searched");
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(line_starting(cross.lines, "Nodes searched"), nodes);
}

TEST(cross_perft, output_matches_native) {
  ASSERT_NO_FATAL_FAILURE(expect_configured());
  // The start position, and two Chess960 starts with their castling rules.
  std::vector<std::vector<std::string>> cases = {{"perft", "5"}};
  std::ifstream epd(VELMOR_SOURCE_DIR "/../shared/data/perft960.epd");
  std::vector<std::string> expected_counts;
  for (std::string row; cases.size() < 3 && std::getline(epd, row);) {
    std::size_t fields = row.find(';');
    std::size_t depth4 = row.find(";D4 ");
    ASSERT_NE(depth4, std::string::npos) << row;
    std::vector<std::string> arguments = {"perft", "4"};
    for (const std::string& word : words_of(row.substr(0, fields))) arguments.push_back(word);
    cases.push_back(arguments);
    expected_counts.push_back("Nodes searched: " + words_of(row.substr(depth4 + 4))[0]);
  }
  ASSERT_EQ(cases.size(), 3u) << "perft960.epd not found or too short";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const tool_run native = run_native(cases[i]);
    const tool_run cross = run_cross(cases[i]);
    EXPECT_EQ(cross.status, 0) << cross.errors;
    EXPECT_EQ(cross.lines, native.lines) << cases[i].size() << " words, " << cases[i].back();
    if (i > 0) {
      EXPECT_EQ(line_starting(cross.lines, "Nodes searched"), expected_counts[i - 1]);
    }
  }
}

// A GUI's conversation: the handshake, a timed search after moves, an
// infinite search that still answers isready, four threads, and quit.
TEST(cross_uci, session_through_pipes) {
  ASSERT_NO_FATAL_FAILURE(expect_configured());
  const std::set<std::string> after_e4_e5 = legal_moves({"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR", "w",
                                                         "KQkq", "e6", "0", "2"});
  const std::set<std::string> from_start = legal_moves({});
  ASSERT_EQ(after_e4_e5.size(), 29u);
  ASSERT_EQ(from_start.size(), 20u);

  uci_process engine;
  engine.launcher = target().launcher;
  ASSERT_TRUE(uci_start(engine, {}, "", target().binary));
  auto send = [&](const std::string& line) { return uci_send_raw(engine, line + target().line_end); };
  auto best_move = [&](std::vector<std::string>* seen) {
    std::vector<std::string> lines;
    if (!uci_wait_for(engine, "bestmove", &lines, reply_timeout_ms)) return std::string("(none)");
    if (seen != nullptr) *seen = lines;
    std::vector<std::string> words = words_of(without_carriage_return(lines.back()));
    return words.size() >= 2 ? words[1] : std::string("(empty)");
  };

  // Handshake.
  ASSERT_TRUE(send("uci"));
  ASSERT_TRUE(uci_wait_for(engine, "uciok", nullptr, reply_timeout_ms)) << uci_read_stderr(engine);
  ASSERT_TRUE(send("isready"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", nullptr, reply_timeout_ms));

  // A timed search after two moves answers one of the position's moves.
  ASSERT_TRUE(send("position startpos moves e2e4 e7e5"));
  ASSERT_TRUE(send("go movetime 300"));
  std::string move = best_move(nullptr);
  EXPECT_TRUE(after_e4_e5.count(move)) << move;

  // An infinite search answers isready while it runs and stops on stop.
  ASSERT_TRUE(send("position startpos"));
  ASSERT_TRUE(send("go infinite"));
  std::vector<std::string> before_ready;
  ASSERT_TRUE(uci_wait_for(engine, "info depth", &before_ready, reply_timeout_ms));
  ASSERT_TRUE(send("isready"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &before_ready, reply_timeout_ms));
  for (const std::string& line : before_ready) EXPECT_NE(line.compare(0, 8, "bestmove"), 0) << line;
  ASSERT_TRUE(send("stop"));
  move = best_move(nullptr);
  EXPECT_TRUE(from_start.count(move)) << move;

  // Four threads search and answer.
  ASSERT_TRUE(send("setoption name Threads value 4"));
  ASSERT_TRUE(send("isready"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", nullptr, reply_timeout_ms));
  ASSERT_TRUE(send("position startpos"));
  ASSERT_TRUE(send("go movetime 300"));
  move = best_move(nullptr);
  EXPECT_TRUE(from_start.count(move)) << move;

  ASSERT_TRUE(send("quit"));
  EXPECT_EQ(uci_wait_exit(engine, reply_timeout_ms), 0) << uci_read_stderr(engine);
}

// What the file itself promises: nothing to install beside it, and on
// 32-bit ARM no floating-point unit needed.
TEST(cross_binary, needs_nothing_beside_it) {
  ASSERT_NO_FATAL_FAILURE(expect_configured());
  ASSERT_FALSE(target().inspect.empty()) << "VELMOR_CROSS_INSPECT is not set";
  const std::string& binary = target().binary;
  if (target().name == "windows") {
    // Only DLLs every Windows has: no C++ runtime, libgcc or winpthread.
    const std::set<std::string> system_dlls = {"kernel32.dll", "msvcrt.dll", "advapi32.dll", "user32.dll",
                                               "ws2_32.dll",   "ntdll.dll",  "shell32.dll",  "bcrypt.dll",
                                               "ucrtbase.dll"};
    std::istringstream imports(output_of(target().inspect + " -p '" + binary + "'"));
    int dlls = 0;
    for (std::string line; std::getline(imports, line);) {
      std::size_t at = line.find("DLL Name: ");
      if (at == std::string::npos) continue;
      std::string dll = line.substr(at + 10);
      for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ++dlls;
      EXPECT_TRUE(system_dlls.count(dll) || dll.compare(0, 11, "api-ms-win-") == 0) << dll;
    }
    EXPECT_GT(dlls, 0) << "no import table read from " << binary;
    return;
  }
  // Linux: statically linked, so no program interpreter and no dynamic section.
  const std::string headers = output_of(target().inspect + " -l -d '" + binary + "'");
  ASSERT_NE(headers.find("Program Headers"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("INTERP"), std::string::npos) << headers;
  EXPECT_NE(headers.find("There is no dynamic section"), std::string::npos) << headers;
  if (target().name == "armel") {
    // Soft-float: floating-point arguments in core registers, and no tag
    // asking for VFP, NEON or M-profile vector hardware.
    const std::string attributes = output_of(target().inspect + " -A '" + binary + "'");
    ASSERT_NE(attributes.find("Tag_CPU_arch"), std::string::npos) << attributes;
    for (const char* tag : {"Tag_ABI_VFP_args", "Tag_FP_arch", "Tag_Advanced_SIMD_arch", "Tag_MVE_arch",
                            "Tag_ABI_HardFP_use"})
      EXPECT_EQ(attributes.find(tag), std::string::npos) << tag << " in\n" << attributes;
  }
}
