/*
 * Connects a button's clicks to component methods named in scene data and to listeners added from
 * code. Methods are registered in UiActions under type and method name, and loading checks each
 * configured call against that registry, so registration has to come before loading. click() first
 * runs the configured calls, each resolved to a live component at that moment, and then the
 * listeners.
 */
#include "platform/ui/button.h"

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"

namespace mnau::platform {
namespace {

// The newline keeps the two names apart: without it "ab" with "c" and "a" with "bc" would share a
// key.
std::string key_of(const std::string& type, const std::string& method) { return type + "\n" + method; }

void load_calls(Button& b, const Json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.fail("expected an array of {\"target\", \"component\", \"method\"}");
  // Loaded calls replace the list already there instead of adding to it.
  b.on_click.clear();
  for (const auto& e : j) {
    if (!e.is_object()) ctx.fail("expected {\"target\", \"component\", \"method\"}, got " + e.dump());
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "argument")
        ctx.fail("unknown key '" + it.key() + "' in a call");
    ButtonCall c;
    // A missing optional key becomes an empty string, which for the target means the button's own
    // node in run(). Code after a failed check reads the value as if it had passed, so it relies
    // on ctx.fail not returning.
    auto str = [&](const char* k, bool required) {
      if (!e.contains(k)) {
        if (required) ctx.fail(std::string("a call needs \"") + k + "\"");
        return std::string();
      }
      if (!e[k].is_string()) ctx.fail(std::string("\"") + k + "\" must be a string");
      return e[k].get<std::string>();
    };
    c.target = str("target", false);
    c.component = str("component", true);
    c.method = str("method", true);
    if (e.contains("argument")) c.argument = e["argument"];
    if (!TypeRegistry::global().find(c.component)) ctx.fail("unknown component type '" + c.component + "'");
    if (!UiActions::global().find(c.component, c.method))
      ctx.fail("component '" + c.component + "' has no method '" + c.method + "' for controls");
    b.on_click.push_back(std::move(c));
  }
}

}  // namespace

UiActions& UiActions::global() {
  // Built on first use, so it exists even when another file registers actions during static
  // initialisation.
  static UiActions a;
  return a;
}

void UiActions::add(const std::string& type, const std::string& method, Action action) {
  // Registering the same pair again replaces the earlier action.
  actions_[key_of(type, method)] = std::move(action);
}

const UiActions::Action* UiActions::find(const std::string& type, const std::string& method) const {
  auto it = actions_.find(key_of(type, method));
  return it == actions_.end() ? nullptr : &it->second;
}

void Button::describe(FieldTable<Button>& t) {
  t.field("interactable", &Button::interactable)
      .custom("on_click", load_calls, [](const Button& s, Button& d, const CopyContext&) { d.on_click = s.on_click; });
}

int Button::add_listener(std::function<void()> listener) {
  listeners_.emplace_back(next_listener_, std::move(listener));
  return next_listener_++;
}

void Button::remove_listener(int id) {
  // An unknown id removes nothing. A listener removed during a click may still run in that click,
  // because click() walks a copy.
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Button::click() {
  if (!interactable || !is_active_and_enabled()) return;
  // Goes empty if a call destroys this button; it is tested before each further call so that no
  // member is touched afterwards.
  Ref<Component> self(this);
  auto calls = on_click;  // a call may change this button
  for (const auto& c : calls) {
    if (!self) return;
    run(c);
  }
  // Copied after the configured calls, so a listener that one of them adds already runs in this
  // click.
  auto listeners = listeners_;
  for (auto& [id, l] : listeners) {
    if (!self) return;
    l();
  }
}

// An empty target or "." is the button's node, "./icon" looks up "icon" from that node, and other
// paths are looked up in the scene. Without a scene such a path finds nothing and is logged.
void Button::run(const ButtonCall& call) {
  Node* target = nullptr;
  if (call.target.empty() || call.target == ".")
    target = &node();
  else if (call.target.rfind("./", 0) == 0)
    target = node().find(call.target.substr(2));
  else if (Scene* s = scene())
    target = s->find(call.target);
  if (!target) {
    log::error("button '" + node().path() + "': no object '" + call.target + "' for " + call.component + "." +
               call.method);
    return;
  }
  Component* comp = nullptr;
  // The type name must match exactly, and the first such component not awaiting destruction takes
  // the call.
  for (const auto& c : target->components())
    if (c->type_info().name == call.component && !c->destroy_pending()) {
      comp = c.get();
      break;
    }
  const UiActions::Action* action = UiActions::global().find(call.component, call.method);
  if (!comp || !action) {
    log::error("button '" + node().path() + "': '" + call.target + "' has no " + call.component + " with " +
               call.method);
    return;
  }
  // JSON errors, such as an argument of the wrong type, are logged and the click goes on with the
  // next call; other exceptions pass through to the caller.
  try {
    (*action)(*comp, call.argument);
  } catch (const Json::exception& e) {
    log::error("button '" + node().path() + "': wrong argument for " + call.component + "." + call.method + ": " +
               e.what());
  }
}

}  // namespace mnau::platform
