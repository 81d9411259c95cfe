/*
 * Exercises the clock and the host services a game relies on: its settings, links, quitting and
 * the screen saver. The clock tests need no engine and compare times as milliseconds or calendar
 * fields. The service tests share a fixture that gives each its own asset directory and catches
 * log lines; where settings matter, settings.json is written before the value is first asked for.
 * The tests that start SDL keep their Engine in an inner block, so that it is destroyed before SDL
 * shuts down.
 */
#include "platform/services/app_services.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

#include "platform/engine/content_error.h"
#include "platform/engine/log.h"
#include "platform/resources/resources.h"

namespace mnau::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::milliseconds;

// Left-out time fields are zero, so at(2026, 1, 1) is midnight. Nothing is checked here, which
// lets the tests build impossible dates for set_fixed() to refuse.
LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return LocalDateTime{y, mo, d, h, mi, s, ms};
}

TEST(ClockTest, CalendarFieldsOfALocalTime) {
  // Days of the year count from 1 and weekdays from Sunday as 0: 1 January 2026, a Thursday, gives
  // 1 and 4. In a leap year 1 March is day 31 + 29 + 1 = 61, and 01:02:03.004 is 3,600,000 +
  // 120,000 + 3,000 + 4 = 3,723,004 ms.
  struct {
    LocalDateTime t;
    int day_of_year, weekday, ms_of_day;
  } cases[] = {
      {at(2026, 1, 1), 1, 4, 0},
      {at(2024, 12, 31, 23, 59, 59, 999), 366, 2, 86'399'999},
      {at(2025, 12, 31, 12), 365, 3, 43'200'000},
      {at(2024, 3, 1, 1, 2, 3, 4), 61, 5, 3'723'004},
      {at(2026, 12, 23, 8, 26, 34, 120), 357, 3, 30'394'120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t.to_string());
    EXPECT_EQ(c.t.day_of_year(), c.day_of_year);
    EXPECT_EQ(c.t.weekday(), c.weekday);
    EXPECT_EQ(c.t.millisecond_of_day(), c.ms_of_day);
  }
  EXPECT_EQ(at(2026, 12, 23, 8, 26, 34, 120).to_string(), "2026-12-23 08:26:34.120");
}

TEST(ClockTest, AFixedClockMovesOnlyWhenAdvanced) {
  Clock clock;
  clock.set_fixed(at(2025, 12, 31, 23, 59, 59, 500));
  EXPECT_EQ(clock.now(), at(2025, 12, 31, 23, 59, 59, 500));
  EXPECT_EQ(clock.now(), clock.now());
  clock.advance(milliseconds(600));  // over midnight and the year's end
  EXPECT_EQ(clock.now(), at(2026, 1, 1, 0, 0, 0, 100));
  EXPECT_EQ(clock.now().day_of_year(), 1);
  // 59 days are the 31 of January and the 28 of February, so 1 January becomes 1 March with the
  // time of day kept.
  clock.advance(hours(24 * 59));
  EXPECT_EQ(clock.now(), at(2026, 3, 1, 0, 0, 0, 100));  // 2026 has no 29 February

  // Each value is just past its range: 29 February outside a leap year, the 31st of a 30-day
  // month, hour 24, month 13, second 60, millisecond 1000.
  for (const LocalDateTime& bad : {at(2025, 2, 29), at(2026, 4, 31), at(2026, 1, 1, 24), at(2026, 13, 1),
                                   at(2026, 1, 1, 0, 0, 60), at(2026, 1, 1, 0, 0, 0, 1000)}) {
    EXPECT_THROW(clock.set_fixed(bad), std::invalid_argument) << bad.to_string();
  }
}

TEST(ClockTest, TheSystemClockIsTheLocalTimeAndCanBeShifted) {
  Clock clock;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalDateTime now = clock.now();
  // std::tm counts years from 1900 and months from 0, and its seconds may reach 60 for a leap
  // second, which a LocalDateTime may not hold.
  auto expected = Clock::to_local_time(
      at(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)));
  auto diff = Clock::to_local_time(now) - expected;
  // std::time() drops the fraction of a second and the clock is read a moment later, so the two
  // differ by up to a second or slightly more.
  EXPECT_LT(std::abs(diff.count()), 2000) << now.to_string();
  EXPECT_FALSE(clock.fixed());

  // On a running clock advance() adds a shift and time goes on from there; use_system_time() takes
  // the shift away again.
  clock.advance(hours(24));
  auto shifted = Clock::to_local_time(clock.now()) - Clock::to_local_time(now);
  EXPECT_NEAR(static_cast<double>(shifted.count()), 86'400'000.0, 2000.0);
  clock.use_system_time();
  EXPECT_LT(std::abs((Clock::to_local_time(clock.now()) - expected).count()), 2000);
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter separates tests within one process, the process id separates processes.
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("mnau-services-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir_);
    // The sink captures this, so TearDown() must put the old one back before the fixture is
    // destroyed.
    old_sink_ = log::set_sink([this](LogLevel l, std::string_view m) {
      lines_.push_back({l, std::string(m)});
    });
  }
  void TearDown() override {
    log::set_sink(old_sink_);
    fs::remove_all(dir_);
  }
  EngineConfig config(bool headless = true) const {
    EngineConfig c;
    c.assets_dir = dir_;
    c.headless = headless;
    return c;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before an
  // engine reads it.
  void write_settings(const std::string& json) { std::ofstream(dir_ / "settings.json") << json; }

  fs::path dir_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
  log::Sink old_sink_;
};

TEST_F(ServicesTest, TheIdentifierAndTheAdKeyComeFromTheSettings) {
  write_settings(R"({"app_id": "sk.example.test", "ad_app_key": "0123456789abcdef"})");
  Engine e(config());
  AppServices& s = install_services(e);
  EXPECT_EQ(&AppServices::of(e), &s);
  EXPECT_EQ(s.application_id(), "sk.example.test");
  EXPECT_EQ(s.ad_app_key(), "0123456789abcdef");

  // With the resources module installed, its settings are the ones read.
  Engine e2(config());
  Resources& r = e2.add_module(std::make_unique<Resources>(dir_));
  // Loads the settings before the file is overwritten. Services that read the file themselves
  // would then return "changed on disk".
  r.settings();
  write_settings(R"({"app_id": "changed on disk"})");
  EXPECT_EQ(AppServices::of(e2).application_id(), "sk.example.test");

  // The game's own settings carry both.
  EngineConfig game;
  game.assets_dir = MNAU_TEST_ASSETS;
  Engine e3(game);
  EXPECT_FALSE(AppServices::of(e3).application_id().empty());
  EXPECT_FALSE(AppServices::of(e3).ad_app_key().empty());
}

TEST_F(ServicesTest, AMissingOrEmptySettingNamesTheFileAndTheKey) {
  struct {
    const char* json;
    const char* key;
  } cases[] = {{R"({"app_id": "sk.x"})", "ad_app_key"},
               {R"({"app_id": "", "ad_app_key": "k"})", "app_id"},
               {R"({"app_id": 12, "ad_app_key": "k"})", "app_id"}};
  for (const auto& c : cases) {
    write_settings(c.json);
    Engine e(config());
    // Outside the try block: getting the services must not fail on bad settings, only asking for
    // the value does.
    AppServices& s = AppServices::of(e);
    try {
      std::string(c.key) == "app_id" ? s.application_id() : s.ad_app_key();
      ADD_FAILURE() << c.json;
    } catch (const ContentError& err) {
      EXPECT_EQ(err.file(), "settings.json");
      EXPECT_EQ(err.field(), c.key);
    }
  }
}

TEST_F(ServicesTest, TheHeadlessHostLogsLinksInsteadOfOpeningThem) {
  Engine e(config());
  AppServices& s = AppServices::of(e);
  EXPECT_TRUE(s.open_link("market://details?id=sk.mnau.game"));
  EXPECT_EQ(s.last_link(), "market://details?id=sk.mnau.game");
  // Exactly one line, so starting the engine and its services must log nothing of its own.
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].second.find("market://details?id=sk.mnau.game"), std::string::npos);

  // In turn: empty, no scheme, a space inside, an empty scheme, a scheme starting with a digit,
  // and nothing after the colon.
  for (const char* bad : {"", "details?id=x", "market://details?id=a b", ":x", "1http://x", "mailto:"}) {
    EXPECT_FALSE(s.open_link(bad)) << bad;
  }
  // Refused links are not recorded; only the first one counts.
  EXPECT_EQ(s.opened_links().size(), 1u);
  EXPECT_EQ(AppServices::desktop_link("market://details?id=sk.mnau.game"),
            "https://play.google.com/store/apps/details?id=sk.mnau.game");
  EXPECT_EQ(AppServices::desktop_link("https://example.org/a"), "https://example.org/a");
}

TEST_F(ServicesTest, QuitReachesTheEngineLoop) {
  {
    // No SDL event queue: the request is at the input at once.
    Engine e(config());
    AppServices::of(e).quit();
    EXPECT_TRUE(e.input().quit_requested());
  }
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    Engine e(config());
    AppServices& s = AppServices::of(e);
    // A frame before the request shows that the queue holds no quit event that would make the
    // later check pass by itself.
    e.frame(1.0 / 60);
    EXPECT_FALSE(e.input().quit_requested());
    s.quit();
    // The service knows of the request at once, while the input learns of it only when the next
    // frame reads the queue.
    EXPECT_TRUE(s.quit_requested());
    e.frame(1.0 / 60);  // through the event queue, as a window's close button
    EXPECT_TRUE(e.input().quit_requested());
  }
  SDL_Quit();
}

TEST_F(ServicesTest, KeepingTheScreenAwakeTurnsTheScreenSaverOff) {
  // SDL reads the hint when the video subsystem starts, so it has to be set first; the dummy
  // driver needs no display.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    Engine e(config());
    AppServices& s = AppServices::of(e);
    // SDL keeps the screen saver off by default, so it is allowed first; otherwise the last check
    // would pass without the call doing anything.
    s.keep_screen_awake(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    s.keep_screen_awake(true);
    EXPECT_TRUE(s.screen_kept_awake());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace mnau::platform
