// Output and broker names as a person writes them, what each output lets through, and
// what an MQTT message's payload gives.
#include "net/output_name.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ais/vdx_assembly.h"
#include "net/mqtt_payload.h"
#include "net/outputs_settings.h"
#include "support/temp_files.h"

namespace aismon {
namespace {

constexpr char kA[] = "!AIVDM,1,1,,A,16K3UQP00:9cqTRCjRU7<5Pb08=@,0*4D";
constexpr char kB[] = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C";

TEST(OutputName, ParsesWhatAPersonWritesAndWritesItBack) {
  const struct {
    const char* text;
    bool ok;
    const char* canonical;  // OutputName of the result (no password)
  } cases[] = {
      {"tcp-server:10110", true, "tcp-server:10110"},
      {"TCP-SERVER:127.0.0.1:10110", true, "tcp-server:127.0.0.1:10110"},
      {"tcp-server:[::1]:2000?vdo=1", true, "tcp-server:[::1]:2000?vdo=1"},
      {"udp:192.0.2.1:10110?types=5,1,24,1", true, "udp:192.0.2.1:10110?types=1,5,24"},
      {"udp:aggregator.example:4001", true, "udp:aggregator.example:4001"},
      {"mqtt://broker/ais/%station%", true, "mqtt://broker/ais/%station%"},
      {"mqtt://me:se%40cret@broker:1884/ais/%mmsi%?format=json&vdo=0", true,
       "mqtt://me@broker:1884/ais/%mmsi%?format=json"},
      {"mqtts://[::1]/ais/out", true, "mqtts://[::1]/ais/out"},
      {"mqtts://h:8883/t", true, "mqtts://h/t"},
      {"tcp-server:0", false, ""},
      {"tcp-server:70000", false, ""},
      {"udp:10110", false, ""},  // an output needs a destination
      {"udp:h:1?format=json", false, ""},
      {"udp:h:1?types=0", false, ""},
      {"udp:h:1?types=28", false, ""},
      {"udp:h:1?types=", false, ""},
      {"udp:h:1?vdo=yes", false, ""},
      {"udp:h:1?speed=3", false, ""},
      {"mqtt://broker", false, ""},
      {"mqtt://broker/", false, ""},
      {"mqtt://::1/t", false, ""},
      {"mqtt://:pw@h/t", false, ""},
      {"mqtt://u:%4@h/t", false, ""},
      {"tcp:h:1", false, ""},
  };
  for (const auto& c : cases) {
    OutputAddress a;
    std::string error;
    ASSERT_EQ(ParseOutputName(c.text, a, &error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(OutputName(a), c.canonical) << c.text;
    OutputAddress back;
    ASSERT_TRUE(ParseOutputName(OutputName(a, true), back)) << c.text;
    EXPECT_EQ(back, a) << c.text;  // the password survives only the stored form
  }
  OutputAddress m;
  ASSERT_TRUE(ParseOutputName("mqtt://me:se%40cret@broker/t", m));
  EXPECT_EQ(m.mqtt.password, "se@cret");
  EXPECT_EQ(OutputName(m).find("cret"), std::string::npos);
}

TEST(OutputName, VdmAlwaysVdoOnlyWhenAskedTypesWhenListed) {
  const struct {
    const char* name;
    int mode, type;
    bool passes;
  } cases[] = {
      {"tcp-server:1", kOtherShipsMode, 1, true},      {"tcp-server:1", kOtherShipsMode, 27, true},
      {"tcp-server:1", kOwnShipMode, 1, false},        {"tcp-server:1?vdo=1", kOwnShipMode, 1, true},
      {"tcp-server:1?types=1,5", kOtherShipsMode, 5, true}, {"tcp-server:1?types=1,5", kOtherShipsMode, 4, false},
      {"tcp-server:1?types=1,5&vdo=1", kOwnShipMode, 4, false}, {"tcp-server:1?types=1", kOtherShipsMode, 0, false},
  };
  for (const auto& c : cases) {
    OutputAddress a;
    ASSERT_TRUE(ParseOutputName(c.name, a)) << c.name;
    EXPECT_EQ(a.Passes(c.mode, c.type), c.passes) << c.name << " mode " << c.mode << " type " << c.type;
  }
}

TEST(OutputName, TopicLevelOfTheFirstWildcardNamesTheSubSource) {
  const struct {
    const char* filter;
    const char* topic;
    const char* sub;
  } cases[] = {
      {"ais/+/nmea", "ais/north/nmea", "north"}, {"ais/#", "ais/south/x/y", "south"}, {"+", "east", "east"},
      {"ais/nmea", "ais/nmea", ""},               {"ais/+/nmea", "ais", ""},              {"a/b/+", "a/b/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TopicSubSource(c.filter, c.topic), c.sub) << c.filter << " " << c.topic;
}

TEST(MqttPayload, PlainLinesOrJsonNmeaArrayDetectedPerMessage) {
  const std::string a = kA, b = kB;
  const struct {
    const char* name;
    std::string payload;
    std::vector<std::string> lines;
  } cases[] = {
      {"OneLineNoEnd", a, {a}},
      {"TwoLinesCrLf", a + "\r\n" + b + "\r\n", {a, b}},
      {"TagBlockKept", "\\s:r1*0A\\" + a, {"\\s:r1*0A\\" + a}},
      {"Json", "{\"time\": 1, \"nmea\": [\"" + a + "\", \"" + b + "\"], \"x\": \"!AIVDM\"}", {a, b}},
      {"JsonEscapedSlashAndTag", "{\"nmea\":[\"\\\\s:r1*0A\\\\" + a + "\"]}", {"\\s:r1*0A\\" + a}},
      {"JsonUnclosedString", "{\"nmea\":[\"" + a + "\", \"" + b, {a, b}},
      {"JsonNoArray", "{\"nmea\": 5}", {}},
      {"JsonWithoutNmea", "{\"sentence\": \"" + a + "\"}", {}},
  };
  for (const auto& c : cases) {
    LineAssembler assembler;
    std::vector<std::string> got;
    FeedMqttPayload(assembler, c.payload.data(), c.payload.size(), [&](const char* l) { got.emplace_back(l); });
    EXPECT_EQ(got, c.lines) << c.name;
    // Nothing is left over to join the next message.
    EXPECT_EQ(assembler.Length(), 0) << c.name;
  }
}

TEST(OutputsSettings, PasswordsAreStoredOnlyWhenAsked) {
  testing::TempFolder dir;
  const auto ini = dir.path() / "aismon.ini";
  EXPECT_EQ(ReadOutputsSection(ini), std::nullopt);
  const std::vector<std::string> names = {"tcp-server:10110", "mqtt://u:pw@b/ais/%station%?format=json"};
  ASSERT_TRUE(WriteOutputsSection(ini, names));
  EXPECT_EQ(ReadOutputsSection(ini), (std::vector<std::string>{"tcp-server:10110", "mqtt://u@b/ais/%station%?format=json"}));
  ASSERT_TRUE(WriteOutputsSection(ini, names, true));
  EXPECT_EQ(ReadOutputsSection(ini), names);
  EXPECT_EQ(NameWithoutPassword("mqtts://u:pw@b:8884/ais/+/nmea"), "mqtts://u@b:8884/ais/+/nmea");
  EXPECT_EQ(ReadMqttCaFile(ini), "");
  std::ofstream(ini, std::ios::app) << "[mqtt]\r\n CaFile = /etc/ais/ca.pem \r\n[Map]\r\nCaFile=x\r\n";
  EXPECT_EQ(ReadMqttCaFile(ini), "/etc/ais/ca.pem");
  EXPECT_EQ(ReadOutputsSection(ini), names);  // the outputs read as before
}

}  // namespace
}  // namespace aismon
