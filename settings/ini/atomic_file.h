// Whole-file reads and crash-safe whole-file replacement.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"

namespace zetl {

// The largest file read: a settings file of tens of thousands of keys holds well under a
// megabyte, and a larger one is no settings file (a log, a disk image) that must not fill
// the memory.
inline constexpr size_t MaxReadFileBytes = 4 * 1024 * 1024;

enum class FileRead {
  Done,        // content holds the file's bytes
  Missing,     // nothing at the path (a dangling link counts as nothing)
  Unreadable,  // something is there but cannot be read as a regular file
  TooLarge,    // a regular file larger than MaxReadFileBytes
};

// Never blocks: a FIFO, a terminal or a device at the path is Unreadable at once. error gets
// the system's error number of an Unreadable file, where it has one.
FileRead ReadFileBytes(const std::string& path, std::string& content);
FileRead ReadFileBytes(const std::string& path, std::string& content, int& error);

// The file that path finally names, symbolic links followed (the last one may dangle), and
// the directory it lies in; nothing for a path that cannot name a file.
struct TFileTarget {
  std::string Path;
  std::string Directory;
  std::string BaseName;
};
std::optional<TFileTarget> ResolveFileTarget(const std::string& path);

// Replaces the file at path with content so that a crash or a power cut at any moment leaves
// either the old file or the new one. A symbolic link stays a link: the file it names is
// replaced. The file keeps its mode (and its owner, where the process may set it); a new
// file gets 0666 less the umask. Returns why, and changes nothing, when the system refuses:
// a file or directory that is not writable, a full disk, a path that is no regular file.
TFileFault ReplaceFileAtomically(const std::string& path, std::string_view content);

// Removes what a replace of target that died (killed, a power cut) left beside it: its
// temporary files. Only while no other writer of the file can be in its replace.
void RemoveLeftoverTempFiles(const TFileTarget& target);

}  // namespace zetl
