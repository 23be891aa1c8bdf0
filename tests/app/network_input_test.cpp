// A broker's password reaches the connection but never the settings file.
#include "app/network_input.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "net/sources_settings.h"
#include "support/temp_files.h"

namespace aismon {
namespace {

TEST(NetworkInput, ABrokersPasswordIsUsedButNotStored) {
  testing::TempFolder dir;
  const auto ini = dir.path() / "aismon.ini";
  ManualClock clock{1000};
  NetworkInput input(clock, [](const char*, SourceId) {});
  input.Start({}, ini, {});
  // Port 1 on the loopback: nothing listens, the connections are refused.
  ASSERT_TRUE(input.Apply({"mqtt://relay:se%40cret@127.0.0.1:1/ais/+", "tcp:127.0.0.1:1"}));
  ASSERT_EQ(input.Sources().Count(), 2u);
  EXPECT_EQ(input.Sources().At(0).Address().mqtt.password, "se@cret");
  const std::vector<std::string> stored = {"mqtt://relay@127.0.0.1:1/ais/+", "tcp:127.0.0.1:1"};
  EXPECT_EQ(ReadSourcesSection(ini), stored);
  input.SaveAtClose();
  EXPECT_EQ(ReadSourcesSection(ini), stored);
}

}  // namespace
}  // namespace aismon
