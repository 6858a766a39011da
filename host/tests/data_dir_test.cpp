// The data folder: where it goes for each environment, that it is made with its parents at mode
// 0755, and that a folder that cannot be made is still named.
#include "data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace moodhurl {
namespace {

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/moodhurl-datadir-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    old_umask_ = ::umask(0);  // so the modes asked for are the modes made
  }
  void TearDown() override {
    ::umask(old_umask_);
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  static unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  fs::path scratch_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  mode_t old_umask_ = 0;
};

TEST_F(DataDirTest, ChoosesTheConfigurationFolderAndMakesItWithItsParents) {
  const std::string s = scratch_.string();
  struct Case {
    const char* name;
    std::optional<std::string> xdg, home, tmpdir;
    std::string expected;
    std::string first_new;  // the topmost folder dataDir had to make
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME wins", s + "/xdg/a/b", s + "/home", s + "/tmp", s + "/xdg/a/b/Moodhurl",
       s + "/xdg"},
      {"trailing slash", s + "/xdg/", s + "/home", std::nullopt, s + "/xdg/Moodhurl", s + "/xdg"},
      {"empty XDG_CONFIG_HOME", std::string(), s + "/home", s + "/tmp",
       s + "/home/.config/Moodhurl", s + "/home"},
      {"only HOME", std::nullopt, s + "/home", s + "/tmp", s + "/home/.config/Moodhurl",
       s + "/home"},
      {"neither: the temporary folder", std::nullopt, std::nullopt, s + "/tmp", s + "/tmp/Moodhurl",
       s + "/tmp/Moodhurl"},
      {"both empty", std::string(), std::string(), s + "/tmp", s + "/tmp/Moodhurl",
       s + "/tmp/Moodhurl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(c.first_new, ignored);
    fs::create_directories(scratch_ / "tmp");  // a temporary folder exists
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    set("TMPDIR", c.tmpdir);
    const std::string dir = dataDir();
    EXPECT_EQ(fs::path(dir).lexically_normal(), fs::path(c.expected).lexically_normal());
    EXPECT_TRUE(fs::is_directory(c.expected));
    for (fs::path p = c.expected; p.string().size() >= c.first_new.size(); p = p.parent_path()) {
      EXPECT_EQ(mode_of(p), 0755u) << p;
    }
    // Again, now that it exists: same answer, nothing thrown.
    EXPECT_EQ(dataDir(), dir);
  }
}

TEST_F(DataDirTest, AFolderThatCannotBeMadeIsStillNamed) {
  const fs::path file = scratch_ / "not-a-folder";
  std::ofstream(file) << "x";
  ::setenv("XDG_CONFIG_HOME", (file / "config").c_str(), 1);
  std::string dir;
  EXPECT_NO_THROW(dir = dataDir());
  EXPECT_EQ(dir, (file / "config" / "Moodhurl").string());
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace moodhurl
