// What the command loop knows of the go it serves: the gates that keep a
// running search, or a held result, undisturbed, and the playing level its
// best move is chosen by. The loop owns the one record; go receives it.
#pragma once

#include "control/playing_level.h"

// Written and read only by the main thread (also from inside its own search).
struct session_state {
  bool searching = false;         // a go command is being served
  bool hold_bestmove = false;     // the report must wait for stop/ponderhit
  bool bestmove_pending = false;  // a finished search waits for stop/ponderhit
  level_record level;             // the playing level of the last go
};
