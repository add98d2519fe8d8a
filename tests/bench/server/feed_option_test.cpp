// serve's --feed read: the bench's lines on a port, X-Plane's DATA rows on a
// port, or X-Plane asked by RREF at its address; and every malformed option
// refused with what is wrong in it.
#include "server/feed_option.h"

#include <gtest/gtest.h>

namespace bench::server {
namespace feed_option_test {

using Output = XPlaneFeed::Output;

TEST(FeedOption, ReadsEachKindOfFeed) {
  FeedOption option = read_feed_option("udp:5501");
  EXPECT_EQ(option.port, 5501);
  EXPECT_FALSE(option.xplane);

  // Options follow the port, separated by commas, and a value may contain a space.
  option = read_feed_option("xplane-data:49005,from=192.168.1.20,map=my rows.map");
  EXPECT_EQ(option.port, 49005);
  ASSERT_TRUE(option.xplane);
  EXPECT_EQ(option.xplane->output, Output::data);
  EXPECT_EQ(option.xplane->x_plane_host, "192.168.1.20");
  EXPECT_EQ(option.map, std::filesystem::path("my rows.map"));

  // Port 0 is accepted for listening, and options left out stay empty rather than taking a
  // default.
  option = read_feed_option("xplane-data:0");
  EXPECT_FALSE(option.xplane->x_plane_host);
  EXPECT_FALSE(option.map);

  // Without a port or rate, 49000 and 20 are expected. An IPv6 address needs brackets only when a
  // port follows: in "::1" every colon belongs to the address, while "[fe80::1]:49001" marks where
  // it ends.
  const struct {
    const char* text;
    const char* host;
    int port;
    int frequency;
  } rref[] = {
      {"xplane-rref:192.168.1.20", "192.168.1.20", 49000, 20},
      {"xplane-rref:sim.local:49010,rate=5", "sim.local", 49010, 5},
      {"xplane-rref:[fe80::1]:49001", "fe80::1", 49001, 20},
      {"xplane-rref:::1", "::1", 49000, 20},
  };
  for (const auto& each : rref) {
    SCOPED_TRACE(each.text);
    option = read_feed_option(each.text);
    // Stops the test here if there are no X-Plane settings, since the checks below dereference
    // them.
    ASSERT_TRUE(option.xplane);
    EXPECT_EQ(option.xplane->output, Output::rref);
    EXPECT_EQ(option.xplane->x_plane_host, each.host);
    EXPECT_EQ(option.xplane->x_plane_port, each.port);
    EXPECT_EQ(option.xplane->frequency, each.frequency);
    EXPECT_EQ(option.port, 0);  // any free port
  }
}

TEST(FeedOption, RefusesWhatIsMalformed) {
  // The second field is only the part of the message particular to the mistake. The cases include
  // values just past a limit, such as port 65536 and rate 0, and options that belong to another
  // kind of feed. Port 0 is refused for X-Plane's own address, though it is allowed for listening.
  const struct {
    const char* text;
    const char* told;
  } cases[] = {
      {"5501", "no kind of feed before ':'"},
      {"tcp:5501", "unknown kind of feed 'tcp'"},
      {"udp:65536", "the port must be a whole number from 0 to 65535, not '65536'"},
      {"udp:5501,map=a", "udp: takes a port alone"},
      {"xplane-data:", "the port must be a whole number"},
      {"xplane-data:49005,map=", "expected NAME=VALUE, not 'map='"},
      {"xplane-data:49005,rate=5", "xplane-data takes no 'rate'"},
      {"xplane-rref:", "X-Plane's address is missing"},
      {"xplane-rref:host:0", "X-Plane's port must be a whole number from 1 to 65535"},
      {"xplane-rref:host,from=a", "xplane-rref takes no 'from'"},
      {"xplane-rref:host,rate=0", "rate must be a whole number from 1 to 100"},
      {"xplane-rref:[::1", "an IPv6 address's '[' is not closed"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    try {
      read_feed_option(each.text);
      // Records the failure without leaving the test, so the remaining cases are still tried.
      ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& error) {
      const std::string said = error.what();
      EXPECT_NE(said.find(each.told), std::string::npos) << said;
      // Whatever the mistake, the message must also list the accepted forms.
      EXPECT_NE(said.find("expected udp:PORT, xplane-data:PORT"), std::string::npos) << said;
    }
  }
}

}  // namespace feed_option_test
}  // namespace bench::server
