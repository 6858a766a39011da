// The origin of an address, the unit the web view is kept to: scheme, host and port.
#pragma once

#include <string>
#include <string_view>

namespace moodhurl {

// "scheme://host:port" of an absolute address with a host, scheme and host in lower case and the
// port always spelled out (80 for http, 443 for https when the address leaves it out). Empty for
// anything else: file:, data:, about: and blob: addresses, addresses with user information, an
// empty or non-numeric port, anything malformed. An empty origin matches nothing.
std::string origin_of(std::string_view url);

// Whether url lies on origin (a non-empty result of origin_of).
bool on_origin(std::string_view url, const std::string& origin);

}  // namespace moodhurl
