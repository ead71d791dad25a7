#include "orvantis/cekirdek/arama.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "orvantis/cekirdek/utf8.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVANTIS_SSE2 1
#endif

namespace orvantis::arama {

namespace {

bool harf_mi(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED); }
bool gecilir_mi(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASE_IGNORABLE); }

// Final_Sigma of the Unicode standard: a cased letter before the sigma and none after it, with
// case-ignorable characters passed over on both sides.
bool son_sigma_mi(std::string_view s, std::size_t bas, std::size_t son) {
  bool once_harf = false;
  for (std::size_t i = bas; i > 0;) {
    std::size_t k = i - 1;
    while (k > 0 && i - k < 4 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    char32_t c;
    std::size_t uz;
    if (!utf8::oku(s, k, c, uz) || k + uz != i) break;
    if (!gecilir_mi(c)) {
      once_harf = harf_mi(c);
      break;
    }
    i = k;
  }
  if (!once_harf) return false;
  for (std::size_t i = son; i < s.size();) {
    char32_t c;
    std::size_t uz;
    if (!utf8::oku(s, i, c, uz)) break;
    if (!gecilir_mi(c)) return !harf_mi(c);
    i += uz;
  }
  return true;
}

// The next character, or U+FFFD for an ill-formed byte (passed over alone).
char32_t sonraki(std::string_view s, std::size_t& i) {
  char32_t c;
  std::size_t uz;
  if (!utf8::oku(s, i, c, uz)) {
    ++i;
    return 0xFFFD;
  }
  i += uz;
  return c;
}

std::size_t karakter_sayisi(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) sonraki(s, i);
  return n;
}

// Full (not simple) case mappings of the root locale.
std::string buyuk_harf(std::string_view s) {
  std::string o;
  icu::StringByteSink<std::string> hedef(&o);
  UErrorCode hata = U_ZERO_ERROR;
  icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())), hedef, nullptr, hata);
  return U_FAILURE(hata) ? std::string(s) : o;
}

std::string kucuk_harf(std::string_view s) {
  std::string o;
  icu::StringByteSink<std::string> hedef(&o);
  UErrorCode hata = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())), hedef, nullptr, hata);
  return U_FAILURE(hata) ? std::string(s) : o;
}

// Folding of one character out of context: İ, I and ı to i, else the simple lower case (which
// is the full one for every character but İ). A capital sigma gives σ here.
char32_t tek_katla(char32_t c) {
  if (c == 'I' || c == 0x130 || c == 0x131) return 'i';
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

// With İ (and I, ı) replaced first, root full lower case equals the simple per-character lower
// case except for the final sigma, so this is a character loop rather than a whole-string call.
// katla into `o`, written through a pointer: a lower-case character is never more than one and
// a half times as long as its capital in UTF-8, so twice the input always suffices.
void katla_yaz(std::string_view metin, std::string& o) {
  o.resize(metin.size() * 2 + 4);
  char* y = o.data();
  const std::size_t n = metin.size();
  for (std::size_t i = 0; i < n;) {
    const char b = metin[i];
    if (static_cast<unsigned char>(b) < 0x80) {
      *y++ = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
      ++i;
      continue;
    }
    char32_t c;
    std::size_t uz;
    if (!utf8::oku(metin, i, c, uz)) {
      *y++ = b;  // an ill-formed byte stays as it is
      ++i;
      continue;
    }
    const char32_t k = c == 0x3A3 ? (son_sigma_mi(metin, i, i + uz) ? 0x3C2 : 0x3C3) : tek_katla(c);
    if (k < 0x80) {
      *y++ = static_cast<char>(k);
    } else if (k < 0x800) {
      *y++ = static_cast<char>(0xC0 | (k >> 6));
      *y++ = static_cast<char>(0x80 | (k & 0x3F));
    } else if (k < 0x10000) {
      *y++ = static_cast<char>(0xE0 | (k >> 12));
      *y++ = static_cast<char>(0x80 | ((k >> 6) & 0x3F));
      *y++ = static_cast<char>(0x80 | (k & 0x3F));
    } else {
      *y++ = static_cast<char>(0xF0 | (k >> 18));
      *y++ = static_cast<char>(0x80 | ((k >> 12) & 0x3F));
      *y++ = static_cast<char>(0x80 | ((k >> 6) & 0x3F));
      *y++ = static_cast<char>(0x80 | (k & 0x3F));
    }
    i += uz;
  }
  o.resize(static_cast<std::size_t>(y - o.data()));
}

// Folded text of every byte of a code page (U+FFFD for an undefined byte). Per byte equals per
// text except around a capital sigma, which the caller checks for.
struct TekBaytKatlama {
  std::array<std::array<char, 4>, 256> metin{};  // UTF-8, at most three bytes for a BMP character
  std::array<unsigned char, 256> uzunluk{};
  std::array<bool, 256> sigma{};
};

const TekBaytKatlama& tek_bayt_katlama(std::string_view kodlama) {
  static std::mutex kilit;
  static std::map<std::string, std::unique_ptr<const TekBaytKatlama>, std::less<>> katlamalar;
  std::lock_guard<std::mutex> l(kilit);
  const auto bul = katlamalar.find(kodlama);
  if (bul != katlamalar.end()) return *bul->second;
  const auto no = dizin::kod_sayfasi_no(kodlama);
  if (!no) throw std::invalid_argument("bilinmeyen kodlama: " + std::string(kodlama));
  const auto& cozum = dizin::kod_sayfasi_tablosu(*no);
  auto k = std::make_unique<TekBaytKatlama>();
  for (int b = 0; b < 256; ++b) {
    std::string ch;
    utf8::ekle(ch, cozum[b]);
    std::string katli;
    katla_yaz(ch, katli);
    if (katli.size() > 4) throw std::logic_error("katlama tablosu");
    std::copy(katli.begin(), katli.end(), k->metin[b].begin());
    k->uzunluk[b] = static_cast<unsigned char>(katli.size());
    k->sigma[b] = cozum[b] == 0x3A3;
  }
  return *katlamalar.emplace(std::string(kodlama), std::move(k)).first->second;
}

std::array<unsigned char, 256> tablo_utf8() {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (b >= 'A' && b <= 'Z') {
      t[b] = static_cast<unsigned char>(b + 32);
    } else if (b >= 0x80 && b <= 0xBF) {
      t[b] = static_cast<unsigned char>(b & 0xDE);
    } else {
      t[b] = static_cast<unsigned char>(b);
    }
  }
  return t;
}

// Every byte maps to the byte of its folded character, where both exist as one character and
// one byte of the code page; every other byte stays itself.
std::array<unsigned char, 256> tablo_tek_bayt(std::string_view kodlama) {
  const auto no = dizin::kod_sayfasi_no(kodlama);
  if (!no) throw std::invalid_argument("bilinmeyen kodlama: " + std::string(kodlama));
  const auto& cozum = dizin::kod_sayfasi_tablosu(*no);
  std::map<char32_t, unsigned char> bayti;
  for (int b = 255; b >= 0; --b)
    if (cozum[b] != 0xFFFD) bayti[cozum[b]] = static_cast<unsigned char>(b);
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[b] = static_cast<unsigned char>(b);
    if (cozum[b] == 0xFFFD) continue;
    std::string ch;
    utf8::ekle(ch, cozum[b]);
    const std::string katli = katla(ch);
    std::string baytlar;
    for (std::size_t i = 0; i < katli.size();) {
      const auto bul = bayti.find(sonraki(katli, i));
      if (bul != bayti.end()) baytlar += static_cast<char>(bul->second);
    }
    if (baytlar.size() == 1) t[b] = static_cast<unsigned char>(baytlar[0]);
  }
  return t;
}

// Every character that katla turns into `ch` where it stands in a text (Σ for σ and ς both).
std::vector<char32_t> katlanan_kaynaklari(char32_t ch) {
  // One pass over every code point, once per process: the characters that folding moves.
  static const std::map<char32_t, std::vector<char32_t>> ters = [] {
    std::map<char32_t, std::vector<char32_t>> m;
    for (char32_t x = 0; x <= 0x10FFFF; ++x) {
      if (x >= 0xD800 && x <= 0xDFFF) continue;
      const char32_t k = tek_katla(x);
      if (k != x) m[k].push_back(x);
    }
    m[0x3C2].push_back(0x3A3);  // final sigma
    return m;
  }();
  std::vector<char32_t> r;
  if (tek_katla(ch) == ch) r.push_back(ch);
  const auto bul = ters.find(ch);
  if (bul != ters.end()) r.insert(r.end(), bul->second.begin(), bul->second.end());
  return r;
}

}  // namespace

std::string katla(std::string_view metin) {
  std::string o;
  katla_yaz(metin, o);
  return o;
}

const std::array<unsigned char, 256>& tablo(std::string_view kodlama) {
  // Built once per encoding and never changed or removed, so a reference stays valid for good.
  static std::mutex kilit;
  static std::map<std::string, std::unique_ptr<const std::array<unsigned char, 256>>, std::less<>> tablolar;
  static const std::array<unsigned char, 256> utf8 = tablo_utf8();
  if (kodlama == "utf-8") return utf8;
  std::lock_guard<std::mutex> l(kilit);
  const auto bul = tablolar.find(kodlama);
  if (bul != tablolar.end()) return *bul->second;
  auto yeni = std::make_unique<const std::array<unsigned char, 256>>(tablo_tek_bayt(kodlama));
  return *tablolar.emplace(std::string(kodlama), std::move(yeni)).first->second;
}

std::string iskelet(std::string_view veri, std::string_view kodlama) {
  std::string o;
  ic::iskelet_yaz(veri, kodlama, o);
  return o;
}

bool iskelet_guvenli(std::string_view ifade, std::string_view kodlama) {
  std::set<char32_t> gorulen;
  for (std::size_t i = 0; i < ifade.size();) {
    const std::size_t bas = i;
    const char32_t c = sonraki(ifade, i);
    if (!gorulen.insert(c).second) continue;
    const std::string ch(ifade.substr(bas, i - bas));
    std::set<std::string> iskeletler;
    for (const std::string& bicim : {ch, buyuk_harf(ch), kucuk_harf(ch), katla(ch)}) {
      if (karakter_sayisi(bicim) != 1) continue;
      const auto baytlar = dizin::kodla_kesin(bicim, kodlama);
      if (!baytlar) return false;
      iskeletler.insert(iskelet(*baytlar, kodlama));
    }
    if (iskeletler.size() > 1) return false;
  }
  return true;
}

namespace ic {

void iskelet_yaz(std::string_view veri, std::string_view kodlama, std::string& o) {
  const auto& t = tablo(kodlama);
  o.resize(veri.size());
  auto* cikti = reinterpret_cast<unsigned char*>(o.data());
  const auto* girdi = reinterpret_cast<const unsigned char*>(veri.data());
  const std::size_t n = veri.size();
  std::size_t i = 0;
  std::size_t j = 0;
  if (kodlama != "utf-8") {
    for (; i < n; ++i) cikti[i] = t[girdi[i]];
    return;
  }
#ifdef ORVANTIS_SSE2
  // Sixteen bytes at a time: A-Z get bit 0x20, continuation bytes lose bits 0x20 and 0x01, the
  // rest stay (exactly the table for UTF-8); where an İ/ı pair (C4 B0, C4 B1) lies in view, the
  // vector is written out byte by byte with the pair as one i.
  const __m128i c4 = _mm_set1_epi8(static_cast<char>(0xC4));
  const __m128i b0 = _mm_set1_epi8(static_cast<char>(0xB0));
  const __m128i b1 = _mm_set1_epi8(static_cast<char>(0xB1));
  const __m128i buyuk_kaydir = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
  const __m128i buyuk_sinir = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i bit20 = _mm_set1_epi8(0x20);
  const __m128i ust2 = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i devam = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i devam_maske = _mm_set1_epi8(static_cast<char>(0x21));
  while (i + 17 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(girdi + i));
    const __m128i buyuk = _mm_cmplt_epi8(_mm_add_epi8(v, buyuk_kaydir), buyuk_sinir);
    const __m128i devam_mi = _mm_cmpeq_epi8(_mm_and_si128(v, ust2), devam);
    __m128i r = _mm_or_si128(v, _mm_and_si128(buyuk, bit20));
    r = _mm_andnot_si128(_mm_and_si128(devam_mi, devam_maske), r);
    const auto c4_maske = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c4)));
    std::uint32_t cift = 0;  // bit k: an İ/ı pair starts at i + k
    if (c4_maske != 0) {
      const __m128i sonraki = _mm_loadu_si128(reinterpret_cast<const __m128i*>(girdi + i + 1));
      cift = c4_maske & static_cast<std::uint32_t>(
                            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(sonraki, b0), _mm_cmpeq_epi8(sonraki, b1))));
    }
    if (cift == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cikti + j), r);
      i += 16;
      j += 16;
      continue;
    }
    alignas(16) unsigned char ara_bellek[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(ara_bellek), r);
    const std::uint32_t atla = cift << 1;  // the second byte of every pair
    // Without branches: a dropped byte is written and then overwritten by the next one.
    for (int k = 0; k < 16; ++k) {
      cikti[j] = ((cift >> k) & 1) ? static_cast<unsigned char>('i') : ara_bellek[k];
      j += 1 - ((atla >> k) & 1);
    }
    i += 16 + ((cift >> 15) & 1);  // a pair's second byte may be the next vector's first
  }
#endif
  while (i < n) {
    if (girdi[i] == 0xC4 && i + 1 < n && (girdi[i + 1] == 0xB0 || girdi[i + 1] == 0xB1)) {
      cikti[j++] = 'i';
      i += 2;
    } else {
      cikti[j++] = t[girdi[i++]];
    }
  }
  o.resize(j);
}

// katla(degistirerek_coz(parca, kodlama)), the exact path's view of raw bytes, into `o`.
void katli_coz(std::string_view parca, std::string_view kodlama, std::string& o) {
  if (kodlama == "utf-8") {
    if (dizin::utf8_gecerli(parca)) {
      katla_yaz(parca, o);
    } else {
      katla_yaz(dizin::degistirerek_coz(parca, kodlama), o);
    }
    return;
  }
  const TekBaytKatlama& t = tek_bayt_katlama(kodlama);
  o.resize(parca.size() * 4);
  char* y = o.data();
  for (unsigned char b : parca) {
    if (t.sigma[b]) {
      katla_yaz(dizin::degistirerek_coz(parca, kodlama), o);
      return;
    }
    std::memcpy(y, t.metin[b].data(), 4);  // whole slots: the buffer has room, the tail is cut below
    y += t.uzunluk[b];
  }
  o.resize(static_cast<std::size_t>(y - o.data()));
}

std::vector<std::vector<std::string>> kesin_sartlar(std::string_view katli, std::string_view kodlama) {
  // Up to three characters of the folded text, those outside ASCII first (they are the rare ones).
  std::vector<char32_t> secilen;
  for (int tur = 0; tur < 2; ++tur) {
    for (std::size_t i = 0; i < katli.size() && secilen.size() < 3;) {
      const char32_t c = sonraki(katli, i);
      if ((tur == 0) == (c < 0x80)) continue;
      if (std::find(secilen.begin(), secilen.end(), c) == secilen.end()) secilen.push_back(c);
    }
  }
  const auto no = dizin::kod_sayfasi_no(kodlama);
  std::vector<std::vector<std::string>> sartlar;
  for (char32_t c : secilen) {
    // Under UTF-8 any ill-formed byte decodes to U+FFFD: nothing can be drawn from it.
    if (!no && c == 0xFFFD) continue;
    const std::vector<char32_t> kaynaklar = katlanan_kaynaklari(c);
    std::vector<std::string> secenekler;
    if (no) {
      const auto& cozum = dizin::kod_sayfasi_tablosu(*no);
      for (int b = 0; b < 256; ++b)
        if (std::find(kaynaklar.begin(), kaynaklar.end(), cozum[b]) != kaynaklar.end())
          secenekler.emplace_back(1, static_cast<char>(b));
    } else {
      for (char32_t x : kaynaklar) {
        std::string u;
        utf8::ekle(u, x);
        secenekler.push_back(std::move(u));
      }
    }
    sartlar.push_back(std::move(secenekler));
  }
  return sartlar;
}

}  // namespace ic

}  // namespace orvantis::arama
