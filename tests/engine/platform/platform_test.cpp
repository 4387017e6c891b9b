/*
 * Checks the platform services in two ways. Tests on the PlatformFakes fixture call the public
 * interfaces and then look at what the fakes recorded, with time moved by stepped frames and a
 * wall clock that can be pinned and advanced. The other tests use the desktop classes and static
 * helpers directly: URL filtering, locale parsing, stored ids, notification files and process
 * launching. Tests that change environment variables or files put them back or remove them at the
 * end.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/world.h"
#include "engine/platform/desktop_device_info.h"
#include "engine/platform/desktop_notifications.h"
#include "engine/platform/desktop_vibration.h"
#include "engine/platform/fake_device_info.h"
#include "engine/platform/fake_notifications.h"
#include "engine/platform/fake_url_opener.h"
#include "engine/platform/fake_vibration.h"
#include "engine/platform/process_launcher.h"
#include "engine/platform/wall_clock.h"
#include "tests/support/recorder.h"

using namespace engine;
using testsupport::Frames;
namespace fs = std::filesystem;

namespace {

class PlatformFakes : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the platform reference is already bound when
  // the fakes go in. The tests depend on UseFakes changing that same object instead of replacing
  // it.
  PlatformFakes() { Platform::UseFakes(); }
  World w;
  Platform& platform = Platform::Current();
};

TEST_F(PlatformFakes, VibrationRecordsAndALaterRequestCancelsARunningOne) {
  FakeVibration& v = *platform.fakeVibration();
  platform.vibration().Vibrate(50, 1);
  ASSERT_NE(v.running(), nullptr);
  Frames(w, 1, 0.02);  // 20 ms into the 50 ms shot
  platform.vibration().Vibrate(20, 255);
  ASSERT_EQ(v.requests().size(), 2u);
  // cancelledAt is in seconds, here one frame of 0.02. A negative value marks a shot that was not
  // cancelled.
  EXPECT_NEAR(v.requests()[0].cancelledAt, 0.02, 1e-6) << "the running shot was not cancelled";
  EXPECT_EQ(v.running(), &v.requests()[1]);
  // The second shot began at 0.02 s and lasts 20 ms, so it ends at 0.04 s; these frames bring the
  // time to 0.06 s.
  Frames(w, 2, 0.02);  // the second ran out on its own
  EXPECT_EQ(v.running(), nullptr);
  platform.vibration().Vibrate(20, 1);
  EXPECT_LT(v.requests()[1].cancelledAt, 0) << "a finished shot is not cancelled by the next";
}

// The duration decides whether a shot is ignored, not the amplitude. An amplitude of 0 is raised
// to 1 and 999 is lowered to 255.
TEST_F(PlatformFakes, VibrationClampsAmplitudeAndIgnoresEmptyShots) {
  FakeVibration& v = *platform.fakeVibration();
  platform.vibration().Vibrate(0, 100);
  platform.vibration().Vibrate(-5, 100);
  EXPECT_TRUE(v.requests().empty());
  platform.vibration().Vibrate(10, 0);
  platform.vibration().Vibrate(10, 999);
  ASSERT_EQ(v.requests().size(), 2u);
  EXPECT_EQ(v.requests()[0].amplitude, 1);
  EXPECT_EQ(v.requests()[1].amplitude, 255);
}

TEST_F(PlatformFakes, VibrationKeepsTheLatestRequestsAndCountsThemAll) {
  FakeVibration& v = *platform.fakeVibration();
  // Ten more than the fake keeps. The duration doubles as a serial number: shots 1 to 10 are
  // pushed out, so 11 is at the front.
  const int n = static_cast<int>(FakeVibration::kKept) + 10;
  for (int i = 1; i <= n; ++i) platform.vibration().Vibrate(i, 5);
  EXPECT_EQ(v.count(), static_cast<std::uint64_t>(n));
  ASSERT_EQ(v.requests().size(), FakeVibration::kKept);
  EXPECT_EQ(v.requests().front().durationMs, 11) << "the oldest go first";
  // running() points into the kept requests, so it has to stay right while older entries are
  // removed.
  EXPECT_EQ(v.running(), &v.requests().back());
  EXPECT_EQ(v.running()->durationMs, n);
}

TEST_F(PlatformFakes, GoingToTheBackgroundStopsVibration) {
  platform.vibration().Vibrate(1000, 5);
  // No frame is stepped afterwards, so the pause itself has to stop the shot.
  w.SetApplicationPaused(true);
  EXPECT_EQ(platform.fakeVibration()->running(), nullptr);
}

// Channels and pending notifications are both keyed by id, and a second entry with the same id
// replaces the first. The rescheduled "_a" is found at index 0, ahead of "_b", although it was
// scheduled later and fires later.
TEST_F(PlatformFakes, NotificationsRecordReplaceByIdAndCancel) {
  Notifications& n = platform.notifications();
  const auto now = WallClock::NowUtc();
  n.RegisterChannel("_a", "Default Channel", NotificationImportance::High, "Generic");
  n.RegisterChannel("_a", "Renamed", NotificationImportance::Low, "Generic");
  ASSERT_EQ(n.channels().size(), 1u);
  EXPECT_EQ(n.channels()[0].name, "Renamed");
  n.Schedule("_a", "T", "first", "icon_1", now + std::chrono::hours(16));
  n.Schedule("_b", "T", "other", "icon_1", now + std::chrono::minutes(30));
  n.Schedule("_a", "T", "again", "icon_1", now + std::chrono::hours(16));
  ASSERT_EQ(n.pending().size(), 2u);
  EXPECT_EQ(n.pending()[0].text, "again");
  EXPECT_EQ(n.pending()[0].smallIcon, "icon_1");
  EXPECT_EQ(n.pending()[0].fireTimeUtc, WallClock::ToUnixSeconds(now + std::chrono::hours(16)));
  // The fake logs each Schedule call, so it has three entries where pending has two.
  EXPECT_EQ(platform.fakeNotifications()->scheduled().size(), 3u);
  n.CancelAll();
  EXPECT_TRUE(n.pending().empty());
  EXPECT_EQ(platform.fakeNotifications()->cancelAllCount(), 1);
}

TEST_F(PlatformFakes, DueNotificationsShowOnTheMinuteCheckOfTheWallClock) {
  // Two clocks matter here: the wall clock decides whether a notification is due, and frame time
  // decides when that is checked. Pinning keeps the real time of day out of it.
  WallClock::Pin(WallClock::FromUnixSeconds(1'700'000'000));
  platform.notifications().Schedule("_b", "T", "soon", "icon_1",
                                    WallClock::NowUtc() + std::chrono::minutes(30));
  Frames(w, 1);
  EXPECT_TRUE(platform.fakeNotifications()->shown().empty());
  // Goes one minute past the fire time, which is 30 minutes after the pinned start.
  WallClock::Advance(31 * 60);
  Frames(w, 60 * 30, 1.0 / 60);  // 30 s: not yet the next check
  EXPECT_TRUE(platform.fakeNotifications()->shown().empty());
  // 30 s and 31 s make 61 s of frames since the jump, more than the minute between checks.
  Frames(w, 60 * 31, 1.0 / 60);
  ASSERT_EQ(platform.fakeNotifications()->shown().size(), 1u);
  EXPECT_TRUE(platform.notifications().pending().empty());
}

// The scheme is matched without regard to case and needs something behind it. Spaces, control
// characters, non-ASCII bytes and strings that begin with a dash are refused.
TEST(UrlOpener, AllowsOnlyWebAndStoreLinks) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/a?b=c#d", true},
      {"market://details?id=com.example.game", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"-e https://example.org", false},
      {"--help", false},
      {"https://example.org/a b", false},
      {"https://example.org/$(rm -rf ~)", false},
      {"https://example.org/\n", false},
      {"https://example.org/\x7f", false},
      {"https://exämple.org", false},
      {"https:example.org", false},
      {"https://", false},
      {"market:", false},
      {"", false},
      {"example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.ok) << c.url;
}

// The fake applies the filter as well, so a refused link returns false and lands in a list of its
// own.
TEST_F(PlatformFakes, UrlFakeRecordsOpenedAndRefused) {
  EXPECT_TRUE(platform.urlOpener().Open("https://example.org"));
  EXPECT_FALSE(platform.urlOpener().Open("file:///tmp/x"));
  EXPECT_EQ(platform.fakeUrlOpener()->opened, std::vector<std::string>{"https://example.org"});
  EXPECT_EQ(platform.fakeUrlOpener()->refused, std::vector<std::string>{"file:///tmp/x"});
}

// The region is what follows "_" or "-", in upper case, without encoding or modifier. Two letters
// or three digits count: "es_419.UTF-8" gives "419", but "en_USA" gives nothing. The dash in
// "C.UTF-8" belongs to the encoding and must not yield a region.
TEST(DeviceInfoRegion, ComesFromTheLocaleName) {
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "DE"}, {"en_US", "US"},         {"pt-br", "BR"},
      {"sr_RS@latin", "RS"}, {"es_419.UTF-8", "419"}, {"C", ""},
      {"POSIX", ""},         {"C.UTF-8", ""},         {"", ""},
      {"en_USA", ""},
  };
  for (auto& [locale, region] : cases) EXPECT_EQ(DeviceInfo::RegionFromLocale(locale), region) << locale;
}

TEST(DeviceInfoRegion, DesktopReadsLcAllThenLangAndTakesAnOverride) {
  World w;
  DesktopDeviceInfo d(w);
  const char* savedAll = std::getenv("LC_ALL");
  const char* savedLang = std::getenv("LANG");
  // Copied, because a later setenv may invalidate what getenv returned. The pointers themselves
  // serve only to tell whether a variable was set.
  std::string all = savedAll ? savedAll : "", lang = savedLang ? savedLang : "";
  setenv("LC_ALL", "fr_CA.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(d.regionCode(), "CA");
  // The environment is read at each call, so the same object now falls through to LANG.
  unsetenv("LC_ALL");
  EXPECT_EQ(d.regionCode(), "DE");
  d.SetRegionOverride("JP");
  EXPECT_EQ(d.regionCode(), "JP");
  // An empty override lifts the earlier one.
  d.SetRegionOverride("");
  EXPECT_EQ(d.regionCode(), "DE");
  savedAll ? setenv("LC_ALL", all.c_str(), 1) : unsetenv("LC_ALL");
  savedLang ? setenv("LANG", lang.c_str(), 1) : unsetenv("LANG");
}

TEST(DeviceInfoIds, CreatedOnceAndKeptInTheStore) {
  World w;
  DesktopDeviceInfo d(w);
  const std::string id = d.deviceUniqueIdentifier(), ad = d.advertisingIdentifier();
  auto isUuid4 = [](const std::string& u) {
    // The size test comes first so that indexes 14 and 19 exist. A version 4 UUID has "4" at index
    // 14 and one of 8, 9, a or b at index 19.
    if (u.size() != 36 || u[14] != '4' || std::string("89ab").find(u[19]) == std::string::npos) return false;
    for (std::size_t i = 0; i < u.size(); ++i) {
      const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      // The conditional binds more loosely than ||, so dash positions need "-" and the others need
      // a hex digit that is not upper case.
      if (dash ? u[i] != '-' : !std::isxdigit(static_cast<unsigned char>(u[i])) || std::isupper(u[i]))
        return false;
    }
    return true;
  };
  EXPECT_TRUE(isUuid4(id)) << id;
  EXPECT_TRUE(isUuid4(ad)) << ad;
  EXPECT_NE(id, ad);
  EXPECT_EQ(d.deviceUniqueIdentifier(), id);
  EXPECT_EQ(w.prefs().GetString(DeviceInfo::kDeviceIdKey, ""), id);
  DesktopDeviceInfo again(w);  // a later start reads the stored ones
  EXPECT_EQ(again.deviceUniqueIdentifier(), id);
  EXPECT_EQ(again.advertisingIdentifier(), ad);
}

TEST(DeviceInfoBasics, VersionAndScreen) {
  World w;
  w.screen() = {1280, 720, 96};
  FakeDeviceInfo d(w);
  EXPECT_FALSE(d.version().empty());
  EXPECT_EQ(d.version(), DeviceInfo::AppVersion());
  EXPECT_EQ(d.screenWidth(), 1280);
  EXPECT_EQ(d.screenHeight(), 720);
  EXPECT_FLOAT_EQ(d.dpi(), 96);
}

TEST(WallClockTest, AdvancesPinsAndResetsWithANewWorld) {
  World w;
  const auto before = WallClock::NowUtc();
  WallClock::Advance(3600);
  // Real time also passes between the two readings, so the difference is at least an hour, not
  // exactly one.
  EXPECT_GE(WallClock::NowUtc() - before, std::chrono::hours(1));
  WallClock::Pin(WallClock::FromUnixSeconds(1000));
  EXPECT_EQ(WallClock::NowUnixSeconds(), 1000);
  WallClock::Advance(16 * 3600);
  EXPECT_EQ(WallClock::NowUnixSeconds(), 1000 + 16 * 3600);
  // Building a World clears both pin and shift. Had they stayed, the clock would read 58,600.
  World fresh;
  EXPECT_GT(WallClock::NowUnixSeconds(), 1'600'000'000);
}

TEST(WallClockTest, JumpsBeyondACenturyStopThereAndNonNumbersAreIgnored) {
  World w;
  WallClock::Pin(WallClock::FromUnixSeconds(1'700'000'000));
  // Infinity is ignored like NaN, not cut down to the limit.
  WallClock::Advance(INFINITY);
  WallClock::Advance(NAN);
  EXPECT_EQ(WallClock::NowUnixSeconds(), 1'700'000'000);
  // 100 years of 366 days are 36,600 days or 3,162,240,000 s. A billion hours is 3.6e12 s, so the
  // first jump already reaches the limit and the second adds nothing.
  constexpr std::int64_t kCentury = 100LL * 366 * 86400;
  WallClock::Advance(1e9 * 3600);  // a billion hours
  WallClock::Advance(1e9 * 3600);
  EXPECT_EQ(WallClock::NowUnixSeconds(), 1'700'000'000 + kCentury);
  WallClock::Advance(-1e18);
  // The limit counts from the pinned time, not from where the last jump ended.
  EXPECT_EQ(WallClock::NowUnixSeconds(), 1'700'000'000 - kCentury);
}

TEST(DesktopVibrationTest, AmplitudeMapsOntoMotorRange) {
  EXPECT_EQ(DesktopVibration::MotorStrength(0), 0);
  // The weakest request already gets 13107, a fifth of the full 65535; only 0 switches the motor
  // off.
  EXPECT_EQ(DesktopVibration::MotorStrength(1), 13107);
  EXPECT_EQ(DesktopVibration::MotorStrength(255), 65535);
  EXPECT_EQ(DesktopVibration::MotorStrength(999), 65535);
  EXPECT_LT(DesktopVibration::MotorStrength(100), DesktopVibration::MotorStrength(101));
  DesktopVibration v;  // SDL not running: a request is a no-op, not a crash
  v.Vibrate(20, 1);
  v.Cancel();
}

class DesktopNotificationsFile : public ::testing::Test {
 protected:
  DesktopNotificationsFile()
      : dir(fs::temp_directory_path() / ("torbakk_notes_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    // The corrupt-file test writes here before any DesktopNotifications exists, and an ofstream
    // does not create directories.
    fs::create_directories(dir);
  }
  ~DesktopNotificationsFile() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(DesktopNotificationsFile, ScheduleSurvivesARestartAndCancelIsKept) {
  const auto at = WallClock::FromUnixSeconds(2'000'000'000);
  {
    // Each block plays one run of the program: the object is gone before the next one reads the
    // file.
    DesktopNotifications n(dir.string());
    n.RegisterChannel("_notification_01", "Default Channel", NotificationImportance::High,
                      "Generic notifications");
    n.Schedule("_notification_01", "Title", "Text \"quoted\" ünïcode", "icon_1", at);
  }
  EXPECT_TRUE(fs::exists(dir / "notifications.json"));
  {
    DesktopNotifications n(dir.string());
    ASSERT_EQ(n.pending().size(), 1u);
    EXPECT_EQ(n.pending()[0].text, "Text \"quoted\" ünïcode");
    EXPECT_EQ(n.pending()[0].fireTimeUtc, 2'000'000'000);
    ASSERT_EQ(n.channels().size(), 1u);
    EXPECT_EQ(n.channels()[0].importance, NotificationImportance::High);
    n.CancelAll();
  }
  DesktopNotifications n(dir.string());
  EXPECT_TRUE(n.pending().empty());
}

TEST_F(DesktopNotificationsFile, CorruptScheduleStartsEmpty) {
  std::ofstream(dir / "notifications.json") << "{\"channels\": [ {\"id\": 3";
  DesktopNotifications n(dir.string());
  EXPECT_TRUE(n.pending().empty());
  n.Schedule("_x", "T", "t", "icon_1", WallClock::FromUnixSeconds(5'000'000'000));
  // The first object is still alive, so Schedule has to save at once and replace the broken file,
  // not wait for the destructor.
  DesktopNotifications reread(dir.string());
  EXPECT_EQ(reread.pending().size(), 1u);
}

TEST(DesktopNotificationsArgs, TitleAndTextAreNeverOptions) {
  ScheduledNotification n{"_a", "--help", "-rf; $(reboot)", "icon_1", 0};
  NotificationChannel c{"_a", "Default Channel", NotificationImportance::High, ""};
  auto args = DesktopNotifications::NotifySendArgs(n, &c);
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[0], "notify-send");
  // "--" ends the options, so a title such as "--help" is shown as text.
  EXPECT_EQ(args[args.size() - 3], "--");
  EXPECT_EQ(args[args.size() - 2], "--help");
  EXPECT_EQ(args.back(), "-rf; $(reboot)");
  EXPECT_NE(std::find(args.begin(), args.end(), "--icon=icon_1"), args.end());
  // An icon name with path parts or a space is left out altogether. The null channel must be
  // accepted too.
  n.smallIcon = "../../x y";
  args = DesktopNotifications::NotifySendArgs(n, nullptr);
  for (auto& a : args) EXPECT_EQ(a.find("--icon"), std::string::npos) << "unsafe icon name passed on";
}

TEST(ProcessLauncherTest, StartsAProgramFromAnArgumentVectorAndReportsMissingOnes) {
  std::string why;
  // A shell would run "exit 1" as a second command; as a single argument it means nothing to
  // "true".
  EXPECT_TRUE(ProcessLauncher::Launch({"true", "; exit 1"}, &why)) << why;
  EXPECT_FALSE(ProcessLauncher::Launch({"torbakk-no-such-program"}, &why));
  EXPECT_NE(why.find("torbakk-no-such-program"), std::string::npos);
  // An empty vector names no program and is refused.
  EXPECT_FALSE(ProcessLauncher::Launch({}, &why));
}

}  // namespace
