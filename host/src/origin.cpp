/*
 * Reduces an address to a normalised scheme, host and port, so that two addresses can be compared
 * as plain strings. origin_of returns an empty string at the first malformed piece, and on_origin
 * treats that as no match.
 */
#include "origin.h"

#include <cctype>

namespace moodhurl {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool all_digits(std::string_view s) {
  // Five digits hold the largest port, 65535, and keep the sum in origin_of from overflowing.
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string origin_of(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string scheme = lower(url.substr(0, colon));
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  if (url.substr(colon, 3) != "://") return {};
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};

  std::string_view host = authority;
  std::string_view port;
  const size_t close = authority.rfind(']');
  const size_t sep = authority.rfind(':');
  // A colon inside brackets belongs to an IPv6 host: "[::1]" has no port, while "[::1]:8080"
  // splits at the last colon.
  if (sep != std::string_view::npos && (close == std::string_view::npos || sep > close)) {
    host = authority.substr(0, sep);
    port = authority.substr(sep + 1);
    if (!all_digits(port)) return {};
  }
  if (host.empty()) return {};
  unsigned number = 0;
  if (port.empty()) {
    if (scheme == "http")
      number = 80;
    else if (scheme == "https")
      number = 443;
    else
      return {};
  } else {
    for (char c : port) number = number * 10 + static_cast<unsigned>(c - '0');
    // Five digits can still reach 99999.
    if (number > 65535) return {};
  }
  return scheme + "://" + lower(host) + ":" + std::to_string(number);
}

bool on_origin(std::string_view url, const std::string& origin) {
  // Without the empty check, a malformed url would equal an empty origin.
  return !origin.empty() && origin_of(url) == origin;
}

}  // namespace moodhurl
