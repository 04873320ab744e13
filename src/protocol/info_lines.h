// The info lines of a search: the text of the records control reports
// (principal variations, depth summaries, the root move searched, the
// status of the search), as GUIs read it.
#pragma once

#include <cstdint>

// Writes the variation (moves of the root position, ending with no_move)
// as text, moves separated by one blank, never more than 511 characters;
// returns the text's length.
int info_pv_text(const std::uint16_t* pv, char* text);

// Installs the sink that writes every report as its info line(s) on
// standard output. Only while no search runs.
void info_lines_install();
