/*
 * Feeds markup strings to parse_rich_text and checks the spans that come back, then passes such
 * spans on to layout_text and checks the lines, text runs and icons it places. The parser tests
 * flatten spans into a short string, so that a table row can hold an input beside its whole
 * expected result. They need no font. The layout tests measure real glyphs and are skipped where
 * the font is absent, so they compare widths with each other or with a given box and do not fix
 * glyph sizes.
 */
#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

#include "platform/ui/text_layout.h"

namespace mnau::platform {
namespace {

using K = RichSpan::Kind;

// Compact form for comparisons: text as is, [N] for sprites, | for breaks, with the
// size and colour where they differ from the base.
std::string show(const std::vector<RichSpan>& spans, float base = 100) {
  // The default base matches the base_size of 100 that the parser tests set; with a different one,
  // unchanged spans would gain an @ suffix too.
  std::string out;
  char buf[64];
  for (const auto& s : spans) {
    if (!out.empty()) out += " ";
    if (s.kind == K::line_break)
      out += "|";
    else if (s.kind == K::sprite)
      out += "[" + std::to_string(s.sprite) + "]";
    else
      out += "'" + s.text + "'";
    if (s.size != base) {
      std::snprintf(buf, sizeof buf, "@%g", static_cast<double>(s.size));
      out += buf;
    }
    // A span with no colour of its own prints no suffix. Channels are rounded to the nearest byte,
    // and alpha is left out of the string.
    if (s.color) {
      std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(s.color->r * 255 + 0.5f),
                    static_cast<int>(s.color->g * 255 + 0.5f), static_cast<int>(s.color->b * 255 + 0.5f));
      out += buf;
    }
    if (s.bold) out += "+b";
    if (s.italic) out += "+i";
  }
  return out;
}

struct Case {
  const char* text;
  const char* expected;
};

TEST(RichText, TagsTheGameWrites) {
  // Eight sprites make 0 to 7 the valid indices, so the <sprite=7> row is the upper edge.
  RichTextOptions o;
  o.base_size = 100;
  o.sprite_count = 8;
  const Case cases[] = {
      {"<size=70%>score</size>\n0", "'score'@70 | '0'"},
      {"<sprite=4>120<sprite=0>", "[4] '120' [0]"},
      {"<sprite=7>35/1800", "[7] '35/1800'"},
      {"<color=yellow>trvanie_prechodu: 12</color>", "'trvanie_prechodu: 12'#ffff00"},
      {"<color=orange>odistujem macku</color>", "'odistujem macku'#ffa500"},
      {"<color=red>mazem posledny point</color>", "'mazem posledny point'#ff0000"},
      {"levelka = 37", "'levelka = 37'"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(parse_rich_text(c.text, o)), c.expected) << c.text;
}

// Each size tag but the last is closed before the next opens, so the forms are worked from the
// base of 100: +10 gives 110, -30 gives 70 and 1.5em gives 150. The "\r\n" row expects a single
// break, and a break keeps the size in force, hence "|@70".
TEST(RichText, SizesColoursStylesAndBreaks) {
  RichTextOptions o;
  o.base_size = 100;
  const Case cases[] = {
      {"<size=40>a</size><size=+10>b</size><size=-30>c</size><size=1.5em>d</size><size=20px>e", "'a'@40 'b'@110 'c'@70 'd'@150 'e'@20"},
      {"<SIZE=50%>a</Size>b", "'a'@50 'b'"},
      {"<color=#ff8000>a</color><#00ff00>b</#><color=\"blue\">c</color>", "'a'#ff8000 'b'#00ff00 'c'#0000ff"},
      {"<color=#f00>a<color=#0f0>b</color>c</color>d", "'a'#ff0000 'b'#00ff00 'c'#ff0000 'd'"},
      // Closing a tag under another drops only its own change.
      {"<size=50%><color=red>a</size>b</color>c", "'a'@50#ff0000 'b'#ff0000 'c'"},
      {"<b>bold <i>both</i></b> plain", "'bold '+b 'both'+b+i ' plain'"},
      {"one<br>two\r\nthree\n\nfour", "'one' | 'two' | 'three' | | 'four'"},
      {"<size=70%>\n</size>", "|@70"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(parse_rich_text(c.text, o)), c.expected) << c.text;
}

// A rejected tag keeps its exact characters and joins the text around it in one span. In "<<b>x"
// only the first bracket is text; the second still opens a valid tag.
TEST(RichText, UnknownAndMalformedTagsStayText) {
  RichTextOptions o;
  o.base_size = 100;
  o.sprite_count = 8;
  const Case cases[] = {
      {"<size=abc>x", "'<size=abc>x'"},
      {"<size=0>x<size=-200>y", "'<size=0>x<size=-200>y'"},
      {"<color=notacolour>x", "'<color=notacolour>x'"},
      {"<color=#12345>x", "'<color=#12345>x'"},
      {"<sprite=-1><sprite=99><sprite=x><sprite>", "'<sprite=-1><sprite=99><sprite=x><sprite>'"},
      {"a < b > c", "'a < b > c'"},
      {"<unknown>x</unknown>", "'<unknown>x</unknown>'"},
      {"<size=50%", "'<size=50%'"},
      {"<<b>x", "'<' 'x'+b"},
      {"<>", "'<>'"},
      {"x</color></size></b>y", "'xy'"},  // closing tags with nothing open are dropped
      {"<", "'<'"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(parse_rich_text(c.text, o)), c.expected) << c.text;
  // A tag far too long to be one is text too.
  std::string long_tag = "<color=" + std::string(300, 'a') + ">x";
  EXPECT_EQ(strip_rich_text(long_tag, o), long_tag);
  // Past 64 open tags the next one is text, and thousands of tags parse as quickly as
  // any text of that length (each close looks at the open ones).
  std::string deep;
  // Alternating the tags gives 32 of each kind, so the limit of 64 has to count all kinds
  // together.
  for (int k = 0; k < 64; ++k) deep += k % 2 ? "<b>" : "<size=90%>";
  EXPECT_EQ(strip_rich_text(deep + "<i>x", o), "<i>x");
  EXPECT_FALSE(parse_rich_text(deep + "<i>x", o).back().italic);
  std::string many;
  for (int k = 0; k < 20000; ++k) many += "<b>";
  // The first 64 tags are consumed and the other 19936 stay as three characters each: 59808, plus
  // 20000 brackets and the x, is 79809.
  EXPECT_EQ(strip_rich_text(many + std::string(20000, '<') + "x", o).size(), (20000 - 64) * 3 + 20000 + 1u);
  // Huge sizes are capped rather than making giant pictures.
  EXPECT_EQ(parse_rich_text("<size=100000%>x", o).front().size, 1000);
}

TEST(RichText, PlainModeAndSpriteCount) {
  RichTextOptions plain;
  plain.base_size = 100;
  // Tags stay as text with rich off, but a newline still becomes a break.
  plain.rich = false;
  EXPECT_EQ(show(parse_rich_text("<b>a</b>\nb", plain)), "'<b>a</b>' | 'b'");
  RichTextOptions unknown_sheet;
  unknown_sheet.base_size = 100;
  EXPECT_EQ(show(parse_rich_text("<sprite=99>", unknown_sheet)), "[99]");
  // A count left unset accepts any index, even 99, while a count of 0 means a sheet known to be
  // empty, so even sprite 0 stays text.
  RichTextOptions empty_sheet = unknown_sheet;
  empty_sheet.sprite_count = 0;
  EXPECT_EQ(show(parse_rich_text("<sprite=0>", empty_sheet)), "'<sprite=0>'");
}

TEST(RichText, Colours) {
  EXPECT_EQ(parse_color("yellow"), (Color{1, 1, 0, 1}));
  EXPECT_EQ(parse_color("#FFFFFF80")->a, 128 / 255.0f);
  // Short forms double each digit: 8 becomes 0x88, which is 136.
  EXPECT_EQ(parse_color("#0f08")->a, 136 / 255.0f);
  EXPECT_FALSE(parse_color("#ggg"));
  EXPECT_FALSE(parse_color(""));
  EXPECT_FALSE(parse_color("#"));
}

// --- layout with the real font ---

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Fonts::global().available()) GTEST_SKIP() << "no Comfortaa font installed";
  }
  // Both base sizes must agree, since the parser resolves relative sizes and the layout has its
  // own base. A wrap of 0 leaves lines unwrapped; align 1 centres in the box and 2 sets text
  // against its right edge.
  static TextLayout lay(std::string_view text, float wrap = 0, int align = 0, float box = 0) {
    RichTextOptions o;
    o.base_size = 40;
    o.sprite_count = 8;
    TextLayoutParams p;
    p.base_size = 40;
    p.wrap_width = wrap;
    p.box_width = box;
    p.horizontal = align;
    return layout_text(parse_rich_text(text, o), p);
  }
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksLongWords) {
  TextLayout one = lay("the cat rolls to the food");
  ASSERT_EQ(one.line_count(), 1);
  // Taking the wrap width from the measured line keeps the test independent of the font's metrics.
  float full = one.line_widths[0];
  TextLayout wrapped = lay("the cat rolls to the food", full * 0.6f);
  EXPECT_EQ(wrapped.line_count(), 2);
  for (float w : wrapped.line_widths) EXPECT_LE(w, full * 0.6f + 0.5f);
  // No line starts or ends with the space it broke at.
  for (const auto& r : wrapped.runs) {
    EXPECT_NE(r.text.front(), ' ');
    EXPECT_NE(r.text.back(), ' ');
  }
  TextLayout word = lay("mnaumnaumnaumnaumnau", 60);
  EXPECT_GT(word.line_count(), 2);
  for (float w : word.line_widths) EXPECT_LE(w, 60.5f);
  // Joining the runs shows that splitting a word loses, repeats or adds no character.
  std::string joined;
  for (const auto& r : word.runs) joined += r.text;
  EXPECT_EQ(joined, "mnaumnaumnaumnaumnau");
}

TEST_F(TextLayoutTest, LinesStackAndAlign) {
  TextLayout l = lay("<size=50%>score</size>\n120", 0, 1, 400);
  ASSERT_EQ(l.line_count(), 2);
  ASSERT_EQ(l.runs.size(), 2u);
  // Baselines grow downwards, so the first line has the smaller value.
  EXPECT_LT(l.runs[0].baseline, l.runs[1].baseline);
  // Centred in the box: equal room on both sides.
  for (const auto& r : l.runs) EXPECT_NEAR(r.x + r.width / 2, 200, 0.6f);
  TextLayout right = lay("ab", 0, 2, 400);
  EXPECT_NEAR(right.runs[0].x + right.runs[0].width, 400, 0.01f);
  // Icons take room in the line like letters.
  TextLayout coins = lay("<sprite=4>120<sprite=0>");
  ASSERT_EQ(coins.icons.size(), 2u);
  ASSERT_EQ(coins.runs.size(), 1u);
  EXPECT_LT(coins.icons[0].x + coins.icons[0].size, coins.runs[0].x + 0.5f);
  EXPECT_GT(coins.icons[1].x, coins.runs[0].x + coins.runs[0].width - 0.5f);
  EXPECT_GT(coins.icons[0].size, 20);
}

TEST_F(TextLayoutTest, MissingGlyphsAndBadBytesAreMeasured) {
  // Comfortaa has no CJK or emoji; invalid UTF-8 must not trip anything either.
  for (const char* t : {"\xe7\x8c\xab", "\xf0\x9f\x98\xba mnau", "\xff\xfe bad", "\xe7\x8c"}) {
    // The inputs are a CJK character, an emoji before plain text, two bytes that never occur in
    // UTF-8, and the first character again without its last byte.
    TextLayout l = lay(t, 100);
    EXPECT_GE(l.line_count(), 1) << t;
    EXPECT_GT(l.size.y, 0) << t;
  }
  EXPECT_EQ(lay("").line_count(), 1);
}

}  // namespace
}  // namespace mnau::platform
