#include "platform/render/world_renderer.h"

#include <algorithm>

#include "platform/engine/log.h"

namespace mnau::platform {

SortingLayers& SortingLayers::global() {
  static SortingLayers s;
  return s;
}

SortingLayers::SortingLayers() : names_{"Background", "Default", "Foreground", "Effects", "UI"} {}

void SortingLayers::set_names(std::vector<std::string> names) {
  names_ = std::move(names);
  if (!has("Default")) names_.insert(names_.begin(), "Default");
  warned_.clear();
}

bool SortingLayers::has(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

int SortingLayers::rank(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    log::warning("unknown sorting layer '" + std::string(name) + "', drawn as Default");
  }
  return rank("Default");
}

}  // namespace mnau::platform
