/*
 * Edits a single string at its end from SDL events and mirrors it into a label. on_enable hooks
 * into the engine's input, whose events are acted on only while the field is focused. Typed and
 * assigned text both pass through filter, and a real difference goes on to changed, which tells
 * the listeners and redraws. update blinks the caret and ends the edit on a press outside. focus
 * and unfocus switch platform text input together with focused_, so the two have to stay paired.
 */
#include "platform/ui/text_input_field.h"

#include <SDL.h>

#include <cctype>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/ui/event_system.h"
#include "platform/ui/label.h"

namespace mnau::platform {
namespace {

size_t utf8_length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void set_platform_text_input(bool on) {
  // Without SDL's video subsystem there is nothing to switch; focusing still works as far as the
  // field's own state goes.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

}  // namespace

void TextInputField::describe(FieldTable<TextInputField>& t) {
  t.field("text_label", &TextInputField::text_label)
      .field("placeholder", &TextInputField::placeholder)
      .enumeration("content_type", &TextInputField::content_type,
                   {{"standard", InputContentType::standard},
                    {"integer", InputContentType::integer},
                    {"decimal", InputContentType::decimal}})
      .field("character_limit", &TextInputField::character_limit)
      .range(0, 100000)
      .field("interactable", &TextInputField::interactable)
      .field("text", &TextInputField::text_);
}

// Returns text_ with the acceptable characters of the input appended, leaving text_ itself alone.
// The number rules look at the result so far: a minus only at the very start and a single dot for
// decimals, so "-1.5.2" typed into an empty field becomes "-1.52". The limit counts characters,
// not bytes.
std::string TextInputField::filter(std::string_view in) const {
  std::string out = text_;
  size_t count = utf8_length(out);
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > in.size()) break;
    std::string_view ch = in.substr(i, len);
    i += len;
    if (c < 0x20 || c == 0x7f) continue;  // control characters never go into the text
    if (character_limit > 0 && count >= static_cast<size_t>(character_limit)) break;
    bool ok = true;
    if (content_type != InputContentType::standard) {
      bool digit = len == 1 && std::isdigit(c);
      bool minus = len == 1 && c == '-' && out.empty();
      bool dot = len == 1 && c == '.' && content_type == InputContentType::decimal &&
                 out.find('.') == std::string::npos;
      ok = digit || minus || dot;
    }
    if (!ok) continue;
    out.append(ch);
    ++count;
  }
  return out;
}

void TextInputField::set_text(std::string text) {
  std::string old = std::move(text_);
  // filter appends to text_, so text_ must be empty for the new text to replace the old, and a
  // moved-from string has no guaranteed content.
  text_.clear();
  text_ = filter(text);
  if (text_ != old) changed();
  refresh();
}

void TextInputField::type_text(std::string_view utf8) {
  if (!focused_) return;
  std::string next = filter(utf8);
  if (next == text_) return;
  text_ = std::move(next);
  changed();
}

void TextInputField::backspace() {
  if (!focused_ || text_.empty()) return;
  // Walks back over continuation bytes to the lead byte so that a whole character goes: in "aé"
  // (61 C3 A9) i moves from 2 to 1 and two bytes are erased.
  size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  text_.erase(i);
  changed();
}

void TextInputField::changed() {
  caret_on_ = true;
  if (Engine* e = engine()) focus_time_ = e->time().unscaled_time();
  // A listener may add or remove listeners, hence the copy, and may destroy the field, hence the
  // test of self before each call.
  auto ls = listeners_;
  Ref<Component> self(this);
  for (auto& l : ls) {
    if (!self) return;
    if (!l.end_edit) l.fn(text_);
  }
  if (self) refresh();
}

void TextInputField::focus() {
  if (focused_ || !interactable || !is_active_and_enabled()) return;
  focused_ = true;
  caret_on_ = true;
  if (Engine* e = engine()) focus_time_ = e->time().unscaled_time();
  set_platform_text_input(true);
  refresh();
}

void TextInputField::unfocus() {
  if (!focused_) return;
  // Cleared before the listeners run, so one that calls unfocus again or disables the field does
  // not end the edit twice.
  focused_ = false;
  set_platform_text_input(false);
  refresh();
  auto ls = listeners_;
  Ref<Component> self(this);
  for (auto& l : ls) {
    if (!self) return;
    if (l.end_edit) l.fn(text_);
  }
}

int TextInputField::add_value_changed_listener(std::function<void(const std::string&)> l) {
  // Both kinds of listener share one list and one id counter, so remove_listener needs only the
  // id.
  listeners_.push_back({next_id_, false, std::move(l)});
  return next_id_++;
}
int TextInputField::add_end_edit_listener(std::function<void(const std::string&)> l) {
  listeners_.push_back({next_id_, true, std::move(l)});
  return next_id_++;
}
void TextInputField::remove_listener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void TextInputField::on_pointer_click(const PointerEvent&) { focus(); }

void TextInputField::on_enable() {
  Engine* e = engine();
  if (!e) return;
  // The callback captures this, so on_disable has to remove it.
  input_listener_ = e->input().add_listener([this](const SDL_Event& ev) {
    if (!focused_) return;
    if (ev.type == SDL_TEXTINPUT) {
      type_text(ev.text.text);
    } else if (ev.type == SDL_KEYDOWN) {
      SDL_Keycode k = ev.key.keysym.sym;
      if (k == SDLK_BACKSPACE) backspace();
      // Escape keeps the text just as Return does.
      if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) unfocus();
    }
  });
}

void TextInputField::on_disable() {
  if (Engine* e = engine(); e && input_listener_) e->input().remove_listener(input_listener_);
  input_listener_ = 0;
  unfocus();
}

void TextInputField::update() {
  Engine* e = engine();
  if (!focused_ || !e) return;
  // A press anywhere else ends the edit.
  if (e->input().pointer_went_down()) {
    auto* es = e->module<EventSystem>();
    Node* pressed = es ? es->last_press_target() : nullptr;
    // With no event system or no pressed node, the press counts as outside.
    if (pressed != &node() && !(pressed && pressed->is_descendant_of(&node()))) {
      unfocus();
      return;
    }
  }
  // Half-second phases counted from the last focus or change: after 0.7 s the quotient is 1 and
  // the caret is hidden, after 1.2 s it is 2 and the caret shows.
  bool on = static_cast<long long>((e->time().unscaled_time() - focus_time_) / 0.5) % 2 == 0;
  if (on != caret_on_) {
    caret_on_ = on;
    refresh();
  }
}

void TextInputField::refresh() {
  if (Label* l = text_label.get()) {
    // Typed tags must appear as plain characters. The caret is added to the label's string only
    // and never enters text_.
    l->rich_text = false;
    l->set_text(focused_ && caret_on_ ? text_ + "|" : text_);
  }
  if (Node* p = placeholder.get()) p->set_active(text_.empty() && !focused_);
}

}  // namespace mnau::platform
