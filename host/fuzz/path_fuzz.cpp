// libFuzzer target over the asset server's request-path resolution and its reading of Range
// headers.
//
// The input is a request target as a client sends it, or a Range header. The first byte picks
// what it is and how it reaches the server's code: bit 0 set = percent-decoded by the HTTP library
// first (its path part, before any '?'), as in the running server, clear = handed over verbatim,
// which also covers decoders that would produce bytes the library's own never does; bit 1 = sent
// in absolute form for the server's own origin, which must name exactly what the path names;
// bit 2 = the rest is a Range header instead, read against files of several lengths.
//
// Invariants checked on every input:
//  - a served file is one of the served tree's own entries, and its bytes are those of a file
//    under "web/" in the full tree (never one of the decoys beside the folder);
//  - the file served is the one the path names once "." and ".." are applied lexically with ".."
//    stopping at the root (an independent reference normaliser below);
//  - a redirect only ever answers the index page and points at "./";
//  - a path with a backslash or NUL byte, or longer than the limit, names nothing;
//  - the same path always gives the same answer;
//  - an absolute-form target for the server's own origin gives the path itself, and one for
//    another port or host gives nothing;
//  - a range served as a part lies inside the file, and one refused as unsatisfiable really has
//    no byte in it; a header with a validator condition always takes the whole file.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asset_server.h"
#include "assets.h"

namespace {

using moodhurl::Asset;
using moodhurl::FileTree;
using moodhurl::Resolution;

// The full tree: the served folder with a nested folder, and decoys beside and above it whose
// names a traversal would reach.
const FileTree& full_tree() {
  static const FileTree tree(std::vector<Asset>{
      {"web/index.html", "<!doctype html>page"},
      {"web/three.min.js", "three"},
      {"web/vo.js", "MH_VO={}"},
      {"web/sub/deep.js", "deep"},
      {"web/sub/index.html", "nested index"},
      {"secret.txt", "SECRET-above"},
      {"web.bak/index.html", "SECRET-sibling"},
      {"webx/vo.js", "SECRET-prefix"},
      {"index.html", "SECRET-top-index"},
  });
  return tree;
}

const FileTree& served_tree() {
  static const FileTree tree = full_tree().sub("web");
  return tree;
}

[[noreturn]] void fault(const char* what, std::string_view path) {
  std::fprintf(stderr, "path fuzz: %s for path of %zu bytes: \"", what, path.size());
  for (unsigned char c : path) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
      std::fputc(c, stderr);
    else
      std::fprintf(stderr, "\\x%02x", c);
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

// Reference: the file name a path names, or "" for the root; false when it names no file.
bool reference_name(std::string_view path, std::string* name) {
  std::vector<std::string> parts;
  std::string current;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (current == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!current.empty() && current != ".") {
        parts.push_back(current);
      }
      current.clear();
    } else {
      current += path[i];
    }
  }
  name->clear();
  for (const std::string& p : parts) {
    if (!name->empty()) *name += '/';
    *name += p;
  }
  // A trailing slash after a file name names nothing; at the root it is the index page.
  return !(path.back() == '/' && !parts.empty());
}

bool inside_served_folder(const Asset* asset) {
  for (const Asset& file : full_tree().files()) {
    const std::string_view p = file.path;
    if (p.substr(0, 4) == "web/" && file.data.data() == asset->data.data() &&
        file.data.size() == asset->data.size()) {
      return true;
    }
  }
  return false;
}

void check(std::string_view path) {
  const FileTree& root = served_tree();
  const Resolution r = moodhurl::resolve_request_path(root, path);

  const Resolution again = moodhurl::resolve_request_path(root, path);
  if (again.kind != r.kind || again.asset != r.asset || again.location != r.location) {
    fault("answer changed between two calls", path);
  }

  const bool unusable =
      path.empty() || path.front() != '/' || path.size() > moodhurl::kMaxRequestPath ||
      path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos;
  if (unusable) {
    if (r.kind != Resolution::NotFound) fault("unusable path was answered", path);
    return;
  }

  std::string name;
  const bool names_file = reference_name(path, &name);

  switch (r.kind) {
    case Resolution::Serve: {
      const std::vector<Asset>& files = root.files();
      if (!r.asset || r.asset < files.data() || r.asset >= files.data() + files.size()) {
        fault("served asset is not an entry of the served tree", path);
      }
      if (!inside_served_folder(r.asset)) fault("served bytes from outside the web folder", path);
      if (r.asset->data.substr(0, 6) == "SECRET") fault("served a decoy", path);
      const std::string_view expected = name.empty() ? std::string_view("index.html") : name;
      if (!names_file || r.asset->path != expected) fault("served another file than named", path);
      if (name == "index.html") fault("served /index.html instead of redirecting", path);
      break;
    }
    case Resolution::Redirect:
      if (r.asset) fault("redirect carries an asset", path);
      if (r.location != "./") fault("redirect to somewhere other than ./", path);
      if (!names_file || name != "index.html")
        fault("redirect for a path other than the index", path);
      break;
    case Resolution::NotFound:
      if (names_file && (name.empty() || (name != "index.html" && root.find(name)))) {
        fault("existing file reported as not found", path);
      }
      break;
  }
}

constexpr int kPort = 47613;

void check_absolute(std::string_view decoded) {
  // The target as the library hands it over: the origin in front of the decoded path.
  const std::string own = "http://127.0.0.1:" + std::to_string(kPort) + std::string(decoded);
  const std::optional<std::string_view> path = moodhurl::own_request_path(own, kPort);
  if (decoded.empty() || decoded.front() == '/') {
    const std::string_view expected = decoded.empty() ? std::string_view("/") : decoded;
    if (!path || *path != expected) fault("own absolute target lost its path", decoded);
  }
  const std::string other = "http://127.0.0.1:" + std::to_string(kPort + 1) + std::string(decoded);
  if (!decoded.empty() && decoded.front() == '/' && moodhurl::own_request_path(other, kPort)) {
    fault("absolute target for another port was taken", decoded);
  }
  if (path) check(*path);
}

void check_range(std::string_view header) {
  for (std::size_t length :
       {std::size_t{0}, std::size_t{1}, std::size_t{19}, std::size_t{603445}}) {
    const moodhurl::RangeChoice r = moodhurl::choose_range(header, false, length);
    if (r.kind == moodhurl::RangeChoice::Part && !(r.first <= r.last && r.last < length)) {
      fault("part outside the file", header);
    }
    if (r.kind == moodhurl::RangeChoice::Unsatisfiable && length > 0) {
      // Only a single range that starts at or past the end, or an empty suffix, is refused: with
      // a longer file the same header must still be refused or start at the same place.
      const moodhurl::RangeChoice longer = moodhurl::choose_range(header, false, length * 2 + 1);
      if (longer.kind == moodhurl::RangeChoice::Whole)
        fault("refusal depends on more than the range", header);
    }
    if (moodhurl::choose_range(header, true, length).kind != moodhurl::RangeChoice::Whole) {
      fault("If-Range did not take the whole file", header);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool decode = (data[0] & 1) != 0;
  const bool absolute = (data[0] & 2) != 0;
  const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 4) {
    check_range(raw);
    return 0;
  }
  // The HTTP library cuts the query off the target and percent-decodes the rest.
  const std::string path =
      decode ? httplib::detail::decode_url(raw.substr(0, raw.find('?')), false) : raw;
  if (absolute) {
    check_absolute(path);
  } else {
    check(path);
  }
  return 0;
}
