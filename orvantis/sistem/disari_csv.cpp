// CSV output: encodings with the counting replacement, text forms of values, the writer's three
// modes and the CSV export job.
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;

namespace orvantis::disari {

namespace {

// ---------------------------------------------------------------------------------------------
// Code pages: decoding and encoding come from the index's own tables (never a library's
// best-fit mapping).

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
  dizin::kod_sayfasina_ekle(utf8, sayfa_no(kodlama), cikti, sayi);
  sayaca_ekle(sayi);
}

// ---------------------------------------------------------------------------------------------
// Text forms of values

std::string kesirli(double v) { return metin_bicimi::kesirli(v); }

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

YazimKipi yazim_kipi(const dizin::Dizin& d, const CsvBicimi& bicim) {
  if (bicim.satir_sonu) return YazimKipi::coz;
  if (bicim.ayrac != std::string(1, d.ayrac())) return YazimKipi::coz;
  std::string hedef = utf8_mi(bicim.kodlama) ? "utf-8" : bicim.kodlama;
  if (hedef != d.kodlama()) return YazimKipi::kod;
  if (d.kodlama() == "utf-8" && d.utf8_gecersiz()) return YazimKipi::kod;
  return YazimKipi::ham;
}

// ---------------------------------------------------------------------------------------------
// Writer

CsvYazici::CsvYazici(CikisDosyasi& f, const CsvBicimi& bicim, bool bom)
    : f_(f),
      kodlama_(utf8_mi(bicim.kodlama) ? "utf-8" : bicim.kodlama),
      ayrac_(bicim.ayrac),
      satir_sonu_(bicim.satir_sonu.value_or("\r\n")) {
  if (kodlama_ != "utf-8") sayfa_no(kodlama_);  // an unknown name fails here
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
  f_.kayitlari_yaz(kayitlar);
}

template <class Kayitlar>
void CsvYazici::kod_yaz(const Kayitlar& kayitlar, const std::string& kaynak_kodlama) {
  std::size_t toplam = 0;
  for (const auto& k : kayitlar) toplam += k.size() + 1;
  if (!utf8_mi(kaynak_kodlama)) {
    const int kaynak = sayfa_no(kaynak_kodlama);
    std::string& metin = kodlama_ == "utf-8" ? cikti_ : ara_;
    metin.clear();
    metin.reserve(toplam * 3);
    for (const auto& k : kayitlar) {
      dizin::kod_sayfasindan_ekle(k, kaynak, metin);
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
    const int hedef = sayfa_no(kodlama_);
    cikti_.clear();
    cikti_.reserve(toplam);
    std::int64_t sayi = 0;
    bool gecerli = true;
    for (const auto& k : kayitlar) {
      if (!dizin::kod_sayfasina_ekle(k, hedef, cikti_, sayi, true)) {
        gecerli = false;
        break;
      }
      cikti_ += '\n';
    }
    if (gecerli) {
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
constexpr std::uint64_t YUKSEK = 0x8080808080808080ULL;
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

void CsvYazici::bekleyeni_kopyala(std::int64_t son) {
  const dizin::Dizin& d = *bekleyen_.d;
  const std::int64_t n = son - bekleyen_.bas;
  parcalar_.clear();
  eklenen_.clear();
  // The index holds these records, so only a file that shrank gives fewer or a shorter copy.
  if (d.ham_parcalar(bekleyen_.bas, n, parcalar_, eklenen_) != n) kaynak_degisti(d);
  std::size_t metin = 0;
  for (const dizin::HamParca& parca : parcalar_) {
    if (parca.ofset < 0) {
      f_.yaz(std::string_view(eklenen_).substr(metin, static_cast<std::size_t>(parca.boy)));
      metin += static_cast<std::size_t>(parca.boy);
    } else if (f_.kopyala(*bekleyen_.dosya, parca.ofset, parca.boy) != parca.boy) {
      kaynak_degisti(d);
    }
  }
  bekleyen_.bas = son;
  if (son == bekleyen_.son) bekleyen_ = {};
}

void CsvYazici::bitir() {
  if (bekleyen_.d) bekleyeni_kopyala(bekleyen_.son);
}

void CsvYazici::aralik(const Parti& p) {
  if (bekleyen_.d != p.dizin || bekleyen_.son != p.ilk_kayit) {
    bitir();
    bekleyen_ = {p.dizin, p.kaynak_dosya, p.ilk_kayit, p.ilk_kayit};
  }
  bekleyen_.son += p.sayi;
  // Once enough is held, everything up to the last block boundary goes in one copy; the
  // boundary's offset comes from the block table, so no block is read for it.
  const dizin::Dizin& d = *bekleyen_.d;
  const std::int64_t blok = d.blok_bul(bekleyen_.son - 1);
  const std::int64_t sinir = d.ilk(blok);
  if (sinir > bekleyen_.bas && d.ofset(blok) - d.ofset(d.blok_bul(bekleyen_.bas)) >= KOPYA_BAYT)
    bekleyeni_kopyala(sinir);
}

void CsvYazici::yaz(const Parti& p) {
  if (p.tur == Parti::Tur::aralik) {
    if (p.sayi > 0) aralik(p);
    return;
  }
  bitir();
  switch (p.tur) {
    case Parti::Tur::aralik:
      break;
    case Parti::Tur::bayt:
      f_.yaz(p.bayt);
      break;
    case Parti::Tur::kayit:
      ham_yaz(p.dilim.kayitlar);
      break;
    case Parti::Tur::kodlu_kayit:
      kod_yaz(p.dilim.kayitlar, p.kaynak_kodlama);
      break;
    case Parti::Tur::metin:
      satirlari_yaz(p.metin);
      break;
    case Parti::Tur::deger:
      satirlari_yaz(p.deger);
      break;
  }
}

void partileri_yaz(const PartiDizisi& partiler, CsvYazici& yazici, std::int64_t& yazilan, std::int64_t toplam,
                   const Iptal& iptal, const Ilerleme& ilerleme) {
  if (!partiler) return;
  while (const Parti* parti = partiler()) {
    // A header carries no data rows: it is written without a step of its own.
    if (parti->sayi > 0) adim(iptal, {}, yazilan, toplam);
    yazici.yaz(*parti);
    yazilan += parti->sayi;
    if (parti->sayi > 0) adim({}, ilerleme, yazilan, toplam);
  }
  yazici.bitir();
}

// ---------------------------------------------------------------------------------------------
// CSV export

Sonuc csv_aktar(Kaynak& kaynak, const std::string& hedef, const CsvBicimi& bicim,
                const std::vector<std::string>& korunanlar, const Ilerleme& ilerleme, const Iptal& iptal) {
  std::vector<std::string> korunan = korunanlar;
  for (auto& k : kaynak.korunanlar()) korunan.push_back(std::move(k));
  hedef_denetle({hedef}, korunan);
  auto gereken = static_cast<std::int64_t>(static_cast<double>(kaynak.tahmini_boyut()) * 1.2);
  fs::path klasor = yol_yap(hedef).parent_path();
  yer_denetle(klasor.empty() ? fs::path(".") : klasor, gereken);
  const YazimKipi kip = kaynak.kip(bicim);
  sayaci_sifirla();

  // Declared in this order so that an error closes the sequence and the file before the
  // temporary file is deleted.
  GeciciDosyalar gecici;
  std::int64_t yazilan = 0;
  CikisDosyasi f(yol_yap(gecici.yol(hedef)));
  CsvYazici yazici(f, bicim);
  {
    PartiDizisi partiler = kaynak.yazim_partileri(kip);
    partileri_yaz(partiler, yazici, yazilan, kaynak.toplam, iptal, ilerleme);
  }
  f.kapat();
  kaynak.degismedi();
  return csv_sonucu(gecici, yazilan, kip == YazimKipi::ham);
}

Sonuc csv_sonucu(GeciciDosyalar& gecici, std::int64_t kayit, bool ham) {
  Sonuc sonuc;
  sonuc.dosyalar = gecici.tamamla();
  sonuc.kayit = kayit;
  sonuc.degistirilen_karakter = sayac();
  sonuc.ham = ham;
  return sonuc;
}

}  // namespace orvantis::disari
