/*
 * Turns sorting layer names into drawing ranks: a name's rank is its index in a list, and
 * apply_sorting_layers() replaces the shared list when the settings bring their own.
 */
#include "platform/render/world_renderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/content_error.h"
#include "platform/engine/log.h"

namespace mnau::platform {

SortingLayers& SortingLayers::global() {
  static SortingLayers s;
  return s;
}

SortingLayers::SortingLayers() : names_{"Background", "Default", "Foreground", "Effects", "UI"} {}

void SortingLayers::set_names(std::vector<std::string> names) {
  names_ = std::move(names);
  // rank() answers an unknown name by calling itself with this one, so a list without it would
  // recurse without end. Put in front it takes rank 0: {"A", "B"} then gives A rank 1.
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

void apply_sorting_layers(const nlohmann::json& settings, const std::string& file) {
  if (!settings.is_object() || !settings.contains("sorting_layers")) return;
  const auto& j = settings["sorting_layers"];
  std::vector<std::string> names;
  if (j.is_array())
    for (const auto& n : j) {
      if (!n.is_string() || n.get<std::string>().empty()) {
        names.clear();
        break;
      }
      names.push_back(n.get<std::string>());
    }
  // A value that is no array, an empty array and a single bad entry all arrive here with no names,
  // before the shared list is touched.
  if (names.empty())
    throw ContentError(file, "", "sorting_layers", "expected a list of layer names, got " + j.dump());
  SortingLayers::global().set_names(std::move(names));
}

}  // namespace mnau::platform
