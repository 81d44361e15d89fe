// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Saving and loading the game in force: the game's state to and from a saved record (see
// UQuorvelRWFile). Apart, so that a program that reads records links no game state.

#include <string>

namespace Quorvel {

// Writes the moves in force and both names to FileName, replacing it only once the new
// record is safely on disk. A file the user may not write is refused (5), and a pipe or
// device is written without waiting. Where no new file can be made beside it, the file is
// written in place, and a write that fails part-way puts its old bytes back. Throws
// EInOutError; the game is never changed.
void SaveGame(const std::string& FileName);

// Replaces the game with the one in FileName: names, then every non-zero move replayed.
// Throws EInOutError before anything changes if the record cannot be read whole.
void LoadGame(const std::string& FileName);
// The same for a command-line program, which waits for its data as any other does: a pipe
// is opened even before its writer comes, and read until the record is whole or the writer
// has gone.
void LoadGameWaiting(const std::string& FileName);
// The same from Fd, already open (standard input), which is left open.
void LoadGameWaiting(int Fd);

} // namespace Quorvel
