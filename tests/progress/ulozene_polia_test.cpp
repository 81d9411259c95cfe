// The saved-array encoding: exact texts, round trips and damaged values.
#include "progress/ulozene_polia.h"

#include <gtest/gtest.h>

#include <climits>

#include "log_lines.h"
#include "platform/store/key_value_store.h"

using namespace mnau;
using namespace mnau::game;

namespace {

using U = ulozene_polia;

TEST(IntArray, ExactTexts) {
  const std::pair<std::vector<int>, std::string> cases[] = {
      {{1, 256}, "AQEAAAAAAQAA"},
      {{-1}, "Af////8="},
      {{}, "AQ=="},
      {{INT_MIN, INT_MAX}, "AQAAAID///9/"},
  };
  for (const auto& [pole, text] : cases) {
    EXPECT_EQ(U::zakoduj_int_pole(pole), text);
    test::LogLines log;
    EXPECT_EQ(U::dekoduj_int_pole(text, "pole_score"), pole) << text;
    EXPECT_TRUE(log.lines.empty()) << text;
  }
}

TEST(IntArray, SevenHundredScoresRoundTrip) {
  std::vector<int> pole(700);
  for (int i = 0; i < 700; ++i) pole[i] = (i * 37 % 21) * 10 - (i == 5 ? 1000 : 0);
  std::string text = U::zakoduj_int_pole(pole);
  EXPECT_EQ(text.size(), 3736u);
  EXPECT_EQ(U::dekoduj_int_pole(text, "pole_score"), pole);
}

TEST(StringArray, ExactTexts) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"100", "000"}, "AwMD|100000"},
      {{}, "Aw==|"},
      {{"", "ab", ""}, "AwACAA==|ab"},
      {{"\xF0\x9F\x98\xBA"}, "AwI=|\xF0\x9F\x98\xBA"},
  };
  for (const auto& [pole, text] : cases) {
    EXPECT_EQ(U::zakoduj_string_pole(pole, "pole_hviezdy"), text);
    test::LogLines log;
    EXPECT_EQ(U::dekoduj_string_pole(text, "pole_hviezdy"), pole) << text;
    EXPECT_TRUE(log.lines.empty()) << text;
  }
}

TEST(StringArray, LengthsCountCharactersNotBytes) {
  // "ľ" is one character in two bytes; the cat face lies above the basic plane and
  // counts as two, as the saved format has always counted it.
  std::vector<std::string> pole = {"ľa", "\xF0\x9F\x98\xBA", "0"};
  auto text = U::zakoduj_string_pole(pole, "k");
  ASSERT_TRUE(text);
  auto blok = U::z_base64(text->substr(0, text->find('|')));
  ASSERT_TRUE(blok);
  EXPECT_EQ(*blok, (std::vector<uint8_t>{3, 2, 2, 1}));
  EXPECT_EQ(U::dekoduj_string_pole(*text, "k"), pole);
}

TEST(StringArray, ALongElementStoresNothing) {
  auto store = platform::KeyValueStore::in_memory();
  store->set_string("pole_hviezdy", "AwMD|100000");
  test::LogLines log;
  EXPECT_TRUE(U::uloz_string_pole(*store, "pole_hviezdy", {"1", std::string(255, 'x')}));
  EXPECT_FALSE(U::uloz_string_pole(*store, "pole_hviezdy", {"1", std::string(256, 'x')}));
  EXPECT_EQ(log.errors(), std::vector<std::string>{
                              "Strings cannot be longer than 255 characters when setting pole_hviezdy"});
  EXPECT_EQ(U::nacitaj_string_pole(*store, "pole_hviezdy").at(1).size(), 255u);
}

TEST(SavedArrays, DamagedTextsReadAsEmptyWithTheirErrorLine) {
  struct Case {
    bool string_pole;
    std::string text;
    std::string error;
  };
  const std::string corrupt_score = "Corrupt preference file for pole_score";
  const std::string corrupt_stars = "Corrupt preference file for pole_hviezdy";
  const Case cases[] = {
      {false, "AQU=", corrupt_score},  // one byte after the type code
      {false, "", corrupt_score},      // not even a type code
      {false, "AwAAAAA=", "pole_score is not a Int32 array"},
      {false, "AQEAAAA", corrupt_score},   // padding missing
      {false, "AQE*AAA=", corrupt_score},  // outside the alphabet
      {false, "AQ==AQAA", corrupt_score},  // padding in the middle
      {false, "AQEA AAA", corrupt_score},
      {false, "Af////9=", corrupt_score},  // a bit set where the padding drops bits
      {false, "AR==", corrupt_score},
      {true, "|100", corrupt_stars},
      {true, "AwM|1", corrupt_stars},  // "|" before index 4
      {true, "AwMD100000", corrupt_stars},
      {true, "AQMD|100000", "pole_hviezdy is not a string array"},
      {true, "AwMD|10000", corrupt_stars},  // the second element runs past the end
      {true, "Aw!D|100000", corrupt_stars},
      {true, "====|", corrupt_stars},
      {true, "AwE=|\xF0\x9F\x98\xBA", corrupt_stars},  // one unit would split the character
      {true, "AwN=|100", corrupt_stars},  // a bit set where the padding drops bits
  };
  for (const Case& c : cases) {
    test::LogLines log;
    size_t n = c.string_pole ? U::dekoduj_string_pole(c.text, "pole_hviezdy").size()
                             : U::dekoduj_int_pole(c.text, "pole_score").size();
    EXPECT_EQ(n, 0u) << c.text;
    EXPECT_EQ(log.errors(), std::vector<std::string>{c.error}) << c.text;
  }
}

TEST(SavedArrays, ThroughTheStore) {
  auto store = platform::KeyValueStore::in_memory();
  test::LogLines log;
  EXPECT_TRUE(U::nacitaj_int_pole(*store, "pole_score").empty());
  EXPECT_TRUE(U::nacitaj_string_pole(*store, "pole_hviezdy").empty());
  EXPECT_TRUE(log.lines.empty()) << "a missing key is not an error";

  EXPECT_TRUE(U::uloz_int_pole(*store, "pole_score", {1, 256}));
  EXPECT_TRUE(U::uloz_string_pole(*store, "pole_hviezdy", {"100", "000"}));
  EXPECT_EQ(store->get_string("pole_score"), "AQEAAAAAAQAA");
  EXPECT_EQ(store->get_string("pole_hviezdy"), "AwMD|100000");
  EXPECT_TRUE(store->has_pending_writes()) << "writing an array does not flush";
  EXPECT_EQ(U::nacitaj_int_pole(*store, "pole_score"), (std::vector<int>{1, 256}));

  // A key of another type holds no text: the reader sees a damaged value.
  store->set_int("pole_score", 5);
  EXPECT_TRUE(U::nacitaj_int_pole(*store, "pole_score").empty());
  EXPECT_EQ(log.errors(), std::vector<std::string>{"Corrupt preference file for pole_score"});
}

}  // namespace
