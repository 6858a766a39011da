#include "asset_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace moodhurl {

namespace {

constexpr char kHost[] = "127.0.0.1";
constexpr char kNotFoundBody[] = "404 page not found";
constexpr char kBadRequestBody[] = "400 bad request";

// The text of the last socket error of this thread, read right after a failed bind.
int last_socket_error() {
#ifdef _WIN32
  return WSAGetLastError();
#else
  return errno;
#endif
}

std::string socket_error_text(int code) {
  if (code == 0) return "unknown error";
#ifdef _WIN32
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    text.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), bytes, nullptr,
                        nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
      text.pop_back();
    }
  }
  if (buffer) LocalFree(buffer);
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
#else
  return std::strerror(code);
#endif
}

// The listening socket must own its port: httplib's default on Linux (SO_REUSEPORT) would let a
// second copy of the game bind the same port and take a share of the first one's connections.
void own_port_socket_options(socket_t sock) {
  int yes = 1;
#ifdef _WIN32
  setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof(yes));
#else
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
#endif
}

void send_not_found(httplib::Response& res) {
  res.status = 404;
  res.set_content(kNotFoundBody, "text/plain; charset=utf-8");
}

void send_bad_request(httplib::Response& res) {
  res.status = 400;
  res.set_content(kBadRequestBody, "text/plain; charset=utf-8");
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits only, at least one; a value too large for size_t saturates (a range that large lies
// past the end of any file anyway).
bool parse_count(std::string_view s, std::size_t* value) {
  if (s.empty()) return false;
  std::size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const std::size_t digit = static_cast<std::size_t>(c - '0');
    v = v > (SIZE_MAX - digit) / 10 ? SIZE_MAX : v * 10 + digit;
  }
  *value = v;
  return true;
}

}  // namespace

std::optional<std::string_view> own_request_path(std::string_view target, int port) {
  if (target.empty() || target.front() == '/') return target;
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  std::size_t colon = 0;
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(target.front())) return target;
  while (++colon < target.size()) {
    const char c = target[colon];
    if (c == ':') break;
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
      return target;
    }
  }
  if (colon == target.size()) return target;
  if (!equals_nocase(target.substr(0, colon), "http")) return std::nullopt;
  std::string_view rest = target.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : rest.substr(slash);
  const std::size_t port_at = authority.rfind(':');
  if (port_at == std::string_view::npos) return std::nullopt;  // port 80: not this server
  const std::string_view host = authority.substr(0, port_at);
  std::size_t named_port = 0;
  if (!parse_count(authority.substr(port_at + 1), &named_port)) return std::nullopt;
  if (named_port != static_cast<std::size_t>(port)) return std::nullopt;
  if (host != "127.0.0.1" && !equals_nocase(host, "localhost")) return std::nullopt;
  return path;
}

RangeChoice choose_range(std::string_view header, bool has_if_range, std::size_t length) {
  const RangeChoice whole;
  header = trim(header);
  if (header.empty() || has_if_range) return whole;
  const std::size_t eq = header.find('=');
  if (eq == std::string_view::npos || !equals_nocase(trim(header.substr(0, eq)), "bytes")) {
    return whole;
  }
  // Exactly one non-empty element in the comma-separated list.
  std::string_view spec;
  std::string_view list = header.substr(eq + 1);
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view element = trim(list.substr(0, comma));
    if (!element.empty()) {
      if (!spec.empty()) return whole;  // several ranges: the whole file instead
      spec = element;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  const std::size_t dash = spec.find('-');
  if (spec.empty() || dash == std::string_view::npos) return whole;
  const std::string_view a = spec.substr(0, dash);
  const std::string_view b = spec.substr(dash + 1);
  std::size_t first = 0;
  std::size_t last = 0;
  RangeChoice unsatisfiable;
  unsatisfiable.kind = RangeChoice::Unsatisfiable;
  if (a.empty()) {  // the last b bytes
    if (!parse_count(b, &last)) return whole;
    if (last == 0 || length == 0) return unsatisfiable;
    return {RangeChoice::Part, length - std::min(last, length), length - 1};
  }
  if (!parse_count(a, &first)) return whole;
  if (b.empty()) {
    last = SIZE_MAX;
  } else if (!parse_count(b, &last) || last < first) {
    return whole;
  }
  if (first >= length) return unsatisfiable;
  return {RangeChoice::Part, first, std::min(last, length - 1)};
}

Resolution resolve_request_path(const FileTree& root, std::string_view path) {
  Resolution none;
  if (path.empty() || path.front() != '/' || path.size() > kMaxRequestPath) return none;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return none;
  }

  // Resolve "." and ".." by the path's text alone; ".." at the root stays at the root.
  std::vector<std::string_view> segments;
  std::size_t at = 1;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(at, end - at);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = end + 1;
  }

  if (segments.empty()) {
    const Asset* index = root.find("index.html");
    if (!index) return none;
    return {Resolution::Serve, index, {}};
  }
  // A file is no folder: "/three.min.js/" names nothing.
  if (path.back() == '/') return none;

  std::string name;
  for (std::string_view segment : segments) {
    if (!name.empty()) name += '/';
    name.append(segment);
  }
  if (name == "index.html") return {Resolution::Redirect, nullptr, "./"};
  const Asset* file = root.find(name);
  if (!file) return none;
  return {Resolution::Serve, file, {}};
}

std::string_view content_type_for(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
  };
  for (const Type& t : kTypes) {
    if (path.size() >= t.extension.size() &&
        path.substr(path.size() - t.extension.size()) == t.extension) {
      return t.type;
    }
  }
  return "application/octet-stream";
}

struct AssetServer::Impl {
  FileTree root;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;

  explicit Impl(FileTree tree) : root(std::move(tree)) {}

  std::unique_ptr<httplib::Server> make_server() {
    auto svr = std::make_unique<httplib::Server>();
    svr->set_socket_options(own_port_socket_options);
    // Every request is answered here, before httplib's own routing.
    svr->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res);
      return httplib::Server::HandlerResponse::Handled;
    });
    svr->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
      // httplib turns away a Range header it cannot parse with a bare 416 before any handler
      // runs; such a header is ignored instead (ours always carry a Content-Range).
      if (res.status == 416 && !res.has_header("Content-Range")) {
        res = httplib::Response();
        answer(req, res);
      } else if (res.status == 404) {
        send_not_found(res);
      }
    });
    return svr;
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    // httplib applies a parsed Range header to whatever a handler answers: it cuts the body of
    // any status, chooses 206 only when the handler left the status unset and never checks the
    // range against the length. Ranges are answered here instead, so its copy is emptied (the
    // request is httplib's own non-const object, handed to handlers as const).
    const_cast<httplib::Request&>(req).ranges.clear();
    res.set_header("Accept-Ranges", "bytes");
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      res.set_header("Allow", "GET, HEAD");
      return;
    }
    const std::optional<std::string_view> path = own_request_path(req.path, port);
    if (!path) {
      send_bad_request(res);
      return;
    }
    const Resolution found = resolve_request_path(root, *path);
    switch (found.kind) {
      case Resolution::Serve:
        send_file(req, *found.asset, res);
        break;
      case Resolution::Redirect:
        res.status = 301;
        res.set_header("Location", std::string(found.location));
        break;
      case Resolution::NotFound:
        send_not_found(res);
        break;
    }
  }

  // Sent straight from the embedded bytes with a known length: httplib compresses a response
  // body for every client that accepts it, which for the larger scripts costs far more than
  // sending them uncompressed over loopback.
  static void send_file(const httplib::Request& req, const Asset& file, httplib::Response& res) {
    const std::string_view data = file.data;
    const std::string type(content_type_for(file.path));
    // The page itself (the root's index answer) always goes out whole: nothing reads it in parts.
    const RangeChoice range =
        file.path == "index.html"
            ? RangeChoice{}
            : choose_range(req.get_header_value("Range"), req.has_header("If-Range"), data.size());
    std::string_view body = data;
    switch (range.kind) {
      case RangeChoice::Whole:
        res.status = 200;
        break;
      case RangeChoice::Part:
        res.status = 206;
        body = data.substr(range.first, range.last - range.first + 1);
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.last) + "/" +
                                            std::to_string(data.size()));
        break;
      case RangeChoice::Unsatisfiable:
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(data.size()));
        return;
    }
    if (body.empty()) {  // httplib sends no length for an empty provider
      res.set_content("", type);
      return;
    }
    res.set_content_provider(
        body.size(), type, [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(body.data() + offset, length);
        });
  }
};

AssetServer::AssetServer(FileTree root) : impl_(std::make_unique<Impl>(std::move(root))) {}

AssetServer::~AssetServer() { stop(); }

bool AssetServer::listen(std::string* error) {
  std::string first_error;
  if (listen_on(kPreferredPort, &first_error)) return true;
  return listen_on(0, error);
}

bool AssetServer::listen_on(int port, std::string* error) {
  stop();
  auto svr = impl_->make_server();
  errno = 0;
#ifdef _WIN32
  WSASetLastError(0);
#endif
  int bound = -1;
  if (port == 0) {
    bound = svr->bind_to_any_port(kHost);
  } else if (svr->bind_to_port(kHost, port)) {
    bound = port;
  }
  if (bound <= 0) {
    const int code = last_socket_error();
    if (error) {
      *error = "cannot listen on " + std::string(kHost) + ":" + std::to_string(port) + ": " +
               socket_error_text(code);
    }
    return false;
  }
  impl_->server = std::move(svr);
  impl_->port = bound;
  return true;
}

std::string AssetServer::address() const {
  return std::string(kHost) + ":" + std::to_string(impl_->port);
}

int AssetServer::port() const { return impl_->port; }

void AssetServer::start() {
  if (!impl_->server || impl_->thread.joinable()) return;
  httplib::Server* svr = impl_->server.get();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  impl_->thread = std::thread([svr, finished] {
    svr->listen_after_bind();
    *finished = true;
  });
  // The socket already accepts connections (they wait in its backlog); waiting for the loop to
  // run only makes a following stop() certain to reach it.
  while (!svr->is_running() && !*finished)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AssetServer::stop() {
  if (!impl_->server) return;
  // httplib closes its socket only from a running loop: a bound server that never served is
  // started first, so its port is freed too.
  if (!impl_->thread.joinable()) start();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
}

}  // namespace moodhurl
