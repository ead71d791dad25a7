#pragma once
// UTF-8 one character at a time, strict to RFC 3629 (no overlongs, no surrogates, nothing above
// U+10FFFF). Ill-formed input gives one U+FFFD per maximal ill-formed subpart, the replacement
// every part of the program uses, so display, search and exports agree on damaged text.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvantis::utf8 {

inline constexpr char32_t YERINE = 0xFFFD;

// Appends the encoding of `c` (a scalar value) to `o`.
inline void ekle(std::string& o, char32_t c) {
  if (c < 0x80) {
    o.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    o.push_back(static_cast<char>(0xC0 | (c >> 6)));
    o.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    o.push_back(static_cast<char>(0xE0 | (c >> 12)));
    o.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    o.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    o.push_back(static_cast<char>(0xF0 | (c >> 18)));
    o.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    o.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    o.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Length of the sequence a lead byte begins (1 for ASCII), 0 for a byte that cannot begin one.
inline std::size_t uzunluk(unsigned char bas) noexcept {
  if (bas < 0x80) return 1;
  if (bas >= 0xC2 && bas <= 0xDF) return 2;
  if (bas >= 0xE0 && bas <= 0xEF) return 3;
  if (bas >= 0xF0 && bas <= 0xF4) return 4;
  return 0;
}

// Reads the character at `i`. True with `c` and its length `uz` when the sequence there is
// well-formed; false with `uz` the length of the maximal ill-formed subpart (at least 1).
inline bool oku(std::string_view s, std::size_t i, char32_t& c, std::size_t& uz) noexcept {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char b0 = b(0);
  uz = 1;
  if (b0 < 0x80) {
    c = b0;
    return true;
  }
  // Valid range of the second byte (RFC 3629, table 3-7).
  unsigned char alt = 0x80, ust = 0xBF;
  std::size_t n;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) alt = 0xA0;
    if (b0 == 0xED) ust = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) alt = 0x90;
    if (b0 == 0xF4) ust = 0x8F;
  } else {
    return false;
  }
  if (i + 1 >= s.size() || b(1) < alt || b(1) > ust) return false;
  for (std::size_t k = 2; k < n; ++k) {
    if (i + k >= s.size() || (b(k) & 0xC0) != 0x80) {
      uz = k;
      return false;
    }
  }
  char32_t v = b0 & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) v = (v << 6) | (b(k) & 0x3F);
  c = v;
  uz = n;
  return true;
}

// The character at `i`, advancing `i`; U+FFFD for an ill-formed subpart (and *gecersiz = true).
inline char32_t sonraki(std::string_view s, std::size_t& i, bool* gecersiz = nullptr) noexcept {
  char32_t c;
  std::size_t uz;
  const bool iyi = oku(s, i, c, uz);
  i += uz;
  if (iyi) return c;
  if (gecersiz != nullptr) *gecersiz = true;
  return YERINE;
}

}  // namespace orvantis::utf8
