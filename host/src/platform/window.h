// The small platform interface the host's start-up drives: one top-level window hosting a web
// view, and the fatal-error message box. One backend per platform implements it
// (gtk_webkit.cpp on Linux, win32_webview2.cpp on Windows).
#pragma once

#include <memory>
#include <string>

namespace moodhurl::platform {

struct WindowSettings {
  bool debug = false;     // developer tools and default context menus
  std::string data_dir;   // the web view's user data folder (profile, local storage)
  bool auto_focus = true; // keyboard focus into the web view whenever the window is active
  std::string title;      // UTF-8
  int width = 0;          // initial outer size, before set_size
  int height = 0;
  bool centre = true;     // centred on the primary screen
};

enum class SizeHint { None, Min, Max, Fixed };

class Window {
 public:
  virtual ~Window() = default;  // destroys the web view and its window
  // With SizeHint::None the client area becomes width x height and the window stays resizable.
  virtual void set_size(int width, int height, SizeHint hint) = 0;
  // The first address navigated to fixes the page's origin (scheme, host and port): from then on
  // the web view refuses every navigation off it, whoever starts it, and opens no new windows.
  virtual void navigate(const std::string& url) = 0;
  // Runs the message loop until the window has been closed.
  virtual void run() = 0;
};

// Prepares the calling (main) thread for windows and the web view; called before anything else.
void init_main_thread();

// A window with a web view, or nullptr when no web view could be made (runtime missing). The
// window appears once its page starts to arrive, or after a moment should it not; without a web
// view it appears at once, empty, behind the message that fail() shows.
std::unique_ptr<Window> create_window(const WindowSettings& settings);

// Modal error message box with no owner window, caption "Moodhurl", error icon, one OK button.
// Returns when the player dismisses it.
void fail(const std::string& message);

}  // namespace moodhurl::platform
