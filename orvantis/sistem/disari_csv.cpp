// CSV output: encodings with the counting replacement, text forms of values, the writer's three
// modes and the CSV export job.
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"

namespace fs = std::filesystem;

namespace orvantis::disari {

namespace {

// ---------------------------------------------------------------------------------------------
// Code pages. Decoding and encoding come from the index's own decode tables (never a library's
// best-fit mapping); the byte of a character is found through a reverse table built once.

constexpr std::uint64_t YUKSEK = 0x8080808080808080ULL;

// One code page's tables: UTF-8 of every byte, and the byte of every BMP character (0: none).
struct KodSayfasi {
  std::array<std::array<char, 4>, 256> utf8{};  // [0] = length
  std::vector<unsigned char> bayt = std::vector<unsigned char>(65536, 0);
};

const KodSayfasi& kod_sayfasi(int no) {
  static std::mutex kilit;
  static std::array<std::unique_ptr<KodSayfasi>, 9> sayfalar;
  if (no < 1250 || no > 1258) throw std::invalid_argument("bilinmeyen kodlama");
  std::lock_guard<std::mutex> k(kilit);
  auto& s = sayfalar[static_cast<std::size_t>(no - 1250)];
  if (!s) {
    auto yeni = std::make_unique<KodSayfasi>();
    const auto& tablo = dizin::kod_sayfasi_tablosu(no);
    for (int b = 0; b < 256; ++b) {
      char32_t c = tablo[static_cast<std::size_t>(b)];
      std::string u;
      if (c < 0x80) {
        u += static_cast<char>(c);
      } else if (c < 0x800) {
        u += static_cast<char>(0xC0 | (c >> 6));
        u += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        u += static_cast<char>(0xE0 | (c >> 12));
        u += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u += static_cast<char>(0x80 | (c & 0x3F));
      }
      auto& h = yeni->utf8[static_cast<std::size_t>(b)];
      h[0] = static_cast<char>(u.size());
      std::memcpy(h.data() + 1, u.data(), u.size());
      if (b >= 0x80 && c != 0xFFFD && c < 0x10000) yeni->bayt[c] = static_cast<unsigned char>(b);
    }
    s = std::move(yeni);
  }
  return *s;
}

// Decodes code-page bytes into UTF-8, each undefined byte becoming U+FFFD.
void sayfadan_coz(std::string_view bayt, const KodSayfasi& ks, std::string& o) {
  const std::size_t eski = o.size();
  o.resize(eski + 3 * bayt.size());
  char* w = o.data() + eski;
  const char* p = bayt.data();
  const char* e = p + bayt.size();
  while (p < e) {
    while (e - p >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      if (x & YUKSEK) break;
      std::memcpy(w, p, 8);
      p += 8;
      w += 8;
    }
    if (p == e) break;
    const auto& h = ks.utf8[static_cast<unsigned char>(*p++)];
    std::memcpy(w, h.data() + 1, 3);
    w += h[0];
  }
  o.resize(static_cast<std::size_t>(w - o.data()));
}

// Next code point of UTF-8 under RFC 3629. Returns the sequence length, or minus the length of
// the maximal ill-formed subpart.
int utf8_sonraki(const unsigned char* p, const unsigned char* e, char32_t& c) {
  unsigned char b = p[0];
  if (b < 0x80) {
    c = b;
    return 1;
  }
  int n;
  unsigned char alt = 0x80, ust = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    c = b & 0x0F;
    if (b == 0xE0) alt = 0xA0;
    if (b == 0xED) ust = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    c = b & 0x07;
    if (b == 0xF0) alt = 0x90;
    if (b == 0xF4) ust = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < n; ++k) {
    if (p + k >= e) return -k;
    unsigned char d = p[k];
    if (k == 1 ? (d < alt || d > ust) : (d < 0x80 || d > 0xBF)) return -k;
    c = (c << 6) | (d & 0x3F);
  }
  return n;
}

// The encoding kernel: UTF-8 in [p, e) into code-page bytes at `w`, which has room for e - p
// bytes (never more are written). A character without a byte becomes "?" and adds one to `sayi`;
// an ill-formed subpart does the same, or, with `kati`, stops the kernel, which then returns null.
char* sayfaya_kodla(const unsigned char* p, const unsigned char* e, const KodSayfasi& ks, char* w, std::int64_t& sayi,
                    bool kati) {
  while (p < e) {
    while (e - p >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      if (x & YUKSEK) break;
      std::memcpy(w, p, 8);
      p += 8;
      w += 8;
    }
    if (p == e) break;
    if (*p < 0x80) {
      *w++ = static_cast<char>(*p++);
      continue;
    }
    char32_t c;
    int u;
    if (*p >= 0xC2 && *p <= 0xDF && e - p >= 2 && (p[1] & 0xC0) == 0x80) {
      c = (static_cast<char32_t>(*p & 0x1F) << 6) | (p[1] & 0x3F);
      u = 2;
    } else {
      u = utf8_sonraki(p, e, c);
    }
    if (u < 0) {
      if (kati) return nullptr;
      *w++ = '?';
      ++sayi;
      p += -u;
      continue;
    }
    const unsigned char b = c < 0x10000 ? ks.bayt[c] : 0;
    if (b) {
      *w++ = static_cast<char>(b);
    } else {
      *w++ = '?';
      ++sayi;
    }
    p += u;
  }
  return w;
}

// Appends the encoding of `utf8` to `o`, without replacement of ill-formed input when `kati`
// (then false, `o` unchanged).
bool sayfaya_kodla(std::string_view utf8, const KodSayfasi& ks, std::string& o, std::int64_t& sayi, bool kati) {
  const std::size_t eski = o.size();
  o.resize(eski + utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::int64_t n = 0;
  char* w = sayfaya_kodla(p, p + utf8.size(), ks, o.data() + eski, n, kati);
  if (!w) {
    o.resize(eski);
    return false;
  }
  o.resize(static_cast<std::size_t>(w - o.data()));
  sayi += n;
  return true;
}

bool utf8_mi(std::string_view kodlama) { return kodlama == "utf-8" || kodlama == "utf-8-sig"; }

int sayfa_no(std::string_view kodlama) {
  auto no = dizin::kod_sayfasi_no(kodlama);
  if (!no) throw std::invalid_argument("bilinmeyen kodlama");
  return *no;
}

void iki_basamak(int v, std::string& o) {
  o += static_cast<char>('0' + (v / 10) % 10);
  o += static_cast<char>('0' + v % 10);
}

void tamsayi_ekle(std::int64_t v, std::string& o) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  o.append(b, r.ptr);
}

}  // namespace

void kodla_say(std::string_view utf8, const std::string& kodlama, std::string& cikti) {
  if (utf8_mi(kodlama)) {
    cikti.append(utf8);
    return;
  }
  std::int64_t sayi = 0;
  sayfaya_kodla(utf8, kod_sayfasi(sayfa_no(kodlama)), cikti, sayi, false);
  sayaca_ekle(sayi);
}

// ---------------------------------------------------------------------------------------------
// Text forms of values

std::string kesirli(double v) { return xlsx::kesirli_metin(v); }

void deger_metni(const Deger& deger, std::string& o) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
        } else if constexpr (std::is_same_v<T, std::string>) {
          o += v;
        } else if constexpr (std::is_same_v<T, bool>) {
          o += v ? "True" : "False";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          tamsayi_ekle(v, o);
        } else if constexpr (std::is_same_v<T, double>) {
          o += kesirli(v);
        } else if constexpr (std::is_same_v<T, xlsx::TarihSaat>) {
          std::int64_t yil = v.yil;
          if (yil < 0) {
            o += '-';
            yil = -yil;
          }
          for (std::int64_t b = 1000; b > 1 && yil < b; b /= 10) o += '0';
          tamsayi_ekle(yil, o);
          o += '-';
          iki_basamak(v.ay, o);
          o += '-';
          iki_basamak(v.gun, o);
          if (v.saatli) {
            o += ' ';
            iki_basamak(v.saat, o);
            o += ':';
            iki_basamak(v.dakika, o);
            o += ':';
            iki_basamak(v.saniye, o);
            if (v.mikro) {
              o += '.';
              char b[8];
              int m = v.mikro;
              for (int k = 5; k >= 0; --k) {
                b[k] = static_cast<char>('0' + m % 10);
                m /= 10;
              }
              o.append(b, 6);
            }
            if (v.dilim_dakika) {
              int d = *v.dilim_dakika;
              o += d < 0 ? '-' : '+';
              if (d < 0) d = -d;
              iki_basamak(d / 60, o);
              o += ':';
              iki_basamak(d % 60, o);
            }
          }
        } else {
          o += v.metin;  // Ondalik, BuyukTamsayi, DigerDeger: their exact text
        }
      },
      deger);
}

std::string deger_metni(const Deger& deger) {
  std::string o;
  deger_metni(deger, o);
  return o;
}

// ---------------------------------------------------------------------------------------------
// Write modes

std::string yazim_kipi(const dizin::Dizin& d, const CsvBicimi& bicim) {
  if (bicim.satir_sonu) return "coz";
  if (bicim.ayrac != std::string(1, d.ayrac())) return "coz";
  std::string hedef = utf8_mi(bicim.kodlama) ? "utf-8" : bicim.kodlama;
  if (hedef != d.kodlama()) return "kod";
  if (d.kodlama() == "utf-8" && d.utf8_gecersiz()) return "kod";
  return "ham";
}

std::string kip(Kaynak& kaynak, const CsvBicimi& bicim) {
  KayitKaynagi* kk = kaynak.kayit_kaynagi();
  return kk ? yazim_kipi(*kk->d, bicim) : "coz";
}

// ---------------------------------------------------------------------------------------------
// Writer

CsvYazici::CsvYazici(CikisDosyasi& f, const CsvBicimi& bicim, bool bom)
    : f_(f),
      kodlama_(utf8_mi(bicim.kodlama) ? "utf-8" : bicim.kodlama),
      ayrac_(bicim.ayrac),
      satir_sonu_(bicim.satir_sonu.value_or("\r\n")) {
  if (kodlama_ != "utf-8") kod_sayfasi(sayfa_no(kodlama_));  // an unknown name fails here
  if (ayrac_.empty()) throw std::invalid_argument("bos ayrac");
  if (bom && bicim.kodlama == "utf-8-sig") f_.yaz("\xEF\xBB\xBF");
}

void CsvYazici::yaz_kodlu(std::string_view utf8) {
  if (kodlama_ == "utf-8") {
    f_.yaz(utf8);
    return;
  }
  cikti_.clear();
  kodla_say(utf8, kodlama_, cikti_);
  f_.yaz(cikti_);
}

void CsvYazici::ham(const KayitPartisi& kayitlar) { ham_yaz(kayitlar); }

void CsvYazici::kod(const KayitPartisi& kayitlar, const std::string& kaynak_kodlama) {
  kod_yaz(kayitlar, kaynak_kodlama);
}

template <class Kayitlar>
void CsvYazici::ham_yaz(const Kayitlar& kayitlar) {
  cikti_.clear();
  for (const auto& k : kayitlar) {
    cikti_ += k;
    cikti_ += '\n';
  }
  f_.yaz(cikti_);
}

template <class Kayitlar>
void CsvYazici::kod_yaz(const Kayitlar& kayitlar, const std::string& kaynak_kodlama) {
  std::size_t toplam = 0;
  for (const auto& k : kayitlar) toplam += k.size() + 1;
  if (!utf8_mi(kaynak_kodlama)) {
    const KodSayfasi& kaynak = kod_sayfasi(sayfa_no(kaynak_kodlama));
    std::string& metin = kodlama_ == "utf-8" ? cikti_ : ara_;
    metin.clear();
    metin.reserve(toplam * 3);
    for (const auto& k : kayitlar) {
      sayfadan_coz(k, kaynak, metin);
      metin += '\n';
    }
    yaz_kodlu(metin);
    return;
  }
  // A valid UTF-8 batch is its own text; otherwise each record is decoded as the table shows it.
  if (kodlama_ == "utf-8") {
    tampon_.clear();
    tampon_.reserve(toplam);
    for (const auto& k : kayitlar) {
      tampon_ += k;
      tampon_ += '\n';
    }
    if (dizin::utf8_gecerli(tampon_)) {
      f_.yaz(tampon_);
      return;
    }
  } else {
    const KodSayfasi& hedef = kod_sayfasi(sayfa_no(kodlama_));
    cikti_.resize(toplam);
    char* w = cikti_.data();
    std::int64_t sayi = 0;
    for (const auto& k : kayitlar) {
      const auto* p = reinterpret_cast<const unsigned char*>(k.data());
      w = sayfaya_kodla(p, p + k.size(), hedef, w, sayi, true);
      if (!w) break;
      *w++ = '\n';
    }
    if (w) {
      cikti_.resize(static_cast<std::size_t>(w - cikti_.data()));
      sayaca_ekle(sayi);
      f_.yaz(cikti_);
      return;
    }
  }
  ara_.clear();
  for (const auto& k : kayitlar) {
    ara_ += dizin::kayit_metni(k, "utf-8");
    ara_ += '\n';
  }
  yaz_kodlu(ara_);
}

namespace {
constexpr std::uint64_t BIRLER = 0x0101010101010101ULL;
// True when one of the eight bytes of `x` equals the byte repeated in `desen`.
inline bool bayt_var(std::uint64_t x, std::uint64_t desen) {
  const std::uint64_t v = x ^ desen;
  return ((v - BIRLER) & ~v & YUKSEK) != 0;
}
}  // namespace

void CsvYazici::alan(std::string_view metin) {
  bool tirnak = false;
  if (ayrac_.size() == 1) {
    const char a = ayrac_[0];
    const std::uint64_t da = BIRLER * static_cast<unsigned char>(a), dt = BIRLER * '"', dr = BIRLER * '\r',
                        dn = BIRLER * '\n';
    std::size_t i = 0;
    for (; i + 8 <= metin.size() && !tirnak; i += 8) {
      std::uint64_t x;
      std::memcpy(&x, metin.data() + i, 8);
      tirnak = bayt_var(x, da) || bayt_var(x, dt) || bayt_var(x, dr) || bayt_var(x, dn);
    }
    for (; i < metin.size() && !tirnak; ++i) {
      const char c = metin[i];
      tirnak = c == a || c == '"' || c == '\r' || c == '\n';
    }
  } else {
    tirnak = metin.find_first_of("\"\r\n") != std::string_view::npos || metin.find(ayrac_) != std::string_view::npos;
  }
  if (!tirnak) {
    tampon_ += metin;
    return;
  }
  tampon_ += '"';
  for (char c : metin) {
    if (c == '"') tampon_ += '"';
    tampon_ += c;
  }
  tampon_ += '"';
}

template <class Satirlar>
void CsvYazici::satirlari_yaz(const Satirlar& satirlar) {
  tampon_.clear();
  std::string deger;
  for (const auto& satir : satirlar) {
    std::size_t bas = tampon_.size();
    bool ilk = true;
    for (const auto& a : satir) {
      if (!ilk) tampon_ += ayrac_;
      ilk = false;
      if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>) {
        alan(a);
      } else if (const auto* s = std::get_if<std::string>(&a)) {
        alan(*s);
      } else {
        deger.clear();
        deger_metni(a, deger);
        alan(deger);
      }
    }
    // One empty field would read back as a blank line: it is written as two quotes.
    if (satir.size() == 1 && tampon_.size() == bas) tampon_ += "\"\"";
    tampon_ += satir_sonu_;
  }
  yaz_kodlu(tampon_);
}

void CsvYazici::satirlar(const SatirPartisi& satirlar) { satirlari_yaz(satirlar); }
void CsvYazici::satirlar(const std::vector<std::vector<std::string>>& satirlar) { satirlari_yaz(satirlar); }

template <class Kayitlar>
void CsvYazici::kayitlari_yaz(const dizin::Dizin& d, const Kayitlar& kayitlar, const std::string& kip) {
  if (kip == "ham") {
    ham_yaz(kayitlar);
  } else if (kip == "kod") {
    kod_yaz(kayitlar, d.kodlama());
  } else {
    satirlari_yaz(dizin::coz(kayitlar, d.kodlama(), d.ayrac()));
  }
}

void CsvYazici::kayitlar(const dizin::Dizin& d, const KayitPartisi& kayitlar, const std::string& kip) {
  kayitlari_yaz(d, kayitlar, kip);
}

void CsvYazici::kayitlar(const dizin::Dizin& d, const std::vector<std::string_view>& kayitlar, const std::string& kip) {
  kayitlari_yaz(d, kayitlar, kip);
}

void CsvYazici::kayitlar(const dizin::Dizin& d, const HamParti& parti, const std::string& kip) {
  if (!parti.bitisik_mi) {
    kayitlari_yaz(d, parti.dilim.kayitlar, kip);
    return;
  }
  // Bytes only come for a byte copy; any other mode needs the records one by one.
  if (kip != "ham") throw std::logic_error("bitisik parti yalniz ham kipte yazilir");
  f_.yaz(parti.bitisik);
}

void CsvYazici::aralik(const dizin::Dizin& d, std::int64_t bas, std::int64_t son, const std::string& kip,
                       HamParti& parti, std::int64_t& yazilan, std::int64_t toplam, const Iptal& iptal,
                       const Ilerleme& ilerleme) {
  const bool bitisik = kip == "ham";
  for (std::int64_t k = bas; k < son; k += PARTI) {
    adim(iptal, {}, yazilan, toplam);
    const std::int64_t n = std::min<std::int64_t>(PARTI, son - k);
    parti.dilim.temizle();
    parti.bitisik.clear();
    parti.bitisik_mi = bitisik;
    parti.sayi = bitisik ? d.ham_baytlar(k, n, parti.bitisik) : d.kayitlar(k, n, parti.dilim);
    kayitlar(d, parti, kip);
    yazilan += parti.sayi;
    adim({}, ilerleme, yazilan, toplam);
  }
}

// ---------------------------------------------------------------------------------------------
// CSV export

Sonuc csv_aktar(Kaynak& kaynak, const std::string& hedef, const CsvBicimi& bicim,
                const std::vector<std::string>& korunanlar, const Ilerleme& ilerleme, const Iptal& iptal) {
  hedef_denetle({hedef}, kaynak_korunanlari(kaynak, korunanlar));
  auto gereken = static_cast<std::int64_t>(static_cast<double>(kaynak.tahmini_boyut()) * 1.2);
  fs::path klasor = yol_yap(hedef).parent_path();
  yer_denetle(klasor.empty() ? fs::path(".") : klasor, gereken);
  const std::string yazim = kip(kaynak, bicim);
  sayaci_sifirla();

  // Declared in this order so that an error closes the sequence and the file before the
  // temporary file is deleted.
  GeciciDosyalar gecici;
  std::int64_t yazilan = 0;
  CikisDosyasi f(yol_yap(gecici.yol(hedef)));
  CsvYazici yazici(f, bicim);
  if (KayitKaynagi* kk = kaynak.kayit_kaynagi()) {
    // Records are written by the record path in every mode; in "coz" it decodes them exactly as
    // the decoded batches of the source would.
    const dizin::Dizin& d = *kk->d;
    if (kk->baslik_kaydi) {
      auto baslik = d.kayitlar(*kk->baslik_kaydi, 1);
      if (!baslik.empty()) yazici.kayitlar(d, baslik, yazim);
    }
    auto partiler = kk->dilim_partiler(yazim == "ham");
    while (partiler) {
      const HamParti* parti = partiler();
      if (!parti) break;
      adim(iptal, {}, yazilan, kaynak.toplam);
      yazici.kayitlar(d, *parti, yazim);
      yazilan += parti->sayi;
      adim({}, ilerleme, yazilan, kaynak.toplam);
    }
  } else {
    if (auto baslik = kaynak.basliklar()) yazici.satirlar(std::vector<std::vector<std::string>>{*baslik});
    auto partiler = kaynak.partiler();
    while (partiler) {
      auto parti = partiler();
      if (!parti) break;
      adim(iptal, {}, yazilan, kaynak.toplam);
      yazici.satirlar(*parti);
      yazilan += static_cast<std::int64_t>(parti->size());
      adim({}, ilerleme, yazilan, kaynak.toplam);
    }
  }
  f.kapat();
  Sonuc sonuc;
  sonuc.dosyalar = gecici.tamamla();
  sonuc.kayit = yazilan;
  sonuc.degistirilen_karakter = sayac();
  sonuc.ham = yazim == "ham";
  return sonuc;
}

}  // namespace orvantis::disari
