// The window with network sources: read in the idle poll into the intake, shown in the
// port panel area with their tooltips, changed from the source dialog and kept in the
// settings file; and named serial ports that did not open, shown with their reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QThread>
#include <QUdpSocket>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/source_dialog.h"
#include "chart/panels_layer.h"
#include "net/sources_settings.h"
#include "support/temp_files.h"
#include "support/wait_until.h"

namespace aismon {
namespace {

using testing::TempFolder;

constexpr char kVdm[] = "!AIVDM,1,1,,A,16K3UQP00:9cqTRCjRU7<5Pb08=@,0*4D";
constexpr QRgb kFailedRgb = 0xFFC00000;

uint16_t FreeUdpPort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// Nothing named but what a row names; the default devices do not exist here.
WindowSetup QuietWindow(const std::filesystem::path& home) {
  WindowSetup s;
  s.programFolder = home;
  return s;
}

// The display pixel inside a panel whose work-bitmap box starts at (x, y).
QPoint DisplayPoint(int32_t workX, int32_t workY) {
  return QPoint(workX / 2 + 3, workY / 2 + 5);
}

int32_t WorkX0(TForm1& w) { return 2 * w.PaintWidget()->width() - 424; }

// Display pixels average 2 x 2 work pixels, so an edge of the text may tint a fill pixel.
bool Near(QRgb got, QRgb want) {
  return std::abs(qRed(got) - qRed(want)) < 24 && std::abs(qGreen(got) - qGreen(want)) < 24 &&
         std::abs(qBlue(got) - qBlue(want)) < 24;
}

bool PollUntil(TForm1& w, const std::function<bool()>& done) {
  return testing::StepUntil([&] { w.PollSerialPorts(); }, done);
}

class NetworkWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr); }
  TempFolder home_;
  ManualClock clock_{100000};  // bit 8 of the tick set: a receiving panel is blue
};

TEST_F(NetworkWindowTest, SourcesFeedTheIntakeAndShowTheirStateAndReason) {
  const uint16_t port = FreeUdpPort();
  QUdpSocket blocker;
  ASSERT_TRUE(blocker.bind(QHostAddress::LocalHostIPv6, 0, QAbstractSocket::DontShareAddress));
  WindowSetup setup = QuietWindow(home_.path());
  setup.sourcesFromCommandLine = {"udp:127.0.0.1:" + std::to_string(port),
                                  "udp:[::1]:" + std::to_string(blocker.localPort())};
  TForm1 w(setup, clock_);
  w.StopDrivers();
  QUdpSocket sender;
  const std::string two = std::string(kVdm) + "\r\n" + kVdm;  // the second without a line end
  sender.writeDatagram(two.data(), static_cast<qint64>(two.size()), QHostAddress::LocalHost, port);
  ASSERT_TRUE(PollUntil(w, [&] { return w.IntakeChain().counters.vdmCount == 2; }));
  EXPECT_TRUE(w.LiveDataFlag());
  w.Paint1Paint();

  const int32_t x0 = SourceBlockX0(2 * w.PaintWidget()->width());
  const QPoint first = DisplayPoint(x0 + kSourceNameIndent, kSourceBlockTop + kSourceRowHeight);
  const QPoint second = DisplayPoint(x0 + kSourceNameIndent, kSourceBlockTop + 2 * kSourceRowHeight);
  EXPECT_TRUE(Near(w.FrameImage().pixel(first), 0xFF0000FFu)) << "receiving, blue";
  EXPECT_TRUE(Near(w.FrameImage().pixel(second), kFailedRgb)) << "the port is in use";
  const QString tip1 = w.PortAreaToolTipAt(first.x(), first.y());
  EXPECT_TRUE(tip1.contains(QString::fromStdString("udp:127.0.0.1:" + std::to_string(port)))) << tip1.toStdString();
  EXPECT_TRUE(tip1.contains(QString::fromUtf8("受信した文: 2"))) << tip1.toStdString();
  // The same message twice at once: decoded once, the second counted as a duplicate.
  EXPECT_TRUE(tip1.contains(QString::fromUtf8("メッセージ: 2 (重複 1)  局: 1"))) << tip1.toStdString();
  EXPECT_TRUE(tip1.contains(QString::fromUtf8("最遠: 自船位置が不明です"))) << tip1.toStdString();
  const QString tip2 = w.PortAreaToolTipAt(second.x(), second.y());
  EXPECT_TRUE(tip2.contains(QString::fromUtf8("使用中"))) << tip2.toStdString();
  EXPECT_TRUE(tip2.contains(QString::fromUtf8("秒後に再試行"))) << tip2.toStdString();
  w.FormClose();
  EXPECT_EQ(ReadSourcesSection(w.IniPath()), std::nullopt) << "command-line sources are not written";
}

TEST_F(NetworkWindowTest, NetworkLinesReachTheReceiveLogAsSerialLinesDo) {
  const uint16_t port = FreeUdpPort();
  WindowSetup setup = QuietWindow(home_.path());
  setup.sourcesFromCommandLine = {"udp:[::1]:" + std::to_string(port)};
  TForm1 w(setup, clock_);
  w.StopDrivers();
  w.show();
  w.DebugPanel()->setVisible(true);  // the log is written only while it is shown
  QUdpSocket sender;
  std::string burst;
  for (int i = 0; i < 12; ++i) burst += std::string(kVdm) + "\r\n";
  sender.writeDatagram(burst.data(), static_cast<qint64>(burst.size()), QHostAddress::LocalHostIPv6, port);
  ASSERT_TRUE(PollUntil(w, [&] { return w.IntakeChain().counters.vdmCount == 12; }));
  w.FormClose();
  int logged = 0;
  for (const auto& e : std::filesystem::directory_iterator(home_.path() / "DATA")) {
    if (e.path().filename().string().rfind("!AIS", 0) != 0) continue;
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) logged += line.find(std::string(":\t") + kVdm) != std::string::npos;
  }
  EXPECT_EQ(logged, 12);
}

TEST_F(NetworkWindowTest, ANamedPortThatDoesNotOpenIsShownWithItsPathAndReason) {
  WindowSetup setup = QuietWindow(home_.path());
  const std::string path = (home_.path() / "no-such-tty").string();
  setup.portsFromCommandLine[3] = path;
  TForm1 w(setup, clock_);
  w.StopDrivers();
  w.Paint1Paint();
  const QPoint p = DisplayPoint(WorkX0(w) + 64, 10);
  EXPECT_TRUE(Near(w.FrameImage().pixel(p), kFailedRgb));
  const QString tip = w.PortAreaToolTipAt(p.x(), p.y());
  EXPECT_TRUE(tip.startsWith(QStringLiteral("COM3: "))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromStdString(path))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("デバイスがありません"))) << tip.toStdString();
}

TEST_F(NetworkWindowTest, AnOpenPortsTooltipGivesItsFigures) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    WindowSetup setup = QuietWindow(home_.path());
    setup.portsFromCommandLine[3] = ttyname(slave);
    TForm1 w(setup, clock_);
    w.StopDrivers();
    ASSERT_TRUE(w.Ports().IsOpen(3));
    // Own ship's fix from the GPS, then a station 2.7 NM from it (gpsdecode: 431023494 at
    // 34.58499 N 135.41912 E; the range by the haversine formula).
    const std::string lines = "$GPRMC,123456,A,3433.0000,N,13523.0000,E,0,0,123456,0,E,A*00\r\n" + std::string(kVdm) + "\r\n";
    ASSERT_EQ(write(master, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ASSERT_TRUE(PollUntil(w, [&] { return w.IntakeChain().counters.vdmCount == 1; }));
    w.Paint1Paint();
    const QPoint p = DisplayPoint(WorkX0(w) + 64, 10);
    const QString tip = w.PortAreaToolTipAt(p.x(), p.y());
    EXPECT_TRUE(tip.startsWith(QStringLiteral("COM3: "))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromUtf8("文: 2  メッセージ: 1 (重複 0)  局: 1"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromUtf8("直近1分: 1 件  最終受信: 0 秒前"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromUtf8("最遠: 431023494  2.7 NM"))) << tip.toStdString();
  }
  close(master);
  close(slave);
}

TEST_F(NetworkWindowTest, TheDialogOpensFromThePortRowAndAppliesAtOnce) {
  const uint16_t port = FreeUdpPort();
  const std::string name = "udp:127.0.0.1:" + std::to_string(port);
  {
    TForm1 w(QuietWindow(home_.path()), clock_);
    w.StopDrivers();
    w.show();
    // A real click on the COM caption, through the event system.
    const QPoint caption(WorkX0(w) / 2 + 4, 12);
    QMouseEvent press(QEvent::MouseButtonPress, caption, w.PaintWidget()->mapToGlobal(caption), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.PaintWidget(), &press);
    SourceDialog* d = w.SourceDialogWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());

    EXPECT_FALSE(d->AddSource(QStringLiteral("tcp:nohost")));
    EXPECT_FALSE(d->Message()->text().isEmpty());
    EXPECT_TRUE(w.Network().Names().empty());
    ASSERT_TRUE(d->AddSource(QString::fromStdString(name)));
    EXPECT_TRUE(d->Message()->text().isEmpty());
    EXPECT_EQ(w.Network().Names(), std::vector<std::string>{name});
    ASSERT_EQ(w.Network().Sources().Count(), 1u);
    EXPECT_EQ(w.Network().Sources().At(0).State(), SourceState::Open);
    EXPECT_EQ(ReadSourcesSection(w.IniPath()), std::vector<std::string>{name}) << "written at once";
    EXPECT_FALSE(d->AddSource(QString::fromStdString(name))) << "twice";

    ASSERT_TRUE(d->ChangeSource(0, QStringLiteral("TCP:[::1]:1")));
    EXPECT_EQ(w.Network().Names(), std::vector<std::string>{"tcp:[::1]:1"});
    ASSERT_TRUE(d->AddSource(QString::fromStdString(name)));
    // A broker's password is used, never shown in the list.
    ASSERT_TRUE(d->AddSource(QStringLiteral("mqtt://watch:secret@127.0.0.1:1/ais/+/nmea")));
    ASSERT_EQ(w.Network().Names().size(), 3u);
    EXPECT_NE(w.Network().Names()[2].find("secret"), std::string::npos);
    EXPECT_TRUE(d->findChild<QListWidget*>()->findItems(QStringLiteral("secret"), Qt::MatchContains).isEmpty());
    ASSERT_TRUE(d->RemoveSource(2));
    ASSERT_TRUE(d->RemoveSource(0));
    EXPECT_EQ(w.Network().Names(), std::vector<std::string>{name});
    // The freed TCP source is gone; the UDP one receives.
    QUdpSocket sender;
    sender.writeDatagram(kVdm, static_cast<qint64>(sizeof kVdm - 1), QHostAddress::LocalHost, port);
    ASSERT_TRUE(PollUntil(w, [&] { return w.IntakeChain().counters.vdmCount == 1; }));
    w.close();
  }
  // The next start reads the list back; an emptied list stays empty, defaults or not.
  {
    WindowSetup setup = QuietWindow(home_.path());
    setup.defaultSources = {"udp:127.0.0.1:" + std::to_string(FreeUdpPort())};
    TForm1 w(setup, clock_);
    w.StopDrivers();
    EXPECT_EQ(w.Network().Names(), std::vector<std::string>{name});
    w.OpenSourceDialog();
    ASSERT_TRUE(w.SourceDialogWindow()->RemoveSource(0));
    w.FormClose();
  }
  {
    WindowSetup setup = QuietWindow(home_.path());
    setup.defaultSources = {"udp:127.0.0.1:" + std::to_string(FreeUdpPort())};
    TForm1 w(setup, clock_);
    w.StopDrivers();
    EXPECT_TRUE(w.Network().Names().empty());
  }
}

// The table's capacity: the setting, unless the command line names one; a full table is
// told over the chart until a minute passes without a reuse, and a click on the notice
// opens the dialog where the setting is changed for the next start.
TEST_F(NetworkWindowTest, CapacityComesFromTheSettingAndAFullTableIsTold) {
  struct Row {
    int commandLine;  // 0: none
    int expected;
    int setting;  // in the settings file, as the row before left it
  };
  for (const Row r : {Row{0, 1024, 1024}, Row{2048, 2048, 5120}, Row{0, 5120, 5120}}) {
    WindowSetup setup = QuietWindow(home_.path());
    setup.stations = r.commandLine;
    TForm1 w(setup, clock_);
    w.StopDrivers();
    w.show();
    ASSERT_EQ(w.Table().Stations(), r.expected) << r.commandLine;
    auto* notice = w.PaintWidget()->findChild<QLabel*>("TableFullNotice");
    ASSERT_NE(notice, nullptr);
    auto second = [&] {
      for (int t = 0; t < 10; ++t) {
        clock_.Advance(100);
        w.Timer100msTimer();
      }
    };
    for (int k = 0; k < r.expected; ++k) w.Table().FindOrAddShip(300000000 + k);
    second();
    EXPECT_FALSE(notice->isVisible()) << "full, but nothing reused yet";
    w.Table().FindOrAddShip(431000999);
    second();
    ASSERT_TRUE(notice->isVisible()) << r.expected;
    EXPECT_TRUE(notice->text().contains(QString::fromUtf8("%1 局").arg(r.expected))) << notice->text().toStdString();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), notice->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notice, &release);
    SourceDialog* d = w.SourceDialogWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Stations()->value(), r.setting) << "the setting, not the command line";
    d->Stations()->setValue(5120);  // what the last row starts with
    for (int s = 0; s < 60; ++s) second();
    EXPECT_FALSE(notice->isVisible()) << "a minute without a reuse";
    w.close();
  }
}

TEST_F(NetworkWindowTest, TheDefaultIsUsedOnlyWhenNothingIsConfiguredAndNoSerialPortOpened) {
  const std::vector<std::string> defaults = {"udp:127.0.0.1:" + std::to_string(FreeUdpPort())};
  {
    WindowSetup setup = QuietWindow(home_.path());
    setup.defaultSources = defaults;
    TForm1 w(setup, clock_);
    w.StopDrivers();
    EXPECT_EQ(w.Network().Names(), defaults);
    w.FormClose();
    EXPECT_EQ(ReadSourcesSection(w.IniPath()), std::nullopt) << "the default is not written back";
  }
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    WindowSetup setup = QuietWindow(home_.path());
    setup.defaultSources = defaults;
    setup.portsFromCommandLine[1] = ttyname(slave);
    TForm1 w(setup, clock_);
    w.StopDrivers();
    ASSERT_TRUE(w.Ports().IsOpen(1));
    EXPECT_TRUE(w.Network().Names().empty());
  }
  close(master);
  close(slave);
}

}  // namespace
}  // namespace aismon
