// The stable path under which the simulator's terminal is found, e.g. /tmp/zetl-sim.
#pragma once

#include <string>

namespace zetl::sim {

class PublishedLink {
 public:
  // Points link at target, replacing a symbolic link left by an earlier run. Raises
  // std::system_error when link cannot be made or is something other than a symbolic link.
  PublishedLink(const std::string& target, const std::string& link);
  // Removes the link unless another simulator has taken it over since.
  ~PublishedLink();
  PublishedLink(const PublishedLink&) = delete;
  PublishedLink& operator=(const PublishedLink&) = delete;

  const std::string& Path() const { return link_; }

 private:
  std::string target_;
  std::string link_;
};

}  // namespace zetl::sim
