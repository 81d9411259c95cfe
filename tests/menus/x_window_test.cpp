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
#include <thread>
#include <vector>

#include "app/composition.h"
#include "core/game.h"
#include "headless_game.h"
#include "platform/render/camera.h"
#include "platform/store/key_value_store.h"
#include "progress/ulozene_polia.h"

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
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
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
// screen of the window's size, run headless.
// The stroke's pixels, and which of them is its bend.
size_t corner = 0;

std::vector<Vec2> solution_in_pixels(int width, int height) {
  game::reset_game_state();
  test::HeadlessGame::Options o;
  o.level = 1;
  o.width = width;
  o.height = height;
  test::HeadlessGame g(o);
  g.until_cat();
  g.seconds(1);
  const std::vector<Vec2> world{{-3.8f, 1.15f}, {-2.8f, 1.0f}, {4.2f, -3.45f}};
  std::vector<Vec2> px;
  Vec2 cur = world.front();
  px.push_back(g.world_to_screen(cur));
  for (size_t i = 1; i < world.size(); ++i) {
    float len = Vec2::distance(cur, world[i]);
    int steps = std::max(1, static_cast<int>(std::ceil(len / 0.2f)));
    Vec2 from = cur;
    for (int s = 1; s <= steps; ++s) px.push_back(g.world_to_screen(cur = Vec2::lerp(from, world[i], float(s) / steps)));
    if (i == 1) corner = px.size() - 1;
  }
  return px;
}

TEST(XWindow, PlayClickedAndLevelOneDrawnThroughTheXServerIsWon) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
    GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps installs both)";

  // A display number of our own: the first whose lock file is free.
  int n = 90 + getpid() % 500;
  while (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) ++n;
  const std::string display = ":" + std::to_string(n);
  Child xvfb({"/usr/bin/Xvfb", display, "-screen", "0", "1600x900x24", "-nolisten", "tcp"}, {});
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  if (!xvfb.started() || !wait_for([&] { return access(socket.c_str(), F_OK) == 0 || !xvfb.running(); }, 15s) ||
      !xvfb.running())
    GTEST_SKIP() << "Xvfb could not start on " << display;

  test::TempDir data;
  const auto log = data.path() / "mnau.log";
  // No advertising: a first run's consent prompt would take the clicks meant for the menu.
  Child game({MNAU_BINARY, "--no-ads", "--data-dir", (data.path() / "save").string()},
             {"DISPLAY=" + display, "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"}, log.string());
  ASSERT_TRUE(game.started());
  const std::string x = "DISPLAY=" + display + " xdotool ";
  std::string window;
  ASSERT_TRUE(wait_for([&] {
    window = run(x + "search --name '^Mnau$' 2>/dev/null | head -1");
    while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    return !window.empty() || !game.running();
  }, 30s) && !window.empty()) << "no game window; its log:\n" << read_file(log);

  // The window's own size (a window manager or a small screen may change it).
  int width = 0, height = 0;
  {
    std::string geo = run(x + "getwindowgeometry " + window);
    size_t at = geo.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geo;
    ASSERT_EQ(std::sscanf(geo.c_str() + at, "Geometry: %dx%d", &width, &height), 2) << geo;
  }
  const std::vector<Vec2> stroke = solution_in_pixels(width, height);

  // A first run writes the store when the game scene first opens; the start-up scene has
  // shown for 2 s by then, and the menu is in well within the next seconds (game time
  // runs with the wall clock even when frames are slow).
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(data.path() / "save" / platform::kStoreFileName); }, 60s))
      << read_file(log);
  std::this_thread::sleep_for(5s);
  const float s = std::min(width / 1920.0f, height / 1080.0f);
  const int play_x = width / 2, play_y = static_cast<int>(height / 2 + 249 * s);
  run(x + "mousemove --window " + window + " " + std::to_string(play_x) + " " + std::to_string(play_y) +
      " sleep 0.2 click 1");
  std::this_thread::sleep_for(6s);  // the fresh scene places the cat and frames the level

  std::string draw = x;
  auto at = [&](Vec2 p) {
    return "mousemove --window " + window + " " + std::to_string(std::lround(p.x)) + " " +
           std::to_string(std::lround(p.y)) + " ";
  };
  // Slow enough that a busy machine's slow frames still see every bend of the stroke.
  draw += at(stroke.front()) + "sleep 0.3 mousedown 1 sleep 0.3 ";
  for (size_t i = 1; i < stroke.size(); ++i) draw += at(stroke[i]) + (i == corner ? "sleep 0.4 " : "sleep 0.05 ");
  draw += "sleep 0.4 mouseup 1";
  run(draw);

  const bool won = wait_for([&] { return read_file(log).find("hviezda1_ziskana") != std::string::npos; }, 60s);
  std::this_thread::sleep_for(500ms);
  game.stop();
  ASSERT_TRUE(won) << "no win was evaluated; the game's log:\n" << read_file(log);
  platform::KeyValueStore disk(data.path() / "save" / platform::kStoreFileName);
  EXPECT_EQ(disk.get_int("levelka"), 2) << read_file(log);
  auto scores = game::ulozene_polia::nacitaj_int_pole(disk, "pole_score");
  ASSERT_FALSE(scores.empty());
  EXPECT_GT(scores[0], 0) << "level 1 has a score";
}

}  // namespace
