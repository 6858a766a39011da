// The web tree compiled into the executable, read-only. The bytes live in generated source
// (see host/CMakeLists.txt); nothing is read from disk at run time.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace moodhurl {

struct Asset {
  std::string_view path;  // relative to the tree's root, '/'-separated, e.g. "web/index.html"
  std::string_view data;
};

class FileTree {
 public:
  explicit FileTree(std::vector<Asset> files) : files_(std::move(files)) {}
  // The files under `folder`, with that prefix taken off their paths.
  FileTree sub(std::string_view folder) const;
  // The file at exactly `path` (no normalisation), or nullptr.
  const Asset* find(std::string_view path) const;
  const std::vector<Asset>& files() const { return files_; }

 private:
  std::vector<Asset> files_;
};

// The whole compiled-in tree (its top folder is "web").
const FileTree& embedded_tree();

}  // namespace moodhurl
