#pragma once
// ceruzka_skript: the pencil of a hint line. When the hint is revealed it appears at
// one end of its parent line and, after a short pause, travels the line by length
// along a Catmull-Rom curve through every vertex, then fades away.
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class PathLine;
}

namespace mnau::game {

class ceruzka_skript : public platform::Component {
  MNAU_COMPONENT(ceruzka_skript)
 public:
  static constexpr float kAlpha = 0.7f;
  static constexpr float kFadeSeconds = 0.25f;
  static constexpr float kDelaySeconds = 0.5f;
  static constexpr float kTraceSeconds = 2.5f;

  // Trace from the line's last vertex to its first.
  bool reverse = true;
  platform::Ref<platform::PathLine> ciara;

  static void describe(platform::FieldTable<ceruzka_skript>& t) { t.field("reverse", &ceruzka_skript::reverse); }

  // Runs the tracing once (the hint's reveal calls it). The parent must be a path line.
  void Start2();
};

}  // namespace mnau::game
