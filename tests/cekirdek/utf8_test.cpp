// The shared UTF-8 reader: one U+FFFD per maximal ill-formed subpart, and the writer's inverse.
#include "orvantis/cekirdek/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u32string hepsi(std::string_view s) {
  std::u32string o;
  for (std::size_t i = 0; i < s.size();) o += orvantis::utf8::sonraki(s, i);
  return o;
}

}  // namespace

TEST(Utf8, AzamiAltParcaBasinaBirYerine) {
  struct Durum {
    std::string girdi;
    std::u32string beklenen;
  };
  const Durum durumlar[] = {
      {"a\xC5\x9F", U"aş"},
      {"\xE2\x82\x41", U"\uFFFDA"},                       // a cut three-byte sequence is one subpart
      {"\xC0\x80", U"\uFFFD\uFFFD"},                      // overlong lead
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xF0\x9F\x98", U"\uFFFD"},  // truncated at the end
      {"\xE0\x9F\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xFF", U"\uFFFD"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(hepsi(d.girdi), d.beklenen) << d.girdi;
}

TEST(Utf8, YazVeOkuTersidir) {
  for (char32_t c : {U'\0', U'a', U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000', U'\uFFFD',
                     U'\U00010000', U'\U0010FFFF'}) {
    std::string s;
    orvantis::utf8::ekle(s, c);
    std::size_t i = 0;
    bool gecersiz = false;
    EXPECT_EQ(orvantis::utf8::sonraki(s, i, &gecersiz), c);
    EXPECT_EQ(i, s.size());
    EXPECT_FALSE(gecersiz);
  }
}
