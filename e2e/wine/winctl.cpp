// Looks at and drives the game's windows from inside Wine, through the same Win32 calls a user's
// actions end in (no window manager runs under Xvfb, and Wine does not take outside X resizes).
//   winctl info            each visible top-level window captioned "Moodhurl", one per line:
//                          class outer=X,Y,WxH client=WxH sizable=0|1 maximizable=0|1
//   winctl box-text        the text of the "Moodhurl" message box, or nothing
//   winctl size W H | move X Y | maximize | restore | reactivate | close
//                          on the game's main window; "reactivate" activates another window
//                          and then the game's window again; "close" is the close box.
//   winctl step CAPTION    one step through the installer's dialogs whose caption starts with
//                          CAPTION: a message box is printed ("box", then its text) and
//                          answered OK; else the wizard's default button (Next, I Agree,
//                          Install, Finish) is pressed when enabled ("next"), or "busy";
//                          "none" without a dialog.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr wchar_t kCaption[] = L"Moodhurl";
constexpr wchar_t kMainClass[] = L"MoodhurlWindow";

BOOL CALLBACK print_window(HWND hwnd, LPARAM) {
  wchar_t title[64];
  if (!IsWindowVisible(hwnd) || !GetWindowTextW(hwnd, title, 64) || wcscmp(title, kCaption) != 0)
    return TRUE;
  wchar_t cls[64] = L"";
  GetClassNameW(hwnd, cls, 64);
  RECT outer, client;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  std::printf("%ls outer=%ld,%ld,%ldx%ld client=%ldx%ld sizable=%d maximizable=%d\n", cls,
              outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
              client.right, client.bottom, (style & WS_THICKFRAME) ? 1 : 0,
              (style & WS_MAXIMIZEBOX) ? 1 : 0);
  return TRUE;
}

BOOL CALLBACK print_static_text(HWND child, LPARAM) {
  wchar_t cls[32] = L"";
  GetClassNameW(child, cls, 32);
  if (_wcsicmp(cls, L"Static") != 0) return TRUE;
  wchar_t text[1024] = L"";
  if (GetWindowTextW(child, text, 1024) > 0) {
    // UTF-8, with line breaks as they are.
    char out[4096];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof(out), nullptr, nullptr);
    std::fputs(out, stdout);
    std::fputs("\n", stdout);
  }
  return TRUE;
}

struct Dialogs {
  const wchar_t* caption;
  HWND box = nullptr;     // a message box
  HWND wizard = nullptr;  // a dialog holding page dialogs
};

BOOL CALLBACK find_child_dialog(HWND child, LPARAM found) {
  wchar_t cls[32] = L"";
  GetClassNameW(child, cls, 32);
  if (wcscmp(cls, L"#32770") != 0) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

BOOL CALLBACK find_dialogs(HWND hwnd, LPARAM lp) {
  auto* d = reinterpret_cast<Dialogs*>(lp);
  wchar_t cls[32] = L"", title[128] = L"";
  GetClassNameW(hwnd, cls, 32);
  GetWindowTextW(hwnd, title, 128);
  // The wizard adds the page's name to its caption.
  if (!IsWindowVisible(hwnd) || wcscmp(cls, L"#32770") != 0 ||
      wcsncmp(title, d->caption, wcslen(d->caption)) != 0)
    return TRUE;
  bool has_page = false;
  EnumChildWindows(hwnd, &find_child_dialog, reinterpret_cast<LPARAM>(&has_page));
  (has_page ? d->wizard : d->box) = hwnd;
  return TRUE;
}

void press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int step(const wchar_t* caption) {
  Dialogs d{caption};
  EnumWindows(&find_dialogs, reinterpret_cast<LPARAM>(&d));
  if (d.box) {
    std::puts("box");
    EnumChildWindows(d.box, &print_static_text, 0);
    press(d.box, IDOK);
  } else if (d.wizard) {
    HWND next = GetDlgItem(d.wizard, IDOK);
    if (next && IsWindowEnabled(next) && IsWindowVisible(next)) {
      std::puts("next");
      press(d.wizard, IDOK);
    } else {
      std::puts("busy");
    }
  } else {
    std::puts("none");
  }
  std::fflush(stdout);
  return 0;
}

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Lets the target's thread handle what was sent.
void settle() { Sleep(300); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const wchar_t* cmd = argv[1];
  if (wcscmp(cmd, L"info") == 0) {
    EnumWindows(&print_window, 0);
    return 0;
  }
  if (wcscmp(cmd, L"box-text") == 0) {
    HWND box = FindWindowW(L"#32770", kCaption);
    if (box) EnumChildWindows(box, &print_static_text, 0);
    return 0;
  }

  if (wcscmp(cmd, L"step") == 0 && argc == 3) return step(argv[2]);

  HWND main = FindWindowW(kMainClass, kCaption);
  if (!main) {
    std::fprintf(stderr, "winctl: no game window\n");
    return 1;
  }
  if (wcscmp(cmd, L"size") == 0 && argc == 4) {
    SetWindowPos(main, nullptr, 0, 0, _wtoi(argv[2]), _wtoi(argv[3]),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (wcscmp(cmd, L"move") == 0 && argc == 4) {
    SetWindowPos(main, nullptr, _wtoi(argv[2]), _wtoi(argv[3]), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (wcscmp(cmd, L"maximize") == 0) {
    PostMessageW(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (wcscmp(cmd, L"restore") == 0) {
    PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  } else if (wcscmp(cmd, L"close") == 0) {
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (wcscmp(cmd, L"reactivate") == 0) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &plain_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WinctlOther";
    RegisterClassW(&wc);
    HWND other = CreateWindowExW(0, wc.lpszClassName, L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(other, SW_SHOW);
    SetForegroundWindow(other);
    settle();
    SetForegroundWindow(main);
    settle();
    DestroyWindow(other);
    return 0;
  } else {
    return 2;
  }
  settle();
  return 0;
}
