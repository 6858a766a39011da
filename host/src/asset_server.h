// The loopback HTTP server over a read-only file tree.
#pragma once

#include <memory>
#include <string>

#include "assets.h"

namespace moodhurl {

class AssetServer {
 public:
  explicit AssetServer(FileTree root);
  ~AssetServer();
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  // Listens on 127.0.0.1:47613, else on 127.0.0.1:0. On failure of both returns false and sets
  // *error to the second attempt's error text.
  bool listen(std::string* error);
  // The bound address as text: "127.0.0.1:<port>". Valid after listen().
  std::string address() const;
  // Serves on a thread of its own until the process ends (or stop()).
  void start();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace moodhurl
