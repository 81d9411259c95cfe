/*
 * Builds node trees from JSON scenes, prefabs and resource files, and checks both the results and
 * the errors raised for bad input. Probe gives the JSON something to fill in, with fields of
 * several kinds. The fixture starts an engine on the test data directory and registers Probe
 * before a test body runs. Its error_of sends inline JSON through the parse and build steps and
 * hands back the message. The cache test works without the fixture, because it writes its own
 * files and changes them while the engine is running.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/layers.h"
#include "platform/engine/scene.h"
#include "platform/resources/resources.h"

using namespace mnau::platform;

namespace {

// A component whose fields cover text, integers, a float, a node reference and a list of points,
// so that one type can trigger the different field errors.
class Probe : public Component {
  MNAU_COMPONENT(Probe)
 public:
  std::string label;
  int number = 0;
  float weight = 1;
  Ref<Node> target;
  std::vector<Vec2> points;
  // Unlike number, which takes whatever fits an int, this field is limited by the range given in
  // describe.
  int count = 0;
  // The range call applies to the field added just before it, so 0 to 10 binds count and not
  // weight. Moving it in the chain would limit a different field.
  static void describe(FieldTable<Probe>& t) {
    t.field("label", &Probe::label)
        .field("number", &Probe::number)
        .field("count", &Probe::count)
        .range(0, 10)
        .field("weight", &Probe::weight)
        .field("target", &Probe::target)
        .field("points", &Probe::points);
  }
};

class ResourcesTest : public ::testing::Test {
 protected:
  // Registration has to come before JSON naming the type "Probe" is built, otherwise it would be
  // reported as an unknown component type.
  void SetUp() override { TypeRegistry::global().add<Probe>(); }
  static EngineConfig config() {
    EngineConfig c;
    c.assets_dir = MNAU_TEST_DATA;
    return c;
  }
  // Members are initialised in the order they are declared, so engine must stay above res, which
  // is obtained from it. config is static because it runs while the fixture is still being
  // constructed.
  Engine engine{config()};
  Resources& res = install_resources(engine);

  // The message of the ContentError thrown by building this JSON node.
  std::string error_of(const std::string& json) {
    // Only ContentError is caught; another exception escapes and fails the test. The fallback text
    // matches none of the expected fragments, so input that is wrongly accepted fails too.
    try {
      res.build_tree(res.parse(json, "inline.json"), "inline.json");
    } catch (const ContentError& e) {
      return e.what();
    }
    return "(no error)";
  }
};

// The expected values come from the "game" scene and the "cat" prefab in the test data, so an edit
// to those files has to be matched here.
TEST_F(ResourcesTest, SceneWithPrefabInstanceOverridesAndReferences) {
  engine.scenes().load_now("game");
  Node& cat = *engine.scenes().find("urovne/macka_vzor01");
  EXPECT_EQ(cat.position(), Vec3(1, 2, 0));
  EXPECT_FLOAT_EQ(cat.local_rotation(), 45);
  EXPECT_EQ(cat.local_scale(), Vec3(2, 2, 1));
  auto* probe = cat.get_component<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->label, "first cat");
  // References inside the prefab point into this copy.
  EXPECT_EQ(probe->target.get(), cat.find("kruh"));
  // "." is the root of the file it is written in: here the prefab's root.
  EXPECT_EQ(cat.find("kruh")->get_component<Probe>()->target.get(), &cat);
  EXPECT_EQ(cat.find("kruh")->get_component<Probe>()->number, 3);
  EXPECT_TRUE(cat.find("macka_oko1")->active_self());
  EXPECT_EQ(cat.find("macka_oko1")->layer(), Layers::kUI);
  // A scene reference by scene path.
  EXPECT_EQ(engine.scenes().find("Canvas/bar")->get_component<Probe>()->target.get(), cat.find("kruh"));
  // The cached template itself is untouched by the overrides.
  EXPECT_FALSE(res.prefab("cat").find("macka_oko1")->active_self());
}

// Equal addresses show that the second request returned the stored tree and did not build another.
// has_resource answers false for a missing path, where resource throws.
TEST_F(ResourcesTest, ResourcesByPathAreCachedTemplates) {
  const Node& a = res.resource("levels/uroven001");
  EXPECT_EQ(&a, &res.resource("levels/uroven001"));
  EXPECT_EQ(a.find("macka_poloha")->position(), Vec3(-3, 2, 0));
  EXPECT_TRUE(res.has_resource("levels/uroven001"));
  EXPECT_FALSE(res.has_resource("levels/uroven999"));
}

// Hundreds of levels in one session: only the latest few stay cached, the others are
// read again when asked for.
TEST(Resources, OnlyTheResourcesAskedForLastStayCached) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mnau-resources-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "resources/levels");
  auto write = [&](int n, float x) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a resource is read from it.
    std::ofstream(dir / "resources/levels" / ("level" + std::to_string(n) + ".json"))
        << R"({"name": "level", "children": [{"name": "marker", "position": [)" << x << ", 0]}]}";
  };
  auto marker_x = [](const Node& level) { return level.find("marker")->position().x; };
  const int kept = static_cast<int>(Resources::kKeptResources);
  // This writes one file more than the cache keeps. With a limit of 4, for example, it would be
  // level0 to level4, and loading level4 would push out level0.
  for (int n = 0; n <= kept; ++n) write(n, 1);
  {
    EngineConfig c;
    c.assets_dir = dir;
    Engine engine{c};
    Resources& res = install_resources(engine);
    for (int n = 0; n <= kept; ++n) res.resource("levels/level" + std::to_string(n));
    // The files change behind the cache's back, so the marker tells where a tree came from: 1
    // means the stored copy, 2 a fresh read from disk.
    for (int n = 0; n <= kept; ++n) write(n, 2);
    // The latest is the cached one; the first was dropped and is read anew.
    EXPECT_EQ(marker_x(res.resource("levels/level" + std::to_string(kept))), 1);
    EXPECT_EQ(marker_x(res.resource("levels/level0")), 2);
  }
  // The engine's scope has ended by now, so the directory is removed only after its user is gone.
  std::filesystem::remove_all(dir);
}

TEST_F(ResourcesTest, ContentErrorsNameFileObjectAndField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each expected text is a fragment of the message. A misspelt "numbr" on child b of a, for
  // instance, must be reported at 'a/b' as 'Probe.numbr'. The number cases sit past what the types
  // hold: 1e39 is above the largest float, and 4294967296 is 2^32, which would wrap to 0 in a
  // 32-bit int.
  const Case cases[] = {
      {R"({"name":"a","components":[{"type":"Nope"}]})", "inline.json, object 'a', field 'components': unknown component type 'Nope'"},
      {R"({"name":"a","children":[{"name":"b","components":[{"type":"Probe","numbr":1}]}]})",
       "object 'a/b', field 'Probe.numbr': unknown field"},
      {R"({"name":"a","components":[{"type":"Probe","number":"x"}]})", "field 'Probe.number': expected an integer"},
      {R"({"name":"a","components":[{"type":"Probe","weight":true}]})", "field 'Probe.weight': expected a number"},
      {R"({"name":"a","components":[{"type":"Probe","points":[[1]]}]})", "field 'Probe.points': expected [x, y]"},
      {R"({"name":"a","components":[{"type":"Probe","target":"missing/x"}]})",
       "object 'a', field 'Probe.target': no object at path 'missing/x'"},
      {R"({"name":"a","children":[{"prefab":"nothing"}]})", "field 'prefab': missing prefab 'nothing'"},
      {R"({"name":"a","layer":"Lava"})", "field 'layer': unknown layer 'Lava'"},
      {R"({"name":"a","colour":1})", "field 'colour': unknown key"},
      {R"({"name":"a","children":[{"prefab":"cat","overrides":{"nose":{"active":false}}}]})",
       "field 'overrides': no object 'nose' in the prefab"},
      {R"({"prefab":"loop_a"})", "the prefab contains itself"},
      // Numbers: none beyond a float or absurd, integers within an int, counts in their range.
      {R"({"name":"a","components":[{"type":"Probe","weight":1e39}]})",
       "field 'Probe.weight': expected a number from -1e6 to 1e6, got 1e+39"},
      {R"({"name":"a","components":[{"type":"Probe","points":[[0, -2e6]]}]})", "field 'Probe.points': expected a number"},
      {R"({"name":"a","components":[{"type":"Probe","number":4294967296}]})",
       "field 'Probe.number': expected an integer from -2147483648 to 2147483647"},
      {R"({"name":"a","components":[{"type":"Probe","count":11}]})",
       "field 'Probe.count': expected a value from 0 to 10, got 11"},
      {R"({"name":"a","components":[{"type":"Probe","count":-1}]})", "field 'Probe.count': expected a value from 0 to 10"},
      {R"({"name":"a","rotation":1e7})", "object 'a', field 'rotation': expected a number from -1e6 to 1e6"},
      {R"({"name":"a","scale":1e39})", "field 'scale'"},
      {R"({"name":"a","position":[0, 1e300, 0]})", "field 'position'"},
  };
  for (const auto& c : cases) EXPECT_NE(error_of(c.json).find(c.expected), std::string::npos) << error_of(c.json);
}

TEST_F(ResourcesTest, MalformedAndMissingFilesAreContentErrors) {
  try {
    // The text ends where a value should follow. The name passed to parse is used for the message,
    // so no file of that name is needed.
    res.parse("{\"name\": ", "scenes/broken.json");
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("scenes/broken.json"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("malformed JSON"), std::string::npos);
  }
  EXPECT_THROW(engine.scenes().load_now("no_such_scene"), ContentError);
  // Nesting: as deep as the limit is read, deeper names where it went too deep.
  auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
  // Exactly 64 arrays inside one another are still accepted.
  EXPECT_NO_THROW(res.parse(nested(64), "deep.json"));
  try {
    // The object is the first level, so the 64 arrays inside it reach level 65, one too many.
    res.parse(R"({"a": )" + nested(64) + "}", "deep.json");
    FAIL();
  } catch (const ContentError& e) {
    // The array at "a" is level 2 and each "[0]" goes one deeper, so level 65 is "a" followed by
    // 63 of them.
    std::string path = "a";
    for (int i = 0; i < 63; ++i) path += "[0]";
    EXPECT_EQ(e.file(), "deep.json");
    EXPECT_EQ(e.field(), path);
    EXPECT_NE(std::string(e.what()).find("nested deeper than 64"), std::string::npos) << e.what();
  }
  try {
    res.parse("{\"x\": 1,\n\"y\": [1, 1e400]}", "big.json");
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_EQ(e.field(), "y[1]");
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(res.resource("levels/uroven404"), ContentError);
}

}  // namespace
