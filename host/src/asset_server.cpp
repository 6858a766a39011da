#include "asset_server.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace moodhurl {

namespace {

constexpr char kHost[] = "127.0.0.1";
constexpr char kNotFoundBody[] = "404 page not found";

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

}  // namespace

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
    // Every GET and HEAD is answered here, before httplib's own routing.
    svr->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.method != "GET" && req.method != "HEAD") {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        return httplib::Server::HandlerResponse::Handled;
      }
      const Resolution found = resolve_request_path(root, req.path);
      switch (found.kind) {
        case Resolution::Serve: {
          // Sent straight from the embedded bytes with a known length: httplib compresses a
          // response body for every client that accepts it, which for the larger scripts costs
          // far more than sending them uncompressed over loopback.
          res.status = 200;
          const std::string_view data = found.asset->data;
          res.set_content_provider(
              data.size(), std::string(content_type_for(found.asset->path)),
              [data](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return sink.write(data.data() + offset, length);
              });
          break;
        }
        case Resolution::Redirect:
          res.status = 301;
          res.set_header("Location", std::string(found.location));
          break;
        case Resolution::NotFound:
          send_not_found(res);
          break;
      }
      return httplib::Server::HandlerResponse::Handled;
    });
    // Requests httplib itself turns away as not found get the same body.
    svr->set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.status == 404) send_not_found(res);
    });
    return svr;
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
