#include "drawing/ceruzka_skript.h"

#include <algorithm>
#include <vector>

#include "platform/engine/require.h"
#include "platform/pathline/path_line.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

namespace {

// Every vertex in order with both ends doubled: the curve's end tangents, so the curve
// itself starts on the first vertex and ends on the last.
std::vector<Vec3> body_krivky(const PathLine& line, bool reverse) {
  const auto& v = line.vertices();
  std::vector<Vec3> p;
  p.reserve(v.size() + 2);
  p.push_back({v.front().x, v.front().y, 0});
  for (Vec2 q : v) p.push_back({q.x, q.y, 0});
  p.push_back({v.back().x, v.back().y, 0});
  if (reverse) std::reverse(p.begin(), p.end());
  return p;
}

}  // namespace

void ceruzka_skript::Start2() {
  Node* parent = node().parent();
  ciara = parent ? parent->get_component<PathLine>() : nullptr;
  if (!ciara) throw content_error_at(node(), "", "ceruzka_skript", "the pencil's parent must be a hint line (PathLine)");
  if (ciara->vertices().empty()) return;
  std::vector<Vec3> p = body_krivky(*ciara, reverse);
  node().set_local_position(p.front());
  tween::alpha(node(), kAlpha, kFadeSeconds);
  Ref<Node> self = &node();
  tween::move_local_along(node(), std::move(p), kTraceSeconds)
      .delay(kDelaySeconds)
      .ease(Ease::quad_in_out)
      .on_complete([self] {
        if (self) tween::alpha(*self, 0, kFadeSeconds);
      });
}

}  // namespace mnau::game
