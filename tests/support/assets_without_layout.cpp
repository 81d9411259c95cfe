#include "assets_without_layout.h"

#include <cstdio>
#include <algorithm>
#include <set>
#include <string>

namespace mnau::test {
namespace {

namespace fs = std::filesystem;

std::string numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// Links every entry of `from` into `to`; the folders on the way to a left-out file are
// made, not linked, so that the file can be missing from them.
void link_all_but(const fs::path& from, const fs::path& to, const std::set<fs::path>& left_out,
                  const fs::path& relative = {}) {
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const fs::path rel = relative / e.path().filename();
    if (left_out.count(rel)) continue;
    const bool on_the_way = e.is_directory() && std::any_of(left_out.begin(), left_out.end(), [&](const fs::path& p) {
      return p.string().rfind(rel.string() + "/", 0) == 0;
    });
    if (on_the_way) {
      fs::create_directory(to / e.path().filename());
      link_all_but(e.path(), to / e.path().filename(), left_out, rel);
    } else {
      fs::create_symlink(fs::absolute(e.path()), to / e.path().filename());
    }
  }
}

}  // namespace

AssetsWithoutLayout::AssetsWithoutLayout(int layout, const fs::path& from) {
  std::set<fs::path> left_out{fs::path("resources/levels") / numbered("uroven%03d.json", layout)};
  for (int level : {layout, layout + 200, layout + 400})
    left_out.insert(fs::path("resources/urovne") / numbered("%03d.png", level));
  link_all_but(from, dir_.path(), left_out);
}

}  // namespace mnau::test
