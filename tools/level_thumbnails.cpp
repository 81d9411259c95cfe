// Renders the level select's thumbnails of one layout: its three levels (one, two and
// three food items) as PNG files named by the level number (007.png, 207.png, 407.png).
// Each level is started in the real game scene, headless, so the picture is what the
// player sees when it opens: the layout framed by its corner markers, the food of its
// block with its pictures. The cat and the interface are left out. Run at build time.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/host.h"
#include "core/game.h"
#include "core/level_numbers.h"
#include "app/composition.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"

using namespace mnau;
namespace fs = std::filesystem;

namespace {

// A data folder of its own, so the build never touches a player's progress.
struct ScratchDir {
  fs::path path;
  ScratchDir() {
    std::string t = (fs::temp_directory_path() / "mnau-thumbnails-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("cannot create a scratch folder");
    path = t;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Only the level: no cat, no interface canvases.
void leave_the_level_alone(platform::Engine& engine) {
  for (platform::Canvas* c : platform::Canvas::root_canvases(&engine)) c->node().set_active(false);
  if (platform::Node* m = game::_game::macka.get()) m->set_active(false);
  if (platform::Node* k = game::_game::kruh.get()) k->set_active(false);
}

void render_level(app::Host& host, int level, const fs::path& file) {
  game::start_at_level(level);
  host.engine().scenes().load_now(game::kGameScene);
  for (int i = 0; i < 240 && !game::_game::macka; ++i) host.frame(platform::Time::kFixedStep);
  if (!game::_game::macka) throw std::runtime_error("level " + std::to_string(level) + " placed no cat");
  // The cat's first frame picks the food of the block and its pictures.
  host.frame(platform::Time::kFixedStep);
  leave_the_level_alone(host.engine());
  // Written beside the target and moved over it, so a reader never sees half a file
  // (and two builds of the tree, release and asan, never write the same one).
  fs::path partial = file;
  partial += ".partial" + std::to_string(getpid());
  host.renderer()->request_screenshot(partial);
  host.frame(platform::Time::kFixedStep);
  if (host.renderer()->last_screenshot() != partial) throw std::runtime_error("could not write " + partial.string());
  fs::rename(partial, file);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Renders the level select's thumbnails of one layout's three levels"};
  std::string assets = MNAU_DEFAULT_ASSETS, out;
  int layout = 0, width = 256, height = 144;
  cli.add_option("--assets", assets, "The assets folder");
  cli.add_option("--out", out, "Folder of the PNG files")->required();
  cli.add_option("--layout", layout, "Layout number, 1-200")->required()->check(CLI::Range(1, game::kLayoutCount));
  cli.add_option("--width", width, "Thumbnail width in pixels (the size it is drawn at)");
  cli.add_option("--height", height, "Thumbnail height in pixels");
  CLI11_PARSE(cli, argc, argv);

  try {
    fs::create_directories(out);
    ScratchDir data;
    app::HostOptions o;
    o.headless = true;
    o.render_headless = true;
    o.assets_dir = assets;
    o.data_dir = data.path;
    o.screen_width = width;
    o.screen_height = height;
    app::Host host(o);
    // The developer log of the level start is noise in a build.
    platform::log::set_sink([](platform::LogLevel l, std::string_view m) {
      if (l == platform::LogLevel::error) std::fprintf(stderr, "%.*s\n", static_cast<int>(m.size()), m.data());
    });
    for (int block = 0; block < game::kBlockCount; ++block) {
      const int level = layout + game::kLayoutCount * block;
      render_level(host, level, fs::path(out) / (game::zero_padded(level, 3) + ".png"));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "level_thumbnails: layout %d: %s\n", layout, e.what());
    return 1;
  }
  return 0;
}
