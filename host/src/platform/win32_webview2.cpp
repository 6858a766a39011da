// Windows backend: a Win32 top-level window hosting a WebView2 web view. The runtime is found
// the way a loader finds it (its registration, its DLL, its environment entry point), through
// the hand-written declarations in win32/webview2_abi.h. Everything here runs on the main
// thread, a single-threaded COM apartment.
// windows.h comes before the other Windows headers.
// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

#include <memory>
#include <string>
#include <vector>

#include "origin.h"
#include "platform/win32/webview2_abi.h"
#include "platform/window.h"

namespace moodhurl::platform {
namespace {

namespace wv = webview2;

constexpr wchar_t kWindowClass[] = L"MoodhurlWindow";
constexpr wchar_t kCaption[] = L"Moodhurl";
// Caption, system menu, sizing border, minimise and maximise boxes.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Half of v, rounded down (also for a screen smaller than the window).
int floor_half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// --- Finding the runtime ---------------------------------------------------------------------

std::wstring read_string(HKEY root, const wchar_t* key, const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2];
  DWORD size = sizeof(buf);
  const LSTATUS status =
      RegGetValueW(root, key, name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr, buf, &size);
  if (status != ERROR_SUCCESS) return {};
  return std::wstring(buf);
}

std::wstring join(std::wstring dir, const wchar_t* tail) {
  if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return dir + tail;
}

// Candidate paths of EmbeddedBrowserWebView.dll, machine-wide registration first.
std::vector<std::wstring> runtime_dll_candidates() {
  std::vector<std::wstring> out;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const std::wstring folder = read_string(root, wv::kRuntimeClientState, L"EBWebView");
    if (!folder.empty()) out.push_back(join(folder, wv::kRuntimeDll));
    const std::wstring location = read_string(root, wv::kRuntimeClients, L"location");
    const std::wstring version = read_string(root, wv::kRuntimeClients, L"pv");
    // An uninstalled runtime leaves its key behind with version 0.0.0.0.
    if (!location.empty() && !version.empty() && version != L"0.0.0.0")
      out.push_back(join(join(location, version.c_str()), wv::kRuntimeDll));
  }
  return out;
}

wv::CreateEnvironmentFn load_runtime() {
  for (const std::wstring& path : runtime_dll_candidates()) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    // Its own folder first for what it depends on. Never freed: the runtime lives as long as we do.
    HMODULE dll = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!dll) continue;
    FARPROC entry = GetProcAddress(dll, wv::kEnvironmentEntryPoint);
    if (entry) {
      return reinterpret_cast<wv::CreateEnvironmentFn>(reinterpret_cast<void (*)()>(entry));
    }
    FreeLibrary(dll);
  }
  return nullptr;
}

// --- Completion callbacks --------------------------------------------------------------------

// IUnknown of a heap COM object that implements the one interface Iface: Self holds `iface` as
// its first member (the pointer handed to the runtime is the object's address) and `refs`, one
// reference at birth.
template <class Self, class Iface, const IID& kIid>
struct ComObject {
  static Self* self(Iface* p) { return reinterpret_cast<Self*>(p); }

  static HRESULT STDMETHODCALLTYPE query(Iface* p, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
      *out = p;
      add_ref(p);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  static ULONG STDMETHODCALLTYPE add_ref(Iface* p) {
    return static_cast<ULONG>(InterlockedIncrement(&self(p)->refs));
  }
  static ULONG STDMETHODCALLTYPE release(Iface* p) {
    const LONG left = InterlockedDecrement(&self(p)->refs);
    if (left == 0) delete self(p);
    return static_cast<ULONG>(left);
  }
};

// A completed-handler: it records the outcome, and the creating code pumps messages until `done`.
template <class Iface, class Vtbl, class Result, const IID& kIid>
struct Completion : ComObject<Completion<Iface, Vtbl, Result, kIid>, Iface, kIid> {
  using Base = ComObject<Completion, Iface, kIid>;
  using Base::add_ref;
  using Base::query;
  using Base::release;
  using Base::self;

  Iface iface;
  LONG refs = 1;
  bool done = false;
  HRESULT error = E_FAIL;
  Result* result = nullptr;  // one reference, owned

  Completion() : iface{&kVtbl} {}
  ~Completion() {
    if (result) result->vtbl->unknown.Release(result);
  }

  static HRESULT STDMETHODCALLTYPE invoke(Iface* p, HRESULT error, Result* result) {
    Completion* c = self(p);
    if (c->done) return S_OK;
    c->done = true;
    c->error = error;
    if (result) {
      result->vtbl->unknown.AddRef(result);
      c->result = result;
    }
    return S_OK;
  }
  // Hands over the result's reference, if the operation succeeded with one.
  Result* take() {
    if (FAILED(error)) return nullptr;
    Result* r = result;
    result = nullptr;
    return r;
  }

  static constexpr Vtbl kVtbl = {{&query, &add_ref, &release}, &invoke};
};

using EnvironmentCompletion =
    Completion<wv::EnvironmentCompletedHandler, wv::EnvironmentCompletedHandlerVtbl,
               wv::Environment, wv::kIidEnvironmentCompletedHandler>;
using ControllerCompletion =
    Completion<wv::ControllerCompletedHandler, wv::ControllerCompletedHandlerVtbl, wv::Controller,
               wv::kIidControllerCompletedHandler>;

// --- Keeping the web view on the game ------------------------------------------------------------

std::string narrow(const wchar_t* text) {
  if (!text || !*text) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Cancels every navigation, of the page or of a frame, that leaves the game's origin: a link, a
// page script, a file or address dropped on the window. `origin` belongs to the window, which
// closes the web view (and with it every call here) before it goes.
struct NavigationGuard : ComObject<NavigationGuard, wv::NavigationStartingEventHandler,
                                   wv::kIidNavigationStartingEventHandler> {
  wv::NavigationStartingEventHandler iface{&kVtbl};
  LONG refs = 1;
  const std::string* origin;

  explicit NavigationGuard(const std::string* o) : origin(o) {}

  static HRESULT STDMETHODCALLTYPE invoke(wv::NavigationStartingEventHandler* p, wv::WebView*,
                                          wv::NavigationStartingEventArgs* args) {
    if (!args) return S_OK;
    LPWSTR uri = nullptr;
    const bool known = SUCCEEDED(args->vtbl->get_Uri(args, &uri)) && uri;
    const bool stays = known && on_origin(narrow(uri), *self(p)->origin);
    if (uri) CoTaskMemFree(uri);
    if (!stays) args->vtbl->put_Cancel(args, TRUE);
    return S_OK;
  }

  static constexpr wv::NavigationStartingEventHandlerVtbl kVtbl = {{&query, &add_ref, &release},
                                                                   &invoke};
};

// Refuses every new window (window.open, a link to another window): handled, and none is made.
struct NewWindowGuard : ComObject<NewWindowGuard, wv::NewWindowRequestedEventHandler,
                                  wv::kIidNewWindowRequestedEventHandler> {
  wv::NewWindowRequestedEventHandler iface{&kVtbl};
  LONG refs = 1;

  static HRESULT STDMETHODCALLTYPE invoke(wv::NewWindowRequestedEventHandler*, wv::WebView*,
                                          wv::NewWindowRequestedEventArgs* args) {
    if (args) args->vtbl->put_Handled(args, TRUE);
    return S_OK;
  }

  static constexpr wv::NewWindowRequestedEventHandlerVtbl kVtbl = {{&query, &add_ref, &release},
                                                                   &invoke};
};

// Holds one reference to a completion for as long as the creating code waits on it.
template <class C>
struct CompletionRef {
  C* c = new C();
  CompletionRef() = default;
  CompletionRef(const CompletionRef&) = delete;
  CompletionRef& operator=(const CompletionRef&) = delete;
  ~CompletionRef() { C::release(&c->iface); }
};

// Dispatches messages until done() holds. False when the message loop was asked to end
// meanwhile (the window was closed); the quit request is put back for run() to see.
template <class Done>
bool pump_until(Done done) {
  MSG msg;
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (got == -1) return false;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

// --- The window ------------------------------------------------------------------------------

class Win32Window final : public Window {
 public:
  explicit Win32Window(const WindowSettings& settings) : settings_(settings) {}

  ~Win32Window() override {
    if (controller_) controller_->vtbl->Close(controller_.get());
    webview_.reset();
    controller_.reset();
    environment_.reset();
    if (hwnd_) DestroyWindow(hwnd_);
  }

  bool open_frame();
  // 1: web view ready (or the window was closed while it was being made); 0: the runtime is
  // missing or its environment did not start. A failure after that ends the process.
  bool attach_web_view();

  void set_size(int width, int height, SizeHint hint) override;
  // The first address navigated to fixes the game's origin; the web view never leaves it.
  void navigate(const std::string& url) override {
    if (origin_.empty()) origin_ = origin_of(url);
    if (webview_) webview_->vtbl->Navigate(webview_.get(), widen(url).c_str());
  }
  void run() override {
    if (!hwnd_) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  [[noreturn]] void die();
  void fit_web_view();
  void focus_web_view();
  void guard_web_view();

  WindowSettings settings_;
  HWND hwnd_ = nullptr;
  wv::Ref<wv::Environment> environment_;
  wv::Ref<wv::Controller> controller_;
  wv::Ref<wv::WebView> webview_;
  POINT min_track_{0, 0};
  POINT max_track_{0, 0};
  std::string origin_;  // "scheme://host:port" of the game's page
};

bool Win32Window::open_frame() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Win32Window::window_proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (settings_.centre) {
    x = floor_half(GetSystemMetrics(SM_CXSCREEN) - settings_.width);
    y = floor_half(GetSystemMetrics(SM_CYSCREEN) - settings_.height);
  }
  const std::wstring title = settings_.title.empty() ? kCaption : widen(settings_.title);
  hwnd_ = CreateWindowExW(0, kWindowClass, title.c_str(), kStyle, x, y, settings_.width,
                          settings_.height, nullptr, nullptr, instance, this);
  if (!hwnd_) return false;
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  return true;
}

bool Win32Window::attach_web_view() {
  wv::CreateEnvironmentFn create_environment = load_runtime();
  if (!create_environment) return false;

  const std::wstring data_dir = widen(settings_.data_dir);
  {
    CompletionRef<EnvironmentCompletion> env;
    const HRESULT hr =
        create_environment(TRUE, wv::kRuntimeInstalled,
                           data_dir.empty() ? nullptr : data_dir.c_str(), nullptr, &env.c->iface);
    if (FAILED(hr)) return false;
    if (!pump_until([&] { return env.c->done; })) return true;  // closed while starting
    environment_.adopt(env.c->take());
    if (!environment_) return false;
  }

  // From here on the runtime was found and started: a failure is fatal.
  {
    CompletionRef<ControllerCompletion> ctl;
    const HRESULT hr =
        environment_->vtbl->CreateCoreWebView2Controller(environment_.get(), hwnd_, &ctl.c->iface);
    if (FAILED(hr)) die();
    if (!pump_until([&] { return ctl.c->done; })) return true;
    controller_.adopt(ctl.c->take());
    if (!controller_) die();
  }
  if (FAILED(controller_->vtbl->get_CoreWebView2(controller_.get(), webview_.put())) || !webview_)
    die();
  wv::Ref<wv::Settings> prefs;
  if (FAILED(webview_->vtbl->get_Settings(webview_.get(), prefs.put())) || !prefs) die();
  prefs->vtbl->put_AreDevToolsEnabled(prefs.get(), settings_.debug ? TRUE : FALSE);
  prefs->vtbl->put_AreDefaultContextMenusEnabled(prefs.get(), settings_.debug ? TRUE : FALSE);
  guard_web_view();

  fit_web_view();
  focus_web_view();
  return true;
}

// The navigation and new-window guards are part of the web view: without them it is not opened.
// External drops stay allowed, so that a file dropped on the window reaches the page, which takes
// an image as the photo and ignores anything else; a navigation to the file is cancelled here.
void Win32Window::guard_web_view() {
  wv::EventToken token{};
  auto* navigation = new NavigationGuard(&origin_);
  const bool page =
      SUCCEEDED(webview_->vtbl->add_NavigationStarting(webview_.get(), &navigation->iface, &token));
  const bool frames = SUCCEEDED(
      webview_->vtbl->add_FrameNavigationStarting(webview_.get(), &navigation->iface, &token));
  NavigationGuard::release(&navigation->iface);
  auto* windows = new NewWindowGuard();
  const bool popups =
      SUCCEEDED(webview_->vtbl->add_NewWindowRequested(webview_.get(), &windows->iface, &token));
  NewWindowGuard::release(&windows->iface);
  if (!page || !frames || !popups) die();

  // Runtimes before the drop switch allow external drops anyway.
  wv::Controller4* drops = nullptr;
  if (SUCCEEDED(controller_->vtbl->unknown.QueryInterface(controller_.get(), wv::kIidController4,
                                                          reinterpret_cast<void**>(&drops))) &&
      drops) {
    drops->vtbl->put_AllowExternalDrop(drops, TRUE);
    drops->vtbl->unknown.Release(drops);
  }
}

void Win32Window::die() {
  if (hwnd_) DestroyWindow(hwnd_);
  ExitProcess(1);
}

void Win32Window::fit_web_view() {
  if (!controller_ || !hwnd_) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  controller_->vtbl->put_Bounds(controller_.get(), client);
}

void Win32Window::focus_web_view() {
  if (controller_ && settings_.auto_focus)
    controller_->vtbl->MoveFocus(controller_.get(), wv::kMoveFocusProgrammatic);
}

void Win32Window::set_size(int width, int height, SizeHint hint) {
  if (!hwnd_) return;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  if (hint == SizeHint::Fixed)
    style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  else
    style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style));

  // The outer size whose client area is width x height.
  RECT r = {0, 0, width, height};
  AdjustWindowRect(&r, style, FALSE);
  const POINT outer = {r.right - r.left, r.bottom - r.top};
  switch (hint) {
    case SizeHint::Min:
      min_track_ = outer;
      break;
    case SizeHint::Max:
      max_track_ = outer;
      break;
    case SizeHint::None:
    case SizeHint::Fixed:
      // Keeps the top-left corner.
      SetWindowPos(hwnd_, nullptr, 0, 0, outer.x, outer.y,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      break;
  }
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->handle(msg, wp, lp);
}

LRESULT Win32Window::handle(UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = hwnd_;
  switch (msg) {
    case WM_SIZE:
      fit_web_view();
      return 0;
    case WM_MOVE:
    case WM_MOVING:
      if (controller_) controller_->vtbl->NotifyParentWindowPositionChanged(controller_.get());
      break;
    case WM_ACTIVATE: {
      // The default handling focuses the frame; the web view takes it from there.
      const LRESULT result = DefWindowProcW(hwnd, msg, wp, lp);
      if (LOWORD(wp) != WA_INACTIVE) focus_web_view();
      return result;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      if (min_track_.x > 0) info->ptMinTrackSize = min_track_;
      if (max_track_.x > 0) info->ptMaxTrackSize = max_track_;
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The window left on screen when no web view could be made; it lives until the process ends.
Window* g_shown_empty = nullptr;

}  // namespace

void init_main_thread() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

std::unique_ptr<Window> create_window(const WindowSettings& settings) {
  auto window = std::make_unique<Win32Window>(settings);
  if (!window->open_frame()) return nullptr;
  if (!window->attach_web_view()) {
    // The empty window stays on screen behind the runtime message until the process ends.
    g_shown_empty = window.release();
    return nullptr;
  }
  return window;
}

void fail(const std::string& message) {
  MessageBoxW(nullptr, widen(message).c_str(), kCaption, MB_OK | MB_ICONERROR);
}

}  // namespace moodhurl::platform
