/*
 * Picks a base folder from the environment, or a temporary one failing that, appends the
 * application folder, creates the path and returns it as UTF-8. Both platform branches define the
 * same three helpers, so dataDir needs no conditionals. The returned path may not exist, since
 * creation errors are dropped.
 */
#include "data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace fs = std::filesystem;

namespace moodhurl {

namespace {

constexpr char kFolderName[] = "Moodhurl";

#ifdef _WIN32

std::string to_utf8(const fs::path& path) { return path.u8string(); }

fs::path config_base() {
  const wchar_t* app_data = _wgetenv(L"AppData");
  if (app_data && *app_data) return fs::path(app_data);
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // A length above MAX_PATH is the size needed, not a written path, so it is rejected.
  if (length > 0 && length <= MAX_PATH) return fs::path(std::wstring(temp, length));
  return fs::path(L"C:\\Windows\\Temp");
}

void create_with_parents(const fs::path& dir) {
  std::error_code ignored;
  fs::create_directories(dir, ignored);
}

#else

std::string to_utf8(const fs::path& path) { return path.string(); }

fs::path config_base() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config";
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec || temp.empty()) temp = "/tmp";
  return temp;
}

// mkdir -p with mode 0755 for every folder it makes (before the umask); errors are left to the
// caller to ignore.
void create_with_parents(const fs::path& dir) {
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    // The root needs no creating, and a trailing slash yields an empty part. Folders already
    // present make mkdir fail harmlessly, and the walk goes on.
    if (part == "/" || part.empty()) continue;
    ::mkdir(partial.c_str(), 0755);
  }
}

#endif

}  // namespace

std::string dataDir() {
  const fs::path dir = config_base() / kFolderName;
  create_with_parents(dir);
  return to_utf8(dir);
}

}  // namespace moodhurl
