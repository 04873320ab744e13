#include "search/move_sort.h"

#include <cstring>
#include <limits>

namespace {

// Lists up to this long are sorted by counting ranks: a fixed amount of
// work with no branch on the scores, where insertion mispredicts about
// once per move (most capture lists hold two to five moves). Two and three
// moves, the commonest lengths, are exchanged in place by selects; lists up
// to the shorter length take the cheaper half of the work. A list of 16-bit
// scores is read whole, past its count, so the lanes must fit the slack.
constexpr int rank_sort_lanes = 8;
constexpr int rank_sort_short_lanes = 4;

// Scores or ranks side by side, compared and added lane by lane (vector
// instructions where the machine has them).
using score_lanes = std::int16_t __attribute__((vector_size(2 * rank_sort_lanes)));
using short_score_lanes = std::int16_t __attribute__((vector_size(2 * rank_sort_short_lanes)));

// A move's place in the sorted list is the number of moves before it in
// that order: those with a higher score, and those of an equal score
// generated earlier. Lanes past the count hold the lowest score: they are
// neither higher than a real score nor earlier than one, so they stay out
// of every real rank, and rank at the count or beyond themselves (inside
// the list's entries, as the lanes are no more than move_list_slack).
template <typename vector>
void rank_sort(move_list& list) {
  constexpr int lanes = sizeof(vector) / sizeof(std::int16_t);
  vector lane;
  for (int i = 0; i < lanes; i++) lane[i] = static_cast<std::int16_t>(i);
  vector scores;
  std::memcpy(&scores, list.scores, sizeof scores);
  const vector real = lane < static_cast<std::int16_t>(list.count);
  scores = real ? scores : std::numeric_limits<std::int16_t>::min();
  move16 moves[lanes];
  std::memcpy(moves, list.moves, sizeof moves);
  vector rank = {};
  for (int j = 0; j < lanes; j++) {
    const vector other = scores[j] - vector{};
    rank -= (other > scores) | ((other == scores) & (lane > static_cast<std::int16_t>(j)));
  }
  // Every lane is written, so that no branch depends on the count.
  for (int i = 0; i < lanes; i++) {
    list.moves[rank[i]] = moves[i];
    list.scores[rank[i]] = scores[i];
  }
}

// Longer lists, up to rank_sort_longest (quiet lists hold some thirty
// moves), count ranks by keys: the score, then the index inverted, so that
// equal scores rank by generation and the rank is the number of higher
// keys alone. Four 32-bit keys to a vector; a list takes the shortest of
// the runs of rank_key_run, twice, three and four times that many lanes
// that holds it, so that the loops over the lanes have fixed lengths.
constexpr int rank_sort_longest = 64;
constexpr int rank_key_lanes = 4;
constexpr int rank_key_run = 16;

using key_lanes = std::int32_t __attribute__((vector_size(4 * rank_key_lanes)));
using score_quad = std::int16_t __attribute__((vector_size(2 * rank_key_lanes)));

// Lanes past the count hold the lowest key, below every real one: they
// stay out of every real rank and all rank at the count (inside the
// list's entries, as rank_sort_longest is below max_moves).
template <int lanes>
void rank_sort_keys(move_list& list) {
  static_assert(lanes % rank_key_lanes == 0 && lanes <= rank_sort_longest && rank_sort_longest < max_moves);
  constexpr int blocks = lanes / rank_key_lanes;
  const int count = list.count;
  const key_lanes lane = {0, 1, 2, 3};
  key_lanes key[blocks];
  key_lanes rank[blocks];
  for (int b = 0; b < blocks; b++) {
    score_quad score;
    std::memcpy(&score, list.scores + b * rank_key_lanes, sizeof score);
    const key_lanes index = lane + b * rank_key_lanes;
    const key_lanes k = __builtin_convertvector(score, key_lanes) * rank_sort_longest + (rank_sort_longest - 1 - index);
    key[b] = index < count ? k : std::numeric_limits<std::int32_t>::min();
    rank[b] = key_lanes{};
  }
  std::int32_t key_of[lanes];
  std::memcpy(key_of, key, sizeof key_of);
  move16 moves[lanes];
  std::int16_t scores[lanes];
  std::memcpy(moves, list.moves, sizeof moves);
  std::memcpy(scores, list.scores, sizeof scores);
  for (int j = 0; j < count; j++) {
    const key_lanes other = key_of[j] - key_lanes{};
    for (int b = 0; b < blocks; b++) rank[b] -= other > key[b];
  }
  for (int b = 0; b < blocks; b++)
    for (int i = 0; i < rank_key_lanes; i++) {
      list.moves[rank[b][i]] = moves[b * rank_key_lanes + i];
      list.scores[rank[b][i]] = scores[b * rank_key_lanes + i];
    }
}

// Insertion, highest score first; a move passes only strictly lower
// scores, so equal scores keep their generation order.
void insertion_sort(move_list& list) {
  for (int i = 1; i < list.count; i++) {
    std::uint16_t m = list.moves[i];
    std::int16_t s = list.scores[i];
    int j = i;
    while (j > 0 && list.scores[j - 1] < s) {
      list.moves[j] = list.moves[j - 1];
      list.scores[j] = list.scores[j - 1];
      j--;
    }
    list.moves[j] = m;
    list.scores[j] = s;
  }
}

// Two moves, the commonest length after one: swapped when the second
// scores strictly higher, with selects in place of a branch on the scores.
void sort_pair(move_list& list) {
  const move16 m0 = list.moves[0], m1 = list.moves[1];
  const std::int16_t s0 = list.scores[0], s1 = list.scores[1];
  const bool swap = s1 > s0;
  list.moves[0] = swap ? m1 : m0;
  list.moves[1] = swap ? m0 : m1;
  list.scores[0] = swap ? s1 : s0;
  list.scores[1] = swap ? s0 : s1;
}

// Three moves by three exchanges of neighbours, each only where the later
// scores strictly higher (so equal scores keep their order), with selects.
void sort_three(move_list& list) {
  std::uint32_t a = static_cast<std::uint32_t>(static_cast<std::uint16_t>(list.scores[0])) << 16 | list.moves[0];
  std::uint32_t b = static_cast<std::uint32_t>(static_cast<std::uint16_t>(list.scores[1])) << 16 | list.moves[1];
  std::uint32_t c = static_cast<std::uint32_t>(static_cast<std::uint16_t>(list.scores[2])) << 16 | list.moves[2];
  // Scores compared as signed: the key's high half read back as such.
  auto higher = [](std::uint32_t x, std::uint32_t y) {
    return static_cast<std::int16_t>(x >> 16) > static_cast<std::int16_t>(y >> 16);
  };
  auto exchange = [&](std::uint32_t& x, std::uint32_t& y) {
    const bool swap = higher(y, x);
    const std::uint32_t lo = swap ? x : y;
    x = swap ? y : x;
    y = lo;
  };
  exchange(a, b);
  exchange(b, c);
  exchange(a, b);
  list.moves[0] = static_cast<move16>(a);
  list.moves[1] = static_cast<move16>(b);
  list.moves[2] = static_cast<move16>(c);
  list.scores[0] = static_cast<std::int16_t>(a >> 16);
  list.scores[1] = static_cast<std::int16_t>(b >> 16);
  list.scores[2] = static_cast<std::int16_t>(c >> 16);
}

// Ranks by the length of the list, without the split below.
void sort_by_length(move_list& list) {
  if (list.count == 2)
    sort_pair(list);
  else if (list.count == 3)
    sort_three(list);
  else if (list.count <= rank_sort_short_lanes)
    rank_sort<short_score_lanes>(list);
  else if (list.count <= rank_sort_lanes)
    rank_sort<score_lanes>(list);
  else if (list.count <= rank_key_run)
    rank_sort_keys<rank_key_run>(list);
  else if (list.count <= 2 * rank_key_run)
    rank_sort_keys<2 * rank_key_run>(list);
  else if (list.count <= 3 * rank_key_run)
    rank_sort_keys<3 * rank_key_run>(list);
  else if (list.count <= 4 * rank_key_run)
    rank_sort_keys<4 * rank_key_run>(list);
  else
    insertion_sort(list);
}

}  // namespace

void sort_moves(move_list& list) {
  static_assert(rank_sort_lanes <= move_list_slack);
  if (list.count < 2) return;
  sort_by_length(list);
}
