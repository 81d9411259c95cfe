#include "app/start_clearance.h"

#include <algorithm>
#include <cmath>

#include "drawing/awesome_2d_camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/softbody/soft_body.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "core/scene_lookup.h"

namespace mnau::app {

namespace {

using platform::Camera;
using platform::Node;
using platform::Rect;
using platform::Vec2;

// Screens the levels are framed for; the camera fits the corners by height on the
// first and by width on the second.
const Vec2 kScreens[] = {{1920, 1080}, {1440, 1080}};
// How far (pixels on a 1080-high screen) an ear tip may reach over an element's edge.
constexpr float kEarAllowance = 8;
// The body may touch an edge (rounding), never reach behind it.
constexpr float kBodyAllowance = 2;

struct Element {
  const char* path;
  const char* why;
};
const Element kElements[] = {{"Canvas/game_ui/bar", "the cat starts under the ink bar"},
                             {"Canvas/game_ui/restart3_btn", "the cat starts under the restart button"}};

// How far a disc reaches into a rectangle (pixels; zero or less when clear).
float disc_depth(const Rect& r, Vec2 center, float radius) {
  Vec2 nearest{std::clamp(center.x, r.min.x, r.max().x), std::clamp(center.y, r.min.y, r.max().y)};
  return radius - Vec2::distance(center, nearest);
}

// How far one rectangle reaches into another (the smaller overlap of the two axes).
float rect_depth(const Rect& a, const Rect& b) {
  float x = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
  float y = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
  return std::min(x, y);
}

// The cat as the screen shows it: its body as a disc and its ears as rectangles, in
// screen pixels.
struct CatOnScreen {
  Vec2 center{};
  float radius = 0;
  std::vector<Rect> ears;
};

Rect bounds_of(const std::array<Vec2, 4>& world, const Camera& cam) {
  platform::ScreenQuad quad;
  for (size_t i = 0; i < world.size(); ++i) quad.corners[i] = cam.world_to_screen(world[i]);
  return quad.bounds();
}

CatOnScreen cat_on_screen(Node& cat, const Camera& cam) {
  CatOnScreen out;
  out.center = cam.world_to_screen(cat.transform_point({0, 0}));
  if (auto* body = cat.get_component<platform::SoftBody>()) {
    platform::SoftBodyMesh mesh;
    body->build_mesh(mesh);
    for (Vec2 p : mesh.positions)
      out.radius = std::max(out.radius, Vec2::distance(out.center, cam.world_to_screen(cat.transform_point(p))));
  }
  for (const char* ear : {"ucho1", "ucho2"})
    if (Node* n = cat.find(ear))
      if (auto* sprite = n->get_component<platform::SpriteRenderer>()) out.ears.push_back(bounds_of(sprite->world_corners(), cam));
  return out;
}

std::vector<std::string> hidden_on(Vec2 screen, Node& cat, Camera& cam, game::Awesome2DCamera& framing,
                                   platform::Engine& engine) {
  engine.input().set_screen_size(screen);
  framing.nastav_velky_zoom();
  platform::UiLayout::layout_all(engine);
  CatOnScreen c = cat_on_screen(cat, cam);
  float px = screen.y / 1080;  // allowances are for a 1080-high screen
  std::vector<std::string> out;
  for (const Element& e : kElements) {
    Node* n = game::find_object(e.path);
    auto* rect = n && n->active_in_hierarchy() ? n->get_component<platform::RectTransform>() : nullptr;
    if (!rect) continue;
    Rect r = rect->screen_quad().bounds();
    bool hidden = disc_depth(r, c.center, c.radius) > kBodyAllowance * px;
    for (const Rect& ear : c.ears) hidden = hidden || rect_depth(ear, r) > kEarAllowance * px;
    if (hidden) out.push_back(e.why);
  }
  return out;
}

}  // namespace

std::vector<std::string> start_hidden_by_interface(Node& level) {
  Node* cat = level.find("macka1");
  Camera* cam = Camera::main();
  auto* framing = cam ? cam->node().get_component<game::Awesome2DCamera>() : nullptr;
  if (!cat || !framing) return {"the cat or the framing camera is missing"};
  platform::Engine& engine = platform::Engine::current();
  Vec2 was = engine.input().screen_size();
  std::vector<std::string> out;
  for (Vec2 s : kScreens)
    for (std::string& why : hidden_on(s, *cat, *cam, *framing, engine))
      if (std::find(out.begin(), out.end(), why) == out.end()) out.push_back(std::move(why));
  engine.input().set_screen_size(was);
  framing->nastav_velky_zoom();
  platform::UiLayout::layout_all(engine);
  return out;
}

}  // namespace mnau::app
