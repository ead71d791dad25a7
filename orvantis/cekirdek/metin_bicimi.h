#pragma once
// Text forms every layer writes the same way: the shortest text of a double that reads back to
// it, and JSON string literals.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvantis::metin_bicimi {

// A double as the shortest text that reads back to it, laid out as Python's repr: plain between
// 1e-4 and 1e16 (45292.0, 0.0001), else scientific (1e-05, 1.5e+16); "inf", "-inf", "nan" for
// non-finite values. Appends to `o`.
inline void kesirli_ekle(std::string& o, double v) {
  if (std::isnan(v)) {
    o += "nan";
    return;
  }
  if (std::isinf(v)) {
    o += v < 0 ? "-inf" : "inf";
    return;
  }
  // Shortest round-trip digits and the decimal exponent, then the layout.
  char b[40];
  auto [p, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific);
  std::string_view t(b, static_cast<std::size_t>(p - b));
  if (!t.empty() && t.front() == '-') {
    o += '-';
    t.remove_prefix(1);
  }
  const auto e_yer = t.find('e');
  const std::string_view mantis = t.substr(0, e_yer);
  int us = 0;
  {
    std::string_view us_t = t.substr(e_yer + 1);
    if (!us_t.empty() && us_t.front() == '+') us_t.remove_prefix(1);
    std::from_chars(us_t.data(), us_t.data() + us_t.size(), us);
  }
  char rakam[24];
  std::size_t n = 0;
  for (char c : mantis)
    if (c != '.') rakam[n++] = c;
  const std::string_view D(rakam, n);
  if (us >= -4 && us <= 15) {
    const int nokta = us + 1;  // digits before the point
    if (nokta <= 0) {
      o += "0.";
      o.append(static_cast<std::size_t>(-nokta), '0');
      o += D;
    } else if (static_cast<std::size_t>(nokta) >= n) {
      o += D;
      o.append(static_cast<std::size_t>(nokta) - n, '0');
      o += ".0";
    } else {
      o += D.substr(0, static_cast<std::size_t>(nokta));
      o += '.';
      o += D.substr(static_cast<std::size_t>(nokta));
    }
    return;
  }
  o += D[0];
  if (n > 1) {
    o += '.';
    o += D.substr(1);
  }
  o += 'e';
  o += us < 0 ? '-' : '+';
  const int m = us < 0 ? -us : us;
  if (m < 10) o += '0';
  char u[8];
  auto r = std::to_chars(u, u + sizeof u, m);
  o.append(u, r.ptr);
}

inline std::string kesirli(double v) {
  std::string o;
  kesirli_ekle(o, v);
  return o;
}

// A JSON string literal of UTF-8 text: quotes, backslash and control characters escaped, every
// other byte as it stands. Appends to `o`.
inline void json_dizgisi_ekle(std::string& o, std::string_view s) {
  o += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        o += "\\\"";
        break;
      case '\\':
        o += "\\\\";
        break;
      case '\n':
        o += "\\n";
        break;
      case '\r':
        o += "\\r";
        break;
      case '\t':
        o += "\\t";
        break;
      case '\b':
        o += "\\b";
        break;
      case '\f':
        o += "\\f";
        break;
      default:
        if (c < 0x20) {
          o += "\\u00";
          o += "0123456789abcdef"[c >> 4];
          o += "0123456789abcdef"[c & 0xF];
        } else {
          o += static_cast<char>(c);
        }
    }
  }
  o += '"';
}

inline std::string json_dizgisi(std::string_view s) {
  std::string o;
  json_dizgisi_ekle(o, s);
  return o;
}

}  // namespace orvantis::metin_bicimi
