// A broken copy of the assets stops the game with one error line that names the file at
// fault and the object's path inside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game_binary.h"
#include "headless_game.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One test walks a table of breakages, and each row gets a fresh copy of the assets, so no damage
// carries over to the next. The JSON rows parse a file, drop one object and write the rest back,
// which leaves a well-formed file whose only fault is the missing object. The game then runs on
// the copy as a separate process, and its one line of output must hold the row's error text.
json read_json(const fs::path& p) { return json::parse(std::ifstream(p)); }
// The stream is a temporary, so the file is written out and closed before the game starts to read
// it.
void write_text(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// Removes the entries of an array of objects for which match holds.
void remove_where(json& array, const std::function<bool(const json&)>& match) {
  // erase returns the entry after the removed one, so the loop must not step on as well. end() is
  // asked for on each pass because erasing makes the old one invalid.
  for (auto it = array.begin(); it != array.end();) it = match(*it) ? array.erase(it) : it + 1;
}

struct Breakage {
  const char* what;
  const char* file;  // under the assets folder
  std::function<void(const fs::path&)> damage;
  const char* error;  // the part of the line naming the file and the object
};

const Breakage kBreakages[] = {
    {"a prefab without a child", "prefabs/ui/well_done_panel.json",
     [](const fs::path& f) {
       json j = read_json(f);
       // value() gives "" for an entry without a name, so such entries are kept instead of
       // throwing.
       remove_where(j["children"], [](const json& c) { return c.value("name", "") == "score_txt"; });
       write_text(f, j.dump());
     },
     "content error in prefabs/ui/well_done_panel.json, object 'well_done/score_txt'"},
    {"a level without its start marker", "resources/levels/uroven001.json",
     [](const fs::path& f) {
       json j = read_json(f);
       // Found by its prefab, while the error names the same entry as object 'macka_poloha'.
       remove_where(j["children"], [](const json& c) { return c.value("prefab", "") == "level/start_marker"; });
       write_text(f, j.dump());
     },
     "content error in resources/levels/uroven001.json, object 'uroven001/macka_poloha'"},
    {"the game scene without its level container", "scenes/_game9.json",
     [](const fs::path& f) {
       json j = read_json(f);
       remove_where(j["objects"], [](const json& c) { return c.value("name", "") == "urovne"; });
       write_text(f, j.dump());
     },
     "content error in scenes/_game9.json, object 'urovne'"},
    {"a short ink table", "resources/levels/zostatok_atramentu.csv",
     [](const fs::path& f) {
       std::ifstream in(f);
       std::string text, line;
       for (int i = 0; i < 101 && std::getline(in, line); ++i) text += line + "\n";
       in.close();
       write_text(f, text);
     },
     "content error in resources/levels/zostatok_atramentu.csv, field 'zostatok_atramentu': line 102"},
};

TEST(BrokenContent, EachBreakageIsOneLineNamingTheFileAndObject) {
  for (const Breakage& b : kBreakages) {
    SCOPED_TRACE(b.what);
    mnau::test::TempDir assets, data;
    fs::copy(MNAU_TEST_ASSETS, assets.path(), fs::copy_options::recursive);
    b.damage(assets.path() / b.file);

    mnau::test::BinaryRun r = mnau::test::run_game_binary("--headless --level 1 --seconds 2 --assets " +
                                                          assets.path().string() + " --data-dir " +
                                                          data.path().string());
    EXPECT_EQ(r.exit_code, 3) << r.output;
    // Fatal, since the next line reads lines()[0]; it ends the whole test, so the rows after a
    // failing one do not run.
    ASSERT_EQ(r.lines().size(), 1u) << r.output;
    EXPECT_NE(r.lines()[0].find(b.error), std::string::npos) << r.output;
  }
}

}  // namespace
