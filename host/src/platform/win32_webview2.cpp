// Windows backend: a Win32 top-level window hosting a WebView2 web view. The runtime is found
// the way a loader finds it (its registration, its DLL, its environment entry point), through
// the hand-written declarations in win32/webview2_abi.h. Everything here runs on the main
// thread, a single-threaded COM apartment.
// windows.h comes before the other Windows headers.
// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

#include <algorithm>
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
// The window is shown once its page has started to arrive (kShowMessage, posted when the web
// view's content starts loading), so the player never sees an empty window while the web view
// starts up; should the page not start arriving, kShowTimer shows it after kShowAnywayMs.
constexpr UINT kShowMessage = WM_APP + 1;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT kShowAnywayMs = 1500;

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

// --- Scale -----------------------------------------------------------------------------------
// The manifest makes the process per-monitor DPI aware: window sizes are asked for in
// device-independent pixels (96 per inch) and turned into the monitor's physical pixels here.
// The per-monitor calls came with Windows 10 1607 and are looked up at run time; without them
// the window follows the system DPI, and WM_DPICHANGED still tells it of a new monitor's scale.

constexpr UINT kBaseDpi = 96;

struct DpiCalls {
  UINT(WINAPI* dpi_for_window)(HWND) = nullptr;
  BOOL(WINAPI* adjust_rect_for_dpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  int(WINAPI* metric_for_dpi)(int, UINT) = nullptr;
};

const DpiCalls& dpi_calls() {
  static const DpiCalls calls = [] {
    DpiCalls c;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return c;
    c.dpi_for_window = reinterpret_cast<decltype(c.dpi_for_window)>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")));
    c.adjust_rect_for_dpi = reinterpret_cast<decltype(c.adjust_rect_for_dpi)>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    c.metric_for_dpi = reinterpret_cast<decltype(c.metric_for_dpi)>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetSystemMetricsForDpi")));
    return c;
  }();
  return calls;
}

UINT system_dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

UINT dpi_of(HWND hwnd) {
  if (dpi_calls().dpi_for_window) {
    const UINT dpi = dpi_calls().dpi_for_window(hwnd);
    if (dpi > 0) return dpi;
  }
  return system_dpi();
}

int to_physical(int dips, UINT dpi) { return MulDiv(dips, static_cast<int>(dpi), kBaseDpi); }

// The outer size, in physical pixels, of a window with the given style whose client area is
// width x height device-independent pixels at dpi.
POINT outer_size(int width, int height, DWORD style, UINT dpi) {
  RECT r = {0, 0, to_physical(width, dpi), to_physical(height, dpi)};
  if (dpi_calls().adjust_rect_for_dpi)
    dpi_calls().adjust_rect_for_dpi(&r, style, FALSE, 0, dpi);
  else
    AdjustWindowRectEx(&r, style, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

// The window's rectangle r, made no larger than the work area of its monitor and moved onto it
// where it would reach past an edge (a 1280 x 800 window at 150 % on a 1920 x 1080 screen);
// unchanged where it fits.
RECT fit_work_area(HWND hwnd, RECT r) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return r;
  const RECT& work = monitor.rcWork;
  const LONG w = std::min(r.right - r.left, work.right - work.left);
  const LONG h = std::min(r.bottom - r.top, work.bottom - work.top);
  const LONG x = std::clamp(r.left, work.left, work.right - w);
  const LONG y = std::clamp(r.top, work.top, work.bottom - h);
  return {x, y, x + w, y + h};
}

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

// Tells the window that its page has started to arrive (the first bytes of the new document), by
// a message: it holds only the window's handle, which may be gone by the time a late event comes.
struct LoadingNotice : ComObject<LoadingNotice, wv::ContentLoadingEventHandler,
                                 wv::kIidContentLoadingEventHandler> {
  wv::ContentLoadingEventHandler iface{&kVtbl};
  LONG refs = 1;
  HWND hwnd;

  explicit LoadingNotice(HWND h) : hwnd(h) {}

  static HRESULT STDMETHODCALLTYPE invoke(wv::ContentLoadingEventHandler* p, wv::WebView*,
                                          wv::ContentLoadingEventArgs*) {
    PostMessageW(self(p)->hwnd, kShowMessage, 0, 0);
    return S_OK;
  }

  static constexpr wv::ContentLoadingEventHandlerVtbl kVtbl = {{&query, &add_ref, &release},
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
    for (HICON icon : dpi_icons_)
      if (icon) DestroyIcon(icon);
  }

  bool open_frame();
  // 1: web view ready (or the window was closed while it was being made); 0: the runtime is
  // missing or its environment did not start. A failure after that ends the process.
  bool attach_web_view();
  // Shows the window and brings it to the front, once.
  void show();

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
  void show_when_loading();
  void set_icons_for_dpi();

  WindowSettings settings_;
  HWND hwnd_ = nullptr;
  wv::Ref<wv::Environment> environment_;
  wv::Ref<wv::Controller> controller_;
  wv::Ref<wv::WebView> webview_;
  UINT dpi_ = kBaseDpi;  // of the monitor the window is on
  // Client sizes in device-independent pixels; 0 x 0: none.
  SIZE min_client_{0, 0};
  SIZE max_client_{0, 0};
  // The window's own big and small icons, drawn for dpi_ after a move to a monitor of another
  // scale (the class icons are drawn for the system DPI).
  HICON dpi_icons_[2] = {nullptr, nullptr};
  std::string origin_;  // "scheme://host:port" of the game's page
};

bool Win32Window::open_frame() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Win32Window::window_proc;
  wc.hInstance = instance;
  // The game's icon (resource 1), each drawn at the size asked for rather than stretched.
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON),
                                           GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // The first outer size is in device-independent pixels, at the primary screen's scale.
  const UINT start_dpi = system_dpi();
  const int width = to_physical(settings_.width, start_dpi);
  const int height = to_physical(settings_.height, start_dpi);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (settings_.centre) {
    x = floor_half(GetSystemMetrics(SM_CXSCREEN) - width);
    y = floor_half(GetSystemMetrics(SM_CYSCREEN) - height);
  }
  const std::wstring title = settings_.title.empty() ? kCaption : widen(settings_.title);
  hwnd_ = CreateWindowExW(0, kWindowClass, title.c_str(), kStyle, x, y, width, height, nullptr,
                          nullptr, instance, this);
  if (!hwnd_) return false;
  dpi_ = dpi_of(hwnd_);
  SetTimer(hwnd_, kShowTimer, kShowAnywayMs, nullptr);
  return true;
}

void Win32Window::show() {
  if (!hwnd_) return;
  KillTimer(hwnd_, kShowTimer);
  if (IsWindowVisible(hwnd_)) return;
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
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
  show_when_loading();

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

// Without the notice (a runtime that refuses the handler) the window shows at once.
void Win32Window::show_when_loading() {
  wv::EventToken token{};
  auto* notice = new LoadingNotice(hwnd_);
  const bool told =
      SUCCEEDED(webview_->vtbl->add_ContentLoading(webview_.get(), &notice->iface, &token));
  LoadingNotice::release(&notice->iface);
  if (!told) show();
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

void Win32Window::set_icons_for_dpi() {
  if (!dpi_calls().metric_for_dpi) return;
  struct Kind {
    WPARAM which;
    int cx, cy;
  };
  constexpr Kind kKinds[] = {{ICON_BIG, SM_CXICON, SM_CYICON},
                             {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (int i = 0; i < 2; ++i) {
    HICON icon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                   dpi_calls().metric_for_dpi(kKinds[i].cx, dpi_),
                   dpi_calls().metric_for_dpi(kKinds[i].cy, dpi_), LR_DEFAULTCOLOR));
    if (!icon) continue;
    SendMessageW(hwnd_, WM_SETICON, kKinds[i].which, reinterpret_cast<LPARAM>(icon));
    if (dpi_icons_[i]) DestroyIcon(dpi_icons_[i]);
    dpi_icons_[i] = icon;
  }
}

void Win32Window::set_size(int width, int height, SizeHint hint) {
  if (!hwnd_) return;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  if (hint == SizeHint::Fixed)
    style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  else
    style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style));

  switch (hint) {
    case SizeHint::Min:
      min_client_ = {width, height};
      break;
    case SizeHint::Max:
      max_client_ = {width, height};
      break;
    case SizeHint::None:
    case SizeHint::Fixed: {
      // Keeps the top-left corner, unless the window would not fit on its monitor.
      const POINT outer = outer_size(width, height, style, dpi_);
      RECT place;
      GetWindowRect(hwnd_, &place);
      place = fit_work_area(hwnd_, {place.left, place.top, place.left + outer.x, place.top + outer.y});
      SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      break;
    }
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
    case kShowMessage:
      show();
      return 0;
    case WM_TIMER:
      if (wp != kShowTimer) break;
      show();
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
      // At the scale of the monitor the window is on, also while it moves to another.
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
      if (min_client_.cx > 0)
        info->ptMinTrackSize = outer_size(min_client_.cx, min_client_.cy, style, dpi_);
      if (max_client_.cx > 0)
        info->ptMaxTrackSize = outer_size(max_client_.cx, max_client_.cy, style, dpi_);
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: the system's suggested place and size keep the
      // window the same size in device-independent pixels; WM_SIZE then fits the web view.
      dpi_ = HIWORD(wp);
      set_icons_for_dpi();
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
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
    window->show();
    g_shown_empty = window.release();
    return nullptr;
  }
  return window;
}

void fail(const std::string& message) {
  MessageBoxW(nullptr, widen(message).c_str(), kCaption, MB_OK | MB_ICONERROR);
}

}  // namespace moodhurl::platform
