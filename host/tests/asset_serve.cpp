// The asset server alone over the embedded web tree, for tests that drive a browser:
//   asset-serve [--port N]
// Prints "http://127.0.0.1:PORT/" as its first line and serves until SIGTERM or SIGINT.
// Without --port it listens like the game (47613, else a port the system chooses).
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "asset_server.h"
#include "assets.h"

int main(int argc, char** argv) {
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 65535) {
        std::fprintf(stderr, "asset-serve: bad port %s\n", argv[i]);
        return 2;
      }
      port = static_cast<int>(value);
    } else {
      std::fprintf(stderr, "usage: asset-serve [--port N]\n");
      return 2;
    }
  }

  // Block the stop signals before any thread starts, so only sigwait below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  moodhurl::AssetServer server(moodhurl::embedded_tree().sub("web"));
  std::string error;
  const bool ok = port < 0 ? server.listen(&error) : server.listen_on(port, &error);
  if (!ok) {
    std::fprintf(stderr, "asset-serve: %s\n", error.c_str());
    return 1;
  }
  server.start();
  std::printf("http://%s/\n", server.address().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  server.stop();
  return 0;
}
