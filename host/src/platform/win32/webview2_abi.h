// The part of the WebView2 COM interface this host calls, declared by hand (there is no SDK in
// the build). Each interface is a C-style vtable whose slots follow the published method order;
// a slot the host never calls is an untyped `Slot`, named after the method that lives there so
// the table reads against the reference. The static_asserts below pin every used slot's index.
#pragma once

// windows.h comes before the other Windows headers.
// clang-format off
#include <windows.h>
#include <unknwn.h>
// clang-format on

#include <cstddef>

namespace moodhurl::webview2 {

using Slot = void*;  // a method this host never calls

struct Environment;
struct Controller;
struct WebView;
struct Settings;
struct EnvironmentCompletedHandler;
struct ControllerCompletedHandler;
struct NavigationStartingEventArgs;
struct NavigationStartingEventHandler;
struct ContentLoadingEventArgs;  // its methods are never called
struct ContentLoadingEventHandler;
struct NewWindowRequestedEventArgs;
struct NewWindowRequestedEventHandler;

// EventRegistrationToken
struct EventToken {
  __int64 value;
};

// IUnknown's three slots, typed for the interface that starts with them.
template <class Self>
struct UnknownSlots {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self*, REFIID, void**);
  ULONG(STDMETHODCALLTYPE* AddRef)(Self*);
  ULONG(STDMETHODCALLTYPE* Release)(Self*);
};

// COREWEBVIEW2_MOVE_FOCUS_REASON
enum MoveFocusReason : int {
  kMoveFocusProgrammatic = 0,
  kMoveFocusNext = 1,
  kMoveFocusPrevious = 2
};

// ICoreWebView2Environment
struct EnvironmentVtbl {
  UnknownSlots<Environment> unknown;
  HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2Controller)
  (Environment*, HWND parent, ControllerCompletedHandler* handler);
};
struct Environment {
  const EnvironmentVtbl* vtbl;
};

// ICoreWebView2Controller
struct ControllerVtbl {
  UnknownSlots<Controller> unknown;
  Slot get_IsVisible;
  Slot put_IsVisible;
  Slot get_Bounds;
  HRESULT(STDMETHODCALLTYPE* put_Bounds)(Controller*, RECT bounds);
  Slot get_ZoomFactor;
  Slot put_ZoomFactor;
  Slot add_ZoomFactorChanged;
  Slot remove_ZoomFactorChanged;
  Slot SetBoundsAndZoomFactor;
  HRESULT(STDMETHODCALLTYPE* MoveFocus)(Controller*, MoveFocusReason reason);
  Slot add_MoveFocusRequested;
  Slot remove_MoveFocusRequested;
  Slot add_GotFocus;
  Slot remove_GotFocus;
  Slot add_LostFocus;
  Slot remove_LostFocus;
  Slot add_AcceleratorKeyPressed;
  Slot remove_AcceleratorKeyPressed;
  Slot get_ParentWindow;
  Slot put_ParentWindow;
  HRESULT(STDMETHODCALLTYPE* NotifyParentWindowPositionChanged)(Controller*);
  HRESULT(STDMETHODCALLTYPE* Close)(Controller*);
  HRESULT(STDMETHODCALLTYPE* get_CoreWebView2)(Controller*, WebView** result);
};
struct Controller {
  const ControllerVtbl* vtbl;
};

// ICoreWebView2 (up to add_NewWindowRequested)
struct WebViewVtbl {
  UnknownSlots<WebView> unknown;
  HRESULT(STDMETHODCALLTYPE* get_Settings)(WebView*, Settings** result);
  Slot get_Source;
  HRESULT(STDMETHODCALLTYPE* Navigate)(WebView*, LPCWSTR uri);
  Slot NavigateToString;
  HRESULT(STDMETHODCALLTYPE* add_NavigationStarting)
  (WebView*, NavigationStartingEventHandler* handler, EventToken* token);
  Slot remove_NavigationStarting;
  HRESULT(STDMETHODCALLTYPE* add_ContentLoading)
  (WebView*, ContentLoadingEventHandler* handler, EventToken* token);
  Slot remove_ContentLoading;
  Slot add_SourceChanged;
  Slot remove_SourceChanged;
  Slot add_HistoryChanged;
  Slot remove_HistoryChanged;
  Slot add_NavigationCompleted;
  Slot remove_NavigationCompleted;
  HRESULT(STDMETHODCALLTYPE* add_FrameNavigationStarting)
  (WebView*, NavigationStartingEventHandler* handler, EventToken* token);
  Slot remove_FrameNavigationStarting;
  Slot add_FrameNavigationCompleted;
  Slot remove_FrameNavigationCompleted;
  Slot add_ScriptDialogOpening;
  Slot remove_ScriptDialogOpening;
  Slot add_PermissionRequested;
  Slot remove_PermissionRequested;
  Slot add_ProcessFailed;
  Slot remove_ProcessFailed;
  Slot AddScriptToExecuteOnDocumentCreated;
  Slot RemoveScriptToExecuteOnDocumentCreated;
  Slot ExecuteScript;
  Slot CapturePreview;
  Slot Reload;
  Slot PostWebMessageAsJson;
  Slot PostWebMessageAsString;
  Slot add_WebMessageReceived;
  Slot remove_WebMessageReceived;
  Slot CallDevToolsProtocolMethod;
  Slot get_BrowserProcessId;
  Slot get_CanGoBack;
  Slot get_CanGoForward;
  Slot GoBack;
  Slot GoForward;
  Slot GetDevToolsProtocolEventReceiver;
  Slot Stop;
  HRESULT(STDMETHODCALLTYPE* add_NewWindowRequested)
  (WebView*, NewWindowRequestedEventHandler* handler, EventToken* token);
};
struct WebView {
  const WebViewVtbl* vtbl;
};

// ICoreWebView2Settings (only its first slots are reached)
struct SettingsVtbl {
  UnknownSlots<Settings> unknown;
  Slot get_IsScriptEnabled;
  Slot put_IsScriptEnabled;
  Slot get_IsWebMessageEnabled;
  Slot put_IsWebMessageEnabled;
  Slot get_AreDefaultScriptDialogsEnabled;
  Slot put_AreDefaultScriptDialogsEnabled;
  Slot get_IsStatusBarEnabled;
  Slot put_IsStatusBarEnabled;
  Slot get_AreDevToolsEnabled;
  HRESULT(STDMETHODCALLTYPE* put_AreDevToolsEnabled)(Settings*, BOOL enabled);
  Slot get_AreDefaultContextMenusEnabled;
  HRESULT(STDMETHODCALLTYPE* put_AreDefaultContextMenusEnabled)(Settings*, BOOL enabled);
};
struct Settings {
  const SettingsVtbl* vtbl;
};

// ICoreWebView2Controller4: the slots of ICoreWebView2Controller, 2 and 3, then the external-drop
// switch.
struct Controller4;
struct Controller4Vtbl {
  UnknownSlots<Controller4> unknown;
  Slot get_IsVisible;
  Slot put_IsVisible;
  Slot get_Bounds;
  Slot put_Bounds;
  Slot get_ZoomFactor;
  Slot put_ZoomFactor;
  Slot add_ZoomFactorChanged;
  Slot remove_ZoomFactorChanged;
  Slot SetBoundsAndZoomFactor;
  Slot MoveFocus;
  Slot add_MoveFocusRequested;
  Slot remove_MoveFocusRequested;
  Slot add_GotFocus;
  Slot remove_GotFocus;
  Slot add_LostFocus;
  Slot remove_LostFocus;
  Slot add_AcceleratorKeyPressed;
  Slot remove_AcceleratorKeyPressed;
  Slot get_ParentWindow;
  Slot put_ParentWindow;
  Slot NotifyParentWindowPositionChanged;
  Slot Close;
  Slot get_CoreWebView2;
  // ICoreWebView2Controller2
  Slot get_DefaultBackgroundColor;
  Slot put_DefaultBackgroundColor;
  // ICoreWebView2Controller3
  Slot get_RasterizationScale;
  Slot put_RasterizationScale;
  Slot get_ShouldDetectMonitorScaleChanges;
  Slot put_ShouldDetectMonitorScaleChanges;
  Slot add_RasterizationScaleChanged;
  Slot remove_RasterizationScaleChanged;
  Slot get_BoundsMode;
  Slot put_BoundsMode;
  // ICoreWebView2Controller4
  Slot get_AllowExternalDrop;
  HRESULT(STDMETHODCALLTYPE* put_AllowExternalDrop)(Controller4*, BOOL allow);
};
struct Controller4 {
  const Controller4Vtbl* vtbl;
};

// ICoreWebView2NavigationStartingEventArgs
struct NavigationStartingEventArgsVtbl {
  UnknownSlots<NavigationStartingEventArgs> unknown;
  HRESULT(STDMETHODCALLTYPE* get_Uri)(NavigationStartingEventArgs*, LPWSTR* uri);  // CoTaskMem
  Slot get_IsUserInitiated;
  Slot get_IsRedirected;
  Slot get_RequestHeaders;
  Slot get_Cancel;
  HRESULT(STDMETHODCALLTYPE* put_Cancel)(NavigationStartingEventArgs*, BOOL cancel);
};
struct NavigationStartingEventArgs {
  const NavigationStartingEventArgsVtbl* vtbl;
};

// ICoreWebView2NewWindowRequestedEventArgs
struct NewWindowRequestedEventArgsVtbl {
  UnknownSlots<NewWindowRequestedEventArgs> unknown;
  Slot get_Uri;
  Slot put_NewWindow;
  Slot get_NewWindow;
  HRESULT(STDMETHODCALLTYPE* put_Handled)(NewWindowRequestedEventArgs*, BOOL handled);
};
struct NewWindowRequestedEventArgs {
  const NewWindowRequestedEventArgsVtbl* vtbl;
};

// The handlers the host implements: IUnknown, then Invoke(self, Args...).
template <class Self, class... Args>
struct InvokeVtbl {
  UnknownSlots<Self> unknown;
  HRESULT(STDMETHODCALLTYPE* Invoke)(Self*, Args...);
};

// ICoreWebView2NavigationStartingEventHandler (for the page and its frames alike):
// Invoke(sender, args)
using NavigationStartingEventHandlerVtbl =
    InvokeVtbl<NavigationStartingEventHandler, WebView*, NavigationStartingEventArgs*>;
struct NavigationStartingEventHandler {
  const NavigationStartingEventHandlerVtbl* vtbl;
};

// ICoreWebView2ContentLoadingEventHandler: Invoke(sender, args)
using ContentLoadingEventHandlerVtbl =
    InvokeVtbl<ContentLoadingEventHandler, WebView*, ContentLoadingEventArgs*>;
struct ContentLoadingEventHandler {
  const ContentLoadingEventHandlerVtbl* vtbl;
};

// ICoreWebView2NewWindowRequestedEventHandler: Invoke(sender, args)
using NewWindowRequestedEventHandlerVtbl =
    InvokeVtbl<NewWindowRequestedEventHandler, WebView*, NewWindowRequestedEventArgs*>;
struct NewWindowRequestedEventHandler {
  const NewWindowRequestedEventHandlerVtbl* vtbl;
};

// ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler: Invoke(error code, result)
using EnvironmentCompletedHandlerVtbl =
    InvokeVtbl<EnvironmentCompletedHandler, HRESULT, Environment*>;
struct EnvironmentCompletedHandler {
  const EnvironmentCompletedHandlerVtbl* vtbl;
};

// ICoreWebView2CreateCoreWebView2ControllerCompletedHandler: Invoke(error code, result)
using ControllerCompletedHandlerVtbl = InvokeVtbl<ControllerCompletedHandler, HRESULT, Controller*>;
struct ControllerCompletedHandler {
  const ControllerCompletedHandlerVtbl* vtbl;
};

// {4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}
constexpr IID kIidEnvironmentCompletedHandler = {
    0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
// {6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}
constexpr IID kIidControllerCompletedHandler = {
    0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
// {9ADBE429-F36D-432B-9DDC-F8881FBD76E3}
constexpr IID kIidNavigationStartingEventHandler = {
    0x9ADBE429, 0xF36D, 0x432B, {0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3}};
// {364471E7-F2BE-4910-BDBA-D72077D51C4B}
constexpr IID kIidContentLoadingEventHandler = {
    0x364471E7, 0xF2BE, 0x4910, {0xBD, 0xBA, 0xD7, 0x20, 0x77, 0xD5, 0x1C, 0x4B}};
// {D4C185FE-C81C-4989-97AF-2D3FA7AB5651}
constexpr IID kIidNewWindowRequestedEventHandler = {
    0xD4C185FE, 0xC81C, 0x4989, {0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51}};
// {97D418D5-A426-4E49-A151-E1A10F327D9E}
constexpr IID kIidController4 = {
    0x97D418D5, 0xA426, 0x4E49, {0xA1, 0x51, 0xE1, 0xA1, 0x0F, 0x32, 0x7D, 0x9E}};

// The environment entry point of the runtime's EmbeddedBrowserWebView.dll, called as a loader
// calls it once it has found the runtime: (TRUE, runtime kind, user data folder, options or
// null, handler). The flag is passed as a full BOOL, which reads the same as a one-byte bool.
constexpr char kEnvironmentEntryPoint[] = "CreateWebViewEnvironmentWithOptionsInternal";
enum RuntimeKind : int { kRuntimeInstalled = 0, kRuntimeEmbedded = 1 };
using CreateEnvironmentFn = HRESULT(STDMETHODCALLTYPE*)(BOOL loader_flag, RuntimeKind kind,
                                                        PCWSTR user_data_folder, IUnknown* options,
                                                        EnvironmentCompletedHandler* handler);

// Where the evergreen runtime registers itself (under HKLM, 32-bit view, and HKCU): the stable
// channel's client id, its ClientState key with the install folder (value "EBWebView", ending in
// the version folder), and its Clients key with "location" and the version "pv".
constexpr wchar_t kRuntimeClientState[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kRuntimeClients[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// Below the version folder.
constexpr wchar_t kRuntimeDll[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// Slot indices, as published.
#define MH_SLOT(type, field) (offsetof(type, field) / sizeof(void*))
static_assert(MH_SLOT(EnvironmentVtbl, CreateCoreWebView2Controller) == 3);
static_assert(MH_SLOT(ControllerVtbl, put_Bounds) == 6);
static_assert(MH_SLOT(ControllerVtbl, MoveFocus) == 12);
static_assert(MH_SLOT(ControllerVtbl, NotifyParentWindowPositionChanged) == 23);
static_assert(MH_SLOT(ControllerVtbl, Close) == 24);
static_assert(MH_SLOT(ControllerVtbl, get_CoreWebView2) == 25);
static_assert(MH_SLOT(WebViewVtbl, get_Settings) == 3);
static_assert(MH_SLOT(WebViewVtbl, Navigate) == 5);
static_assert(MH_SLOT(WebViewVtbl, add_NavigationStarting) == 7);
static_assert(MH_SLOT(WebViewVtbl, add_ContentLoading) == 9);
static_assert(MH_SLOT(WebViewVtbl, add_FrameNavigationStarting) == 17);
static_assert(MH_SLOT(WebViewVtbl, add_NewWindowRequested) == 44);
static_assert(MH_SLOT(Controller4Vtbl, get_CoreWebView2) ==
              MH_SLOT(ControllerVtbl, get_CoreWebView2));
static_assert(MH_SLOT(Controller4Vtbl, put_AllowExternalDrop) == 37);
static_assert(MH_SLOT(NavigationStartingEventArgsVtbl, get_Uri) == 3);
static_assert(MH_SLOT(NavigationStartingEventArgsVtbl, put_Cancel) == 8);
static_assert(MH_SLOT(NewWindowRequestedEventArgsVtbl, put_Handled) == 6);
static_assert(MH_SLOT(NavigationStartingEventHandlerVtbl, Invoke) == 3);
static_assert(MH_SLOT(NewWindowRequestedEventHandlerVtbl, Invoke) == 3);
static_assert(MH_SLOT(ContentLoadingEventHandlerVtbl, Invoke) == 3);
static_assert(MH_SLOT(SettingsVtbl, put_AreDevToolsEnabled) == 12);
static_assert(MH_SLOT(SettingsVtbl, put_AreDefaultContextMenusEnabled) == 14);
static_assert(MH_SLOT(EnvironmentCompletedHandlerVtbl, Invoke) == 3);
static_assert(MH_SLOT(ControllerCompletedHandlerVtbl, Invoke) == 3);
#undef MH_SLOT

// Owns one reference to an interface pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* adopted) : p_(adopted) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }
  void reset() {
    if (p_) p_->vtbl->unknown.Release(p_);
    p_ = nullptr;
  }
  void adopt(T* p) {
    reset();
    p_ = p;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() {
    reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace moodhurl::webview2
