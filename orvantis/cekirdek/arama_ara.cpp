// The search itself: the walk over the block table and the candidate tests on raw bytes.
#include "orvantis/cekirdek/arama.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "orvantis/platform/platform.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVANTIS_SSE2 1
#endif

namespace orvantis::arama {

using ic::iskelet_yaz;
using ic::katli_coz;

namespace {

// The search's own read handle on the file (each block is one read request); closed on every
// way out.
class Dosya {
 public:
  explicit Dosya(const std::filesystem::path& yol) : f_(yol) {}

  // Bytes [bas, son); fewer when the file has become shorter.
  void oku(std::int64_t bas, std::int64_t son, std::string& tampon) {
    tampon.resize(static_cast<std::size_t>(son - bas));
    tampon.resize(static_cast<std::size_t>(f_.tam_oku(tampon.data(), son - bas, bas)));
  }

 private:
  platform::OkumaDosyasi f_;
};

// Substring test: the first and the last byte of the needle compared sixteen places at a time,
// the rest only where both agree.
bool icinde(std::string_view saman, std::string_view igne) {
  const std::size_t m = igne.size();
  const std::size_t n = saman.size();
  if (m == 0) return true;
  if (m > n) return false;
  const char* s = saman.data();
  const char* g = igne.data();
  if (m == 1) return std::memchr(s, g[0], n) != nullptr;
  std::size_t i = 0;
#ifdef ORVANTIS_SSE2
  const __m128i ilk = _mm_set1_epi8(g[0]);
  const __m128i son = _mm_set1_epi8(g[m - 1]);
  while (i + m - 1 + 16 <= n) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1));
    auto maske =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, ilk), _mm_cmpeq_epi8(b, son))));
    while (maske != 0) {
      const auto k = static_cast<std::size_t>(std::countr_zero(maske));
      if (std::memcmp(s + i + k + 1, g + 1, m - 2) == 0) return true;
      maske &= maske - 1;
    }
    i += 16;
  }
#endif
  for (; i + m <= n; ++i)
    if (s[i] == g[0] && s[i + m - 1] == g[m - 1] && std::memcmp(s + i + 1, g + 1, m - 2) == 0) return true;
  return false;
}

std::string tirnaklari_ikile(std::string_view s) {
  std::string o;
  for (char c : s) {
    o += c;
    if (c == '"') o += '"';
  }
  return o;
}

// One block's extent and first record number, read in one step under the index's lock.
struct BlokBilgisi {
  bool var = false;
  std::int64_t bas = 0;
  std::int64_t son = 0;
  std::int64_t ilk_no = 0;
  std::int64_t son_no = 0;  // the first record number beyond the block
};

// Block prefilter by anchors. Rather than building the skeleton of a whole block, each needle
// picks one or two of its bytes whose raw forms (every byte that the table maps onto them) are
// rare in the file, the block is scanned for those raw bytes at the right distance, and only
// around a hit is a small window turned into its skeleton and searched. The answer is exactly
// that of searching the whole skeleton: every byte of a match comes from one raw byte of its
// preimage (or from the İ/ı pair, whose lead byte C4 stands in the preimage of i), a match spans
// at most two raw bytes per skeleton byte, and between two bytes other than i the raw distance
// equals the skeleton distance.
struct OnGoruntu {
  std::array<unsigned char, 8> baytlar{};
  int adet = 0;
};

// A needle that is one skeleton byte repeated (a text of i-letters only, whose four letters all
// become i) has no byte rarer than the others, but its raw form is a run of at least as many
// bytes, each a raw form of that byte or, under "utf-8", a byte of the İ/ı pair; such runs are
// rare. A run is skeletonised whole: it never cuts an İ/ı pair, as both its bytes belong to it.
struct Dizi {
  std::array<unsigned char, 16> baytlar{};
  int adet = 0;
  std::size_t en_az = 0;  // bytes the run needs at least (capped at 64: still a necessary condition)
  // The run bytes in four groups of one or two bytes that differ in one bit: a byte is in a group
  // when, with that bit set, it equals the group's value (i and I: the byte with 0x20 set equals
  // i). A fixed count keeps the vector scan's constants in registers; unused groups repeat one.
  std::array<unsigned char, 4> bit{};
  std::array<unsigned char, 4> deger{};
};

// Groups the run bytes; false when they need more than four groups.
bool gruplara_bol(Dizi& z) {
  int grup = 0;
  std::array<bool, 16> eslendi{};
  for (int a = 0; a < z.adet; ++a) {
    if (eslendi[static_cast<std::size_t>(a)]) continue;
    const unsigned char x = z.baytlar[static_cast<std::size_t>(a)];
    unsigned char b = 0;
    for (int c = a + 1; c < z.adet && b == 0; ++c) {
      const auto fark = static_cast<unsigned char>(x ^ z.baytlar[static_cast<std::size_t>(c)]);
      if (!eslendi[static_cast<std::size_t>(c)] && std::has_single_bit(fark)) {
        b = fark;
        eslendi[static_cast<std::size_t>(c)] = true;
      }
    }
    if (grup == 4) return false;
    z.bit[static_cast<std::size_t>(grup)] = b;
    z.deger[static_cast<std::size_t>(grup++)] = static_cast<unsigned char>(x | b);
  }
  for (int g = grup; g < 4; ++g) {
    z.bit[static_cast<std::size_t>(g)] = z.bit[0];
    z.deger[static_cast<std::size_t>(g)] = z.deger[0];
  }
  return grup > 0;
}

struct Capa {
  const Igne* igne = nullptr;
  const std::array<unsigned char, 256>* t = nullptr;  // none for a case-sensitive search
  bool utf8 = false;                                  // skeleton under "utf-8": lengths change
  std::size_t konum = 0;                              // the first anchor's index in the needle
  OnGoruntu bir;                                      // raw bytes of the first anchor
  std::ptrdiff_t fark = 0;                            // second anchor at konum + fark; 0: none
  OnGoruntu iki;
  bool tam = false;   // no anchor rare enough: the whole skeleton is searched
  bool dizi = false;  // the needle is looked for only in runs of the bytes of `dz`
  Dizi dz{};
};

// The anchors of every needle, and when more than one needle is looked for in runs, the union of
// their run bytes, scanned once for all of them.
struct OnSuzgec {
  std::vector<Capa> capalar;
  std::optional<Dizi> ortak;
};

// Preimage of needle byte `hedef`; false when it has more than eight bytes.
bool on_goruntu(const std::array<unsigned char, 256>* t, bool utf8, unsigned char hedef, OnGoruntu& o) {
  o.adet = 0;
  for (int b = 0; b < 256; ++b) {
    const bool eslesir = t ? (*t)[b] == hedef : b == hedef;
    if (!eslesir) continue;
    if (o.adet == 8) return false;
    o.baytlar[o.adet++] = static_cast<unsigned char>(b);
  }
  if (utf8 && hedef == 'i') {
    if (o.adet == 8) return false;
    o.baytlar[o.adet++] = 0xC4;
  }
  return o.adet > 0;
}

// The run bytes of a needle that is one byte repeated; false for any other needle, or when the
// byte has too many raw forms.
bool dizi_kur(const std::array<unsigned char, 256>* t, bool utf8, std::string_view igne, Dizi& z) {
  if (igne.empty() || igne.find_first_not_of(igne[0]) != std::string_view::npos) return false;
  const auto hedef = static_cast<unsigned char>(igne[0]);
  z.adet = 0;
  const auto ekle = [&z](unsigned char b) {
    if (z.adet == static_cast<int>(z.baytlar.size())) return false;
    z.baytlar[static_cast<std::size_t>(z.adet++)] = b;
    return true;
  };
  for (int b = 0; b < 256; ++b)
    if ((t ? (*t)[b] : b) == hedef && !ekle(static_cast<unsigned char>(b))) return false;
  if (utf8 && hedef == 'i' && !(ekle(0xC4) && ekle(0xB0) && ekle(0xB1))) return false;
  z.en_az = std::min<std::size_t>(igne.size(), 64);
  return gruplara_bol(z);
}

bool dizide(unsigned char b, const Dizi& z) {
  for (int k = 0; k < z.adet; ++k)
    if (b == z.baytlar[static_cast<std::size_t>(k)]) return true;
  return false;
}

// The last byte of the first z.en_az bytes in a row that are all run bytes, counting only bytes
// at or after `i` (the byte before `i` is taken as no run byte); n when there is none.
std::size_t dizi_bul(const unsigned char* d, std::size_t n, std::size_t i, const Dizi& z) {
  const std::size_t m = z.en_az;
  std::size_t sayi = 0;  // run bytes in a row just before `i`
#ifdef ORVANTIS_SSE2
  const auto v = [](unsigned char x) { return _mm_set1_epi8(static_cast<char>(x)); };
  const __m128i b0 = v(z.bit[0]), b1 = v(z.bit[1]), b2 = v(z.bit[2]), b3 = v(z.bit[3]);
  const __m128i d0 = v(z.deger[0]), d1 = v(z.deger[1]), d2 = v(z.deger[2]), d3 = v(z.deger[3]);
  const auto eslesen = [&](const unsigned char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i e =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(x, b0), d0), _mm_cmpeq_epi8(_mm_or_si128(x, b1), d1)),
                     _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(x, b2), d2), _mm_cmpeq_epi8(_mm_or_si128(x, b3), d3)));
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(e)));
  };
  // Sixty-four places a step. Bit k of `hi` ends up set when bytes k - m + 1 .. k are all run
  // bytes, those before the step taken from the previous step's bits (`lo`): runs are grown by
  // doubling, and as m <= 64 no bit that matters reaches below `lo`.
  std::uint64_t onceki = 0;
  while (i + 64 <= n) {
    const std::uint64_t k =
        eslesen(d + i) | (eslesen(d + i + 16) << 16) | (eslesen(d + i + 32) << 32) | (eslesen(d + i + 48) << 48);
    std::uint64_t hi = k;
    std::uint64_t lo = onceki;
    for (std::size_t uz = 1; uz < m && hi != 0;) {
      const std::size_t s = std::min(uz, m - uz);
      hi &= (hi << s) | (lo >> (64 - s));
      lo &= lo << s;
      uz += s;
    }
    if (hi != 0) return i + static_cast<std::size_t>(std::countr_zero(hi));
    onceki = k;
    i += 64;
  }
  sayi = static_cast<std::size_t>(std::countl_one(onceki));
#endif
  for (; i < n; ++i) {
    sayi = dizide(d[i], z) ? sayi + 1 : 0;
    if (sayi >= m) return i;
  }
  return n;
}

// The whole run of run bytes around position p.
std::pair<std::size_t, std::size_t> dizi_siniri(const unsigned char* d, std::size_t n, std::size_t p, const Dizi& z) {
  std::size_t bas = p;
  while (bas > 0 && dizide(d[bas - 1], z)) --bas;
  std::size_t son = p + 1;
  while (son < n && dizide(d[son], z)) ++son;
  return {bas, son};
}

// Anchors for every needle, chosen by the byte counts of a sample block; a needle without an
// anchor rare enough is looked for in the whole skeleton instead.
OnSuzgec capalari_sec(const Arama& s, std::string_view ornek) {
  std::array<double, 256> sayim{};
  for (unsigned char b : ornek) sayim[b] += 1;
  const double n = std::max<double>(1, static_cast<double>(ornek.size()));
  std::vector<Capa> capalar;
  for (const Igne& i : s.igneler()) {
    const auto* t = s.duyarli() ? nullptr : &tablo(i.kodlama);
    const bool utf8 = !s.duyarli() && i.kodlama == "utf-8";
    // Anchors anywhere in the needle serve; a long pasted text is not worth weighing in full.
    const std::size_t m = std::min<std::size_t>(i.baytlar.size(), 256);
    std::vector<OnGoruntu> on(m);
    std::vector<double> oran(m, -1);  // share of the block's bytes in the preimage; -1: unusable
    for (std::size_t j = 0; j < m; ++j) {
      if (!on_goruntu(t, utf8, static_cast<unsigned char>(i.baytlar[j]), on[j])) continue;
      double toplam = 0;
      for (int k = 0; k < on[j].adet; ++k) toplam += sayim[on[j].baytlar[k]];
      oran[j] = toplam / n;
    }
    // Cost per byte, in vector steps: the scan itself, the second anchor's test where the first
    // one hits, and a window skeleton for every hit of both.
    constexpr double PENCERE = 64;
    const auto tek_maliyet = [&](double o) { return o * PENCERE; };
    const auto cift_maliyet = [&](double o1, double o2) { return std::min(1.0, 16 * o1) / 16 + o1 * o2 * PENCERE; };
    Capa en_iyi;
    double en_az = 1e300;
    double en_az_isabet = 2;  // hits per byte of the block
    struct Aday {
      double maliyet;
      std::size_t j;
      std::size_t k;
    };
    std::vector<Aday> ciftler;
    for (std::size_t j = 0; j < m; ++j) {
      if (oran[j] < 0) continue;
      if (tek_maliyet(oran[j]) < en_az) {
        en_az = tek_maliyet(oran[j]);
        en_az_isabet = oran[j];
        en_iyi = Capa{&i, t, utf8, j, on[j], 0, {}};
      }
      // A pair of anchors at a fixed distance: no i between them under "utf-8", whose raw forms
      // differ in length.
      if (utf8 && i.baytlar[j] == 'i') continue;
      for (std::size_t k = j + 1; k < std::min(m, j + 32); ++k) {
        if (utf8 && i.baytlar[k] == 'i') break;
        if (oran[k] < 0) continue;
        ciftler.push_back({cift_maliyet(std::min(oran[j], oran[k]), std::max(oran[j], oran[k])), j, k});
      }
    }
    // Bytes of one word go together (the two bytes of ü, the letters of a common word), so the
    // few most promising pairs are counted in the sample itself rather than trusted to chance.
    const std::size_t olculecek = std::min<std::size_t>(ciftler.size(), 8);
    std::partial_sort(ciftler.begin(), ciftler.begin() + static_cast<std::ptrdiff_t>(olculecek), ciftler.end(),
                      [](const Aday& x, const Aday& y) { return x.maliyet < y.maliyet; });
    for (std::size_t c = 0; c < olculecek; ++c) {
      std::size_t j = ciftler[c].j;
      std::size_t k = ciftler[c].k;
      std::array<bool, 256> bj{};
      std::array<bool, 256> bk{};
      for (int x = 0; x < on[j].adet; ++x) bj[on[j].baytlar[x]] = true;
      for (int x = 0; x < on[k].adet; ++x) bk[on[k].baytlar[x]] = true;
      const std::size_t d = k - j;
      std::size_t isabet = 0;
      for (std::size_t p = 0; p + d < ornek.size(); ++p)
        isabet += bj[static_cast<unsigned char>(ornek[p])] & bk[static_cast<unsigned char>(ornek[p + d])];
      const double o = static_cast<double>(isabet) / n;
      if (oran[k] < oran[j]) std::swap(j, k);  // the rarer anchor is tested first
      const double maliyet = std::min(1.0, 16 * oran[j]) / 16 + o * PENCERE;
      if (maliyet < en_az) {
        en_az = maliyet;
        en_az_isabet = o;
        const auto fark = static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(j);
        en_iyi = Capa{&i, t, utf8, j, on[j], fark, on[k]};
      }
    }
    // Runs counted in the sample, each once.
    Dizi dz;
    if (dizi_kur(t, utf8, i.baytlar, dz)) {
      const auto* o = reinterpret_cast<const unsigned char*>(ornek.data());
      std::size_t isabet = 0;
      for (std::size_t p = dizi_bul(o, ornek.size(), 0, dz); p < ornek.size();
           p = dizi_bul(o, ornek.size(), dizi_siniri(o, ornek.size(), p, dz).second, dz))
        ++isabet;
      // The scan itself costs what an anchor's does; every run holds a hit of any pair of
      // anchors inside the needle, so runs are never more frequent. At equal cost the run scan
      // wins: it tests each byte once, where a pair whose first anchor is common tests two. A
      // hit restarts the scan and costs several windows, so runs must be rare (a lone ı is a run
      // of two bytes: common in Turkish text).
      const double oran_dizi = static_cast<double>(isabet) / n;
      const double maliyet = oran_dizi * PENCERE * 4;
      if (oran_dizi * 128 <= 1 && maliyet <= en_az) {
        en_az = maliyet;
        en_az_isabet = oran_dizi;
        en_iyi = Capa{};
        en_iyi.igne = &i;
        en_iyi.t = t;
        en_iyi.utf8 = utf8;
        en_iyi.dizi = true;
        en_iyi.dz = dz;
      }
    }
    // Hits on more than one byte in 32 make the windows cost more than a whole skeleton.
    if (en_iyi.igne == nullptr || en_az_isabet * 32 > 1) {
      en_iyi = Capa{};
      en_iyi.igne = &i;
      en_iyi.t = t;
      en_iyi.tam = true;
    }
    capalar.push_back(en_iyi);
  }
  OnSuzgec r;
  Dizi ortak;
  int dizi_sayisi = 0;
  bool sigar = true;
  for (const Capa& c : capalar) {
    if (!c.dizi) continue;
    ++dizi_sayisi;
    ortak.en_az = dizi_sayisi == 1 ? c.dz.en_az : std::min(ortak.en_az, c.dz.en_az);
    for (int k = 0; k < c.dz.adet && sigar; ++k) {
      const unsigned char b = c.dz.baytlar[static_cast<std::size_t>(k)];
      if (dizide(b, ortak)) continue;
      if (ortak.adet == static_cast<int>(ortak.baytlar.size())) {
        sigar = false;
      } else {
        ortak.baytlar[static_cast<std::size_t>(ortak.adet++)] = b;
      }
    }
  }
  if (dizi_sayisi > 1 && sigar && gruplara_bol(ortak)) r.ortak = ortak;
  r.capalar = std::move(capalar);
  return r;
}

bool on_goruntude(unsigned char b, const OnGoruntu& o) {
  for (int k = 0; k < o.adet; ++k)
    if (b == o.baytlar[k]) return true;
  return false;
}

// First position p at or after `i` whose byte is a raw form of the first anchor and, with a
// second anchor, whose byte at p + fark is one of that; n when none.
std::size_t capa_bul(const unsigned char* d, std::size_t n, std::size_t i, const Capa& c) {
  const auto uz = static_cast<std::size_t>(c.fark < 0 ? -c.fark : c.fark);
  if (n <= uz) return n;
  // p + fark must lie inside the block.
  if (c.fark < 0) i = std::max(i, uz);
  const std::size_t son = c.fark > 0 ? n - uz : n;
  // The second anchor's byte for position p, never forming a pointer before the block.
  const auto ikinci = [d, &c](std::size_t p) { return d + static_cast<std::ptrdiff_t>(p) + c.fark; };
#ifdef ORVANTIS_SSE2
  __m128i v1[8];
  __m128i v2[8];
  for (int k = 0; k < c.bir.adet; ++k) v1[k] = _mm_set1_epi8(static_cast<char>(c.bir.baytlar[k]));
  for (int k = 0; k < c.iki.adet; ++k) v2[k] = _mm_set1_epi8(static_cast<char>(c.iki.baytlar[k]));
  const auto eslesen = [](const unsigned char* p, const __m128i* v, int adet) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m = _mm_cmpeq_epi8(x, v[0]);
    for (int k = 1; k < adet; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi8(x, v[k]));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
  };
  // Thirty-two places a step; the second anchor is looked at only where the first one hits.
  while (i + 32 <= son) {
    std::uint32_t maske = eslesen(d + i, v1, c.bir.adet) | (eslesen(d + i + 16, v1, c.bir.adet) << 16);
    if (maske != 0 && c.fark != 0)
      maske &= eslesen(ikinci(i), v2, c.iki.adet) | (eslesen(ikinci(i + 16), v2, c.iki.adet) << 16);
    if (maske != 0) return i + static_cast<std::size_t>(std::countr_zero(maske));
    i += 32;
  }
#endif
  for (; i < son; ++i)
    if (on_goruntude(d[i], c.bir) && (c.fark == 0 || on_goruntude(*ikinci(i), c.iki))) return i;
  return n;
}

bool capada_var_mi(std::string_view parca, std::size_t p, const Capa& c, std::string& tampon) {
  const std::string& igne = c.igne->baytlar;
  const std::size_t m = igne.size();
  const std::size_t j = c.konum;
  const std::size_t n = parca.size();
  if (!c.utf8) {
    if (p < j || p - j + m > n) return false;
    const auto* d = reinterpret_cast<const unsigned char*>(parca.data()) + (p - j);
    for (std::size_t k = 0; k < m; ++k) {
      const unsigned char b = c.t ? (*c.t)[d[k]] : d[k];
      if (b != static_cast<unsigned char>(igne[k])) return false;
    }
    return true;
  }
  std::size_t bas = p >= 2 * j ? p - 2 * j : 0;
  // Never cut the İ/ı pair at the window's start.
  if (bas > 0 && parca[bas - 1] == '\xC4' && (parca[bas] == '\xB0' || parca[bas] == '\xB1')) --bas;
  const std::size_t son = std::min(n, p + 2 * (m - j) + 1);
  iskelet_yaz(parca.substr(bas, son - bas), "utf-8", tampon);
  return icinde(tampon, igne);
}

// Whether a needle looked for in runs occurs in `parca`.
bool dizide_var_mi(std::string_view parca, const Capa& c, std::string& tampon) {
  const auto* d = reinterpret_cast<const unsigned char*>(parca.data());
  const std::size_t n = parca.size();
  for (std::size_t p = dizi_bul(d, n, 0, c.dz); p < n;) {
    const auto [bas, son] = dizi_siniri(d, n, p, c.dz);
    const std::string_view dizi = parca.substr(bas, son - bas);
    if (c.t == nullptr) {
      if (icinde(dizi, c.igne->baytlar)) return true;
    } else {
      iskelet_yaz(dizi, c.igne->kodlama, tampon);
      if (icinde(tampon, c.igne->baytlar)) return true;
    }
    p = dizi_bul(d, n, son, c.dz);
  }
  return false;
}

bool capali_aday_mi(std::string_view parca, const OnSuzgec& s, std::string& tampon) {
  const auto* d = reinterpret_cast<const unsigned char*>(parca.data());
  if (s.ortak) {
    // One scan for the runs of every needle that is looked for in runs: each of their runs lies
    // inside a run of the union of their bytes, and is a whole run of that part.
    const std::size_t n = parca.size();
    for (std::size_t p = dizi_bul(d, n, 0, *s.ortak); p < n;) {
      const auto [bas, son] = dizi_siniri(d, n, p, *s.ortak);
      for (const Capa& c : s.capalar)
        if (c.dizi && dizide_var_mi(parca.substr(bas, son - bas), c, tampon)) return true;
      p = dizi_bul(d, n, son, *s.ortak);
    }
  }
  for (const Capa& c : s.capalar) {
    if (c.tam) {
      if (c.t == nullptr) {
        if (icinde(parca, c.igne->baytlar)) return true;
      } else {
        iskelet_yaz(parca, c.igne->kodlama, tampon);
        if (icinde(tampon, c.igne->baytlar)) return true;
      }
      continue;
    }
    if (c.dizi) {
      if (!s.ortak && dizide_var_mi(parca, c, tampon)) return true;
      continue;
    }
    for (std::size_t i = capa_bul(d, parca.size(), 0, c); i < parca.size(); i = capa_bul(d, parca.size(), i + 1, c))
      if (capada_var_mi(parca, i, c, tampon)) return true;
  }
  return false;
}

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
      auto baytlar = dizin::kodla_kesin(b, k);
      // A code page without ı or İ still holds the i and I they fold to: with case ignored the
      // folded text stands for the text in a single-byte file (the safety check then sends the
      // search down the exact path). Text that folds to nothing the page holds stays needle-less.
      if (!baytlar && !duyarli_ && k != "utf-8" && k == d_->kodlama()) baytlar = dizin::kodla_kesin(katla(b), k);
      if (!baytlar) continue;
      igneler_.push_back({k, duyarli_ ? *baytlar : iskelet(*baytlar, k)});
    }
  }

  // The folded text is checked too: a capital sigma that folds to a final ς is compared as ς,
  // whose byte no skeleton of σ or Σ gives.
  hizli_ = true;
  if (!duyarli_) {
    for (const Igne& i : igneler_) {
      if (!iskelet_guvenli(ifade_, i.kodlama) || !iskelet_guvenli(karsilastir_, i.kodlama)) {
        hizli_ = false;
        break;
      }
    }
  }
  if (!hizli_)
    for (const std::string& k : kodlamalar_) kesin_sartlar_.push_back(ic::kesin_sartlar(karsilastir_, k));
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
  std::string metin;
  for (std::size_t e = 0; e < kodlamalar_.size(); ++e) {
    bool olabilir = true;
    for (const auto& secenekler : kesin_sartlar_[e]) {
      olabilir =
          std::any_of(secenekler.begin(), secenekler.end(), [&](const std::string& x) { return icinde(parca, x); });
      if (!olabilir) break;
    }
    if (!olabilir) continue;
    katli_coz(parca, kodlamalar_[e], metin);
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

KayitKumesi::KayitKumesi(std::int64_t n)
    : n_(std::max<std::int64_t>(0, n)), bitler_(static_cast<std::size_t>((n_ + 63) / 64)) {}

void KayitKumesi::ekle(std::int64_t kayit) {
  if (kayit < 0 || kayit >= n_) return;
  bitler_[static_cast<std::size_t>(kayit >> 6)] |= std::uint64_t{1} << (kayit & 63);
}

bool KayitKumesi::icerir(std::int64_t kayit) const {
  if (kayit < 0 || kayit >= n_) return false;
  return (bitler_[static_cast<std::size_t>(kayit >> 6)] >> (kayit & 63)) & 1U;
}

bool KayitKumesi::var(std::int64_t bas, std::int64_t son) const {
  bas = std::max<std::int64_t>(bas, 0);
  son = std::min(son, n_);
  if (bas >= son) return false;
  const std::int64_t ilk = bas >> 6;
  const std::int64_t son_kelime = (son - 1) >> 6;
  for (std::int64_t w = ilk; w <= son_kelime; ++w) {
    std::uint64_t x = bitler_[static_cast<std::size_t>(w)];
    if (w == ilk) x &= ~std::uint64_t{0} << (bas & 63);
    if (w == son_kelime && (son & 63) != 0) x &= ~(~std::uint64_t{0} << (son & 63));
    if (x != 0) return true;
  }
  return false;
}

std::optional<Konum> Arama::ara(std::int64_t kayit, std::int64_t sutun, bool ileri, std::int64_t alt,
                                const iptal::Iptal& iptal, const iptal::Ilerleme& ilerleme, const KayitKumesi* kume) const {
  const dizin::Dizin& d = *d_;
  // A column before the first or after the last means just that; clamped, the column steps of a
  // start record (sutun + 1, sutun - 1) cannot overflow.
  sutun = std::clamp(sutun, SUTUN_BASI, SUTUN_SONU);
  // One short step under the index's lock: what is readable now, the first block and the length
  // of the block table. bilinen() would take the lock itself, so it is computed here.
  std::int64_t sinir;
  std::int64_t ilk_blok;
  std::int64_t blok_sayisi;
  {
    std::lock_guard<std::mutex> l(d.kilit());
    blok_sayisi = d.blok_sayisi();
    const auto toplam_kayit = d.kayit();
    sinir = toplam_kayit ? *toplam_kayit : d.ilk(blok_sayisi - 1);
    if (sinir <= alt) return std::nullopt;
    if (kayit < alt) {
      kayit = alt;
      sutun = SUTUN_BASI;
    } else if (kayit >= sinir) {
      kayit = sinir - 1;
      sutun = SUTUN_SONU;
    }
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

  // The walk reads the file through a handle of its own, by its path: only the file indexed may
  // answer, and a change while the walk ran must not give a finding that is not there.
  d.degismedi();
  const auto bulunan = [&d](std::optional<Konum> k) {
    d.degismedi();
    return k;
  };
  Dosya f(d.yol_yolu());
  std::string tampon;
  std::string pencere;
  OnSuzgec capalar;
  bool capalar_secildi = false;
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
        b.son_no = k + 1 < simdiki ? d.ilk(k + 1) : sinir;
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
    if (kume && !kume->var(std::max(b.ilk_no, alt), std::min(b.son_no, sinir))) continue;

    f.oku(b.bas, b.son, tampon);
    if (hizli_ && !capalar_secildi) {
      capalar = capalari_sec(*this, tampon);
      capalar_secildi = true;
    }
    if (!(hizli_ ? capali_aday_mi(tampon, capalar, pencere) : aday_mi(tampon))) continue;

    const std::vector<std::string_view> kayitlar = dizin::kayitlara_bol(tampon, ayrac);
    const auto adet = static_cast<std::int64_t>(kayitlar.size());
    for (std::int64_t j = 0; j < adet; ++j) {
      const std::int64_t i = ileri ? j : adet - 1 - j;
      const std::int64_t no = b.ilk_no + i;
      if (no < alt || no >= sinir) continue;
      if (ileri ? no < kayit : no > kayit) continue;
      if (kume && !kume->icerir(no)) continue;
      const std::string_view ham = kayitlar[static_cast<std::size_t>(i)];
      if (!(hizli_ ? capali_aday_mi(ham, capalar, pencere) : aday_mi(ham))) continue;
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
      if (s) return bulunan(Konum{no, *s});
    }
  }
  return bulunan(std::nullopt);
}

}  // namespace orvantis::arama
