/*
 * Fades the level's hint in and out. The hint node takes ordinary alpha tweens, while its path
 * lines hold their alpha in a vertex colour, so each gets its own value tween that rebuilds the
 * strip at every step. show_hint puts everything at alpha 0 first, and a delayed call then
 * activates the node and starts the fades. Callbacks hold Refs and test them, since the nodes can
 * be gone by the time they run.
 */
#include "drawing/hints.h"

#include "ads/ogury_skript.h"
#include "core/game.h"
#include "drawing/ceruzka_skript.h"
#include "platform/ui/button.h"
#include "platform/pathline/path_line.h"
#include "platform/tween/tween.h"
#include "ui/pozadie_skript.h"

namespace mnau::game {

using namespace platform;

namespace {

// Black when cierna_farba is set, white otherwise; a fade changes only the alpha.
Color hint_color(float alpha) {
  float v = pozadie_skript::cierna_farba ? 0.0f : 1.0f;
  return {v, v, v, alpha};
}

void set_line_alpha(PathLine& line, float alpha) {
  line.set_vertex_color(hint_color(alpha));
  line.full_rebuild();
}

}  // namespace

void show_hint() {
  Node* hint = _game::hint.get();
  if (!hint) return;
  tween::cancel(*hint, true);
  tween::set_alpha(*hint, 0);
  if (pozadie_skript::cierna_farba) tween::set_color(*hint, {0, 0, 0, 0});
  // The hint can still be inactive here, so the search includes inactive nodes.
  auto lines = hint->get_components_in_children<PathLine>(true);
  std::vector<Ref<PathLine>> refs;
  for (PathLine* line : lines) {
    set_line_alpha(*line, 0);
    refs.emplace_back(line);
  }
  Ref<Node> hint_ref = hint;
  tween::delayed_call(0.02f, [hint_ref, refs] {
    if (!hint_ref) return;
    hint_ref->set_active(true);
    tween::alpha(*hint_ref, 0.85f, 0.25f);
    for (const auto& line : refs) {
      if (!line) continue;
      if (Node* pencil = line->node().find("ceruzka01"))
        if (auto* c = pencil->get_component<ceruzka_skript>()) c->Start2();
      tween::value(line->vertex_color().a, 0.7f, 0.25f, [line](float a) {
        if (line) set_line_alpha(*line, a);
      }).owner(line->node());
    }
  }).guard(*hint);
}

void register_hint_actions() {
  UiActions::global().add("DrawLine", "hint_btn_click",
                          [](Component&, const Json&) { ogury_skript::ukaz_rewarded("hint"); });
}

void fade_hint() {
  Node* hint = _game::hint.get();
  if (!hint) return;
  tween::alpha(*hint, 0, 0.25f);
  for (PathLine* line : hint->get_components_in_children<PathLine>(true)) {
    float a = line->vertex_color().a;
    // A line already at 0 needs no tween, which spares the rebuilds when no hint is showing.
    if (a <= 0) continue;
    Ref<PathLine> ref = line;
    tween::value(a, 0, 0.25f, [ref](float v) {
      if (ref) set_line_alpha(*ref, v);
    }).owner(line->node());
  }
}

}  // namespace mnau::game
