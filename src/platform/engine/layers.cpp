/*
 * Holds 32 named layer slots, with one shared instance made on first use, and turns names into
 * slot numbers and bit masks.
 */
#include "platform/engine/layers.h"

#include <stdexcept>

namespace mnau::platform {

Layers& Layers::global() {
  static Layers l;
  return l;
}

Layers::Layers() {
  names_[kDefault] = "Default";
  names_[kTransparentFX] = "TransparentFX";
  names_[kIgnoreRaycast] = "Ignore Raycast";
  names_[4] = "Water";
  names_[kUI] = "UI";
}

std::optional<int> Layers::index_of(std::string_view name) const {
  for (int i = 0; i < kCount; ++i)
    if (!names_[i].empty() && names_[i] == name) return i;
  return std::nullopt;
}

uint32_t Layers::mask(std::initializer_list<std::string_view> names) const {
  uint32_t m = 0;
  for (auto n : names) {
    auto i = index_of(n);
    if (!i) throw std::invalid_argument("unknown layer '" + std::string(n) + "'");
    // Slot i becomes bit i: with the built-in names, "Default" and "UI" give 1 | 32 = 33.
    m |= 1u << *i;
  }
  return m;
}

}  // namespace mnau::platform
