#pragma once
// Button: a control that does something when clicked. What it does is written in the
// content as calls of registered methods of components ("on_click": [{"target":
// "Main Camera", "component": "_menu", "method": "levelky_prid"}]) and can be added
// in code as listeners. The look on hover and press is left to other components
// (they get the same pointer events).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"

namespace mnau::platform {

// Methods of components that content may bind to controls, by component type name and
// method name. Each module registers its own next to its component types.
class UiActions {
 public:
  using Action = std::function<void(Component&, const Json& argument)>;
  static UiActions& global();

  void add(const std::string& component_type, const std::string& method, Action action);
  template <class T>
  void add(const std::string& method, void (T::*m)()) {
    add(T::type_name(), method, [m](Component& c, const Json&) { (static_cast<T&>(c).*m)(); });
  }
  // A method with one argument, read from the call's "argument" (int, float, bool, string).
  template <class T, class A>
  void add(const std::string& method, void (T::*m)(A)) {
    add(T::type_name(), method, [m](Component& c, const Json& arg) {
      (static_cast<T&>(c).*m)(arg.get<std::decay_t<A>>());
    });
  }
  const Action* find(const std::string& component_type, const std::string& method) const;

 private:
  std::unordered_map<std::string, Action> actions_;
};

struct ButtonCall {
  // Scene path of the object ("Main Camera"), "." for the button's own object, or
  // "./child/path" below it.
  std::string target;
  std::string component;
  std::string method;
  Json argument;
};

class Button : public Component {
  MNAU_COMPONENT(Button)
 public:
  bool interactable = true;
  std::vector<ButtonCall> on_click;

  static void describe(FieldTable<Button>& t);

  int add_listener(std::function<void()> listener);
  void remove_listener(int id);
  // Runs the calls and listeners as a click does (when interactable and enabled).
  void click();

  void on_pointer_click(const PointerEvent&) override { click(); }

 private:
  void run(const ButtonCall& call);
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int next_listener_ = 1;
};

}  // namespace mnau::platform
