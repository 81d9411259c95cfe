#pragma once
// Base of everything drawn in the world: sprites, lines, meshes, particles. The world
// pass draws the renderers of active nodes ordered by sorting layer, then sorting
// order, then hierarchy order (depth first); z never decides the order.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/tintable.h"
#include "platform/render/draw_context.h"

namespace mnau::platform {

// Named sorting layers, drawn in list order. Unknown names sort as "Default" (with one
// warning per name).
class SortingLayers {
 public:
  static SortingLayers& global();
  SortingLayers();
  void set_names(std::vector<std::string> names);
  const std::vector<std::string>& names() const { return names_; }
  // Position in the drawing order.
  int rank(std::string_view name) const;
  bool has(std::string_view name) const;

 private:
  std::vector<std::string> names_;
  mutable std::vector<std::string> warned_;
};

// Reads "sorting_layers" (names in drawing order) from the settings file's JSON, if
// present; anything else there is a ContentError naming the field.
void apply_sorting_layers(const nlohmann::json& settings, const std::string& file = "settings.json");

class WorldRenderer : public Component, public Tintable {
 public:
  std::string sorting_layer = "Default";
  int sorting_order = 0;
  // Hidden renderers keep their state but draw nothing.
  bool visible = true;
  Color tint{};

  Color color() const override { return tint; }
  void set_color(Color c) override { tint = c; }

  // Draws through ctx.view(). Called only for active, enabled, visible renderers.
  virtual void draw(DrawContext& ctx) = 0;

 protected:
  template <class T>
  static void describe_common(FieldTable<T>& t) {
    t.field("sorting_layer", &T::sorting_layer)
        .field("sorting_order", &T::sorting_order)
        .range(-32768, 32767)
        .field("visible", &T::visible)
        .field("color", &T::tint);
  }
};

}  // namespace mnau::platform
