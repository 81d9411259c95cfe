#pragma once
// Whole text files for the level tools, which rewrite content in place.
#include <filesystem>
#include <string>

namespace mnau::app {

// Throws std::runtime_error naming the file when it cannot be read.
std::string read_text_file(const std::filesystem::path& file);

// Written beside and renamed over: an interrupted run leaves the old file whole.
void write_text_file(const std::filesystem::path& file, const std::string& text);

}  // namespace mnau::app
