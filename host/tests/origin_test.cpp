// The origin the web view is kept to: which addresses count as the game's own.
#include "origin.h"

#include <gtest/gtest.h>

#include <string>

namespace moodhurl {
namespace {

TEST(Origin, OfAddresses) {
  struct Case {
    const char* url;
    const char* origin;
  };
  const Case cases[] = {
      {"http://127.0.0.1:47613/index.html", "http://127.0.0.1:47613"},
      {"http://127.0.0.1:47613", "http://127.0.0.1:47613"},
      {"HTTP://127.0.0.1:47613/?x#y", "http://127.0.0.1:47613"},
      {"http://Example.COM/a", "http://example.com:80"},
      {"https://example.com/", "https://example.com:443"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"http://[::1]/", "http://[::1]:80"},
      // Nothing to stay on: no host, user information, broken ports, no scheme.
      {"file:///tmp/photo.png", ""},
      {"file://host/tmp/photo.png", ""},
      {"data:text/html,hi", ""},
      {"about:blank", ""},
      {"blob:http://127.0.0.1:47613/1f0c", ""},
      {"javascript:alert(1)", ""},
      {"http://127.0.0.1:47613@evil.example/", ""},
      {"http://user:pw@127.0.0.1:47613/", ""},
      {"http://127.0.0.1:/", ""},
      {"http://127.0.0.1:4x/", ""},
      {"http://127.0.0.1:99999/", ""},
      {"http:///index.html", ""},
      {"//127.0.0.1:47613/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
}

TEST(Origin, OnlyTheSameSchemeHostAndPortAreOnIt) {
  const std::string game = origin_of("http://127.0.0.1:47613/index.html");
  EXPECT_TRUE(on_origin("http://127.0.0.1:47613/", game));
  EXPECT_TRUE(on_origin("http://127.0.0.1:47613/three.min.js?v=1", game));
  for (const char* other :
       {"http://127.0.0.1:47614/", "https://127.0.0.1:47613/", "http://localhost:47613/",
        "http://127.0.0.2:47613/", "http://127.0.0.1:47613.evil.example/", "file:///index.html",
        "http://example.com/"}) {
    EXPECT_FALSE(on_origin(other, game)) << other;
  }
  EXPECT_FALSE(on_origin("http://127.0.0.1:47613/", ""));  // no origin yet: nothing is on it
}

}  // namespace
}  // namespace moodhurl
