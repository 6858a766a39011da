// The per-user data folder: the web view's profile (and so the page's local storage) lives here.
#pragma once

#include <string>

namespace moodhurl {

// The configuration folder joined with "Moodhurl" (the temporary folder when the system names
// none), created with its missing parents; a failure to create it is ignored.
std::string dataDir();

}  // namespace moodhurl
