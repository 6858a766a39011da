/*
 * Selects files from a flat list by comparing path text; folders exist only as path prefixes.
 */
#include "assets.h"

#include <utility>

namespace moodhurl {

FileTree FileTree::sub(std::string_view folder) const {
  std::vector<Asset> inside;
  for (const Asset& file : files_) {
    const std::string_view path = file.path;
    // For "web", the '/' test keeps out "webx/vo.js"; the size test must come first so that index
    // exists.
    if (path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder &&
        path[folder.size()] == '/') {
      inside.push_back({path.substr(folder.size() + 1), file.data});
    }
  }
  return FileTree(std::move(inside));
}

const Asset* FileTree::find(std::string_view path) const {
  for (const Asset& file : files_) {
    // Points into files_, so it must not outlive this tree.
    if (file.path == path) return &file;
  }
  return nullptr;
}

}  // namespace moodhurl
