// fuzz_seeds OUT: writes the seed corpus of every fuzz target into OUT/<target>/ from
// the real content: the assets' JSON files, the rich texts they hold, the stored
// solutions as --draw and --tap arguments, and the saved arrays of real stores (a first
// run's and one after a won level, both played here through the real game).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "app/host.h"
#include "platform/engine/fields.h"
#include "platform/resources/content_json.h"
#include "platform/store/key_value_store.h"
#include "progress/progress.h"

using namespace mnau;
namespace fs = std::filesystem;

namespace {

class Corpus {
 public:
  Corpus(const fs::path& dir) : dir_(dir) { fs::create_directories(dir_); }
  void add(const std::string& input) {
    if (!seen_.insert(input).second) return;
    std::ofstream(dir_ / ("seed" + std::to_string(seen_.size())), std::ios::binary) << input;
  }
  size_t size() const { return seen_.size(); }

 private:
  fs::path dir_;
  std::set<std::string> seen_;
};

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void strings_with_tags(const platform::Json& j, Corpus& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Two option bytes: rich text on, the icon sheet's size unknown; base size 36.
    if (s.find('<') != std::string::npos) out.add(std::string("\x01\x23", 2) + s);
  }
  if (j.is_structured())
    for (const auto& v : j) strings_with_tags(v, out);
}

void content(const fs::path& assets, Corpus& loader, Corpus& rich) {
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(assets)) {
    if (e.path().extension() != ".json") continue;
    std::string text = read(e.path());
    loader.add(text);
    strings_with_tags(platform::parse_content_json(text, e.path().string()), rich);
  }
  for (const char* s : {"<size=70%><sprite=4>120</size>", "<color=orange>odistujem macku</color>",
                        "<color=#ffcc0080><b>a</b><i>b</i></color><br>c\nd", "<sprite=7>12/1800<sprite=0>",
                        "<size=+10>x</size><size=1.5em>y</size><#f0a>z</color>"})
    rich.add(std::string("\x01\x23", 2) + s);
}

std::string point(platform::Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g,%g", p.x, p.y);
  return buf;
}

void strokes(const fs::path& solutions, Corpus& out) {
  for (int level = 1; level <= 200; ++level)
    for (const app::Stroke& s : app::load_solution(level, solutions)) {
      std::string text;
      for (platform::Vec2 p : s) text += (text.empty() ? "" : ";") + point(p);
      out.add(text);
      out.add(point(s.front()));
    }
}

// The two arrays as a store holds them after this run of the game.
void saved_arrays(const fs::path& data_dir, std::optional<int> level, Corpus& out) {
  {
    app::HostOptions o;
    o.headless = true;
    o.no_ads = true;
    o.data_dir = data_dir;
    o.level = level;
    o.seconds = level ? 60 : 3;
    app::Host host(o);
    if (level) {
      app::Autoplay::Options a;
      a.level = *level;
      a.solution = true;
      a.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
      app::run_autoplay(host, a);
    } else {
      host.run();
    }
  }
  platform::KeyValueStore store(data_dir / platform::kStoreFileName);
  for (const char* key : {game::kluc::pole_score, game::kluc::pole_hviezdy}) out.add(store.get_string(key));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
    return 2;
  }
  fs::path out = argv[1];
  Corpus loader(out / "content_loader"), rich(out / "rich_text"), stroke(out / "stroke"),
      arrays(out / "saved_arrays");
  content(MNAU_DEFAULT_ASSETS, loader, rich);
  strokes(MNAU_DEFAULT_SOLUTIONS, stroke);
  // Known encodings: two scores, a negative one, two star strings, an empty array.
  for (const char* s : {"AQEAAAAAAQAA", "Af////8=", "AwMD|100000", "Aw==|"}) arrays.add(s);
  fs::path data = out / "stores";
  fs::remove_all(data);
  saved_arrays(data / "first_run", std::nullopt, arrays);
  saved_arrays(data / "won", 1, arrays);
  fs::remove_all(data);
  std::printf("seeds: content_loader %zu, rich_text %zu, stroke %zu, saved_arrays %zu\n", loader.size(), rich.size(),
              stroke.size(), arrays.size());
  return 0;
}
