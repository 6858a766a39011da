// A stand-in for the web view runtime's EmbeddedBrowserWebView.dll, for the Wine checks (no real
// runtime runs under Wine). It exports the environment entry point, hands out environment,
// controller, web view and settings objects, and writes one line per call it receives to the
// file named by MH_STANDIN_LOG. MH_STANDIN_FAIL makes one step fail: "entry", "environment",
// "controller", "webview" or "settings"; with "never" the environment never completes.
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
using Stubs32 = Stubs<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                      22, 23, 24, 25, 26, 27, 28, 29, 30, 31>;
constexpr int kSlots = 32;

const GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidEnvironmentDone = {
    0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
const GUID kIidControllerDone = {
    0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};

HRESULT STDMETHODCALLTYPE query(Object* self, const GUID& iid, void** out) {
  if (std::memcmp(&iid, &kIidUnknown, sizeof(GUID)) != 0) {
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
HRESULT STDMETHODCALLTYPE navigate(Object*, const wchar_t* uri) {
  char text[1024];
  narrow(uri, text, sizeof(text));
  log_line("Navigate %s", text);
  if (GetEnvironmentVariableA("MH_STANDIN_DPI_CHANGE", nullptr, 0) > 0)
    SetTimer(nullptr, 0, 50, &send_dpi_change);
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
  for (void** t : {g_environment_vtbl, g_controller_vtbl, g_webview_vtbl, g_settings_vtbl}) {
    Stubs32::fill(t);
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
  // ICoreWebView2
  g_webview_vtbl[3] = fn(&get_settings);
  g_webview_vtbl[5] = fn(&navigate);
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
