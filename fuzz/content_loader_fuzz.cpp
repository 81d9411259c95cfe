// Content files through the resources layer, read as a level, prefab or scene file (a
// document with "objects" is a scene): a bad file is a ContentError naming the file,
// never a crash, a hang, a sanitizer report or any other exception. What builds is also
// copied, as the game copies every level and prefab it places.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/host.h"
#include "fuzz_input.h"
#include "platform/engine/content_error.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/resources/resources.h"

using namespace mnau;
using namespace mnau::platform;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFile = "scenes/fuzz.json";

// The real game's engine and content, plus an assets folder of links to the real one
// with a scenes/ folder of its own, where each input is written as a scene file.
struct Game {
  Game() {
    fuzz::quiet_log();
    app::HostOptions o;
    o.headless = true;
    o.no_ads = true;
    host = std::make_unique<app::Host>(o);
    char name[] = "/tmp/mnau-fuzz-assets-XXXXXX";
    if (!mkdtemp(name)) fuzz::fail("cannot make a temporary assets folder");
    overlay = name;
    for (const fs::directory_entry& e : fs::directory_iterator(o.assets_dir))
      if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), overlay / e.path().filename());
    fs::create_directory(overlay / "scenes");
    resources = std::make_unique<Resources>(overlay);
  }
  ~Game() {
    std::error_code ec;
    fs::remove_all(overlay, ec);  // the links only, never what they point to
  }

  std::unique_ptr<app::Host> host;
  fs::path overlay;
  std::unique_ptr<Resources> resources;
};

Game& game() {
  static Game g;
  return g;
}

void load(Game& g, const std::string& text) {
  Json j = g.resources->parse(text, kFile);
  if (j.is_object() && j.contains("objects")) {
    std::ofstream(g.overlay / kFile, std::ios::binary) << text;
    std::unique_ptr<Scene> scene = g.resources->build_scene(g.host->engine(), "fuzz");
    return;
  }
  std::unique_ptr<Node> tree = g.resources->build_tree(j, kFile);
  Node holder("copies");
  instantiate(*tree, &holder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& g = game();
  try {
    load(g, std::string(fuzz::as_text(data, size)));
  } catch (const ContentError& e) {
    if (e.file().empty()) fuzz::fail("a content error that names no file");
  }
  return 0;
}
