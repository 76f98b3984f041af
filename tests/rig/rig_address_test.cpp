/*
 * Checks the conversion between a rig's address as text and its host and port, both ways. One
 * table pairs accepted texts with their values and sends each value through FormatRigAddress and
 * ParseRigAddress again; the other lists texts for which ParseRigAddress must give nullopt. The
 * tests share no state and run in any order.
 */
#include "rig_address.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zetl {

// GoogleTest finds this through argument-dependent lookup, so it has to stand in zetl itself: in
// the unnamed namespace below it would not be found.
void PrintTo(const TRigAddress& address, std::ostream* out) { *out << FormatRigAddress(address); }

namespace {

TEST(RigAddress, HostAndPortOfEachForm) {
  const std::pair<std::string, TRigAddress> cases[] = {
      {"localhost:4532", {"localhost", 4532}},
      {"localhost", {"localhost", DefaultRigPort}},
      {"127.0.0.1:4533", {"127.0.0.1", 4533}},
      {"[::1]:4534", {"::1", 4534}},
      {"[::1]", {"::1", DefaultRigPort}},
      {"[fe80::1:2]:1", {"fe80::1:2", 1}},
      {"[::ffff:192.168.1.20]:65535", {"::ffff:192.168.1.20", 65535}},
      {"shack-pi.local:4532", {"shack-pi.local", 4532}},
      {"Rig2:4532", {"Rig2", 4532}},
  };
  for (const auto& [text, address] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseRigAddress(text), address);
    // The saved form reads back to the same address.
    EXPECT_EQ(ParseRigAddress(FormatRigAddress(address)), address);
  }
  // A host with colons gets its brackets back; without them the port could not be told from the
  // last group.
  EXPECT_EQ(FormatRigAddress({"::1", 4532}), "[::1]:4532");
  EXPECT_EQ(FormatRigAddress({"localhost", 4532}), "localhost:4532");
}

TEST(RigAddress, AnythingElseIsNoAddress) {
  // Ports end at 65535, so 65536 is the first too high.
  const std::string cases[] = {
      "",
      ":4532",
      "localhost:",
      "localhost:0",
      "localhost:65536",
      "localhost:99999",
      "localhost:-1",
      "localhost:+4532",
      "localhost:45 32",
      "localhost:4532:1",
      " localhost:4532",
      "localhost:4532 ",
      "::1",  // IPv6 without brackets
      "::1:4532",
      "[::1",
      "[::1]4532",
      "[::1]:",
      "[]:4532",
      "[localhost]:4532",
      "[127.0.0.1]:4532",
      "[fe80::1%eth0]:4532",
      "127.1:4532",  // the resolver would read digits and dots as 127.0.0.1
      "1.2.3.4.5",
      "256.0.0.1",
      "-rig:4532",
      "rig-:4532",
      "rig..local",
      "rig.:4532",
      "rig_1:4532",
      "ríg:4532",
      "rig;rm -rf /:4532",
      std::string(254, 'a'),
      std::string(64, 'a') + ".local",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseRigAddress(text), std::nullopt);
  }
}

}  // namespace
}  // namespace zetl
