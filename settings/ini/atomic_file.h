// Whole-file reads and crash-safe whole-file replacement.
#pragma once

#include <string>
#include <string_view>

namespace zetl {

enum class FileRead {
  Done,        // content holds the file's bytes
  Missing,     // nothing at the path (a dangling link counts as nothing)
  Unreadable,  // something is there but cannot be read as a regular file
};

FileRead ReadFileBytes(const std::string& path, std::string& content);

// Replaces the file at path with content so that a crash or a power cut at any moment leaves
// either the old file or the new one. A symbolic link stays a link: the file it names is
// replaced. The file keeps its mode (and its owner, where the process may set it); a new
// file gets 0666 less the umask. Returns false, and changes nothing, when the system refuses:
// a file or directory that is not writable, a full disk, a path that is no regular file.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace zetl
