/*
 * Helpers shared across the game: random numbers, visibility tests, the on-screen log, a sliding
 * notice, and transform, layer, colour and rounding utilities. The visibility tests measure
 * against the main camera's current view. The log is the part that keeps state: ukaz_log_txt says
 * whether it is on and log_txt caches its label, and both prepni_log and log reach the label
 * through log_label.
 */
#include "core/moje.h"

#include <cmath>
#include <cstdlib>

#include "core/menu.h"
#include "core/scene_lookup.h"
#include "platform/render/camera.h"
#include "platform/render/world_renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace mnau::game {

// Numbers already long enough are kept whole: with 3 digits, 7 gives "007" and 1234 stays "1234".
std::string zero_padded(int n, int digits) {
  std::string s = std::to_string(n < 0 ? -n : n);
  while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
  return n < 0 ? "-" + s : s;
}

using namespace platform;

// The + 1 lets do_vratane itself come up: random_range(1, 3) asks the generator for range(1, 4).
int _moje::random_range(int od_vratane, int do_vratane) {
  return Engine::current().random().range(od_vratane, do_vratane + 1);
}

namespace {
struct View {
  float left, right, bottom, top;
};
// Edges of the main camera's view in world units. orthographic_size is half the height: size 5 and
// aspect 1.5 give a half width of 7.5, so a camera at x = 2 sees -5.5 to 9.5. Without a camera all
// edges are 0.
View camera_view() {
  Camera* cam = Camera::main();
  if (!cam) return {0, 0, 0, 0};
  float h = cam->orthographic_size, a = cam->aspect();
  Vec3 c = cam->node().position();
  float w = (2 * h * a) / 2;
  return {c.x - w, c.x + w, c.y - h, c.y + h};
}
}  // namespace

// Tests the target's position, not its size. A positive offset widens the view on every side: with
// the right edge at 9.5 and offset 1, x = 10 passes, as 9.5 - 10 + 1 = 0.5.
bool _moje::on_screen(const Node& target, float offset) {
  View v = camera_view();
  Vec3 p = target.position();
  if (!(v.right - p.x + offset > 0 && p.x - v.left + offset > 0)) return false;
  return v.top - p.y + offset > 0 && p.y - v.bottom + offset > 0;
}

// Leaves out the top edge, so a target any distance above the view still counts.
bool _moje::on_screen_mimo_top(const Node& target, float offset) {
  View v = camera_view();
  Vec3 p = target.position();
  if (!(v.right - p.x + offset > 0 && p.x - v.left + offset > 0)) return false;
  return p.y - v.bottom + offset > 0;
}

std::string _moje::scena() { return Engine::current().scenes().active().name(); }

// Reads exactly three characters after "level": "level042" gives 42. Other names, such as
// "_game9", give 0.
int _moje::levelka_podla_sceny() {
  std::string name = scena();
  if (name.rfind("level", 0) != 0 || name.size() < 8) return 0;
  return std::atoi(name.substr(5, 3).c_str());
}

namespace {
// The on-screen log label under the persistent root, found once and re-found after a
// scene switch destroyed it; nullptr when the scene has none.
Label* log_label() {
  if (!_moje::log_txt) {
    if (Node* root = Engine::current().scenes().find("Canvas_singleton"))
      if (Node* label = root->find("log_txt")) {
        _moje::log_txt = label;
        if (auto* l = label->get_component<Label>()) l->set_text("");
      }
  }
  return _moje::log_txt ? _moje::log_txt->get_component<Label>() : nullptr;
}
}  // namespace

void _moje::log(const std::string& s, bool vymaz_stare) {
  if (!ukaz_log_txt) return;
  Label* label = log_label();
  if (!label) return;
  // log_label has set log_txt whenever it returns a label, so no check of its own is needed here.
  log_txt->set_active(true);
  if (vymaz_stare) label->set_text("");
  label->set_text(label->text() + s + "\n");
}

void _moje::prepni_log() {
  // Flipped before the call to log, which drops its text while the flag is off.
  ukaz_log_txt = !ukaz_log_txt;
  if (ukaz_log_txt) {
    log("******", true);
    return;
  }
  if (Label* label = log_label()) {
    label->set_text("");
    log_txt->set_active(false);
  }
}

void _menu::ukaz_logicko() { _moje::prepni_log(); }

void register_moje_actions() { UiActions::global().add<_menu>("ukaz_logicko", &_menu::ukaz_logicko); }

void _moje::infoska(const std::string& txt) {
  Node* panel = find_object("Canvas_nakup/infoska");
  if (!panel) return;
  Node* text = panel->find("txt");
  if (!text) return;
  if (auto* l = text->get_component<Label>()) l->set_text(txt);
  // Stops a slide still running on the panel, so that it does not compete with the new one.
  tween::cancel(*panel);
  tween::move_anchored_y(*panel, 0, 0.2f);
  // The timer is not the panel's tween: a later call does not cancel it.
  Ref<Node> ref = panel;
  // The 4 s run from the call, so the notice rests in place for about 3.8 s after its 0.2 s slide.
  tween::delayed_call(4.0f, [ref] {
    if (ref) tween::move_anchored_y(*ref, 200, 1.0f);
  }).guard(*panel);
}

// Scale is not copied.
void _moje::kopiruj_transform(Node& obj, const Node& kam) {
  obj.set_position(kam.position());
  obj.set_rotation(kam.rotation());
}

// Folds the angle towards zero, so 270 comes out as -90.
Vec3 _moje::uhol_inspector(const Node& go) {
  auto fold = [](float a) {
    a = wrap_degrees(a);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
  };
  return {0, 0, fold(go.rotation())};
}

void _moje::nastav_sorting_layer(Node& obj, const std::string& hladina, bool vratane_deti) {
  if (!vratane_deti) {
    if (auto* r = obj.get_component<WorldRenderer>()) r->sorting_layer = hladina;
    return;
  }
  for (auto* r : obj.get_components_in_children<WorldRenderer>(false)) r->sorting_layer = hladina;
}

Color _moje::hex_color(const std::string& s) {
  std::string hex = s;
  Color c{0, 0, 0, 1};
  if (hex.size() != 6 && hex.size() != 8) return c;
  char* end = nullptr;
  unsigned long v = std::strtoul(hex.c_str(), &end, 16);
  // strtoul stops at the first character it cannot read; anything left over means bad input, which
  // gives opaque black.
  if (!end || *end) return c;
  // Six digits get full alpha appended: "FF8000" becomes FF8000FF, so both lengths unpack the same
  // way.
  if (hex.size() == 6) v = (v << 8) | 0xFF;
  return {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f};
}

// Dividing by 100.0 keeps the fraction that nearbyint rounds: 149 becomes 1.49, then 1, then 100.
int _moje::zaokruhli_na100(int i) {
  // Half to even, in whole hundreds: 150 -> 200, 250 -> 200.
  return static_cast<int>(std::nearbyint(i / 100.0)) * 100;
}

}  // namespace mnau::game
