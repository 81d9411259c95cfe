/*
 * Reads, writes and applies the per-level ink percentages. parse_ink_table moves one position
 * through the text line by line, insists on the exact header and on the levels in order, and
 * throws at the first deviation, so a returned table is complete. format_ink_table writes the same
 * layout back. ink_budget works on a single percentage and does not touch the table.
 */
#include "drawing/ink_table.h"

#include <charconv>
#include <cmath>

#include "platform/engine/content_error.h"

namespace mnau::game {

namespace {

constexpr std::string_view kHeader = "level,zostatok_atramentu";
constexpr const char* kColumn = "zostatok_atramentu";

// The next line without its ending (and a Windows carriage return); pos moves past it.
std::string_view next_line(std::string_view text, size_t& pos) {
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(pos, end - pos);
  // One past the newline, or text.size() + 1 when the last line has none; the loop over trailing
  // lines ends on that value.
  pos = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Succeeds only when the number fills the whole of s: "12" parses, while "12x", " 12" and an empty
// string do not.
template <class T>
bool parse_whole(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

InkTable parse_ink_table(std::string_view text, const std::string& file) {
  auto fail = [&](int line, const std::string& problem) -> platform::ContentError {
    return platform::ContentError(file, "", kColumn, "line " + std::to_string(line) + ": " + problem);
  };
  size_t pos = 0;
  if (next_line(text, pos) != kHeader) throw fail(1, "the table starts with the header \"" + std::string(kHeader) + "\"");
  InkTable table{};
  int line_no = 1;
  for (int level = 1; level <= kLevelCount; ++level) {
    ++line_no;
    // This also keeps next_line within the text, as pos can already be past its end.
    if (pos >= text.size()) throw fail(line_no, "the table ends at level " + std::to_string(level - 1) + " of " +
                                                  std::to_string(kLevelCount));
    std::string_view line = next_line(text, pos);
    size_t comma = line.find(',');
    int row_level = 0;
    if (comma == std::string_view::npos || !parse_whole(line.substr(0, comma), row_level))
      throw fail(line_no, "expected \"level,percent\", got \"" + std::string(line) + "\"");
    if (row_level != level)
      throw fail(line_no, "expected level " + std::to_string(level) + ", got " + std::to_string(row_level));
    float percent = 0;
    std::string_view value = line.substr(comma + 1);
    // from_chars accepts "nan" and "inf", and NaN would pass both range comparisons, hence the
    // isfinite test.
    if (!parse_whole(value, percent) || !std::isfinite(percent) || percent < 0 || percent > 100)
      throw fail(line_no, "\"" + std::string(value) + "\" is not a percentage from 0 to 100");
    table[static_cast<size_t>(level - 1)] = percent;
  }
  // Only blank lines may follow the last level.
  while (pos <= text.size()) {
    ++line_no;
    if (!next_line(text, pos).empty())
      throw fail(line_no, "rows past level " + std::to_string(kLevelCount));
  }
  return table;
}

std::string format_ink_table(const InkTable& table) {
  std::string out = std::string(kHeader) + "\n";
  char value[32];
  for (size_t i = 0; i < table.size(); ++i) {
    // The shortest text that reads back as the same float: whole numbers stay whole.
    auto [end, ec] = std::to_chars(value, value + sizeof value, table[i]);
    // to_chars writes no terminating zero, so the string is built from both ends of the range.
    out += std::to_string(i + 1) + "," + std::string(value, end) + "\n";
  }
  return out;
}

float ink_budget(int level, float remaining) {
  float m = (100.0f - remaining) * 4.0f;
  m = m * 1.1f;
  // The multipliers stack. With 50 percent remaining the base is 200, then 220; level 5 takes both
  // of the next steps and gets about 266.2, level 100 gets 242, level 300 stays at 220 and level
  // 450 gets 275.
  if (level <= 9) m = m * 1.1f;
  if (level < 200) m = m * 1.1f;
  if (level >= 400) m = m * 1.25f;
  return m;
}

}  // namespace mnau::game
