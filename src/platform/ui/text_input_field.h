#pragma once
// TextInputField: a one-line field the player types into. A click focuses it (and asks
// the platform for text input, which brings up the on-screen keyboard on phones);
// Return or a press elsewhere ends the edit. Its text is shown in `text_label`, with
// `placeholder` shown instead while it is empty and not being edited.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace mnau::platform {

class Label;

enum class InputContentType { standard, integer, decimal };

class TextInputField : public Component {
  MNAU_COMPONENT(TextInputField)
 public:
  Ref<Label> text_label;
  Ref<Node> placeholder;
  InputContentType content_type = InputContentType::standard;
  int character_limit = 0;  // 0: none
  bool interactable = true;

  static void describe(FieldTable<TextInputField>& t);

  const std::string& text() const { return text_; }
  // Replaces the text (filtered and cut like typing would) and tells the listeners.
  void set_text(std::string text);
  bool focused() const { return focused_; }
  void focus();
  // Ends the edit; the end-edit listeners hear the text.
  void unfocus();

  int add_value_changed_listener(std::function<void(const std::string&)> l);
  int add_end_edit_listener(std::function<void(const std::string&)> l);
  void remove_listener(int id);

  // Typed text as SDL delivers it (UTF-8); filtered by the content type.
  void type_text(std::string_view utf8);
  void backspace();

  void on_pointer_click(const PointerEvent&) override;

 protected:
  void on_enable() override;
  void on_disable() override;
  void start() override { refresh(); }
  void update() override;

 private:
  void changed();
  void refresh();
  std::string filter(std::string_view in) const;
  std::string text_;
  bool focused_ = false;
  bool caret_on_ = false;
  double focus_time_ = 0;
  int input_listener_ = 0;
  struct Listener {
    int id;
    bool end_edit;
    std::function<void(const std::string&)> fn;
  };
  std::vector<Listener> listeners_;
  int next_id_ = 1;
};

}  // namespace mnau::platform
