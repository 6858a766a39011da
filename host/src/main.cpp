// Start-up of the host: serve the embedded web folder on loopback, open the window on it,
// run until the window closes.
#include <cstdlib>
#include <string>

#include "asset_server.h"
#include "assets.h"
#include "data_dir.h"
#include "platform/window.h"

namespace {

constexpr char kRuntimeMessage[] =
    "Moodhurl needs the Microsoft Edge WebView2 Runtime.\n\n"
    "It is built into Windows 10 and 11. If it is missing, install it free from Microsoft "
    "(search \"WebView2 Runtime\") and try again.";

int run_host() {
  using namespace moodhurl;
  platform::init_main_thread();

  const FileTree root = embedded_tree().sub("web");

  AssetServer server(root);
  std::string error;
  if (!server.listen(&error)) {
    platform::fail("Could not start the game: " + error);
    return 0;
  }
  server.start();

  platform::WindowSettings settings;
  settings.debug = false;
  settings.data_dir = dataDir();
  settings.auto_focus = true;
  settings.title = "Moodhurl";
  settings.width = 1280;
  settings.height = 800;
  settings.centre = true;

  std::unique_ptr<platform::Window> window = platform::create_window(settings);
  if (!window) {
    platform::fail(kRuntimeMessage);
    return 0;
  }
  window->set_size(1280, 800, platform::SizeHint::None);
  // The benchmark's probe in the page (frame times into local storage) is asked for by address.
  const char* probe = std::getenv("MOODHURL_PROBE");
  const bool with_probe = probe != nullptr && *probe != '\0';
  // (The server answers /index.html by sending the browser to /, without the query.)
  window->navigate("http://" + server.address() + (with_probe ? "/?probe" : "/index.html"));
  window->run();
  window.reset();
  return 0;
}

}  // namespace

#ifdef _WIN32
int wmain() { return run_host(); }
#else
int main() { return run_host(); }
#endif
