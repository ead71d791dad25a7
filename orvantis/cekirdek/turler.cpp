#include "orvantis/cekirdek/turler.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "orvantis/cekirdek/utf8.h"

namespace orvantis::turler {

namespace {

constexpr char32_t GECERSIZ = 0xFFFFFFFF;

// One code point of UTF-8 text at `i`; `uz` receives its length in bytes. A malformed byte
// decodes to GECERSIZ with length 1, which nothing here accepts.
char32_t kod_noktasi(std::string_view s, std::size_t i, std::size_t& uz) noexcept {
  char32_t c;
  if (utf8::oku(s, i, c, uz)) return c;
  uz = 1;
  return GECERSIZ;
}

// Decimal value of a Unicode decimal digit (general category Nd), or -1.
int rakam_degeri(char32_t c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c < 0x80 || c == GECERSIZ) return -1;
  const auto u = static_cast<UChar32>(c);
  if (!u_isdigit(u)) return -1;
  return u_charDigitValue(u);
}

// Digits collected as ASCII for std::from_chars; only an absurdly long number spills to the heap.
class Tampon {
 public:
  void ekle(char c) {
    if (!tasti_ && n_ < sizeof yerel_) {
      yerel_[n_++] = c;
      return;
    }
    if (!tasti_) {
      tasan_.assign(yerel_, n_);
      tasti_ = true;
    }
    tasan_.push_back(c);
  }
  const char* bas() const { return tasti_ ? tasan_.data() : yerel_; }
  const char* son() const { return tasti_ ? tasan_.data() + tasan_.size() : yerel_ + n_; }

 private:
  char yerel_[256];
  std::size_t n_ = 0;
  bool tasti_ = false;
  std::string tasan_;
};

// Reads the longest run of digits at `i` (advancing it); returns how many. Their decimal value,
// capped so that it cannot overflow, goes to `deger`; the ASCII digits to `tampon` when given.
int rakamlar(std::string_view s, std::size_t& i, std::int64_t* deger, Tampon* tampon) {
  int adet = 0;
  std::int64_t v = 0;
  while (i < s.size()) {
    std::size_t uz = 1;
    const auto b = static_cast<unsigned char>(s[i]);
    // An ASCII byte is its own code point: only the others are decoded and looked up.
    const int r = b < 0x80 ? (b >= '0' && b <= '9' ? b - '0' : -1) : rakam_degeri(kod_noktasi(s, i, uz));
    if (r < 0) break;
    i += uz;
    ++adet;
    if (v < 100000000000LL) v = v * 10 + r;
    if (tampon) tampon->ekle(static_cast<char>('0' + r));
  }
  if (deger) *deger = v;
  return adet;
}

bool karakter_mi(std::string_view s, std::size_t i, char c) { return i < s.size() && s[i] == c; }

// Full match of an already trimmed value against "[+-]?(?:\d{1,3}(?:G\d{3})+|\d+)(?:D\d+)?".
// With a buffer, the value is written there as "digits[.digits]" (sign left out).
bool sayi_bicimi(std::string_view s, char grup, char ondalik, bool* eksi, Tampon* tampon) {
  std::size_t i = 0;
  bool negatif = false;
  if (karakter_mi(s, 0, '+') || karakter_mi(s, 0, '-')) {
    negatif = s[0] == '-';
    i = 1;
  }
  const int ilk = rakamlar(s, i, nullptr, tampon);
  if (ilk == 0) return false;
  if (karakter_mi(s, i, grup)) {
    if (ilk > 3) return false;
    do {
      ++i;
      if (rakamlar(s, i, nullptr, tampon) != 3) return false;
    } while (karakter_mi(s, i, grup));
  }
  if (karakter_mi(s, i, ondalik)) {
    ++i;
    if (tampon) tampon->ekle('.');
    if (rakamlar(s, i, nullptr, tampon) == 0) return false;
  }
  if (i != s.size()) return false;
  if (eksi) *eksi = negatif;
  return true;
}

bool sayi_uyar(std::string_view v, Tur tur) {
  return tur == Tur::sayi_tr ? sayi_bicimi(v, '.', ',', nullptr, nullptr) : sayi_bicimi(v, ',', '.', nullptr, nullptr);
}

bool artik_yil(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int ay_uzunlugu(int y, int a) {
  static constexpr int gunler[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return a == 2 && artik_yil(y) ? 29 : gunler[a - 1];
}

// Reads a run of digits whose count lies in [en_az, en_cok].
bool alan(std::string_view s, std::size_t& i, int en_az, int en_cok, int& deger) {
  std::int64_t v;
  const int n = rakamlar(s, i, &v, nullptr);
  if (n < en_az || n > en_cok) return false;
  deger = static_cast<int>(v);
  return true;
}

bool ayrac(std::string_view s, std::size_t& i, char c) {
  if (!karakter_mi(s, i, c)) return false;
  ++i;
  return true;
}

// "(\d{1,2})\.(\d{1,2})\.(\d{4})(?: (\d{1,2}):(\d{2})(?::(\d{2}))?)?"
bool tarih_tr_bicimi(std::string_view s, Tarih& t) {
  std::size_t i = 0;
  if (!alan(s, i, 1, 2, t.gun) || !ayrac(s, i, '.') || !alan(s, i, 1, 2, t.ay) || !ayrac(s, i, '.') ||
      !alan(s, i, 4, 4, t.yil))
    return false;
  if (i == s.size()) return true;
  if (!ayrac(s, i, ' ') || !alan(s, i, 1, 2, t.saat) || !ayrac(s, i, ':') || !alan(s, i, 2, 2, t.dakika)) return false;
  if (i == s.size()) return true;
  return ayrac(s, i, ':') && alan(s, i, 2, 2, t.saniye) && i == s.size();
}

// "(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?"
bool tarih_iso_bicimi(std::string_view s, Tarih& t) {
  std::size_t i = 0;
  if (!alan(s, i, 4, 4, t.yil) || !ayrac(s, i, '-') || !alan(s, i, 2, 2, t.ay) || !ayrac(s, i, '-') ||
      !alan(s, i, 2, 2, t.gun))
    return false;
  if (i == s.size()) return true;
  if (!(ayrac(s, i, ' ') || ayrac(s, i, 'T'))) return false;
  if (!alan(s, i, 2, 2, t.saat) || !ayrac(s, i, ':') || !alan(s, i, 2, 2, t.dakika)) return false;
  if (i == s.size()) return true;
  if (!ayrac(s, i, ':') || !alan(s, i, 2, 2, t.saniye)) return false;
  if (i == s.size()) return true;
  int kesir;
  return ayrac(s, i, '.') && alan(s, i, 1, std::numeric_limits<int>::max(), kesir) && i == s.size();
}

bool gecerli_tarih(const Tarih& t) {
  return t.yil >= 1 && t.yil <= 9999 && t.ay >= 1 && t.ay <= 12 && t.gun >= 1 && t.gun <= ay_uzunlugu(t.yil, t.ay) &&
         t.saat >= 0 && t.saat <= 23 && t.dakika >= 0 && t.dakika <= 59 && t.saniye >= 0 && t.saniye <= 59;
}

// The 95 % test with early stop: false as soon as too many values have failed to reach
// count * 20 >= n * 19.
template <class Uyar>
bool yeterli(const std::vector<std::string_view>& dolu, Uyar uyar) {
  const std::int64_t n = static_cast<std::int64_t>(dolu.size());
  std::int64_t ulasilabilir = n;
  for (std::string_view v : dolu) {
    if (!uyar(v)) {
      --ulasilabilir;
      if (ulasilabilir * 20 < n * 19) return false;
    }
  }
  return true;
}

Tur tur_bul(const std::vector<std::string_view>& dolu) {
  if (dolu.empty()) return Tur::metin;
  const auto tr = [](std::string_view v) { return sayi_uyar(v, Tur::sayi_tr); };
  const auto en = [](std::string_view v) { return sayi_uyar(v, Tur::sayi_en); };
  const bool tr_yeter = yeterli(dolu, tr);
  const bool en_yeter = yeterli(dolu, en);
  if (tr_yeter || en_yeter) {
    std::int64_t yalniz_tr = 0;
    std::int64_t yalniz_en = 0;
    for (std::string_view v : dolu) {
      const bool t = tr(v);
      const bool e = en(v);
      if (t && !e) ++yalniz_tr;
      if (e && !t) ++yalniz_en;
    }
    return tr_yeter && yalniz_tr >= yalniz_en ? Tur::sayi_tr : Tur::sayi_en;
  }
  for (const Tur tur : TARIH_TURLERI) {
    if (yeterli(dolu, [tur](std::string_view v) { return tarih(v, tur).has_value(); })) return tur;
  }
  return Tur::metin;
}

void dolu_ekle(std::vector<std::string_view>& dolu, std::string_view v) {
  v = kirp(v);
  if (!v.empty()) dolu.push_back(v);
}

}  // namespace

bool bosluk_mu(char32_t c) noexcept {
  if (c <= 0x20) return (c >= 0x09 && c <= 0x0D) || c >= 0x1C;
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view kirp(std::string_view metin) noexcept {
  std::size_t bas = 0;
  while (bas < metin.size()) {
    std::size_t uz;
    const char32_t c = kod_noktasi(metin, bas, uz);
    if (c == GECERSIZ || !bosluk_mu(c)) break;
    bas += uz;
  }
  std::size_t son = metin.size();
  while (son > bas) {
    // Step back over at most three continuation bytes to the start of the last character.
    std::size_t k = son - 1;
    while (k > bas && son - k < 4 && (static_cast<unsigned char>(metin[k]) & 0xC0) == 0x80) --k;
    std::size_t uz;
    const char32_t c = kod_noktasi(metin, k, uz);
    if (c == GECERSIZ || k + uz != son || !bosluk_mu(c)) break;
    son = k;
  }
  return metin.substr(bas, son - bas);
}

std::optional<double> sayi(std::string_view deger, Tur tur) noexcept {
  if (!sayi_turu_mu(tur)) return std::nullopt;
  const std::string_view v = kirp(deger);
  try {
    Tampon tampon;
    bool eksi = false;
    const bool tamam =
        tur == Tur::sayi_tr ? sayi_bicimi(v, '.', ',', &eksi, &tampon) : sayi_bicimi(v, ',', '.', &eksi, &tampon);
    if (!tamam) return std::nullopt;
    double d = 0;
    const auto [son, hata] = std::from_chars(tampon.bas(), tampon.son(), d, std::chars_format::fixed);
    (void)son;
    if (hata == std::errc::result_out_of_range) {
      // No exponent is allowed, so the value is out of range upwards exactly when its integer
      // part holds a significant digit; otherwise it is below the smallest magnitude.
      const char* p = tampon.bas();
      while (p != tampon.son() && *p == '0') ++p;
      d = (p != tampon.son() && *p != '.') ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (hata != std::errc()) {
      return std::nullopt;
    }
    return eksi ? -d : d;
  } catch (...) {
    // Only the heap spill of a number thousands of digits long can throw (out of memory).
    return std::nullopt;
  }
}

std::optional<Tarih> tarih(std::string_view deger, Tur tur) noexcept {
  const std::string_view v = kirp(deger);
  Tarih t{0, 0, 0, 0, 0, 0};
  bool tamam;
  if (tur == Tur::tarih_tr) {
    tamam = tarih_tr_bicimi(v, t);
  } else if (tur == Tur::tarih_iso) {
    tamam = tarih_iso_bicimi(v, t);
  } else {
    return std::nullopt;
  }
  if (!tamam || !gecerli_tarih(t)) return std::nullopt;
  return t;
}

Tur sutun_turu(std::span<const std::optional<std::string_view>> degerler) {
  std::vector<std::string_view> dolu;
  dolu.reserve(degerler.size());
  for (const auto& d : degerler)
    if (d) dolu_ekle(dolu, *d);
  return tur_bul(dolu);
}

Tur sutun_turu(std::span<const std::optional<std::string>> degerler) {
  std::vector<std::string_view> dolu;
  dolu.reserve(degerler.size());
  for (const auto& d : degerler)
    if (d) dolu_ekle(dolu, *d);
  return tur_bul(dolu);
}

Tur sutun_turu(std::span<const std::string> degerler) {
  std::vector<std::string_view> dolu;
  dolu.reserve(degerler.size());
  for (const auto& d : degerler) dolu_ekle(dolu, d);
  return tur_bul(dolu);
}

}  // namespace orvantis::turler
