#pragma once
// Named layers (32 slots). The built-in names are fixed; the game's own come from
// assets/settings.json ("layers").
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mnau::platform {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0, kTransparentFX = 1, kIgnoreRaycast = 2, kUI = 5;

  static Layers& global();
  Layers();
  // Replaces the names (index = slot); empty entries are unused slots.
  void set_names(const std::array<std::string, kCount>& names) { names_ = names; }
  void set_name(int index, std::string name) { names_.at(static_cast<size_t>(index)) = std::move(name); }
  std::optional<int> index_of(std::string_view name) const;
  const std::string& name_of(int index) const { return names_.at(static_cast<size_t>(index)); }
  // Bit mask of the named layers; unknown names throw std::invalid_argument.
  uint32_t mask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace mnau::platform
