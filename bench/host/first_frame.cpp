// Times a program from exec to the first frame of the page in its window.
//   first-frame [--timeout S] [--hold S] [--shot file.ppm] -- program args...
// Forks, takes the clock, execs the program (DISPLAY from the environment), then polls the
// screen: it finds the program's top-level window by _NET_WM_PID (the pid that was exec'd) and
// grabs its pixels every few milliseconds, sampling a 64 x 40 grid.
//  - Blank states: a grab that is at least 97 % one colour (an unpainted window, the toolkit's
//    grey, an empty white web view); pure black and white count as blank from the start.
//  - First paint: the first grab that is not a blank state and in which at least 40 % of the
//    samples are colours of no blank state: the page's markup and style, mostly painted before
//    its script has run; a page whose script runs before anything is shown paints its first
//    frame with it.
//  - First frame: the first grab from the first paint on whose play field (the window less its
//    top and bottom sixths, where the bars sit) shows the backdrop: no one colour holds half of
//    the field's samples and they hold at least 24 colours, and, in a grab after a first paint
//    that did not show it, at least 30 % of them differ from that paint. A blank or
//    flat-coloured field (a canvas cleared to one colour, a 3D canvas not yet drawn) does not
//    count, nor does the page's own background (the markup alone leaves the field one colour
//    but for the scene card).
// A browser's own title bar or info bar is too small to make a grab count.
// Prints one line of JSON: {"pid":..,"mapped_ms":..,"first_paint_ms":..,"first_frame_ms":..} (-1:
// not seen) and leaves the program
// running for --hold seconds (so its memory can be read), then sends it SIGTERM, waits, and exits.
// Exit status 1 if no page showed within the timeout.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGridX = 64;
constexpr int kGridY = 40;
constexpr double kShownShare = 0.40;
constexpr double kBlankShare = 0.97;
constexpr double kFrameShare = 0.30;
constexpr int kFieldTop = kGridY / 6, kFieldBottom = kGridY - kGridY / 6;  // the play field's rows
constexpr double kFlatShare = 0.50;
constexpr std::size_t kFieldColours = 24;

// Whether the play field shows drawn content: it is neither blank nor one flat colour and, where
// `painted` is given (a first paint that did not show it yet), it changed from that paint.
bool field_drawn(const std::vector<unsigned long>& grid, const std::vector<unsigned long>* painted) {
  std::map<unsigned long, int> counts;
  int changed = 0, n = 0, dominant = 0;
  for (int gy = kFieldTop; gy < kFieldBottom; ++gy) {
    for (int gx = 0; gx < kGridX; ++gx) {
      const std::size_t k = std::size_t(gy) * kGridX + gx;
      changed += painted && grid[k] != (*painted)[k] ? 1 : 0;
      dominant = std::max(dominant, ++counts[grid[k]]);
      ++n;
    }
  }
  return (!painted || changed >= kFrameShare * n) && dominant < kFlatShare * n &&
         counts.size() >= kFieldColours;
}

long window_pid(Display* dpy, Window w) {
  static const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success &&
      data && items == 1 && format == 32) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

// The largest viewable top-level window of that pid, or 0.
Window find_window(Display* dpy, pid_t pid, int* width, int* height) {
  Window root_return, parent, *children = nullptr;
  unsigned int n = 0;
  Window best = 0;
  long best_area = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n; ++i) {
    if (window_pid(dpy, children[i]) != pid) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    const long area = long(a.width) * a.height;
    if (area > best_area) {
      best = children[i];
      best_area = area;
      *width = a.width;
      *height = a.height;
    }
  }
  if (children) XFree(children);
  return best;
}

int swallow_errors(Display*, XErrorEvent*) { return 0; }  // windows may vanish between calls

// The grab the page was first seen in, for a look by eye.
void write_ppm(const char* path, XImage* img, int w, int h) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
  }
  std::fclose(f);
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  double timeout_s = 30, hold_s = 0;
  const char* shot = nullptr;
  int i = 1;
  for (; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
      timeout_s = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--hold") && i + 1 < argc)
      hold_s = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc)
      shot = argv[++i];
    else if (!std::strcmp(argv[i], "--")) {
      ++i;
      break;
    } else
      break;
  }
  if (i >= argc) {
    std::fprintf(
        stderr,
        "usage: first-frame [--timeout S] [--hold S] [--shot file.ppm] -- program args...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "first-frame: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(swallow_errors);

  const Clock::time_point t0 = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[i], argv + i);
    _exit(127);
  }

  double mapped_ms = -1, paint_ms = -1, shown_ms = -1;
  std::set<unsigned long> blank = {0x000000, 0xffffff};
  std::vector<unsigned long> painted;
  const auto deadline = t0 + std::chrono::milliseconds(long(timeout_s * 1000));
  while (Clock::now() < deadline && shown_ms < 0) {
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "first-frame: program exited early\n");
      return 1;
    }
    int w = 0, h = 0;
    const Window win = find_window(dpy, child, &w, &h);
    if (!win) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    XImage* img = XGetImage(dpy, win, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    const double at = ms_since(t0);
    if (!img) continue;
    if (mapped_ms < 0) mapped_ms = at;
    std::vector<unsigned long> grid;
    grid.reserve(kGridX * kGridY);
    for (int gy = 0; gy < kGridY; ++gy) {
      for (int gx = 0; gx < kGridX; ++gx) {
        grid.push_back(
            XGetPixel(img, (2 * gx + 1) * w / (2 * kGridX), (2 * gy + 1) * h / (2 * kGridY)) &
            0xffffff);
      }
    }
    std::map<unsigned long, int> counts;
    for (unsigned long p : grid) ++counts[p];
    unsigned long dominant = 0;
    int dominant_count = 0;
    for (const auto& [colour, count] : counts) {
      if (count > dominant_count) dominant = colour, dominant_count = count;
    }
    const auto content = [&] {
      int n = 0;
      for (unsigned long p : grid) n += blank.count(p) ? 0 : 1;
      return n;
    };
    bool first_paint = false;
    if (paint_ms < 0) {
      if (dominant_count >= kBlankShare * grid.size()) {
        blank.insert(dominant);  // still a blank state
      } else if (content() >= kShownShare * grid.size()) {
        // The page's markup, mostly before its script has run; a page whose script runs before
        // anything is shown paints its first frame with it.
        paint_ms = at;
        painted = grid;
        first_paint = true;
      }
    }
    if (paint_ms >= 0 && field_drawn(grid, first_paint ? nullptr : &painted)) {
      shown_ms = at;
      if (shot) write_ppm(shot, img, w, h);
    }
    XDestroyImage(img);
    if (shown_ms < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  std::printf("{\"pid\":%d,\"mapped_ms\":%.1f,\"first_paint_ms\":%.1f,\"first_frame_ms\":%.1f}\n",
              int(child), mapped_ms, paint_ms, shown_ms);
  std::fflush(stdout);
  if (shown_ms >= 0 && hold_s > 0) {
    // The caller reads /proc while we hold; it learns the pid from the line above.
    std::this_thread::sleep_for(std::chrono::milliseconds(long(hold_s * 1000)));
  }
  kill(child, SIGTERM);
  for (int k = 0; k < 300; ++k) {
    int status;
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (k == 299) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(dpy);
  return shown_ms >= 0 ? 0 : 1;
}
