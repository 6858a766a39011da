// Hostile request targets against the real asset server over loopback. The rows marked "fuzz"
// were first produced by the path fuzzer (host/fuzz); the others are the classes its dictionary
// steers towards (encoded dots and slashes, backslashes, NUL, the HTTP library's %u escapes).
// The served tree sits beside decoys a traversal would reach; no answer may carry their bytes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "asset_server.h"
#include "assets.h"

namespace {

using moodhurl::Asset;
using moodhurl::AssetServer;
using moodhurl::FileTree;

const FileTree& fixture_tree() {
  static const FileTree tree(std::vector<Asset>{
      {"web/index.html", "<!doctype html>page"},
      {"web/three.min.js", "three-bytes"},
      {"web/vo.js", "MH_VO={}"},
      {"web/sub/deep.js", "deep-bytes"},
      {"secret.txt", "DECOY-above"},
      {"web.bak/index.html", "DECOY-sibling"},
      {"webx/vo.js", "DECOY-prefix"},
  });
  return tree;
}

struct Reply {
  int status = 0;
  std::string location;
  std::string body;
  std::string raw;
};

// One request on a fresh connection, read until the server closes it.
Reply get(int port, const std::string& target) {
  Reply reply;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return reply;
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return reply;
  }
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
    close(fd);
    return reply;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.raw.append(buffer, std::size_t(n));
  close(fd);

  const std::size_t head_end = reply.raw.find("\r\n\r\n");
  if (reply.raw.compare(0, 9, "HTTP/1.1 ") != 0 || head_end == std::string::npos) return reply;
  reply.status = std::stoi(reply.raw.substr(9, 3));
  reply.body = reply.raw.substr(head_end + 4);
  const std::string head = reply.raw.substr(0, head_end + 2);
  const std::size_t at = head.find("\r\nLocation: ");
  if (at != std::string::npos) {
    const std::size_t from = at + 12;
    reply.location = head.substr(from, head.find("\r\n", from) - from);
  }
  return reply;
}

struct Row {
  const char* target;  // as sent on the request line
  int status;
  const char* body;  // expected body for 200, nullptr to skip
};

constexpr char kNotFound[] = "404 page not found";

const Row kRows[] = {
    // Dot-dot runs, encoded or not, stop at the root.
    {"/%2e%2e/%2e%2e/%2e%2e/%2e%2e/", 200, "<!doctype html>page"},  // fuzz
    {"//../../../../../../../../", 200, "<!doctype html>page"},     // fuzz
    {"/b/b/../../A/../", 200, "<!doctype html>page"},               // fuzz
    {"/%2e%2e/..", 200, "<!doctype html>page"},                     // fuzz
    {"/sub/%2e%2e/%2e%2e/three.min.js", 200, "three-bytes"},
    {"/.%2e/.%2e/vo.js", 200, "MH_VO={}"},
    {"/sub/../vo.js", 200, "MH_VO={}"},
    {"/vo.js?../../secret.txt", 200, "MH_VO={}"},
    // Names above or beside the served folder are never reached.
    {"/../secret.txt", 404, kNotFound},
    {"/%2e%2e/secret.txt", 404, kNotFound},
    {"/sub/../../secret.txt", 404, kNotFound},
    {"/%2e%2e/web.bak/index.html", 404, kNotFound},  // fuzz
    {"/../webx/vo.js", 404, kNotFound},
    {"/%u002e%u002e/secret.txt", 404, kNotFound},
    {"/%2fsecret.txt", 404, kNotFound},
    {"/%252e%252e/secret.txt", 404, kNotFound},
    {"/..././secret.txt", 404, kNotFound},
    // Backslashes and NUL bytes name nothing, wherever they sit.
    {"/%5c..%5csecret.txt", 404, kNotFound},  // fuzz
    {"/..%5c..%5csecret.txt", 404, kNotFound},
    {"/sub%5cdeep.js", 404, kNotFound},
    {"/vo.js%00.html", 404, kNotFound},
    {"/%00/../vo.js", 404, kNotFound},
    // A file is no folder.
    {"/three.min.js/", 404, kNotFound},
    {"/three.min.js/..", 200, "<!doctype html>page"},
};

class PathFuzzCases : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.listen_on(0, &error)) << error;
    server_.start();
  }
  AssetServer server_{fixture_tree().sub("web")};
};

TEST_F(PathFuzzCases, HostileTargetsStayInsideTheServedFolder) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.target);
    const Reply reply = get(server_.port(), row.target);
    EXPECT_EQ(reply.status, row.status) << reply.raw;
    if (row.body) {
      EXPECT_EQ(reply.body, row.body);
    }
    EXPECT_EQ(reply.raw.find("DECOY"), std::string::npos) << reply.raw;
  }
}

TEST_F(PathFuzzCases, IndexReachedByDotSegmentsStillRedirects) {
  for (const char* target : {"/./index.html", "/sub/../index.html", "/%2e%2e/index.html",
                             "/sub/%2e%2e/%2e%2e/index.html"}) {
    SCOPED_TRACE(target);
    const Reply reply = get(server_.port(), target);
    EXPECT_EQ(reply.status, 301) << reply.raw;
    EXPECT_EQ(reply.location, "./");
  }
}

TEST_F(PathFuzzCases, OverlongPathNamesNothing) {
  // Longer than the resolver's limit, shorter than the HTTP library's own URI limit.
  const std::string target = "/" + std::string(moodhurl::kMaxRequestPath, 'a') + "/../vo.js";
  const Reply reply = get(server_.port(), target);
  EXPECT_EQ(reply.status, 404) << reply.raw;
  EXPECT_EQ(reply.body, kNotFound);
}

}  // namespace
