// The game as a player has it: the release binary in a real X window (a private Xvfb
// server), Play clicked through the X server, level 1's solution drawn with the X
// pointer, and the win read back from the store file.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "app/composition.h"
#include "core/game.h"
#include "headless_game.h"
#include "platform/render/camera.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/rect_transform.h"
#include "progress/ulozene_polia.h"

#ifdef MNAU_TEST_XLIB
#include <X11/Xlib.h>
#endif

extern char** environ;

using namespace mnau;
using namespace std::chrono_literals;
using platform::Vec2;

namespace {


// A child process with extra environment variables; killed (and reaped) at the end.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> env_extra, const std::string& output = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (auto& e : env_extra) env.push_back(e);
    std::vector<char*> a, v;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) v.push_back(s.data());
    v.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string out = output.empty() ? "/dev/null" : output;
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawnp(&pid_, a[0], &fa, nullptr, a.data(), v.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Child() { stop(SIGKILL); }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = status;
      return false;
    }
    return true;
  }
  // Asks it to end (SDL turns SIGTERM into a quit) and waits up to `wait`.
  void stop(int sig = SIGTERM, std::chrono::milliseconds wait = 10s) {
    if (pid_ <= 0) return;
    kill(pid_, sig);
    auto until = std::chrono::steady_clock::now() + wait;
    while (running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;

 public:
  // The exit code once it has ended by itself (running() said false), else -1.
  int exit_code() const { return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
};

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 256> buf{};
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    pclose(p);
  }
  return out;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

template <class F>
bool wait_for(F&& ready, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return ready();
}

// Level 1's solution in window pixels: the same level framed by the same camera on a
// screen of the window's size, run headless; and where the result screen's restart
// button stands once that solution has won.
const std::vector<Vec2> kLevelOneSolution{{-3.8f, 1.15f}, {-2.8f, 1.0f}, {4.2f, -3.45f}};

struct LevelOnePixels {
  std::vector<Vec2> stroke;
  size_t corner = 0;  // the stroke's bend
  Vec2 restart;
};

LevelOnePixels level_one_in_pixels(int width, int height) {
  game::reset_game_state();
  test::HeadlessGame::Options o;
  o.level = 1;
  o.width = width;
  o.height = height;
  o.no_ads = true;
  test::HeadlessGame g(o);
  g.until_cat();
  g.seconds(1);
  LevelOnePixels out;
  Vec2 cur = kLevelOneSolution.front();
  out.stroke.push_back(g.world_to_screen(cur));
  for (size_t i = 1; i < kLevelOneSolution.size(); ++i) {
    float len = Vec2::distance(cur, kLevelOneSolution[i]);
    int steps = std::max(1, static_cast<int>(std::ceil(len / 0.2f)));
    Vec2 from = cur;
    for (int s = 1; s <= steps; ++s)
      out.stroke.push_back(g.world_to_screen(cur = Vec2::lerp(from, kLevelOneSolution[i], float(s) / steps)));
    if (i == 1) out.corner = out.stroke.size() - 1;
  }
  g.drag(kLevelOneSolution);
  g.seconds(8);
  auto* rect = g.get("Canvas/well_done/buttons/restart_btn").get_component<platform::RectTransform>();
  if (rect) out.restart = rect->local_to_screen(rect->rect().center());
  return out;
}

// The game in a window of a private Xvfb server, with its log and store in a temp folder.
struct WindowedGame {
  test::TempDir data;
  std::filesystem::path log = data.path() / "mnau.log";
  std::unique_ptr<Child> xvfb, game;
  std::string display;  // ":N"
  std::string x;        // "DISPLAY=:N xdotool "
  std::string window;
  int width = 0, height = 0;

  std::string log_text() const { return read_file(log); }
  long resident_kb() const {
    std::ifstream statm("/proc/" + std::to_string(game->pid()) + "/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
  }
  void click(Vec2 p) {
    run(x + "mousemove --window " + window + " " + std::to_string(std::lround(p.x)) + " " +
        std::to_string(std::lround(p.y)) + " sleep 0.2 click 1");
  }
  // Slow enough that a busy machine's slow frames still see every bend of the stroke.
  void draw(const LevelOnePixels& px) {
    auto at = [&](Vec2 p) {
      return "mousemove --window " + window + " " + std::to_string(std::lround(p.x)) + " " +
             std::to_string(std::lround(p.y)) + " ";
    };
    std::string cmd = x + at(px.stroke.front()) + "sleep 0.3 mousedown 1 sleep 0.3 ";
    for (size_t i = 1; i < px.stroke.size(); ++i) cmd += at(px.stroke[i]) + (i == px.corner ? "sleep 0.4 " : "sleep 0.05 ");
    run(cmd + "sleep 0.4 mouseup 1");
  }
};

// Starts Xvfb and the game (extra arguments after the data folder); skips the test when
// Xvfb or xdotool is missing or the server cannot start.
void open_window(WindowedGame& w, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
    GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps installs both)";
  // A display number of our own: the first whose lock file is free.
  int n = 90 + getpid() % 500;
  while (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) ++n;
  const std::string display = ":" + std::to_string(n);
  w.xvfb = std::make_unique<Child>(
      std::vector<std::string>{"/usr/bin/Xvfb", display, "-screen", "0", "1600x900x24", "-nolisten", "tcp"},
      std::vector<std::string>{});
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  if (!w.xvfb->started() ||
      !wait_for([&] { return access(socket.c_str(), F_OK) == 0 || !w.xvfb->running(); }, 15s) ||
      !w.xvfb->running())
    GTEST_SKIP() << "Xvfb could not start on " << display;

  std::vector<std::string> argv{MNAU_BINARY, "--data-dir", (w.data.path() / "save").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> game_env{"DISPLAY=" + display, "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"};
  game_env.insert(game_env.end(), env.begin(), env.end());
  w.game = std::make_unique<Child>(argv, game_env, w.log.string());
  w.display = display;
  ASSERT_TRUE(w.game->started());
  w.x = "DISPLAY=" + display + " xdotool ";
  ASSERT_TRUE(wait_for([&] {
    w.window = run(w.x + "search --name '^Mnau$' 2>/dev/null | head -1");
    while (!w.window.empty() && (w.window.back() == '\n' || w.window.back() == ' ')) w.window.pop_back();
    return !w.window.empty() || !w.game->running();
  }, 30s) && !w.window.empty()) << "no game window; its log:\n" << w.log_text();

  // The window's own size (a window manager or a small screen may change it).
  std::string geo = run(w.x + "getwindowgeometry " + w.window);
  size_t at = geo.find("Geometry: ");
  ASSERT_NE(at, std::string::npos) << geo;
  ASSERT_EQ(std::sscanf(geo.c_str() + at, "Geometry: %dx%d", &w.width, &w.height), 2) << geo;
  // A first run writes the store when the game scene first opens.
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(w.data.path() / "save" / platform::kStoreFileName); }, 60s))
      << w.log_text();
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(XWindow, PlayClickedAndLevelOneDrawnThroughTheXServerIsWon) {
  WindowedGame w;
  // No advertising: a first run's consent prompt would take the clicks meant for the menu.
  open_window(w, {"--no-ads"});
  if (IsSkipped() || HasFatalFailure()) return;
  const LevelOnePixels px = level_one_in_pixels(w.width, w.height);

  // The start-up scene has shown for 2 s by then, and the menu is in well within the
  // next seconds (game time runs with the wall clock even when frames are slow).
  std::this_thread::sleep_for(5s);
  const float s = std::min(w.width / 1920.0f, w.height / 1080.0f);
  w.click({w.width / 2.0f, w.height / 2 + 249 * s});
  std::this_thread::sleep_for(6s);  // the fresh scene places the cat and frames the level
  w.draw(px);

  const bool won = wait_for([&] { return w.log_text().find("hviezda1_ziskana") != std::string::npos; }, 60s);
  std::this_thread::sleep_for(500ms);
  w.game->stop();
  ASSERT_TRUE(won) << "no win was evaluated; the game's log:\n" << w.log_text();
  platform::KeyValueStore disk(w.data.path() / "save" / platform::kStoreFileName);
  EXPECT_EQ(disk.get_int("levelka"), 2) << w.log_text();
  auto scores = game::ulozene_polia::nacitaj_int_pole(disk, "pole_score");
  ASSERT_FALSE(scores.empty());
  EXPECT_GT(scores[0], 0) << "level 1 has a score";
}

#ifdef MNAU_TEST_XLIB
// What a window manager sends when the player clicks the window's close button.
void ask_to_close(const std::string& display, const std::string& window) {
  Display* d = XOpenDisplay(display.c_str());
  ASSERT_NE(d, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::stoul(window);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XCloseDisplay(d);
}

// The start-up scene is painted before OpenGL is up, OpenGL then draws in that very
// window (never a second one), and the close button still ends the game.
TEST(XWindow, TheFirstFrameComesBeforeOpenGlInTheOneWindowThatCloses) {
  WindowedGame w;
  open_window(w, {"--no-ads"}, {"MNAU_TRACE_START=1", "MNAU_TRACE_PRESENTS=1"});
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(wait_for([&] { return w.log_text().find("start: OpenGL") != std::string::npos; }, 30s)) << w.log_text();
  const std::string log = w.log_text();
  const size_t painted = log.find("present: first frame of scene 'preloader'");
  const size_t gl = log.find("start: OpenGL");
  ASSERT_NE(painted, std::string::npos) << log;
  ASSERT_NE(gl, std::string::npos) << log;
  EXPECT_LT(painted, gl) << "the first frame waited for OpenGL:\n" << log;
  std::string windows = run(w.x + "search --name '^Mnau$' 2>/dev/null");
  EXPECT_EQ(windows, w.window + "\n") << "the game window was replaced or doubled";

  ask_to_close(w.display, w.window);
  EXPECT_TRUE(wait_for([&] { return !w.game->running(); }, 20s)) << "the close button did not end the game";
  EXPECT_EQ(w.game->exit_code(), 0) << w.log_text();
}
#endif

// A long session in a real window: level 1 won, then restarted from the result screen,
// over and over for MNAU_WINDOW_SOAK_MINUTES minutes (the test is skipped without it).
// The resident memory after the tenth win and after the last stay within 5 MB.
TEST(XWindow, WinAndRestartCyclesKeepResidentMemoryFlat) {
  const char* minutes_text = std::getenv("MNAU_WINDOW_SOAK_MINUTES");
  if (!minutes_text) GTEST_SKIP() << "a long run: set MNAU_WINDOW_SOAK_MINUTES";
  const double minutes = std::atof(minutes_text);
  WindowedGame w;
  open_window(w, {"--no-ads", "--level", "1"});
  if (IsSkipped() || HasFatalFailure()) return;
  const LevelOnePixels px = level_one_in_pixels(w.width, w.height);
  std::this_thread::sleep_for(6s);

  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::ratio<60>>(minutes);
  int wins = 0;
  long at_tenth = 0, last = 0;
  while (std::chrono::steady_clock::now() < end) {
    w.draw(px);
    ASSERT_TRUE(wait_for([&] { return count_of(w.log_text(), "hviezda1_ziskana") > wins; }, 60s))
        << "win " << wins + 1 << " was not evaluated; the game's log:\n" << w.log_text();
    ++wins;
    std::this_thread::sleep_for(5s);  // the result screen's buttons come in
    const int restarts = count_of(w.log_text(), "trvanie_prechodu");
    w.click(px.restart);
    ASSERT_TRUE(wait_for([&] { return count_of(w.log_text(), "trvanie_prechodu") > restarts; }, 60s))
        << "restart " << wins << " did not start the level again";
    std::this_thread::sleep_for(4s);  // the fresh scene places the cat
    last = w.resident_kb();
    if (wins == 10) at_tenth = last;
    if (wins % 10 == 0) std::printf("window soak: win %d, RSS %.1f MB\n", wins, last / 1024.0);
  }
  w.game->stop();
  RecordProperty("wins", wins);
  RecordProperty("rss_at_win_10_kb", static_cast<int>(at_tenth));
  RecordProperty("rss_at_end_kb", static_cast<int>(last));
  std::printf("window soak: %d wins in %.1f min; RSS %.1f MB at win 10, %.1f MB at the end\n", wins, minutes,
              at_tenth / 1024.0, last / 1024.0);
  ASSERT_GE(wins, 10) << "too few cycles to compare";
  EXPECT_LE(last - at_tenth, 5 * 1024) << "resident memory grew from win 10 to the end";
}

}  // namespace
