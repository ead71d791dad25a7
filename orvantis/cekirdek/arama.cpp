#include "orvantis/cekirdek/arama.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <map>
#include <mutex>
#include <set>
#include <functional>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <system_error>


#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVANTIS_SSE2 1
#endif

namespace orvantis::arama {

namespace {

// UTF-8 helpers. Input is decoded text, but a stray byte must never read past the end.

char32_t sonraki(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int ek = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  char32_t c = b0 & (0x3F >> ek);
  std::size_t j = i + 1;
  for (int k = 0; k < ek; ++k, ++j) {
    if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
  }
  if (ek == 0) {
    ++i;
    return 0xFFFD;
  }
  i = j;
  return c;
}

void utf8_ekle(std::string& o, char32_t c) {
  if (c < 0x80) {
    o += static_cast<char>(c);
  } else if (c < 0x800) {
    o += static_cast<char>(0xC0 | (c >> 6));
    o += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    o += static_cast<char>(0xE0 | (c >> 12));
    o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    o += static_cast<char>(0xF0 | (c >> 18));
    o += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t karakter_sayisi(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    sonraki(s, i);
    ++n;
  }
  return n;
}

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
  // Sixteen bytes at a time while no C4 lead byte (İ, ı and their neighbours) is in view: A-Z
  // get bit 0x20, continuation bytes lose bits 0x20 and 0x01, the rest stay. This is exactly
  // the table for UTF-8.
  const __m128i c4 = _mm_set1_epi8(static_cast<char>(0xC4));
  const __m128i buyuk_kaydir = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
  const __m128i buyuk_sinir = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i bit20 = _mm_set1_epi8(0x20);
  const __m128i ust2 = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i devam = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i devam_maske = _mm_set1_epi8(static_cast<char>(0x21));
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(girdi + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, c4)) != 0) {
      // Scalar through the C4 and the byte after it, then back to whole vectors.
      const std::size_t bitis = std::min(n, i + 16);
      while (i < bitis) {
        if (girdi[i] == 0xC4 && i + 1 < n && (girdi[i + 1] == 0xB0 || girdi[i + 1] == 0xB1)) {
          cikti[j++] = 'i';
          i += 2;
        } else {
          cikti[j++] = t[girdi[i++]];
        }
      }
      continue;
    }
    const __m128i buyuk = _mm_cmplt_epi8(_mm_add_epi8(v, buyuk_kaydir), buyuk_sinir);
    const __m128i devam_mi = _mm_cmpeq_epi8(_mm_and_si128(v, ust2), devam);
    __m128i r = _mm_or_si128(v, _mm_and_si128(buyuk, bit20));
    r = _mm_andnot_si128(_mm_and_si128(devam_mi, devam_maske), r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cikti + j), r);
    i += 16;
    j += 16;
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
    utf8_ekle(ch, cozum[b]);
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

}  // namespace

std::string katla(std::string_view metin) {
  bool ascii = true;
  for (char c : metin) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string o(metin);
    for (char& c : o)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return o;
  }
  // İ, I and ı become i before lower-casing, so that İ never becomes i with a combining dot.
  std::string s;
  s.reserve(metin.size());
  for (std::size_t i = 0; i < metin.size(); ++i) {
    const char c = metin[i];
    if (c == '\xC4' && i + 1 < metin.size() && (metin[i + 1] == '\xB0' || metin[i + 1] == '\xB1')) {
      s += 'i';
      ++i;
    } else {
      s += c == 'I' ? 'i' : c;
    }
  }
  return kucuk_harf(s);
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
  iskelet_yaz(veri, kodlama, o);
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


namespace {

// The search's own read handle on the file, without a stdio buffer of its own (each block is one
// read request); closed on every way out.
class Dosya {
 public:
  explicit Dosya(const std::filesystem::path& yol) {
#ifdef _WIN32
    f_ = _wfopen(yol.c_str(), L"rb");
#else
    f_ = std::fopen(yol.c_str(), "rb");
#endif
    if (f_ == nullptr) throw std::system_error(errno, std::generic_category(), "arama dosyasi acilamadi");
    std::setvbuf(f_, nullptr, _IONBF, 0);
  }
  ~Dosya() { std::fclose(f_); }
  Dosya(const Dosya&) = delete;
  Dosya& operator=(const Dosya&) = delete;

  // Bytes [bas, son); fewer when the file has become shorter.
  void oku(std::int64_t bas, std::int64_t son, std::string& tampon) {
#ifdef _WIN32
    const int sonuc = _fseeki64(f_, bas, SEEK_SET);
#else
    const int sonuc = fseeko(f_, static_cast<off_t>(bas), SEEK_SET);
#endif
    if (sonuc != 0) throw std::system_error(errno, std::generic_category(), "arama dosyasi konumlanamadi");
    tampon.resize(static_cast<std::size_t>(son - bas));
    std::size_t okunan = 0;
    while (okunan < tampon.size()) {
      const std::size_t n = std::fread(tampon.data() + okunan, 1, tampon.size() - okunan, f_);
      if (n == 0) {
        if (std::ferror(f_)) throw std::system_error(errno, std::generic_category(), "arama dosyasi okunamadi");
        break;
      }
      okunan += n;
    }
    tampon.resize(okunan);
  }

 private:
  std::FILE* f_ = nullptr;
};

bool icinde(std::string_view saman, std::string_view igne) {
  if (igne.empty()) return true;
  if (igne.size() > saman.size()) return false;
#if defined(__GLIBC__)
  return ::memmem(saman.data(), saman.size(), igne.data(), igne.size()) != nullptr;
#else
  return std::search(saman.begin(), saman.end(), std::boyer_moore_horspool_searcher(igne.begin(), igne.end())) !=
         saman.end();
#endif
}

std::string tirnaklari_ikile(std::string_view s) {
  std::string o;
  for (char c : s) {
    o += c;
    if (c == '"') o += '"';
  }
  return o;
}

// Records readable now, taken while the caller holds the index's lock.
struct BlokBilgisi {
  bool var = false;
  std::int64_t bas = 0;
  std::int64_t son = 0;
  std::int64_t ilk_no = 0;
};

}  // namespace

Arama::Arama(std::shared_ptr<const dizin::Dizin> d, std::string ifade, bool duyarli)
    : d_(std::move(d)), ifade_(std::move(ifade)), duyarli_(duyarli) {
  if (ifade_.empty()) throw std::invalid_argument("bos arama");
  if (!d_) throw std::invalid_argument("dizin yok");
  karsilastir_ = duyarli_ ? ifade_ : katla(ifade_);

  // A record of a UTF-8 file that is not valid UTF-8 is decoded with one of these code pages, so
  // a non-ASCII text is also looked for in their bytes.
  kodlamalar_.push_back(d_->kodlama());
  const bool ascii_disi = std::any_of(ifade_.begin(), ifade_.end(), [](char c) { return (c & 0x80) != 0; });
  if (d_->kodlama() == "utf-8" && ascii_disi) {
    for (const std::string& k : {dizin::sistem_ansi(), std::string("cp1254")})
      if (std::find(kodlamalar_.begin(), kodlamalar_.end(), k) == kodlamalar_.end()) kodlamalar_.push_back(k);
  }

  // The quote rule stores a quote inside a quoted field doubled.
  bicimler_.push_back(ifade_);
  katli_bicimler_.push_back(karsilastir_);
  if (ifade_.find('"') != std::string::npos) {
    bicimler_.push_back(tirnaklari_ikile(ifade_));
    katli_bicimler_.push_back(tirnaklari_ikile(karsilastir_));
  }

  for (const std::string& k : kodlamalar_) {
    for (const std::string& b : bicimler_) {
      const auto baytlar = dizin::kodla_kesin(b, k);
      if (!baytlar) continue;
      igneler_.push_back({k, duyarli_ ? *baytlar : iskelet(*baytlar, k)});
    }
  }

  hizli_ = true;
  if (!duyarli_) {
    for (const Igne& i : igneler_) {
      if (!iskelet_guvenli(ifade_, i.kodlama)) {
        hizli_ = false;
        break;
      }
    }
  }
}

bool Arama::aday_mi(std::string_view parca) const {
  if (hizli_) {
    if (duyarli_) {
      for (const Igne& i : igneler_)
        if (icinde(parca, i.baytlar)) return true;
      return false;
    }
    // One skeleton per encoding, shared by that encoding's needles (they come grouped).
    std::string sk;
    const std::string* son_kodlama = nullptr;
    for (const Igne& i : igneler_) {
      if (son_kodlama == nullptr || *son_kodlama != i.kodlama) {
        iskelet_yaz(parca, i.kodlama, sk);
        son_kodlama = &i.kodlama;
      }
      if (icinde(sk, i.baytlar)) return true;
    }
    return false;
  }
  // Exact path: the whole text decoded in every encoding of the search and folded.
  for (const std::string& k : kodlamalar_) {
    const std::string metin = katla(dizin::degistirerek_coz(parca, k));
    for (const std::string& b : katli_bicimler_)
      if (metin.find(b) != std::string::npos) return true;
  }
  return false;
}

bool Arama::hucre_uyar(const std::string& alan) const {
  if (alan.empty()) return false;
  if (duyarli_) return alan.find(karsilastir_) != std::string::npos;
  return katla(alan).find(karsilastir_) != std::string::npos;
}

std::optional<std::int64_t> Arama::hucre(const dizin::Satir& alanlar, const std::vector<std::int64_t>& sira) const {
  const auto n = static_cast<std::int64_t>(alanlar.size());
  for (std::int64_t s : sira) {
    if (s < 0 || s >= n) continue;
    if (hucre_uyar(alanlar[static_cast<std::size_t>(s)])) return s;
  }
  return std::nullopt;
}

std::optional<std::int64_t> Arama::satirda_ara(const dizin::Satir& alanlar, std::int64_t bas, std::int64_t son,
                                               bool ileri) const {
  const auto n = static_cast<std::int64_t>(alanlar.size());
  if (ileri) {
    for (std::int64_t s = std::max<std::int64_t>(bas, 0); s <= son && s < n; ++s)
      if (hucre_uyar(alanlar[static_cast<std::size_t>(s)])) return s;
  } else {
    for (std::int64_t s = std::min(bas, n - 1); s >= son && s >= 0; --s)
      if (hucre_uyar(alanlar[static_cast<std::size_t>(s)])) return s;
  }
  return std::nullopt;
}

std::optional<Konum> Arama::ara(std::int64_t kayit, std::int64_t sutun, bool ileri, std::int64_t alt,
                                const Iptal& iptal, const Ilerleme& ilerleme) const {
  const dizin::Dizin& d = *d_;
  // bilinen() takes the index's lock itself; the block table reads below take it as one step.
  const std::int64_t sinir = d.bilinen();
  if (sinir <= alt) return std::nullopt;
  if (kayit < alt) {
    kayit = alt;
    sutun = SUTUN_BASI;
  } else if (kayit >= sinir) {
    kayit = sinir - 1;
    sutun = SUTUN_SONU;
  }

  std::int64_t ilk_blok;
  std::int64_t blok_sayisi;
  {
    std::lock_guard<std::mutex> l(d.kilit());
    blok_sayisi = d.blok_sayisi();
    // The first block whose first record lies beyond `kayit`, less one.
    std::int64_t alt_u = 0;
    std::int64_t ust_u = blok_sayisi;
    while (alt_u < ust_u) {
      const std::int64_t orta = alt_u + (ust_u - alt_u) / 2;
      if (d.ilk(orta) > kayit) {
        ust_u = orta;
      } else {
        alt_u = orta + 1;
      }
    }
    ilk_blok = std::max<std::int64_t>(0, alt_u - 1);
  }
  const std::int64_t toplam = ileri ? std::max<std::int64_t>(0, blok_sayisi - ilk_blok) : ilk_blok + 1;

  Dosya f(d.yol_yolu());
  std::string tampon;
  const std::string& kodlama = d.kodlama();
  const char ayrac = d.ayrac();
  for (std::int64_t adim = 0; adim < toplam; ++adim) {
    const std::int64_t k = ileri ? ilk_blok + adim : ilk_blok - adim;
    if (iptal && iptal()) return std::nullopt;
    if (ilerleme && adim % 64 == 0) ilerleme(adim, toplam);

    BlokBilgisi b;
    {
      std::lock_guard<std::mutex> l(d.kilit());
      const std::int64_t simdiki = d.blok_sayisi();
      if (k < simdiki) {
        b.var = true;
        b.bas = d.ofset(k);
        b.ilk_no = d.ilk(k);
        // The still-growing last block is left alone until the pass has ended.
        if (k + 1 < simdiki) {
          b.son = d.ofset(k + 1);
        } else if (d.kayit().has_value()) {
          b.son = d.boyut();
        } else {
          b.son = b.bas;
        }
      }
    }
    if (!b.var || b.son <= b.bas) continue;
    if (ileri && b.ilk_no >= sinir) break;  // nothing further can count

    f.oku(b.bas, b.son, tampon);
    if (!aday_mi(tampon)) continue;

    const std::vector<std::string_view> kayitlar = dizin::kayitlara_bol(tampon, ayrac);
    const auto adet = static_cast<std::int64_t>(kayitlar.size());
    for (std::int64_t j = 0; j < adet; ++j) {
      const std::int64_t i = ileri ? j : adet - 1 - j;
      const std::int64_t no = b.ilk_no + i;
      if (no < alt || no >= sinir) continue;
      if (ileri ? no < kayit : no > kayit) continue;
      const std::string_view ham = kayitlar[static_cast<std::size_t>(i)];
      if (!aday_mi(ham)) continue;
      const std::vector<dizin::Satir> satirlar = dizin::coz(std::vector<std::string_view>{ham}, kodlama, ayrac);
      if (satirlar.empty()) continue;
      const dizin::Satir& alanlar = satirlar.front();
      const bool baslangic = no == kayit;
      std::optional<std::int64_t> s;
      if (ileri) {
        s = satirda_ara(alanlar, baslangic ? sutun + 1 : 0, static_cast<std::int64_t>(alanlar.size()) - 1, true);
      } else {
        s = satirda_ara(alanlar, baslangic ? sutun - 1 : static_cast<std::int64_t>(alanlar.size()) - 1, 0, false);
      }
      if (s) return Konum{no, *s};
    }
  }
  return std::nullopt;
}

}  // namespace orvantis::arama
