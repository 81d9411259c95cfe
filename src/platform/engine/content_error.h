#pragma once
// Bad content (a scene, prefab, level or settings file) is reported as a ContentError
// whose message names the file, the object path and the field involved.
#include <stdexcept>
#include <string>

namespace mnau::platform {

class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string object_path, std::string field, const std::string& problem)
      : std::runtime_error(format(file, object_path, field, problem)),
        file_(std::move(file)),
        object_path_(std::move(object_path)),
        field_(std::move(field)) {}

  const std::string& file() const { return file_; }
  const std::string& object_path() const { return object_path_; }
  const std::string& field() const { return field_; }

 private:
  static std::string format(const std::string& file, const std::string& path, const std::string& field,
                            const std::string& problem) {
    std::string m = "content error in " + (file.empty() ? std::string("<memory>") : file);
    if (!path.empty()) m += ", object '" + path + "'";
    if (!field.empty()) m += ", field '" + field + "'";
    return m + ": " + problem;
  }
  std::string file_, object_path_, field_;
};

}  // namespace mnau::platform
