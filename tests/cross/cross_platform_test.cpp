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

#include <algorithm>
#include <cctype>
#include <chrono>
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
  const std::set<std::string> after_e4_e5 =
      legal_moves({"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR", "w", "KQkq", "e6", "0", "2"});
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

// The Syzygy tables mapped and read by the target's own file calls: the
// same tables found, and the same search lines, score and move for known
// endings as the native build gives (one thread searches the same tree on
// every platform). Wine reaches this machine's folders through drive Z:.
TEST(cross_tablebase, tables_read_as_natively) {
  ASSERT_NO_FATAL_FAILURE(expect_configured());
  const std::string tables = VELMOR_SOURCE_DIR "/../shared/data/syzygy";
  const char* const fens[] = {"8/4k3/8/8/1R6/8/8/4K3 w - - 0 1", "8/R7/2k5/3r4/8/8/8/5K2 w - - 0 1",
                              "8/4Q3/8/8/8/3k4/K7/2r5 b - - 0 1", "8/8/8/3pk3/8/8/2P5/4K3 w - - 0 1",
                              "8/8/8/8/2Pp4/8/8/K6k b - c3 0 1"};
  const auto session = [&](const std::string& binary, const std::vector<std::string>& launcher, const std::string& path,
                           const std::string& line_end) {
    uci_process engine;
    engine.launcher = launcher;
    std::vector<std::string> kept;
    if (!uci_start(engine, {}, "", binary)) return kept;
    auto send = [&](const std::string& line) { return uci_send_raw(engine, line + line_end); };
    send("setoption name OwnBook value false");
    send("setoption name Hash value 16");
    send("setoption name SyzygyPath value " + path);
    send("isready");
    std::vector<std::string> lines;
    if (!uci_wait_for(engine, "readyok", &lines, reply_timeout_ms)) return kept;
    for (const char* fen : fens) {
      send(std::string("position fen ") + fen);
      send("go depth 6");
      if (!uci_wait_for(engine, "bestmove", &lines, reply_timeout_ms)) return kept;
    }
    send("quit");
    uci_wait_exit(engine, reply_timeout_ms);
    // The lines without their timing words.
    for (std::string line : lines) {
      line = without_carriage_return(line);
      if (line.compare(0, 12, "info string ") == 0 || line.compare(0, 8, "bestmove") == 0) {
        kept.push_back(line);
      } else if (line.compare(0, 14, "info multipv 1") == 0) {
        const std::size_t time = line.find(" time ");
        const std::size_t nodes = line.find(" nodes ");
        if (time != std::string::npos && nodes != std::string::npos) line.erase(time, nodes - time);
        kept.push_back(line);
      }
    }
    return kept;
  };
  const std::string path = target().name == "windows" ? "Z:" + tables : tables;
  const std::vector<std::string> native = session(VELMOR_BINARY, {}, tables, "\n");
  const std::vector<std::string> cross = session(target().binary, target().launcher, path, target().line_end);
  ASSERT_FALSE(native.empty());
  EXPECT_NE(std::find(native.begin(), native.end(), "info string Syzygy tables: 35 WDL and 35 DTZ found, up to 4 men"),
            native.end());
  EXPECT_EQ(count_if(native.begin(), native.end(),
                     [](const std::string& line) { return line.compare(0, 8, "bestmove") == 0; }),
            5);
  EXPECT_EQ(cross, native);
}

// What the file itself promises: nothing to install beside it, and on
// 32-bit ARM no floating-point unit needed.
TEST(cross_binary, needs_nothing_beside_it) {
  ASSERT_NO_FATAL_FAILURE(expect_configured());
  ASSERT_FALSE(target().inspect.empty()) << "VELMOR_CROSS_INSPECT is not set";
  const std::string& binary = target().binary;
  if (target().name == "windows") {
    // Only DLLs every Windows has: no C++ runtime, libgcc or winpthread.
    const std::set<std::string> system_dlls = {"kernel32.dll", "msvcrt.dll", "advapi32.dll",
                                               "user32.dll",   "ws2_32.dll", "ntdll.dll",
                                               "shell32.dll",  "bcrypt.dll", "ucrtbase.dll"};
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
    for (const char* tag :
         {"Tag_ABI_VFP_args", "Tag_FP_arch", "Tag_Advanced_SIMD_arch", "Tag_MVE_arch", "Tag_ABI_HardFP_use"})
      EXPECT_EQ(attributes.find(tag), std::string::npos) << tag << " in\n" << attributes;
  }
}

namespace {

// A native engine process that knows the rules: after each move it gives
// the position's legal moves, its key and its FEN.
struct referee_view {
  std::set<std::string> moves;
  std::string key;
  std::string fen;
};

bool referee_look(uci_process& referee, const std::string& moves, referee_view& view) {
  view = referee_view();
  if (!uci_send(referee, "position startpos" + (moves.empty() ? "" : " moves" + moves))) return false;
  if (!uci_send(referee, "d") || !uci_send(referee, "go perft 1")) return false;
  std::vector<std::string> lines;
  if (!uci_wait_for(referee, "Nodes searched:", &lines, reply_timeout_ms)) return false;
  for (const std::string& line : lines) {
    if (line.compare(0, 5, "Fen: ") == 0) {
      view.fen = line.substr(5);
    } else if (line.compare(0, 5, "Key: ") == 0) {
      view.key = line.substr(5);
    } else if (line.size() > 5 && line.find(": ") != std::string::npos && line.compare(0, 5, "Nodes") != 0) {
      view.moves.insert(line.substr(0, line.find(':')));
    }
  }
  return !view.fen.empty() && !view.key.empty();
}

// Only kings, or kings and one knight or bishop: no one can mate.
bool mating_material_gone(const std::string& fen) {
  int others = 0;
  bool minor_only = true;
  for (char c : fen.substr(0, fen.find(' '))) {
    if (std::isalpha(static_cast<unsigned char>(c)) == 0 || c == 'k' || c == 'K') continue;
    ++others;
    if (c != 'n' && c != 'N' && c != 'b' && c != 'B') minor_only = false;
  }
  return others == 0 || (others == 1 && minor_only);
}

int halfmove_clock(const std::string& fen) {
  std::vector<std::string> fields = words_of(fen);
  return fields.size() >= 5 ? std::atoi(fields[4].c_str()) : 0;
}

}  // namespace

// A whole game at 10 s + 0.1 s a move, the cross build with White against
// the native build, the clocks kept here from writing go to reading
// bestmove. The game ends in mate, stalemate, threefold repetition, the
// fifty-move rule, bare material or at 400 plies. Minutes long: run with
// the label slow.
TEST(cross_game, DISABLED_whole_game_against_native_at_ten_seconds_plus_a_tenth) {
  ASSERT_NO_FATAL_FAILURE(expect_configured());
  constexpr double initial_ms = 10000.0;
  constexpr double increment_ms = 100.0;
  constexpr int max_plies = 400;

  uci_process players[2];
  players[0].launcher = target().launcher;
  ASSERT_TRUE(uci_start(players[0], {}, "", target().binary));
  ASSERT_TRUE(uci_start(players[1]));
  const std::string line_ends[2] = {target().line_end, "\n"};
  for (int side = 0; side < 2; ++side) {
    for (const char* line : {"uci", "setoption name Ponder value false", "ucinewgame", "isready"})
      ASSERT_TRUE(uci_send_raw(players[side], line + line_ends[side]));
    ASSERT_TRUE(uci_wait_for(players[side], "readyok", nullptr, reply_timeout_ms)) << "side " << side;
  }
  uci_process referee;
  ASSERT_TRUE(uci_start(referee));

  double clock_ms[2] = {initial_ms, initial_ms};
  double lowest_ms[2] = {initial_ms, initial_ms};
  std::vector<std::string> keys;
  std::string moves, ending = "400 plies";
  referee_view view;
  int ply = 0;
  for (; ply < max_plies; ++ply) {
    // Is the game over?
    ASSERT_TRUE(referee_look(referee, moves, view)) << "referee, ply " << ply;
    keys.push_back(view.key);
    if (view.moves.empty()) {
      ending = "mate or stalemate";
      break;
    }
    if (std::count(keys.begin(), keys.end(), view.key) >= 3) {
      ending = "threefold repetition";
      break;
    }
    if (halfmove_clock(view.fen) >= 100) {
      ending = "fifty moves";
      break;
    }
    if (mating_material_gone(view.fen)) {
      ending = "no mating material";
      break;
    }

    // The side to move answers on its clock.
    const int side = ply % 2;
    uci_process& engine = players[side];
    ASSERT_TRUE(uci_send_raw(engine, "position startpos" + (moves.empty() ? "" : " moves" + moves) + line_ends[side]));
    ASSERT_TRUE(uci_send_raw(engine, "isready" + line_ends[side]));
    ASSERT_TRUE(uci_wait_for(engine, "readyok", nullptr, reply_timeout_ms)) << "ply " << ply;
    char go[128];
    std::snprintf(go, sizeof go, "go wtime %.0f btime %.0f winc %.0f binc %.0f", clock_ms[0], clock_ms[1], increment_ms,
                  increment_ms);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(uci_send_raw(engine, go + line_ends[side]));
    std::vector<std::string> seen;
    const bool answered = uci_wait_for(engine, "bestmove", &seen, static_cast<int>(clock_ms[side]) + 5000);
    const double used = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(answered) << "no bestmove at ply " << ply << ", side " << side << "\n" << uci_read_stderr(engine);
    clock_ms[side] -= used;
    ASSERT_GT(clock_ms[side], 0.0) << "lost on time at ply " << ply << ", side " << side << ", used " << used << " ms";
    lowest_ms[side] = std::min(lowest_ms[side], clock_ms[side]);
    clock_ms[side] += increment_ms;
    const std::vector<std::string> words = words_of(without_carriage_return(seen.back()));
    const std::string move = words.size() >= 2 ? words[1] : "";
    ASSERT_TRUE(view.moves.count(move)) << "illegal move '" << move << "' at ply " << ply << ", side " << side << " in "
                                        << view.fen;
    moves += " " + move;
  }
  for (int side = 0; side < 2; ++side) {
    ASSERT_TRUE(uci_send_raw(players[side], "quit" + line_ends[side]));
    EXPECT_EQ(uci_wait_exit(players[side], reply_timeout_ms), 0) << "side " << side;
  }
  std::printf("%s: %d plies (%s); lowest clock %.0f ms (%s), %.0f ms (native)\n", target().name.c_str(), ply,
              ending.c_str(), lowest_ms[0], target().name.c_str(), lowest_ms[1]);
  std::printf("moves:%s\n", moves.c_str());
}
