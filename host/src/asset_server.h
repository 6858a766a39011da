// The loopback HTTP server over a read-only file tree.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assets.h"

namespace moodhurl {

// What a request path (already percent-decoded, as the HTTP layer hands it over) leads to.
struct Resolution {
  enum Kind { Serve, Redirect, NotFound };
  Kind kind = NotFound;
  const Asset* asset = nullptr;  // the file to send, for Serve
  std::string_view location;     // the redirect target, for Redirect
};

// Maps a decoded request path onto the tree, by the tree's names alone: "/" is index.html,
// "/index.html" redirects to "./", "." and ".." segments are resolved lexically and never climb
// above the root, and a path with a backslash or NUL byte, a path that does not start with '/'
// or one longer than kMaxRequestPath names no file. Pure: touches nothing but its arguments.
Resolution resolve_request_path(const FileTree& root, std::string_view path);
constexpr std::size_t kMaxRequestPath = 1024;

// The path a request target names on this server: an origin-form target ("/x") as it is; an
// absolute-form target ("http://127.0.0.1:PORT/x", also with "localhost") for this server's own
// origin by its path part ("/" when it has none); nothing for a target naming another origin,
// scheme or port. Anything else is handed on unchanged, for the resolver to refuse.
std::optional<std::string_view> own_request_path(std::string_view target, int port);

// What a request's Range header asks of a file of `length` bytes. One byte range is served as
// a part (first and last byte, inclusive, within the file); a range that starts past the end, an
// empty suffix or any range of an empty file cannot be satisfied; everything else (no header, a
// header that does not parse or names another unit, several ranges, or an If-Range condition,
// which never matches as no validators are sent) takes the whole file.
struct RangeChoice {
  enum Kind { Whole, Part, Unsatisfiable };
  Kind kind = Whole;
  std::size_t first = 0;
  std::size_t last = 0;
};
RangeChoice choose_range(std::string_view range_header, bool has_if_range, std::size_t length);

// The content type sent for a file, by its extension.
std::string_view content_type_for(std::string_view path);

class AssetServer {
 public:
  static constexpr int kPreferredPort = 47613;

  explicit AssetServer(FileTree root);
  ~AssetServer();  // stops serving
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  // Listens on 127.0.0.1:47613, else on 127.0.0.1:0. On failure of both returns false and sets
  // *error to the second attempt's error text.
  bool listen(std::string* error);
  // Listens on 127.0.0.1:port only (0: a port the system chooses).
  bool listen_on(int port, std::string* error);
  // The bound address as text: "127.0.0.1:<port>". Valid after a successful listen.
  std::string address() const;
  int port() const;
  // Serves on a thread of its own until stop() or destruction.
  void start();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace moodhurl
