/*
 * Each overridden call passes its short name to note, which appends "tag:name" to one list, so the
 * order between different components is kept too. Nothing here empties the list; tests must clear
 * it.
 */
#pragma once
// A component that writes every lifecycle call into a shared journal.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::test {

// An inline function's static is one object for the whole program, so every test file sees the
// same list.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public platform::Component {
  MNAU_COMPONENT(Recorder)
 public:
  // Read at the time of each call, so a tag set after add_component misses awake and enable.
  std::string tag = "r";
  platform::Ref<platform::Node> target;
  static void describe(platform::FieldTable<Recorder>& t) { t.field("tag", &Recorder::tag).field("target", &Recorder::target); }

 protected:
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void start() override { note("start"); }
  void fixed_update() override { note("fixed"); }
  void update() override { note("update"); }
  void late_update() override { note("late"); }
  void on_destroy() override { note("destroy"); }

 private:
  void note(const char* what) { journal().push_back(tag + ":" + what); }
};

}  // namespace mnau::test
