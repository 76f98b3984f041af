/*
 * Keeps a symbolic link in place for as long as the object lives. The constructor builds the new
 * link beside the old one and renames it over; the destructor removes it only while it still holds
 * target_.
 */
#include "published_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace zetl::sim {

PublishedLink::PublishedLink(const std::string& target, const std::string& link)
    : target_(target), link_(link) {
  struct stat existing {};
  // lstat looks at the link itself, so a dangling one is still recognised and replaced.
  if (::lstat(link.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode))
    throw std::system_error(EEXIST, std::generic_category(), link + " (not a symbolic link)");
  // Made under a temporary name and renamed, so the path never points nowhere.
  const std::string temporary = link + ".new" + std::to_string(::getpid());
  if (::symlink(target.c_str(), temporary.c_str()) != 0)
    throw std::system_error(errno, std::generic_category(), temporary);
  if (::rename(temporary.c_str(), link.c_str()) != 0) {
    const std::system_error error(errno, std::generic_category(), link);
    ::unlink(temporary.c_str());
    throw error;
  }
}

PublishedLink::~PublishedLink() {
  char pointee[4096];
  // readlink writes no closing zero, so the length bounds the text.
  const ssize_t length = ::readlink(link_.c_str(), pointee, sizeof pointee);
  if (length >= 0 && std::string(pointee, static_cast<size_t>(length)) == target_)
    ::unlink(link_.c_str());
}

}  // namespace zetl::sim
