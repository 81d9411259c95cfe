// Buttons bound in content, the text-input field, the frame-rate read-out, the cursor.
#include <nlohmann/json.hpp>

#include "platform/resources/resources.h"
#include "ui_fixture.h"

namespace mnau::platform::test {
namespace {

// Click target for the buttons below: count grows by 1 for each bump and by the argument for each
// add, so its value shows which bindings ran.
class Counter final : public Component {
  MNAU_COMPONENT(Counter)
 public:
  int count = 0;
  void bump() { ++count; }
  void add(int n) { count += n; }
};

class ControlsTest : public UiTest {
 protected:
  // The type and its methods have to be registered before build(), because the content refers to
  // them by name. GoogleTest makes a new fixture for each test, so in a run of several tests these
  // calls repeat on the same global registries.
  ControlsTest() : resources(MNAU_TEST_ASSETS) {
    TypeRegistry::global().add<Counter>();
    UiActions::global().add<Counter>("bump", &Counter::bump);
    UiActions::global().add<Counter>("add", &Counter::add);
  }
  // The second argument is the file name that a ContentError reports;
  // BadContentNamesFileObjectAndField compares it with e.file().
  std::unique_ptr<Node> build(const std::string& json) { return resources.build_tree(Json::parse(json), "test.json"); }
  Resources resources;
};

TEST_F(ControlsTest, ButtonsCallWhatTheContentSays) {
  // Both the root and the button carry a Counter, so the counts show how each target was resolved:
  // "Canvas" reaches the root, "." the button's own node.
  auto tree = build(R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
    {"type": "Counter"}], "children": [
      {"name": "btn", "anchored_position": [0, 0], "components": [
        {"type": "RectTransform", "size_delta": [200, 100]}, {"type": "Image", "color": [1, 0, 0, 1]},
        {"type": "Button", "on_click": [{"target": "Canvas", "component": "Counter", "method": "bump"},
                                        {"target": ".", "component": "Counter", "method": "bump"},
                                        {"target": "Canvas", "component": "Counter", "method": "add", "argument": 5}]},
        {"type": "Counter"}]}]})");
  Node* root = instantiate(*tree, nullptr);
  Node* btn = root->find("btn");
  int code_clicks = 0;
  btn->get_component<Button>()->add_listener([&] { ++code_clicks; });
  frame();
  // The centre of the 1920 x 1080 screen, inside the 200 x 100 button, which spans 860 to 1060
  // across and 490 to 590 down.
  down({960, 540});
  up({960, 540});
  frame();
  // One click runs the whole on_click list: bump gives 1 and add with argument 5 makes it 6. The
  // listener added in code runs as well as the bound calls, not instead of them.
  EXPECT_EQ(root->get_component<Counter>()->count, 6);
  EXPECT_EQ(btn->get_component<Counter>()->count, 1);
  EXPECT_EQ(code_clicks, 1);

  // Not interactable: nothing happens.
  btn->get_component<Button>()->interactable = false;
  down({960, 540});
  up({960, 540});
  frame();
  EXPECT_EQ(root->get_component<Counter>()->count, 6);
}

TEST_F(ControlsTest, BadContentNamesFileObjectAndField) {
  // One broken piece of content, with the texts that must occur somewhere in the error's field()
  // and in its what().
  struct Bad {
    const char* json;
    const char* field;
    const char* says;
  };
  const Bad cases[] = {
      {R"({"name": "b", "components": [{"type": "Button", "on_click": [{"component": "Counter", "method": "fly"}]}]})",
       "on_click", "no method 'fly'"},
      {R"({"name": "b", "components": [{"type": "Button", "on_click": [{"component": "Nope", "method": "x"}]}]})",
       "on_click", "unknown component type 'Nope'"},
      {R"({"name": "b", "components": [{"type": "Label", "font_size": "big"}]})", "font_size", "expected a number"},
      {R"({"name": "b", "components": [{"type": "Label", "icon_sheet": "art/icons/none.json"}]})", "icon_sheet",
       "none.json"},
      {R"({"name": "b", "components": [{"type": "Image", "fill_method": "radial"}]})", "fill_method",
       "horizontal"},
      {R"({"name": "b", "components": [{"type": "Image", "sprite": "art/icons/nothing.svg"}]})", "sprite",
       "nothing.svg"},
      {R"({"name": "b", "components": [{"type": "Canvas", "sorting_order": 1.5}]})", "sorting_order",
       "integer"},
  };
  for (const auto& c : cases) {
    try {
      build(c.json);
      // ADD_FAILURE is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "test.json");
      // Only the end of the path is compared, so whatever precedes the node name "b" is left open.
      EXPECT_TRUE(e.object_path().ends_with("b")) << e.object_path();
      EXPECT_NE(e.field().find(c.field), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Only queues the event; the field sees it in the next frame(). snprintf cuts text that is too
// long for SDL's fixed buffer and always terminates it.
void type(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}
void press_key(SDL_Keycode k) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  SDL_PushEvent(&e);
}

TEST_F(ControlsTest, TextInputField) {
  Node* root = &canvas("Canvas").node();
  Node* field_node = rect(root, "cislo_lev", {0, 0}, {400, 80});
  field_node->add_component<Image>();
  // Anchors from {0, 0} to {1, 1} with a zero size stretch the label over the whole field.
  Node* text = rect(field_node, "text", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  auto& label = text->add_component<Label>();
  Node* hint = rect(field_node, "placeholder", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  hint->add_component<Label>().set_text("level");
  auto& field = field_node->add_component<TextInputField>();
  field.text_label = &label;
  field.placeholder = hint;
  field.content_type = InputContentType::integer;
  field.character_limit = 3;
  std::vector<std::string> ended;
  field.add_end_edit_listener([&](const std::string& t) { ended.push_back(t); });
  frame();
  EXPECT_TRUE(hint->active_self());

  type("3");  // not focused yet: ignored
  frame();
  EXPECT_EQ(field.text(), "");

  down({960, 540});
  up({960, 540});
  frame();
  ASSERT_TRUE(field.focused());
  EXPECT_FALSE(hint->active_self());
  // The three events are handled in order within one frame: "3" is taken, "x7" loses its x but
  // keeps the 7, and "-" is refused, which leaves "37".
  type("3");
  type("x7");  // letters do not go into a number
  type("-");   // nor a minus after the first digit
  frame();
  EXPECT_EQ(field.text(), "37");
  // During the edit only the first two characters of the label are compared; the exact label text
  // is checked once the edit has ended.
  EXPECT_EQ(label.text().substr(0, 2), "37");
  // Text that is too long is cut, not refused as a whole: "37" has room for one more, so the 1
  // goes in and 2 and 3 are dropped.
  type("123");  // three characters at most
  frame();
  EXPECT_EQ(field.text(), "371");
  // Order matters: backspace turns "371" into "37" before return ends the edit, so the listener
  // hears "37".
  press_key(SDLK_BACKSPACE);
  press_key(SDLK_RETURN);
  frame();
  EXPECT_FALSE(field.focused());
  EXPECT_EQ(field.text(), "37");
  EXPECT_EQ(label.text(), "37");
  EXPECT_EQ(ended, (std::vector<std::string>{"37"}));

  // A press elsewhere also ends an edit.
  down({960, 540});
  up({960, 540});
  frame();
  ASSERT_TRUE(field.focused());
  // Outside the field, which covers 760 to 1160 across and 500 to 580 down.
  down({100, 100});
  up({100, 100});
  frame();
  EXPECT_FALSE(field.focused());
  // The listener is called again although this edit changed nothing.
  EXPECT_EQ(ended.size(), 2u);

  // Standard fields keep any text, tags included, as typed.
  field.content_type = InputContentType::standard;
  // Zero means no limit; the text set next is far longer than the earlier three characters.
  field.character_limit = 0;
  field.set_text("<b>mnau</b> \xc3\xa1");
  EXPECT_EQ(field.text(), "<b>mnau</b> \xc3\xa1");
  EXPECT_FALSE(label.rich_text);
}

TEST_F(ControlsTest, FrameRateReadOut) {
  Node* cam = scene().create_node("Main Camera");
  auto& fps = cam->add_component<FpsCounter>();
  // Without a label the counter is listed as one that draws itself.
  EXPECT_EQ(FpsCounter::drawn_by_itself(engine.get()).size(), 1u);
  for (int i = 0; i < 60; ++i) engine->frame(1.0 / 60);
  EXPECT_NEAR(fps.fps(), 60, 0.5f);
  EXPECT_EQ(fps.text(), "60 FPS");
  // These 20 frames last 0.8 s, and by then the earlier rate must be gone from the reading: a mean
  // over all 80 frames would give 80 / 1.8, about 44, not 25.
  for (int i = 0; i < 20; ++i) engine->frame(1.0 / 25);
  EXPECT_NEAR(fps.fps(), 25, 0.5f);
  // Into a label instead, when one is given; off when disabled.
  Node* root = &canvas("Canvas").node();
  auto& label = rect(root, "fps", {0, 0}, {200, 50})->add_component<Label>();
  fps.label = &label;
  // Enough frames to bring the reading back from 25 to 60 before the label is compared.
  frame(70);
  EXPECT_EQ(label.text(), "60 FPS");
  EXPECT_TRUE(FpsCounter::drawn_by_itself(engine.get()).empty());
  // With the label cleared the counter would be listed again, so the empty list below comes from
  // disabling it.
  fps.label = nullptr;
  fps.set_enabled(false);
  EXPECT_TRUE(FpsCounter::drawn_by_itself(engine.get()).empty());
}

TEST_F(ControlsTest, CursorWithoutADisplay) {
  cursor::set(CursorShape::hand);
  EXPECT_EQ(cursor::current(), CursorShape::hand);
  cursor::set_picture(std::string(MNAU_TEST_ASSETS) + "/art/icons/paw.svg", {4, 4});
  EXPECT_EQ(cursor::current(), CursorShape::picture);
  // A standard shape replaces the picture set before it, and current() follows the latest call.
  cursor::set(CursorShape::arrow);
  EXPECT_EQ(cursor::current(), CursorShape::arrow);
}

}  // namespace
}  // namespace mnau::platform::test
