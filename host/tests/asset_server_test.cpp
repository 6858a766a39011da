// The asset server over real loopback sockets: routes, types, redirect, not-found, HEAD, paths
// that try to leave the tree, the port choice, and the embedded tree itself.
#include "asset_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "assets.h"

namespace moodhurl {
namespace {

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

int connect_loopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const timeval limit{10, 0};  // a hung server fails the test instead of stalling it
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One request with the target exactly as given (no client-side normalisation); `extra` holds
// further header lines, each ending in CRLF.
Reply request(int port, const std::string& method, const std::string& target,
              const std::string& extra = "") {
  Reply reply;
  const int fd = connect_loopback(port);
  if (fd < 0) return reply;
  const std::string text = method + " " + target +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
  if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
    ::close(fd);
    return reply;
  }
  // Read until the announced body is complete (or the server closes): a server that answered
  // early must not make the test wait for its read timeout.
  std::string raw;
  std::size_t head_end = std::string::npos;
  char buffer[65536];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    raw.append(buffer, static_cast<std::size_t>(n));
    if (head_end == std::string::npos) head_end = raw.find("\r\n\r\n");
    if (head_end == std::string::npos) continue;
    const std::size_t length_at = raw.find("Content-Length: ");
    if (length_at == std::string::npos || length_at > head_end) continue;
    const std::size_t length =
        method == "HEAD" ? 0 : std::stoul(raw.substr(length_at + std::strlen("Content-Length: ")));
    if (raw.size() >= head_end + 4 + length) break;
  }
  ::close(fd);

  if (head_end == std::string::npos) return reply;
  std::istringstream head(raw.substr(0, head_end));
  std::string line, version;
  std::getline(head, line);
  std::istringstream(line) >> version >> reply.status;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  reply.body = raw.substr(head_end + 4);
  return reply;
}

constexpr std::string_view kIndex = "<!doctype html><title>t</title>";
constexpr std::string_view kApp = "console.log('app');";
constexpr std::string_view kDeep = "export const deep = 1;";
constexpr std::string_view kSecret = "SECRET";

// A tree with files beside the served folder, so an escape would have something to find.
FileTree fixture_tree() {
  return FileTree({
      {"secret.txt", kSecret},
      {"web/index.html", kIndex},
      {"web/app.js", kApp},
      {"web/sub/deep.js", kDeep},
      {"webx/other.js", kSecret},
  });
}

class AssetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.listen_on(0, &error)) << error;
    server_.start();
    port_ = server_.port();
  }
  AssetServer server_{fixture_tree().sub("web")};
  int port_ = 0;
};

TEST_F(AssetServerTest, RoutesTypesAndBodies) {
  struct Case {
    const char* method;
    const char* target;
    int status;
    std::string_view type;  // empty: no Content-Type expected to be checked
    std::string_view body;
  };
  const Case cases[] = {
      {"GET", "/", 200, "text/html; charset=utf-8", kIndex},
      {"GET", "/?from=start", 200, "text/html; charset=utf-8", kIndex},
      {"GET", "/app.js", 200, "text/javascript; charset=utf-8", kApp},
      {"GET", "/sub/deep.js", 200, "text/javascript; charset=utf-8", kDeep},
      {"GET", "/missing.js", 404, "text/plain; charset=utf-8", "404 page not found"},
      {"GET", "/sub/", 404, "", "404 page not found"},
      {"GET", "/app.js/", 404, "", "404 page not found"},
      {"HEAD", "/", 200, "text/html; charset=utf-8", ""},
      {"HEAD", "/app.js", 200, "text/javascript; charset=utf-8", ""},
      {"HEAD", "/missing.js", 404, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const Reply r = request(port_, c.method, c.target);
    EXPECT_EQ(r.status, c.status);
    if (!c.type.empty()) {
      EXPECT_EQ(r.header("content-type"), c.type);
    }
    EXPECT_EQ(r.body, c.body);
  }
  // HEAD announces the length GET would send.
  EXPECT_EQ(request(port_, "HEAD", "/app.js").header("content-length"),
            std::to_string(kApp.size()));
}

// The web views ask for gzip or brotli; compressing the embedded files anew for every request
// costs far more than sending them over loopback, so they go out as stored.
TEST_F(AssetServerTest, FilesGoOutAsStoredWhateverTheClientAccepts) {
  for (const char* accept : {"gzip, deflate", "br", "gzip, deflate, br"}) {
    SCOPED_TRACE(accept);
    const Reply r =
        request(port_, "GET", "/app.js", std::string("Accept-Encoding: ") + accept + "\r\n");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-encoding"), "");
    EXPECT_EQ(r.header("content-length"), std::to_string(kApp.size()));
    EXPECT_EQ(r.body, kApp);
  }
}

TEST_F(AssetServerTest, IndexHtmlRedirectsPermanentlyToTheRoot) {
  for (const char* target : {"/index.html", "/./index.html", "/sub/../index.html"}) {
    SCOPED_TRACE(target);
    const Reply r = request(port_, "GET", target);
    EXPECT_EQ(r.status, 301);
    EXPECT_EQ(r.header("location"), "./");
  }
}

TEST_F(AssetServerTest, OtherMethodsAreRefused) {
  const Reply r = request(port_, "POST", "/app.js");
  EXPECT_EQ(r.status, 405);
  EXPECT_EQ(r.body.find(kApp), std::string::npos);
}

TEST_F(AssetServerTest, PathsNeverLeaveTheTree) {
  const std::string overlong = "/" + std::string(3000, 'a');
  std::string climb = "/";
  for (int i = 0; i < 400; ++i) climb += "../";  // past the resolver's length limit
  std::string huge_climb = "/";
  for (int i = 0; i < 3000; ++i) huge_climb += "../";  // past httplib's request-line limit

  struct Case {
    std::string target;
    int status;
  };
  const Case cases[] = {
      {"/../secret.txt", 404},
      {"/../../../../secret.txt", 404},
      {"/sub/../../secret.txt", 404},
      {"/%2e%2e/secret.txt", 404},
      {"/%2E%2E/%2e%2e/secret.txt", 404},
      {"/..%2fsecret.txt", 404},
      {"/%2e%2e%2fsecret.txt", 404},
      {"/%252e%252e/secret.txt", 404},
      {"/..\\secret.txt", 404},
      {"/%5c..%5csecret.txt", 404},
      {"/sub\\..\\..\\secret.txt", 404},
      {"/../web/index.html", 404},
      {"/../webx/other.js", 404},
      {"/x/../../webx/other.js", 404},
      {"//secret.txt", 404},
      {"/%2fsecret.txt", 404},
      {"/%00/../secret.txt", 404},
      {"/secret.txt%00.js", 404},
      {"http://127.0.0.1/secret.txt", 400},  // port 80: another origin
      {"secret.txt", 404},
      {overlong, 404},
      {climb + "secret.txt", 404},
      {huge_climb + "secret.txt", 414},
      // Dot segments that stay inside are resolved, and ".." stops at the root.
      {"/../app.js", 200},
      {"/%2e%2e/app.js", 200},
      {"/sub/%2e%2e/app.js", 200},
      {"/./sub/./deep.js", 200},
      {"/%61pp.js", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.substr(0, 80));
    const Reply r = request(port_, "GET", c.target);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body.find(kSecret), std::string::npos) << r.body.substr(0, 80);
  }
}

// Range headers over the wire. Whatever is asked, the length announced is the body's, a part
// says which bytes it holds, and GET and HEAD carry the same headers.
TEST_F(AssetServerTest, RangesAreServedOrIgnoredButNeverMisreported) {
  const std::string app(kApp);  // 19 bytes
  const std::string len = std::to_string(app.size());
  struct Case {
    std::string target;
    std::string extra;  // request header lines
    int status;
    std::string content_range;  // "" : none expected
    std::string body;
  };
  const Case cases[] = {
      {"/app.js", "Range: bytes=0-3\r\n", 206, "bytes 0-3/" + len, app.substr(0, 4)},
      {"/app.js", "Range: bytes=8-\r\n", 206, "bytes 8-18/" + len, app.substr(8)},
      {"/app.js", "Range: bytes=-5\r\n", 206, "bytes 14-18/" + len, app.substr(14)},
      {"/app.js", "Range: bytes=-500\r\n", 206, "bytes 0-18/" + len, app},
      {"/app.js", "Range: bytes=15-999999999\r\n", 206, "bytes 15-18/" + len, app.substr(15)},
      {"/app.js", "Range: BYTES = 2-2\r\n", 206, "bytes 2-2/" + len, app.substr(2, 1)},
      {"/app.js", "Range: bytes=18-18\r\n", 206, "bytes 18-18/" + len, app.substr(18)},
      // Beyond the end, or nothing to send: 416 naming the length.
      {"/app.js", "Range: bytes=19-\r\n", 416, "bytes */" + len, ""},
      {"/app.js", "Range: bytes=9999999-\r\n", 416, "bytes */" + len, ""},
      {"/app.js", "Range: bytes=99999999999999999999999-\r\n", 416, "bytes */" + len, ""},
      {"/app.js", "Range: bytes=-0\r\n", 416, "bytes */" + len, ""},
      // Not a single satisfiable byte range we can honour: the whole file.
      {"/app.js", "Range: bytes=0-1,5-6\r\n", 200, "", app},
      {"/app.js", "Range: bytes=0-1,30-40,2-3\r\n", 200, "", app},
      {"/app.js", "Range: bytes=5-2\r\n", 200, "", app},
      {"/app.js", "Range: bytes=-\r\n", 200, "", app},
      {"/app.js", "Range: bytes=abc\r\n", 200, "", app},
      {"/app.js", "Range: bytes=--3\r\n", 200, "", app},
      {"/app.js", "Range: bytes=-3-4\r\n", 200, "", app},
      {"/app.js", "Range: items=0-3\r\n", 200, "", app},
      {"/app.js", "Range: bytes=0-3\r\nIf-Range: \"v1\"\r\n", 200, "", app},
      {"/app.js", "Range: bytes=0-3\r\nIf-Range: Wed, 21 Oct 2015 07:28:00 GMT\r\n", 200, "", app},
      // The page, the redirect and the not-found text are never cut.
      {"/", "Range: bytes=0-3\r\n", 200, "", std::string(kIndex)},
      {"/", "Range: bytes=9999-\r\n", 200, "", std::string(kIndex)},
      {"/missing.js", "Range: bytes=0-3\r\n", 404, "", "404 page not found"},
      {"/missing.js", "Range: bytes=0-1,2-3\r\n", 404, "", "404 page not found"},
      {"/missing.js", "Range: bytes=abc\r\n", 404, "", "404 page not found"},
      {"/index.html", "Range: bytes=0-3\r\n", 301, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.extra);
    const Reply get = request(port_, "GET", c.target, c.extra);
    EXPECT_EQ(get.status, c.status);
    EXPECT_EQ(get.header("content-range"), c.content_range);
    EXPECT_EQ(get.body, c.body);
    EXPECT_EQ(get.header("content-length"), std::to_string(get.body.size()));
    EXPECT_EQ(get.header("accept-ranges"), "bytes");
    const Reply head = request(port_, "HEAD", c.target, c.extra);
    EXPECT_EQ(head.status, c.status);
    EXPECT_TRUE(head.body.empty());
    for (const char* name : {"content-range", "content-length", "content-type", "accept-ranges"}) {
      EXPECT_EQ(head.header(name), get.header(name)) << name;
    }
  }
}

// The absolute form names the same files for this server's own origin; another origin is a
// bad request.
TEST_F(AssetServerTest, AbsoluteFormTargets) {
  const std::string own = "http://127.0.0.1:" + std::to_string(port_);
  struct Case {
    std::string target;
    int status;
    std::string_view body;
  };
  const Case cases[] = {
      {own + "/app.js", 200, kApp},
      {own + "/sub/deep.js?x=1", 200, kDeep},
      {own + "/", 200, kIndex},
      {own, 200, kIndex},
      {"HTTP://LOCALHOST:" + std::to_string(port_) + "/app.js", 200, kApp},
      {own + "/missing.js", 404, "404 page not found"},
      {own + "/../secret.txt", 404, "404 page not found"},
      {own + "/%2e%2e/secret.txt", 404, "404 page not found"},
      {"http://127.0.0.1/app.js", 400, "400 bad request"},
      {"http://127.0.0.1:" + std::to_string(port_ + 1) + "/app.js", 400, "400 bad request"},
      {"http://example.com:" + std::to_string(port_) + "/app.js", 400, "400 bad request"},
      {"http://user@127.0.0.1:" + std::to_string(port_) + "/app.js", 400, "400 bad request"},
      {"https://127.0.0.1:" + std::to_string(port_) + "/app.js", 400, "400 bad request"},
      {"ftp://127.0.0.1:" + std::to_string(port_) + "/app.js", 400, "400 bad request"},
      {"http:app.js", 400, "400 bad request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Reply r = request(port_, "GET", c.target);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
  }
  const Reply redirect = request(port_, "GET", own + "/index.html");
  EXPECT_EQ(redirect.status, 301);
  EXPECT_EQ(redirect.header("location"), "./");
  const Reply part = request(port_, "GET", own + "/app.js", "Range: bytes=0-6\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, kApp.substr(0, 7));
}

TEST(ChooseRange, ReadsOneByteRangeAgainstTheLength) {
  using K = RangeChoice::Kind;
  struct Case {
    const char* header;
    bool if_range;
    std::size_t length;
    K kind;
    std::size_t first, last;
  };
  const Case cases[] = {
      {"", false, 10, K::Whole, 0, 0},
      {"bytes=0-0", false, 10, K::Part, 0, 0},
      {"bytes=0-9", false, 10, K::Part, 0, 9},
      {"bytes=0-10", false, 10, K::Part, 0, 9},
      {"bytes=9-", false, 10, K::Part, 9, 9},
      {"bytes=10-", false, 10, K::Unsatisfiable, 0, 0},
      {"bytes=-1", false, 10, K::Part, 9, 9},
      {"bytes=-10", false, 10, K::Part, 0, 9},
      {"bytes=-18446744073709551616", false, 10, K::Part, 0, 9},
      {"bytes=0-18446744073709551616", false, 10, K::Part, 0, 9},
      {"bytes=-0", false, 10, K::Unsatisfiable, 0, 0},
      {"bytes=0-", false, 0, K::Unsatisfiable, 0, 0},
      {"bytes=-5", false, 0, K::Unsatisfiable, 0, 0},
      {" bytes = 1-2 , ", false, 10, K::Part, 1, 2},
      {"bytes=1-2,,", false, 10, K::Part, 1, 2},
      {"bytes=1-2", true, 10, K::Whole, 0, 0},
      {"bytes=1-2,3-4", false, 10, K::Whole, 0, 0},
      {"bytes=2-1", false, 10, K::Whole, 0, 0},
      {"bytes=+1-2", false, 10, K::Whole, 0, 0},
      {"bytes=1 -2", false, 10, K::Whole, 0, 0},
      {"bytes=", false, 10, K::Whole, 0, 0},
      {"bytes", false, 10, K::Whole, 0, 0},
      {"pages=1-2", false, 10, K::Whole, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.header + "\" of " + std::to_string(c.length));
    const RangeChoice r = choose_range(c.header, c.if_range, c.length);
    EXPECT_EQ(r.kind, c.kind);
    if (r.kind == K::Part) {
      EXPECT_EQ(r.first, c.first);
      EXPECT_EQ(r.last, c.last);
    }
  }
}

TEST(ResolveRequestPath, NamesOnlyTheTreesFiles) {
  const FileTree root = fixture_tree().sub("web");
  EXPECT_EQ(resolve_request_path(root, "").kind, Resolution::NotFound);
  EXPECT_EQ(resolve_request_path(root, "app.js").kind, Resolution::NotFound);
  EXPECT_EQ(resolve_request_path(root, std::string_view("/app.js\0", 8)).kind,
            Resolution::NotFound);
  const Resolution app = resolve_request_path(root, "/app.js");
  ASSERT_EQ(app.kind, Resolution::Serve);
  EXPECT_EQ(app.asset->data, kApp);

  // The length limit counts the whole path, dot segments included.
  std::string padded = "/";
  while (padded.size() + std::strlen("app.js") < kMaxRequestPath) padded += "./";
  padded.resize(kMaxRequestPath - std::strlen("app.js"));
  if (padded.back() != '/') padded.back() = '/';
  EXPECT_EQ(resolve_request_path(root, padded + "app.js").kind, Resolution::Serve);
  EXPECT_EQ(resolve_request_path(root, "/" + padded + "app.js").kind, Resolution::NotFound);

  // Without an index.html the root names nothing.
  const FileTree bare({{"app.js", kApp}});
  EXPECT_EQ(resolve_request_path(bare, "/").kind, Resolution::NotFound);
}

// A listener on 127.0.0.1:port made the ordinary way, as another program would hold it.
int hold_port(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(AssetServerPort, FallsBackWhenThePreferredPortIsTaken) {
  const int held = hold_port(AssetServer::kPreferredPort);  // fails if someone else holds it
  AssetServer server(fixture_tree().sub("web"));
  std::string error;
  ASSERT_TRUE(server.listen(&error)) << error;
  server.start();
  EXPECT_NE(server.port(), AssetServer::kPreferredPort);
  EXPECT_GT(server.port(), 0);
  EXPECT_EQ(server.address(), "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(request(server.port(), "GET", "/app.js").body, kApp);
  if (held >= 0) ::close(held);
}

TEST(AssetServerPort, PrefersPort47613) {
  const int probe = hold_port(AssetServer::kPreferredPort);
  if (probe < 0) GTEST_SKIP() << "port 47613 is in use on this machine";
  ::close(probe);
  AssetServer server(fixture_tree().sub("web"));
  std::string error;
  ASSERT_TRUE(server.listen(&error)) << error;
  EXPECT_EQ(server.address(), "127.0.0.1:47613");
}

TEST(AssetServerPort, ASecondServerCannotShareAPort) {
  AssetServer first(fixture_tree().sub("web"));
  AssetServer second(FileTree({{"index.html", kSecret}}));
  std::string error;
  ASSERT_TRUE(first.listen_on(0, &error)) << error;
  first.start();
  const int port = first.port();
  EXPECT_FALSE(second.listen_on(port, &error));
  EXPECT_NE(error.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
  EXPECT_GT(error.size(),
            std::string("cannot listen on 127.0.0.1:" + std::to_string(port) + ": ").size())
      << error;
  // Both servers falling back from the same taken port end up apart.
  ASSERT_TRUE(second.listen_on(0, &error)) << error;
  second.start();
  EXPECT_NE(second.port(), port);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(request(port, "GET", "/").body, kIndex);
}

TEST(AssetServerLifecycle, ABoundServerThatNeverServedFreesItsPort) {
  int port = 0;
  {
    AssetServer server(fixture_tree().sub("web"));
    std::string error;
    ASSERT_TRUE(server.listen_on(0, &error)) << error;
    port = server.port();
  }
  const int fd = hold_port(port);
  EXPECT_GE(fd, 0) << "port " << port << " still bound";
  if (fd >= 0) ::close(fd);
}

TEST(AssetServerLifecycle, StopClosesTheListener) {
  AssetServer server(fixture_tree().sub("web"));
  std::string error;
  ASSERT_TRUE(server.listen_on(0, &error)) << error;
  server.start();
  const int port = server.port();
  EXPECT_EQ(request(port, "GET", "/").status, 200);
  server.stop();
  const int fd = connect_loopback(port);
  EXPECT_LT(fd, 0);
  if (fd >= 0) ::close(fd);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EmbeddedTree, ServesTheBuiltWebFolderByteForByte) {
  AssetServer server(embedded_tree().sub("web"));
  std::string error;
  ASSERT_TRUE(server.listen_on(0, &error)) << error;
  server.start();
  for (const char* name : {"index.html", "three.min.js"}) {
    SCOPED_TRACE(name);
    const std::string on_disk = read_file(std::string(MH_WEB_OUT_DIR) + "/" + name);
    ASSERT_FALSE(on_disk.empty());
    const std::string target = std::string("/") + (name == std::string("index.html") ? "" : name);
    const Reply r = request(server.port(), "GET", target);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body == on_disk)
        << "served " << r.body.size() << " bytes, file has " << on_disk.size();
  }
  // Only the web folder is in the tree.
  for (const Asset& file : embedded_tree().files()) EXPECT_EQ(file.path.substr(0, 4), "web/");
}

}  // namespace
}  // namespace moodhurl
