#pragma once

// Folders and output files that other users of the machine must not be able to plant, swap or read.

#include <string>

namespace telvaran {

// Whether only this user decides what lies in the folder: a folder owned by this user (reached
// through a link only when the link is ours too), or the administrator's one that nobody else can
// write, lying in a folder only this user can write.
bool isOwnFolder(const std::string& folder);

// Creates the folder (and missing parents) with mode 0700, or tightens an existing one of ours to
// 0700. False when it is a link, no folder or another user's.
bool makePrivateFolder(const std::string& folder);

// What lies where an output file is about to be written. Foreign: a link, something other than a
// plain file, or another user's file; writing there would hand our output to whoever put it there.
enum class OutputSlot { Free, OwnFile, Foreign };
OutputSlot inspectOutputSlot(const std::string& file);

// An empty file of mode 0600, made only where nothing lies yet (never through a link).
bool createPrivateFile(const std::string& file);

// The file that another program (the office) wrote for us is our own plain file and gets mode 0600.
bool restrictToOwner(const std::string& file);

} // namespace telvaran
