// A stand-in for the web view runtime's EmbeddedBrowserWebView.dll, for the Wine checks (no real
// runtime runs under Wine). It exports the environment entry point, hands out environment,
// controller, web view and settings objects, and writes one line per call it receives to the
// file named by MH_STANDIN_LOG. MH_STANDIN_FAIL makes one step fail: "entry", "environment",
// "controller", "webview" or "settings"; with "never" the environment never completes.
// Once the host has navigated, the stand-in reports that navigation to the host's
// NavigationStarting handler, as the runtime does, and then, as if the page had started them, each
// address of MH_STANDIN_NAVIGATE (space-separated) to the page's and to the frames' handler, and
// each of MH_STANDIN_POPUP to the new-window handler; every report is logged with what the
// handler decided. Right after the host's own navigation it reports that the page has started to
// arrive (ContentLoading), logging whether the parent window was visible before; with
// MH_STANDIN_CONTENT=never it never does.
// Beside the calls it logs what a real runtime would take from the host's window: the page's
// viewport in CSS pixels for each bounds change (the bounds over the parent window's scale, as
// the runtime follows the monitor's scale by default), and the window's icons. With
// MH_STANDIN_DPI_CHANGE="DPI X Y W H" it sends the parent window, after navigating, the
// WM_DPICHANGED a move to a monitor of that DPI brings, suggesting that outer rectangle.
//
// Its vtables are plain slot arrays filled at the published slot numbers, written apart from the
// host's own declarations: a host calling a wrong slot lands in a stub that logs "slot N".
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// --- Log ---------------------------------------------------------------------------------------

void log_line(const char* format, ...) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"MH_STANDIN_LOG", path, MAX_PATH)) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof(line) - 1, format, args);
  va_end(args);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof(line)) - 2) n = sizeof(line) - 2;
  line[n++] = '\n';
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(f);
}

bool fails(const char* step) {
  char value[64];
  const DWORD n = GetEnvironmentVariableA("MH_STANDIN_FAIL", value, sizeof(value));
  return n > 0 && n < sizeof(value) && std::strcmp(value, step) == 0;
}

void narrow(const wchar_t* text, char* out, int size) {
  out[0] = '\0';
  if (text) WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, nullptr, nullptr);
}

// --- Objects -------------------------------------------------------------------------------------

// Every object: a vtable pointer and a reference count.
struct Object {
  void* const* vtbl;
  LONG refs;
  const char* name;
};

template <int N>
HRESULT STDMETHODCALLTYPE stub(Object* self) {
  log_line("slot %d of %s", N, self->name);
  return E_NOTIMPL;
}

// Fills slots [0, count) with stubs that name their slot.
template <int... I>
struct Stubs {
  static void fill(void** table) {
    void* stubs[] = {reinterpret_cast<void*>(&stub<I>)...};
    for (unsigned i = 0; i < sizeof...(I); ++i) table[i] = stubs[i];
  }
};
using Stubs48 = Stubs<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                      22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                      41, 42, 43, 44, 45, 46, 47>;
constexpr int kSlots = 48;

const GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidEnvironmentDone = {
    0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
const GUID kIidControllerDone = {
    0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
const GUID kIidNavigationStarting = {
    0x9ADBE429, 0xF36D, 0x432B, {0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3}};
const GUID kIidNewWindowRequested = {
    0xD4C185FE, 0xC81C, 0x4989, {0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51}};
const GUID kIidContentLoading = {
    0x364471E7, 0xF2BE, 0x4910, {0xBD, 0xBA, 0xD7, 0x20, 0x77, 0xD5, 0x1C, 0x4B}};
const GUID kIidController4 = {
    0x97D418D5, 0xA426, 0x4E49, {0xA1, 0x51, 0xE1, 0xA1, 0x0F, 0x32, 0x7D, 0x9E}};

bool same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

HRESULT STDMETHODCALLTYPE query(Object* self, const GUID& iid, void** out) {
  // The controller is also an ICoreWebView2Controller4 (the one vtable holds its slots).
  const bool controller4 = same(iid, kIidController4) && std::strcmp(self->name, "controller") == 0;
  if (controller4) log_line("controller QueryInterface ICoreWebView2Controller4");
  if (!same(iid, kIidUnknown) && !controller4) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  InterlockedIncrement(&self->refs);
  *out = self;
  return S_OK;
}
ULONG STDMETHODCALLTYPE add_ref(Object* self) {
  return static_cast<ULONG>(InterlockedIncrement(&self->refs));
}
ULONG STDMETHODCALLTYPE release(Object* self) {
  return static_cast<ULONG>(InterlockedDecrement(&self->refs));  // static objects: never freed
}

// Calls into one of the host's objects through its vtable.
using QueryFn = HRESULT(STDMETHODCALLTYPE*)(void*, const GUID&, void**);
using RefFn = ULONG(STDMETHODCALLTYPE*)(void*);
using InvokeFn = HRESULT(STDMETHODCALLTYPE*)(void*, HRESULT, void*);
void* slot_of(void* object, int slot) { return (*static_cast<void***>(object))[slot]; }

HWND g_parent = nullptr;

// " NAME=WxH from=MODULE#ID" (or " NAME=none") for one icon.
void describe_icon(const char* name, HICON icon, char* out, size_t size) {
  ICONINFOEXW info = {};
  info.cbSize = sizeof(info);
  if (!icon || !GetIconInfoExW(icon, &info)) {
    std::snprintf(out, size, " %s=none", name);
    return;
  }
  BITMAP bm = {};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
  const wchar_t* base = wcsrchr(info.szModName, L'\\');
  char module[MAX_PATH];
  narrow(base ? base + 1 : info.szModName, module, sizeof(module));
  std::snprintf(out, size, " %s=%ldx%ld from=%s#%u", name, bm.bmWidth, bm.bmHeight, module,
                static_cast<unsigned>(info.wResID));
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
}

// "LABEL big=... small=...": the parent's class icons, or with window=true the icons set on
// the window itself.
void log_icons(const char* label, HWND parent, bool window) {
  const LONG_PTR big_icon = window ? SendMessageW(parent, WM_GETICON, ICON_BIG, 0)
                                   : static_cast<LONG_PTR>(GetClassLongPtrW(parent, GCLP_HICON));
  const LONG_PTR small_icon =
      window ? SendMessageW(parent, WM_GETICON, ICON_SMALL, 0)
             : static_cast<LONG_PTR>(GetClassLongPtrW(parent, GCLP_HICONSM));
  char big[320], small[320];
  describe_icon("big", reinterpret_cast<HICON>(big_icon), big, sizeof(big));
  describe_icon("small", reinterpret_cast<HICON>(small_icon), small, sizeof(small));
  log_line("%s%s%s", label, big, small);
}

// The parent window's scale as the runtime reads it: its DPI over 96.
UINT parent_dpi() {
  using DpiFn = UINT(WINAPI*)(HWND);
  auto dpi_for_window = reinterpret_cast<DpiFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return dpi_for_window && g_parent ? dpi_for_window(g_parent) : 96;
}

void CALLBACK send_dpi_change(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  char value[128];
  const DWORD n = GetEnvironmentVariableA("MH_STANDIN_DPI_CHANGE", value, sizeof(value));
  unsigned dpi = 0;
  RECT r = {};
  long w = 0, h = 0;
  if (n == 0 || n >= sizeof(value) ||
      std::sscanf(value, "%u %ld %ld %ld %ld", &dpi, &r.left, &r.top, &w, &h) != 5)
    return;
  r.right = r.left + w;
  r.bottom = r.top + h;
  log_line("sending WM_DPICHANGED %u", dpi);
  SendMessageW(g_parent, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
  log_icons("window icon", g_parent, true);
}

void* g_environment_vtbl[kSlots];
void* g_controller_vtbl[kSlots];
void* g_webview_vtbl[kSlots];
void* g_settings_vtbl[kSlots];
Object g_environment = {g_environment_vtbl, 1, "environment"};
Object g_controller = {g_controller_vtbl, 1, "controller"};
Object g_webview = {g_webview_vtbl, 1, "webview"};
Object g_settings = {g_settings_vtbl, 1, "settings"};

// A completion the host handed in, finished later from the message loop (as the runtime does).
struct Pending {
  void* handler = nullptr;
  const GUID* iid = nullptr;
  HRESULT error = S_OK;
  void* result = nullptr;
} g_pending;

void CALLBACK finish_pending(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  Pending p = g_pending;
  g_pending = Pending{};
  // Through the interface the runtime asks for, as a real caller would.
  void* handler = nullptr;
  const HRESULT qi = reinterpret_cast<QueryFn>(slot_of(p.handler, 0))(p.handler, *p.iid, &handler);
  log_line("handler QueryInterface %s", SUCCEEDED(qi) && handler == p.handler ? "ok" : "failed");
  if (SUCCEEDED(qi)) {
    reinterpret_cast<InvokeFn>(slot_of(handler, 3))(handler, p.error, p.result);
    reinterpret_cast<RefFn>(slot_of(handler, 2))(handler);
  }
  reinterpret_cast<RefFn>(slot_of(p.handler, 2))(p.handler);  // the reference kept while pending
}

void complete_later(void* handler, const GUID& iid, HRESULT error, void* result) {
  reinterpret_cast<RefFn>(slot_of(handler, 1))(handler);
  g_pending = Pending{handler, &iid, error, result};
  SetTimer(nullptr, 0, 20, &finish_pending);
}

// --- Environment ---------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE create_controller(Object*, HWND parent, void* handler) {
  wchar_t title[128] = L"";
  GetWindowTextW(parent, title, 128);
  char text[256];
  narrow(title, text, sizeof(text));
  log_line("CreateCoreWebView2Controller parent=\"%s\" toplevel=%d", text,
           GetAncestor(parent, GA_PARENT) == GetDesktopWindow() ? 1 : 0);
  g_parent = parent;
  log_icons("icon", parent, false);
  if (fails("controller")) {
    complete_later(handler, kIidControllerDone, E_FAIL, nullptr);
  } else {
    complete_later(handler, kIidControllerDone, S_OK, &g_controller);
  }
  return S_OK;
}

// --- Controller ----------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE put_bounds(Object*, RECT r) {
  log_line("put_Bounds %ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
  const UINT dpi = parent_dpi();
  log_line("viewport %ldx%ld dpi=%u", MulDiv(r.right - r.left, 96, static_cast<int>(dpi)),
           MulDiv(r.bottom - r.top, 96, static_cast<int>(dpi)), dpi);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE move_focus(Object*, int reason) {
  log_line("MoveFocus %d", reason);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE notify_moved(Object*) {
  log_line("NotifyParentWindowPositionChanged");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE close(Object*) {
  log_line("Close");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE get_webview(Object*, Object** out) {
  if (fails("webview")) {
    *out = nullptr;
    return E_FAIL;
  }
  add_ref(&g_webview);
  *out = &g_webview;
  return S_OK;
}

// --- Web view and settings -----------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE get_settings(Object*, Object** out) {
  if (fails("settings")) {
    *out = nullptr;
    return E_FAIL;
  }
  add_ref(&g_settings);
  *out = &g_settings;
  return S_OK;
}
// --- Navigation reports
// ----------------------------------------------------------------------------

// The host's event handlers, one reference each, as registered.
void* g_on_navigation = nullptr;
void* g_on_frame_navigation = nullptr;
void* g_on_new_window = nullptr;
void* g_on_content_loading = nullptr;

void* keep_handler(void* handler, const GUID& iid, const char* what) {
  void* got = nullptr;
  const HRESULT qi = reinterpret_cast<QueryFn>(slot_of(handler, 0))(handler, iid, &got);
  log_line("%s: handler QueryInterface %s", what,
           SUCCEEDED(qi) && got == handler ? "ok" : "failed");
  return SUCCEEDED(qi) ? got : nullptr;
}

HRESULT STDMETHODCALLTYPE add_navigation_starting(Object*, void* handler, __int64* token) {
  g_on_navigation = keep_handler(handler, kIidNavigationStarting, "add_NavigationStarting");
  if (token) *token = 1;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE add_frame_navigation_starting(Object*, void* handler, __int64* token) {
  g_on_frame_navigation =
      keep_handler(handler, kIidNavigationStarting, "add_FrameNavigationStarting");
  if (token) *token = 2;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE add_content_loading(Object*, void* handler, __int64* token) {
  g_on_content_loading = keep_handler(handler, kIidContentLoading, "add_ContentLoading");
  if (token) *token = 4;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE add_new_window_requested(Object*, void* handler, __int64* token) {
  g_on_new_window = keep_handler(handler, kIidNewWindowRequested, "add_NewWindowRequested");
  if (token) *token = 3;
  return S_OK;
}

// The event arguments handed to a handler: the address, and what the handler set.
struct Args {
  Object object;
  wchar_t uri[1024];
  BOOL cancel;
  BOOL handled;
};
Args* args_of(Object* self) { return reinterpret_cast<Args*>(self); }

HRESULT STDMETHODCALLTYPE args_get_uri(Object* self, wchar_t** out) {
  const size_t bytes = (wcslen(args_of(self)->uri) + 1) * sizeof(wchar_t);
  *out = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, args_of(self)->uri, bytes);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE args_put_cancel(Object* self, BOOL v) {
  args_of(self)->cancel = v;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE args_put_handled(Object* self, BOOL v) {
  args_of(self)->handled = v;
  return S_OK;
}

void* g_navigation_args_vtbl[kSlots];
void* g_new_window_args_vtbl[kSlots];
void* g_content_args_vtbl[kSlots];
Object g_content_args = {g_content_args_vtbl, 1, "content loading args"};

using EventFn = HRESULT(STDMETHODCALLTYPE*)(void*, void*, void*);

// Hands `uri` to handler as its event, then logs "EVENT URI cancel=N" or "... handled=N".
void report(void* handler, void** vtbl, const char* event, const char* uri) {
  if (!handler) {
    log_line("%s %s: no handler", event, uri);
    return;
  }
  Args args = {{vtbl, 1, "args"}, L"", FALSE, FALSE};
  MultiByteToWideChar(CP_UTF8, 0, uri, -1, args.uri, 1024);
  reinterpret_cast<EventFn>(slot_of(handler, 3))(handler, &g_webview, &args);
  if (vtbl == g_new_window_args_vtbl)
    log_line("%s %s handled=%d", event, uri, args.handled ? 1 : 0);
  else
    log_line("%s %s cancel=%d", event, uri, args.cancel ? 1 : 0);
}

char g_first_uri[1024];

// Each space-separated address of environment variable `name`, in turn, to fn.
template <class F>
void each_address(const char* name, F fn) {
  char list[4096];
  const DWORD n = GetEnvironmentVariableA(name, list, sizeof(list));
  if (n == 0 || n >= sizeof(list)) return;
  char* rest = list;
  while (char* uri = strtok_r(rest, " ", &rest)) fn(uri);
}

void CALLBACK report_navigations(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  report(g_on_navigation, g_navigation_args_vtbl, "NavigationStarting", g_first_uri);
  // The page starts to arrive, unless MH_STANDIN_CONTENT=never.
  char content[16] = "";
  GetEnvironmentVariableA("MH_STANDIN_CONTENT", content, sizeof(content));
  if (std::strcmp(content, "never") != 0) {
    log_line("ContentLoading: window visible before=%d", IsWindowVisible(g_parent) ? 1 : 0);
    if (g_on_content_loading)
      reinterpret_cast<EventFn>(slot_of(g_on_content_loading, 3))(g_on_content_loading,
                                                                   &g_webview, &g_content_args);
    else
      log_line("ContentLoading: no handler");
  }
  each_address("MH_STANDIN_NAVIGATE", [](const char* uri) {
    report(g_on_navigation, g_navigation_args_vtbl, "NavigationStarting", uri);
    report(g_on_frame_navigation, g_navigation_args_vtbl, "FrameNavigationStarting", uri);
  });
  each_address("MH_STANDIN_POPUP", [](const char* uri) {
    report(g_on_new_window, g_new_window_args_vtbl, "NewWindowRequested", uri);
  });
}

HRESULT STDMETHODCALLTYPE navigate(Object*, const wchar_t* uri) {
  narrow(uri, g_first_uri, sizeof(g_first_uri));
  log_line("Navigate %s", g_first_uri);
  SetTimer(nullptr, 0, 20, &report_navigations);
  if (GetEnvironmentVariableA("MH_STANDIN_DPI_CHANGE", nullptr, 0) > 0)
    SetTimer(nullptr, 0, 50, &send_dpi_change);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE put_allow_external_drop(Object*, BOOL on) {
  log_line("put_AllowExternalDrop %d", on);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE put_dev_tools(Object*, BOOL on) {
  log_line("put_AreDevToolsEnabled %d", on);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE put_context_menus(Object*, BOOL on) {
  log_line("put_AreDefaultContextMenusEnabled %d", on);
  return S_OK;
}

template <class F>
void* fn(F f) {
  return reinterpret_cast<void*>(f);
}

void build_vtables() {
  for (void** t : {g_environment_vtbl, g_controller_vtbl, g_webview_vtbl, g_settings_vtbl,
                   g_navigation_args_vtbl, g_new_window_args_vtbl, g_content_args_vtbl}) {
    Stubs48::fill(t);
    t[0] = fn(&query);
    t[1] = fn(&add_ref);
    t[2] = fn(&release);
  }
  // ICoreWebView2Environment
  g_environment_vtbl[3] = fn(&create_controller);
  // ICoreWebView2Controller
  g_controller_vtbl[6] = fn(&put_bounds);
  g_controller_vtbl[12] = fn(&move_focus);
  g_controller_vtbl[23] = fn(&notify_moved);
  g_controller_vtbl[24] = fn(&close);
  g_controller_vtbl[25] = fn(&get_webview);
  // ICoreWebView2Controller4 (after Controller2's 2 and Controller3's 8 slots)
  g_controller_vtbl[37] = fn(&put_allow_external_drop);
  // ICoreWebView2
  g_webview_vtbl[3] = fn(&get_settings);
  g_webview_vtbl[5] = fn(&navigate);
  g_webview_vtbl[7] = fn(&add_navigation_starting);
  g_webview_vtbl[9] = fn(&add_content_loading);
  g_webview_vtbl[17] = fn(&add_frame_navigation_starting);
  g_webview_vtbl[44] = fn(&add_new_window_requested);
  // ICoreWebView2NavigationStartingEventArgs, ICoreWebView2NewWindowRequestedEventArgs
  g_navigation_args_vtbl[3] = fn(&args_get_uri);
  g_navigation_args_vtbl[8] = fn(&args_put_cancel);
  g_new_window_args_vtbl[6] = fn(&args_put_handled);
  // ICoreWebView2Settings
  g_settings_vtbl[12] = fn(&put_dev_tools);
  g_settings_vtbl[14] = fn(&put_context_menus);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL check_running, int kind,
                                                const wchar_t* data_dir, IUnknown* options,
                                                void* handler) {
  build_vtables();
  char dir[1024];
  narrow(data_dir, dir, sizeof(dir));
  log_line("CreateWebViewEnvironmentWithOptionsInternal check=%d kind=%d options=%s data=%s",
           check_running, kind, options ? "set" : "null", dir);
  // The caller's thread must be a single-threaded apartment.
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  if (SUCCEEDED(CoGetApartmentType(&type, &qualifier)))
    log_line("apartment %s", type == APTTYPE_MAINSTA || type == APTTYPE_STA ? "sta" : "other");
  if (fails("entry")) return E_FAIL;
  if (fails("never")) return S_OK;  // the environment never completes
  if (fails("environment")) {
    complete_later(handler, kIidEnvironmentDone, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
  } else {
    complete_later(handler, kIidEnvironmentDone, S_OK, &g_environment);
  }
  return S_OK;
}
