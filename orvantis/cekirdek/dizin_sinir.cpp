// Record boundaries under the quote rule and the split of bytes into raw records.
//
// The kernels classify 64 bytes at a time into bit masks (quote, LF, CR, delimiter); the quote
// parity of every byte is a prefix XOR over the quote mask, so a chunk costs a few passes over
// whole words and no step per byte. The exact reader runs only where the placement check fails.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "orvantis/cekirdek/dizin.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#include <immintrin.h>
#define ORVANTIS_SSE2 1
#endif

namespace orvantis::dizin {

namespace {

constexpr char TIRNAK = '"';

inline std::uint64_t onek_xor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

inline std::uint64_t alt_bitler(int k) { return k >= 64 ? ~0ULL : ((1ULL << k) - 1); }

// Masks of up to four byte values over 64 bytes at p (64 readable bytes).
struct Sinif {
  std::uint64_t a = 0, b = 0, c = 0, d = 0;
};

#ifdef ORVANTIS_SSE2
[[gnu::always_inline]] inline std::uint64_t m16(__m128i v, __m128i x) {
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, x)));
}
#endif

template <int K>
[[gnu::always_inline]] inline Sinif siniflandir(const char* p, char ca, char cb, char cc, char cd) {
  Sinif s;
#ifdef ORVANTIS_SSE2
  const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  auto maske = [&](char c) __attribute__((always_inline)) {
    const __m128i x = _mm_set1_epi8(c);
    return m16(v0, x) | (m16(v1, x) << 16) | (m16(v2, x) << 32) | (m16(v3, x) << 48);
  };
  s.a = maske(ca);
  if constexpr (K > 1) s.b = maske(cb);
  if constexpr (K > 2) s.c = maske(cc);
  if constexpr (K > 3) s.d = maske(cd);
#else
  for (int j = 0; j < 64; ++j) {
    std::uint64_t bit = 1ULL << j;
    if (p[j] == ca) s.a |= bit;
    if (K > 1 && p[j] == cb) s.b |= bit;
    if (K > 2 && p[j] == cc) s.c |= bit;
    if (K > 3 && p[j] == cd) s.d |= bit;
  }
#endif
  return s;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#define ORVANTIS_AVX2_SECIMI 1
template <int K>
__attribute__((target("avx2"))) inline Sinif siniflandir_avx2(const char* p, char ca, char cb, char cc, char cd) {
  Sinif s;
  const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  auto maske = [&](char c) __attribute__((always_inline, target("avx2"))) {
    const __m256i x = _mm256_set1_epi8(c);
    std::uint64_t a = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, x)));
    std::uint64_t b = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v1, x)));
    return a | (b << 32);
  };
  s.a = maske(ca);
  if constexpr (K > 1) s.b = maske(cb);
  if constexpr (K > 2) s.c = maske(cc);
  if constexpr (K > 3) s.d = maske(cd);
  return s;
}
#endif

// Classification of one word: AVX2 (G = 2) or SSE2 (G = 1).
template <int G, int K>
inline Sinif sinifla(const char* p, char ca, char cb = 0, char cc = 0, char cd = 0) {
#ifdef ORVANTIS_AVX2_SECIMI
  if constexpr (G == 2) return siniflandir_avx2<K>(p, ca, cb, cc, cd);
#endif
  return siniflandir<K>(p, ca, cb, cc, cd);
}

// Walks `veri` in 64-byte words; the last, partial word is copied into a zero-padded buffer
// (zero is none of the bytes the kernels look for). f(word pointer, word start, valid bytes)
// returns false to stop. One call site, so that f is inlined.
template <class F>
[[gnu::always_inline]] inline void kelimeler(std::string_view veri, F&& f) {
  const char* p = veri.data();
  size_t n = veri.size();
  alignas(16) char son[64];
  for (size_t i = 0; i < n; i += 64) {
    const char* w = p + i;
    int gecerli = 64;
    if (i + 64 > n) {
      gecerli = static_cast<int>(n - i);
      std::memset(son, 0, sizeof son);
      std::memcpy(son, p + i, n - i);
      w = son;
    }
    if (!f(w, i, gecerli)) return;
  }
}

// Kernels that count bits are built twice: with the popcnt instruction, chosen at run time
// when the processor has it, and without.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64)) && !defined(__POPCNT__)
#define ORVANTIS_POPCNT_SECIMI 1
#define ORVANTIS_POPCNT __attribute__((target("popcnt")))
#endif

// Positions of the LFs outside quotes by parity (the record ends of the fast split).
void dis_lf_konumlari(std::string_view veri, std::vector<std::int64_t>& konumlar) {
  std::uint64_t icerde = 0;
  kelimeler(
      veri, [&](const char* w, size_t i, int) __attribute__((always_inline)) {
        Sinif s = siniflandir<2>(w, TIRNAK, '\n', 0, 0);
        std::uint64_t pq = onek_xor(s.a) ^ icerde;
        icerde = static_cast<std::uint64_t>(static_cast<std::int64_t>(pq) >> 63);
        std::uint64_t dis = s.b & ~pq;
        while (dis) {
          konumlar.push_back(static_cast<std::int64_t>(i) + std::countr_zero(dis));
          dis &= dis - 1;
        }
        return true;
      });
}

using Durum = ic::TirnakDurumu;

// The exact reader of the quote rule over veri[0, n): calls son(position after LF) at every
// record end. A CR is an ordinary character (the reader sees it as a space).
template <class F>
void kesin_oku(std::string_view veri, size_t n, char ayrac, F&& son) {
  const char* p = veri.data();
  Durum d = Durum::KAYIT_BASI;
  size_t i = 0;
  while (i < n) {
    char c = p[i];
    switch (d) {
      case Durum::KAYIT_BASI:
      case Durum::ALAN_BASI:
      // After a quote inside a quoted field the same step holds: a second quote doubles it (the
      // field stays quoted), the delimiter or LF closes it, anything else goes on unquoted.
      case Durum::TIRNAKTA_TIRNAK:
        if (c == TIRNAK) {
          d = Durum::TIRNAKLI;
        } else if (c == ayrac) {
          d = Durum::ALAN_BASI;
        } else if (c == '\n') {
          son(static_cast<std::int64_t>(i + 1));
          d = Durum::KAYIT_BASI;
        } else {
          d = Durum::TIRNAKSIZ;
        }
        ++i;
        break;
      case Durum::TIRNAKSIZ:
        // Only the delimiter and LF matter here.
        while (i < n && p[i] != ayrac && p[i] != '\n') ++i;
        if (i < n) {
          if (p[i] == '\n') {
            son(static_cast<std::int64_t>(i + 1));
            d = Durum::KAYIT_BASI;
          } else {
            d = Durum::ALAN_BASI;
          }
          ++i;
        }
        break;
      case Durum::TIRNAKLI: {
        const void* q = std::memchr(p + i, TIRNAK, n - i);
        if (!q) {
          i = n;
        } else {
          i = static_cast<size_t>(static_cast<const char*>(q) - p) + 1;
          d = Durum::TIRNAKTA_TIRNAK;
        }
        break;
      }
    }
  }
}

// Length up to and including the last LF (only complete lines go to the exact reader).
size_t tam_satirlar(std::string_view veri) {
  size_t k = veri.rfind('\n');
  return k == std::string_view::npos ? 0 : k + 1;
}

bool tirnak_var(std::string_view veri) { return std::memchr(veri.data(), TIRNAK, veri.size()) != nullptr; }

[[gnu::always_inline]] inline std::int64_t bayt_say(std::string_view veri, char c) {
  std::int64_t n = 0;
  kelimeler(
      veri, [&](const char* w, size_t, int) __attribute__((always_inline)) {
        n += std::popcount(siniflandir<1>(w, c, 0, 0, 0).a);
        return true;
      });
  return n;
}

}  // namespace

namespace ic {

namespace {

[[gnu::always_inline]] inline bool sag_uygun(char c, char ayrac) {
  return c == TIRNAK || c == ayrac || c == '\n' || c == '\r';
}

template <int G>
inline void tara_govde(std::string_view parca, std::int64_t konum, char ayrac, TaramaDurumu& durum, Tarama& s) {
  const char* p = parca.data();
  const size_t n = parca.size();
  if (n == 0) return;
  if (durum.bekleyen >= 0) {
    if (!sag_uygun(p[0], ayrac) && s.ilk_ihlal < 0) s.ilk_ihlal = durum.bekleyen;
    durum.bekleyen = -1;
  }
  std::uint64_t icerde = durum.icerde ? ~0ULL : 0;
  // Masks of the previous word, for the blank-line patterns that cross a word boundary.
  std::uint64_t onceki_lf = (durum.lf ? 1ULL << 63 : 0) | (durum.lf_cr ? 1ULL << 62 : 0);
  std::uint64_t onceki_cr = durum.lf_cr ? 1ULL << 63 : 0;
  // Local copies, so the loop keeps them in registers.
  Tarama t = s;
  // The word of the last record end, resolved once after the loop.
  bool son_var = false;
  size_t son_i = 0;
  std::uint64_t son_dis = 0, son_q = 0, son_ic = 0;
  std::int64_t son_tirnak = 0, son_ic_lf = 0;
  kelimeler(
      parca, [&](const char* w, size_t i, int gecerli) __attribute__((always_inline)) {
        Sinif m = sinifla<G, 3>(w, TIRNAK, '\n', '\r');
        std::uint64_t q = m.a, lf = m.b, cr = m.c;
        std::uint64_t pq = q ? onek_xor(q) ^ icerde : icerde;
        if (q) {
          // Per-quote placement: a quote that makes the parity odd opens and needs the range start,
          // the delimiter, an LF or a closing quote on its left; one that makes it even closes and
          // needs a quote, the delimiter, an LF or a CR on its right.
          std::uint64_t dm = sinifla<G, 1>(w, ayrac).a;
          std::uint64_t acan = q & pq, kapayan = q & ~pq;
          std::uint64_t sol = (dm | lf | kapayan) << 1;
          if (acan & 1) {
            bool uygun;
            if (i == 0) {
              uygun = durum.sol_uygun;
            } else {
              char c = p[i - 1];
              uygun = c == ayrac || c == '\n' || (c == TIRNAK && icerde == 0);
            }
            if (uygun) sol |= 1;
          }
          std::uint64_t sag = (q | dm | lf | cr) >> 1;
          int u = gecerli - 1;
          if ((kapayan >> u) & 1) {
            if (i + static_cast<size_t>(gecerli) < n) {
              if (sag_uygun(p[i + static_cast<size_t>(gecerli)], ayrac)) sag |= 1ULL << u;
            } else {
              durum.bekleyen = konum + static_cast<std::int64_t>(i) + u;
              sag |= 1ULL << u;
            }
          }
          std::uint64_t ihlal = (acan & ~sol) | (kapayan & ~sag);
          if (ihlal && t.ilk_ihlal < 0) t.ilk_ihlal = konum + static_cast<std::int64_t>(i) + std::countr_zero(ihlal);
        }
        icerde = static_cast<std::uint64_t>(static_cast<std::int64_t>(pq) >> 63);
        std::uint64_t dis = lf & ~pq;
        std::uint64_t ic = lf & pq;
        if (dis) {
          son_var = true;
          son_i = i;
          son_dis = dis;
          son_q = q;
          son_ic = ic;
          son_tirnak = t.tirnak;
          son_ic_lf = t.ic_lf;
          t.dis_lf += std::popcount(dis);
        }
        if (q) t.tirnak += std::popcount(q);
        if (ic) t.ic_lf += std::popcount(ic);
        if (t.ilk_bos < 0 && lf) {
          std::uint64_t lf1 = (lf << 1) | (onceki_lf >> 63);
          std::uint64_t lf2 = (lf << 2) | (onceki_lf >> 62);
          std::uint64_t cr1 = (cr << 1) | (onceki_cr >> 63);
          std::uint64_t bos = (lf & lf1) | (lf & cr1 & lf2);
          if (bos) t.ilk_bos = konum + static_cast<std::int64_t>(i) + std::countr_zero(bos);
        }
        onceki_lf = lf;
        onceki_cr = cr;
        return true;
      });
  if (son_var) {
    int b = 63 - std::countl_zero(son_dis);
    std::uint64_t once = alt_bitler(b + 1);
    t.son = konum + static_cast<std::int64_t>(son_i) + b + 1;
    t.lf_son = t.dis_lf + son_ic_lf + std::popcount(son_ic & once);
    t.tirnak_son = son_tirnak + std::popcount(son_q & once);
  }
  s = t;
  durum.icerde = icerde != 0;
  char son = p[n - 1];
  durum.sol_uygun = son == ayrac || son == '\n' || (son == TIRNAK && !durum.icerde);
  if (n >= 2) {
    durum.lf_cr = p[n - 2] == '\n' && son == '\r';
  } else {
    durum.lf_cr = durum.lf && son == '\r';
  }
  durum.lf = son == '\n';
}

#ifdef ORVANTIS_AVX2_SECIMI
__attribute__((target("avx2,popcnt,bmi,lzcnt"), flatten)) void tara_avx2(std::string_view parca, std::int64_t konum,
                                                                         char ayrac, TaramaDurumu& durum, Tarama& s) {
  tara_govde<2>(parca, konum, ayrac, durum, s);
}
#endif
#ifdef ORVANTIS_POPCNT_SECIMI
__attribute__((target("popcnt"), flatten)) void tara_popcnt(std::string_view parca, std::int64_t konum, char ayrac,
                                                            TaramaDurumu& durum, Tarama& s) {
  tara_govde<1>(parca, konum, ayrac, durum, s);
}
ORVANTIS_POPCNT std::int64_t lf_say_popcnt(std::string_view veri) { return bayt_say(veri, '\n'); }
#endif

}  // namespace

namespace {
std::atomic<int> zorlanan{-1};  // a forced Cekirdek, or -1

bool islemci_var(Cekirdek c) noexcept {
  switch (c) {
    case Cekirdek::genel:
      return true;
    case Cekirdek::popcnt:
#if defined(ORVANTIS_POPCNT_SECIMI)
      return __builtin_cpu_supports("popcnt");
#elif defined(__POPCNT__)
      return true;  // the generic kernels count with the instruction already
#else
      return false;
#endif
    case Cekirdek::avx2:
#ifdef ORVANTIS_AVX2_SECIMI
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
      return false;
#endif
  }
  return false;
}
}  // namespace

bool cekirdek_var(Cekirdek c) noexcept {
  static const bool var[3] = {islemci_var(Cekirdek::genel), islemci_var(Cekirdek::popcnt), islemci_var(Cekirdek::avx2)};
  return var[static_cast<int>(c)];
}

Cekirdek cekirdek() noexcept {
  const int z = zorlanan.load(std::memory_order_relaxed);
  if (z >= 0) return static_cast<Cekirdek>(z);
  static const Cekirdek secilen = cekirdek_var(Cekirdek::avx2)     ? Cekirdek::avx2
                                  : cekirdek_var(Cekirdek::popcnt) ? Cekirdek::popcnt
                                                                   : Cekirdek::genel;
  return secilen;
}

bool cekirdegi_zorla(std::optional<Cekirdek> c) noexcept {
  if (c && !cekirdek_var(*c)) return false;
  zorlanan.store(c ? static_cast<int>(*c) : -1, std::memory_order_relaxed);
  return true;
}

void tara(std::string_view parca, std::int64_t konum, char ayrac, TaramaDurumu& durum, Tarama& s) {
  switch (cekirdek()) {
    case Cekirdek::avx2:
#ifdef ORVANTIS_AVX2_SECIMI
      return tara_avx2(parca, konum, ayrac, durum, s);
#endif
    case Cekirdek::popcnt:
#ifdef ORVANTIS_POPCNT_SECIMI
      return tara_popcnt(parca, konum, ayrac, durum, s);
#endif
    case Cekirdek::genel:
      break;
  }
  tara_govde<1>(parca, konum, ayrac, durum, s);
}

bool rfc_karar(std::string_view veri, std::int64_t son, char ayrac, std::int64_t tirnak, std::int64_t ilk_ihlal) {
  if (tirnak == 0) return true;
  if (ilk_ihlal < 0 || ilk_ihlal >= son) return true;
  // The bulk check accepts every range the per-quote check accepts, so only a rejected range
  // with many quotes needs it.
  if (tirnak < TEK_TEK_SINIRI) return false;
  return rfc_toplu(veri, son, ayrac);
}

std::vector<std::int64_t> kesin_sonlar(std::string_view veri, char ayrac) {
  std::vector<std::int64_t> sonlar;
  kesin_oku(veri, tam_satirlar(veri), ayrac, [&](std::int64_t k) { sonlar.push_back(k); });
  return sonlar;
}

std::int64_t lf_say(std::string_view veri) {
#ifdef ORVANTIS_POPCNT_SECIMI
  if (cekirdek() != Cekirdek::genel) return lf_say_popcnt(veri);
#endif
  return bayt_say(veri, '\n');
}

std::int64_t karakter_siniri(std::string_view veri, std::int64_t n) {
  auto p = reinterpret_cast<const unsigned char*>(veri.data());
  // Find the lead byte of the last sequence within three bytes of the cut.
  for (std::int64_t j = n - 1; j >= 0 && j >= n - 3; --j) {
    unsigned char b = p[j];
    if (b < 0x80) return n;
    if (b >= 0xC0) {
      int gerek = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      // Cut before the sequence when it would continue past the cut; never down to nothing.
      if (n - j < gerek && j > 0) return j;
      return n;
    }
  }
  return n;
}

}  // namespace ic

Sinir parite(std::string_view veri) {
  ic::TaramaDurumu d;
  ic::Tarama t;
  ic::tara(veri, 0, ',', d, t);
  if (t.dis_lf == 0) return {0, 0};
  return {t.dis_lf, t.son};
}

bool rfc_tek_tek(std::string_view veri, std::int64_t son, char ayrac) {
  // A closing quote at the range end is judged as before an LF: it stays pending, never rejected.
  ic::TaramaDurumu d;
  ic::Tarama t;
  ic::tara(veri.substr(0, static_cast<size_t>(son)), 0, ayrac, d, t);
  return t.ilk_ihlal < 0 && !d.icerde;
}

bool rfc_toplu(std::string_view veri, std::int64_t son, char ayrac) {
  // Runs of quotes: an even run vanishes (doubled quotes, empty quoted fields), an odd run
  // leaves one quote between the bytes around the run. That quote opens (O) when text follows
  // it, else closes (C) when text or a CR precedes it; text on both sides of an opener rejects.
  // The remaining quotes must read O C O C ..., an even number, where unmarked quotes fit anywhere.
  const char* p = veri.data();
  size_t n = static_cast<size_t>(son);
  auto metin_mi = [&](char c) { return c != TIRNAK && c != ayrac && c != '\n' && c != '\r'; };
  std::int64_t sira = 0;
  size_t i = 0;
  while (i < n) {
    const void* q = std::memchr(p + i, TIRNAK, n - i);
    if (!q) break;
    size_t bas = static_cast<size_t>(static_cast<const char*>(q) - p);
    size_t bit = bas;
    while (bit < n && p[bit] == TIRNAK) ++bit;
    i = bit;
    if ((bit - bas) % 2 == 0) continue;
    bool sag_metin = bit < n && metin_mi(p[bit]);
    bool sol_metin = bas > 0 && (metin_mi(p[bas - 1]) || p[bas - 1] == '\r');
    if (sag_metin) {
      if (sol_metin) return false;
      if (sira % 2 == 1) return false;  // an opener at an odd index
    } else if (sol_metin) {
      if (sira % 2 == 0) return false;  // a closer at an even index
    }
    ++sira;
  }
  return sira % 2 == 0;
}

bool rfc_uygun(std::string_view veri, std::int64_t son, char ayrac) {
  std::string_view aralik = veri.substr(0, static_cast<size_t>(son));
  ic::TaramaDurumu d;
  ic::Tarama t;
  ic::tara(aralik, 0, ayrac, d, t);
  if (t.tirnak == 0 || (t.ilk_ihlal < 0 && !d.icerde)) return true;
  return t.tirnak >= TEK_TEK_SINIRI && rfc_toplu(veri, son, ayrac);
}

Sinir kesin_sinirlar(std::string_view veri, char ayrac) {
  Sinir s;
  kesin_oku(veri, tam_satirlar(veri), ayrac, [&](std::int64_t k) {
    ++s.biten;
    s.son = k;
  });
  return s;
}

Sinir sinirlar(std::string_view veri, char ayrac) {
  ic::TaramaDurumu d;
  ic::Tarama t;
  ic::tara(veri, 0, ayrac, d, t);
  if (t.dis_lf == 0) return {0, 0};
  if (ic::rfc_karar(veri, t.son, ayrac, t.tirnak_son, t.ilk_ihlal)) return {t.dis_lf, t.son};
  return kesin_sinirlar(veri, ayrac);
}

std::int64_t kalan_kayit_sayisi(std::string_view tasima, char ayrac) {
  std::int64_t sayi = 0;
  std::int64_t son = 0;
  if (tirnak_var(tasima)) {
    kesin_oku(tasima, tam_satirlar(tasima), ayrac, [&](std::int64_t k) {
      ++sayi;
      son = k;
    });
  } else {
    sayi = ic::lf_say(tasima);
    son = static_cast<std::int64_t>(tam_satirlar(tasima));
  }
  if (son < static_cast<std::int64_t>(tasima.size())) ++sayi;
  return sayi;
}

std::vector<std::string_view> kayitlara_bol(std::string_view buf, char ayrac) {
  std::vector<std::string_view> kayitlar;
  if (buf.empty()) return kayitlar;
  std::vector<std::int64_t> lfler;  // positions of the LFs that end records
  if (!tirnak_var(buf)) {
    const char* p = buf.data();
    size_t i = 0;
    while (const void* q = std::memchr(p + i, '\n', buf.size() - i)) {
      size_t k = static_cast<size_t>(static_cast<const char*>(q) - p);
      kayitlar.push_back(buf.substr(i, k - i));
      i = k + 1;
    }
    if (i < buf.size()) kayitlar.push_back(buf.substr(i));
    return kayitlar;
  }
  if (rfc_uygun(buf, static_cast<std::int64_t>(buf.size()), ayrac)) {
    dis_lf_konumlari(buf, lfler);
  } else {
    kesin_oku(buf, tam_satirlar(buf), ayrac, [&](std::int64_t k) { lfler.push_back(k - 1); });
  }
  kayitlar.reserve(lfler.size() + 1);
  size_t a = 0;
  for (std::int64_t k : lfler) {
    kayitlar.push_back(buf.substr(a, static_cast<size_t>(k) - a));
    a = static_cast<size_t>(k) + 1;
  }
  if (a < buf.size()) kayitlar.push_back(buf.substr(a));
  return kayitlar;
}

}  // namespace orvantis::dizin
