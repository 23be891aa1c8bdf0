// Brokers' passwords in the outputs dock and the source dialog: in the settings file only
// with the box ticked, and never lost by applying the names as they are shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <fstream>
#include <sstream>

#include "app/mqtt_options_row.h"
#include "app/network_input.h"
#include "app/outputs_panel.h"
#include "app/source_dialog.h"
#include "common/clock.h"
#include "input/intake.h"
#include "net/outputs_settings.h"
#include "net/qt/output_hub.h"
#include "shipdb/ship_table.h"
#include "support/temp_files.h"

namespace aismon {
namespace {

std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Port 1 on the loopback: nothing listens, so nothing connects, and the names stay names.
constexpr const char* kOutput = "mqtt://relay:se%40cret@127.0.0.1:1/ais/%station%?format=json";
constexpr const char* kOutputShown = "mqtt://relay@127.0.0.1:1/ais/%station%?format=json";
constexpr const char* kSource = "mqtt://relay:se%40cret@127.0.0.1:1/ais/+";
constexpr const char* kSourceShown = "mqtt://relay@127.0.0.1:1/ais/#";

class PasswordKeeping : public ::testing::TestWithParam<bool> {};

TEST_P(PasswordKeeping, OutputsDockStoresOnlyWhenAskedAndNeverDropsThePassword) {
  const bool keep = GetParam();
  testing::TempFolder dir;
  const auto ini = dir.path() / "aismon.ini";
  ManualClock clock{1000};
  ShipTable table(clock);
  Intake intake(table);
  OutputHub hub(intake, clock);
  OutputsPanel panel(hub, ini);
  ASSERT_FALSE(panel.MqttOptions()->KeepPasswords()->isChecked()) << "not kept unless asked";
  panel.MqttOptions()->KeepPasswords()->setChecked(keep);

  panel.NamesBox()->setPlainText(QString::fromLatin1(kOutput) + QStringLiteral("\nudp:127.0.0.1:9"));
  ASSERT_TRUE(panel.Apply()) << panel.ErrorLabel()->text().toStdString();
  EXPECT_EQ(hub.Address(0).mqtt.password, "se@cret");
  EXPECT_EQ(FileText(ini).find("se%40cret") != std::string::npos, keep) << FileText(ini);
  EXPECT_NE(FileText(ini).find("@127.0.0.1:1/ais/%station%?format=json"), std::string::npos) << FileText(ini);

  // The names as shown, which lack the password, applied again with one output fewer.
  panel.NamesBox()->setPlainText(QString::fromLatin1(kOutputShown));
  ASSERT_TRUE(panel.Apply()) << panel.ErrorLabel()->text().toStdString();
  ASSERT_EQ(hub.Count(), 1u);
  EXPECT_EQ(hub.Address(0).mqtt.password, "se@cret");
  EXPECT_EQ(FileText(ini).find("se%40cret") != std::string::npos, keep) << FileText(ini);
  EXPECT_EQ(FileText(ini).find("udp:"), std::string::npos);

  // Changing the box rewrites the file at once; the run keeps the password either way.
  panel.MqttOptions()->KeepPasswords()->setChecked(!keep);
  EXPECT_EQ(FileText(ini).find("se%40cret") != std::string::npos, !keep) << FileText(ini);
  EXPECT_EQ(hub.Address(0).mqtt.password, "se@cret");
  EXPECT_EQ(ReadKeepPasswords(ini, PasswordList::Outputs), !keep) << "the choice outlives the run";

  panel.MqttOptions()->CaFile()->setText(QString::fromStdString((dir.path() / "ca.pem").string()));
  panel.MqttOptions()->CaFileEdited();
  EXPECT_EQ(ReadMqttCaFile(ini), (dir.path() / "ca.pem").string());
}

TEST_P(PasswordKeeping, SourceDialogStoresOnlyWhenAskedAndNeverDropsThePassword) {
  const bool keep = GetParam();
  testing::TempFolder dir;
  const auto ini = dir.path() / "aismon.ini";
  ManualClock clock{1000};
  NetworkInput input(clock, [](const char*, SourceId) {});
  input.Start({}, ini, {});
  SourceDialog dialog(nullptr, [&](const std::vector<std::string>& names, std::string* error) {
    return input.Apply(names, error);
  });
  dialog.SetSettingsFile(ini);
  ASSERT_FALSE(dialog.MqttOptions()->KeepPasswords()->isChecked());
  dialog.MqttOptions()->KeepPasswords()->setChecked(keep);

  ASSERT_TRUE(dialog.AddSource(QString::fromLatin1(kSource)));
  EXPECT_EQ(input.Sources().At(0).Address().mqtt.password, "se@cret");
  EXPECT_EQ(FileText(ini).find("se%40cret") != std::string::npos, keep) << FileText(ini);
  EXPECT_EQ(dialog.List()->item(0)->text().toStdString().find("cret"), std::string::npos) << "never shown";

  // Changed as shown (no password), then the box changed: the source keeps its login.
  ASSERT_TRUE(dialog.ChangeSource(0, QString::fromLatin1(kSourceShown)));
  EXPECT_EQ(input.Sources().At(0).Address().mqtt.topic, "ais/#");
  EXPECT_EQ(input.Sources().At(0).Address().mqtt.password, "se@cret");
  EXPECT_EQ(FileText(ini).find("se%40cret") != std::string::npos, keep) << FileText(ini);
  dialog.MqttOptions()->KeepPasswords()->setChecked(!keep);
  EXPECT_EQ(FileText(ini).find("se%40cret") != std::string::npos, !keep) << FileText(ini);
  EXPECT_EQ(input.Sources().At(0).Address().mqtt.password, "se@cret");
  input.SaveAtClose();
  EXPECT_EQ(FileText(ini).find("se%40cret") != std::string::npos, !keep) << FileText(ini);
}

INSTANTIATE_TEST_SUITE_P(Box, PasswordKeeping, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Ticked" : "Clear"; });

}  // namespace
}  // namespace aismon
