#pragma once
// The game's assets as links in a temporary folder, all but one layout: its template and
// the thumbnails of its three levels. Tests of what a missing layout does keep working
// once every layout exists.
#include <filesystem>

#include "headless_game.h"

namespace mnau::test {

class AssetsWithoutLayout {
 public:
  explicit AssetsWithoutLayout(int layout, const std::filesystem::path& from = MNAU_TEST_ASSETS);
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

}  // namespace mnau::test
