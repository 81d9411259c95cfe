// Damaged content: a copy of the game's assets with one file changed, started as a
// player starts the game at a level. Each is a content error naming the file and the
// field, never a crash or a run that does not end.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game_binary.h"
#include "headless_game.h"

namespace fs = std::filesystem;

namespace {

// Each case copies the test assets, lets its lambda damage one file of the copy, and runs the game
// binary on it as a separate process, so that a crash or an endless run reaches the test as an
// exit code. One parameterised test judges all cases alike: exit code 3, a single line of output
// with the fixed beginning, and every message part found in it. The helpers edit files as plain
// text, which lets a case write what a JSON library would not, such as 1e400 or an unclosed
// object.
std::string read(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }

// Replaces the first `from` in the file; the case fails when it is not there.
void replace(const fs::path& f, const std::string& from, const std::string& to) {
  std::string text = read(f);
  size_t at = text.find(from);
  // Without this a case whose text has gone from the assets would run on undamaged content and
  // fail with a misleading message.
  if (at == std::string::npos) throw std::runtime_error(f.string() + " holds no " + from);
  write(f, text.replace(at, from.size(), to));
}

// nested("[", "]", 3, "1") gives "[[[1]]]". The full length is reserved first, because the depth
// goes up to a million.
std::string nested(const std::string& open, const std::string& close, int depth, const std::string& inner) {
  std::string s;
  s.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

struct BadContent {
  // Also the last part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Gets the root of the copy, so the paths a case joins to it never reach the real assets.
  std::function<void(const fs::path& assets)> damage;
  std::vector<std::string> message;  // parts of the error line, file and field among them
};

// googletest prints a parameter through this operator, so a failure shows the case's name instead
// of raw bytes.
std::ostream& operator<<(std::ostream& o, const BadContent& c) { return o << c.name; }

class BadContents : public ::testing::TestWithParam<BadContent> {};

TEST_P(BadContents, AreAContentErrorNamingFileAndField) {
  // A data folder of its own keeps a saved game from another run out of the result.
  mnau::test::TempDir assets, data;
  fs::copy(MNAU_TEST_ASSETS, assets.path(), fs::copy_options::recursive);
  GetParam().damage(assets.path());
  // Drawn, so that the pictures are read too (drawing loads Mesa's GL drivers, whose
  // leftovers the sanitizer build's leak check cannot name).
  mnau::test::BinaryRun r = mnau::test::run_game_binary(
      "--headless --level 1 --frames 90 --assets " + assets.path().string() + " --data-dir " + data.path().string() +
          " --screenshot " + (data.path() / "shot.png").string(),
      mnau::test::Errors::with_output, "ASAN_OPTIONS=detect_leaks=0 timeout 120");
  // timeout returns 124 when its 120 seconds are over and a crash gives yet another code, so 3
  // rules out both.
  EXPECT_EQ(r.exit_code, 3) << "a content error, not a crash or a hang\n" << r.output;
  // Fatal, because lines()[0] is read next. One line exactly also means no warning or sanitizer
  // report came with the error.
  ASSERT_EQ(r.lines().size(), 1u) << r.output;
  // rfind with position 0 can match only at the start, so this asks whether the line begins with
  // the text.
  EXPECT_EQ(r.lines()[0].rfind("mnau: content error in ", 0), 0u) << r.output;
  // The parts are looked for one by one, which leaves the wording between them free to change.
  for (const std::string& part : GetParam().message) EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
}

// The first "-5.1" in this file is the y of the first child's position, as the field
// children[0].position[1] in the messages shows. Cases that replace it depend on that order.
const fs::path kLevel = "resources/levels/uroven001.json";
const fs::path kWall = "prefabs/level/wall.json";
const fs::path kSettings = "settings.json";

// The numbers fail at different stages. 1e39 fits a double but not a float (about 3.4e38), so it
// parses and the object's field is refused; 1e400 is too big for a double as well, so parsing
// fails and the message gives a line. 2e6 fits a float and is refused for its range alone.
INSTANTIATE_TEST_SUITE_P(
    Assets, BadContents,
    ::testing::Values(
        BadContent{"EmptySvg", [](const fs::path& a) { write(a / "art/level/wall.svg", ""); },
                   {"art/level/wall.svg", "SpriteRenderer.sprite", "empty"}},
        BadContent{"CoordinateBeyondAFloat",
                   [](const fs::path& a) { replace(a / kLevel, "-5.1", "1e39"); },
                   {"uroven001.json", "object 'uroven001/podlaha'", "field 'position'", "1e+39"}},
        BadContent{"CoordinateBeyondAMillion", [](const fs::path& a) { replace(a / kLevel, "-5.1", "2e6"); },
                   {"uroven001.json", "field 'position'"}},
        BadContent{"HugeScale", [](const fs::path& a) { replace(a / kLevel, "20,", "-1e7,"); },
                   {"uroven001.json", "field 'scale'"}},
        BadContent{"SizeOfACollider",
                   [](const fs::path& a) { replace(a / kWall, R"("size": [1, 1], "friction")", R"("size": [1, 1e30], "friction")"); },
                   {"wall.json", "BoxCollider2D.size"}},
        BadContent{"NumberJsonCannotHold", [](const fs::path& a) { replace(a / kLevel, "-5.1", "1e400"); },
                   {"uroven001.json", "field 'children[0].position[1]'", "line"}},
        BadContent{"ObjectsNestedTenThousandDeep",
                   [](const fs::path& a) {
                     // The new children go in front of the object's other fields, and the closing
                     // "]," keeps the text valid JSON. The depth of 10000 against the limit of 64
                     // is then the only thing wrong.
                     replace(a / kLevel, R"("name": "roh01",)",
                             R"("name": "roh01", "children": [)" +
                                 nested(R"({"name": "n", "children": [)", "]}", 10000, "") + "],");
                   },
                   {"uroven001.json", "nested deeper than 64"}},
        BadContent{"ArraysNestedAMillionDeep",
                   [](const fs::path& a) { replace(a / kLevel, "-5.1", nested("[", "]", 1000000, "1")); },
                   {"uroven001.json", "children[0].position[1]", "nested deeper than 64"}},
        BadContent{"VelocityIterations",
                   [](const fs::path& a) {
                     // A billion still fits a 32-bit int, so it is the range of 1 to 100 that has
                     // to refuse it, not the reading of the number.
                     replace(a / kSettings, R"("velocity_iterations": 8)", R"("velocity_iterations": 1000000000)");
                   },
                   {"settings.json", "physics.velocity_iterations", "1 to 100"}},
        BadContent{"GravityOfInfinity",
                   [](const fs::path& a) { replace(a / kSettings, "-9.81", "-1e39"); },
                   {"settings.json", "physics.gravity"}},
        BadContent{"HintSubdivisions",
                   [](const fs::path& a) { replace(a / kLevel, R"("subdivisions": 4)", R"("subdivisions": 1000000000)"); },
                   {"uroven001.json", "uroven001/hint/ciara_hint", "PathLine.subdivisions", "0 to 32"}},
        BadContent{"SettingsMissing", [](const fs::path& a) { fs::remove(a / kSettings); },
                   {"settings.json", "file not found"}},
        BadContent{"SettingsBroken", [](const fs::path& a) { write(a / kSettings, R"({"layers": {"0": "Default")"); },
                   {"settings.json", "malformed JSON"}},
        BadContent{"SettingsWithoutLayers",
                   [](const fs::path& a) { write(a / kSettings, R"({"physics": {"gravity": [0, -9.81]}})"); },
                   {"settings.json", "field 'layers'"}},
        BadContent{"SettingsNotAnObject", [](const fs::path& a) { write(a / kSettings, "[]"); },
                   {"settings.json", "field 'layers'"}}),
    [](const ::testing::TestParamInfo<BadContent>& i) { return std::string(i.param.name); });

}  // namespace
