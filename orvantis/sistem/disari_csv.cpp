// CSV output: encodings with the counting replacement, text forms of values, the writer's three
// modes and the CSV export job.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/platform/platform.h"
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

CsvYazici::CsvYazici(const CsvBicimi& bicim)
    : f_(nullptr),
      bicim_(bicim),
      kodlama_(utf8_mi(bicim.kodlama) ? "utf-8" : bicim.kodlama),
      ayrac_(bicim.ayrac),
      satir_sonu_(bicim.satir_sonu.value_or("\r\n")) {
  if (kodlama_ != "utf-8") sayfa_no(kodlama_);  // an unknown name fails here
  if (ayrac_.empty()) throw std::invalid_argument("bos ayrac");
}

CsvYazici::CsvYazici(CikisDosyasi& f, const CsvBicimi& bicim, bool bom) : CsvYazici(bicim) {
  f_ = &f;
  if (bom && bicim.kodlama == "utf-8-sig") f_->yaz("\xEF\xBB\xBF");
}

void CsvYazici::cik(std::string_view baytlar) {
  if (f_)
    f_->yaz(baytlar);
  else
    bellek_.append(baytlar);
}

void CsvYazici::cik(std::string& baytlar) {
  // Memory that holds nothing yet takes the bytes without a copy.
  if (!f_ && bellek_.empty())
    bellek_.swap(baytlar);
  else
    cik(std::string_view(baytlar));
}

void CsvYazici::yaz_kodlu(std::string& utf8) {
  if (kodlama_ == "utf-8") {
    cik(utf8);
    return;
  }
  cikti_.clear();
  kodla_say(utf8, kodlama_, cikti_);
  cik(cikti_);
}

void CsvYazici::ham(const KayitPartisi& kayitlar) { ham_yaz(kayitlar); }

void CsvYazici::kod(const KayitPartisi& kayitlar, const std::string& kaynak_kodlama) {
  kod_yaz(kayitlar, kaynak_kodlama);
}

template <class Kayitlar>
void CsvYazici::ham_yaz(const Kayitlar& kayitlar) {
  if (f_) {
    f_->kayitlari_yaz(kayitlar);
    return;
  }
  for (const auto& k : kayitlar) {
    bellek_.append(k);
    bellek_ += '\n';
  }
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
      cik(tampon_);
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
      cik(cikti_);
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
      f_->yaz(std::string_view(eklenen_).substr(metin, static_cast<std::size_t>(parca.boy)));
      metin += static_cast<std::size_t>(parca.boy);
    } else if (f_->kopyala(*bekleyen_.dosya, parca.ofset, parca.boy) != parca.boy) {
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
    if (!f_) throw std::logic_error("bellege aralik yazilamaz");
    if (p.sayi > 0) aralik(p);
    return;
  }
  bitir();
  switch (p.tur) {
    case Parti::Tur::aralik:
      break;
    case Parti::Tur::bayt:
      cik(p.bayt);
      break;
    case Parti::Tur::kayit:
      ham_yaz(p.dilim.kayitlar);
      break;
    case Parti::Tur::kodlu_kayit:
      kod_yaz(p.dilim.kayitlar, p.kaynak_kodlama);
      break;
    case Parti::Tur::cozulecek:
      satirlari_yaz(dizin::coz(p.dilim.kayitlar, p.kaynak_kodlama, p.kaynak_ayrac));
      break;
    case Parti::Tur::metin:
      satirlari_yaz(p.metin);
      break;
    case Parti::Tur::deger:
      satirlari_yaz(p.deger);
      break;
  }
}

namespace {

// Every processor but the one of the thread that reads and writes the batches, unless fixed.
int donusturucu_sayisi(const CsvAyari& ayar) {
  return ayar.donusturucu > 0 ? ayar.donusturucu : std::clamp(platform::mantiksal_islemci() - 1, 1, 8);
}

// Batches being turned ahead of the writer, the one it writes included: two per thread at most,
// so that no thread waits while the writer writes.
constexpr std::size_t DONUSUM_YUVA = 16;

bool donusturulur(const Parti& p) {
  switch (p.tur) {
    case Parti::Tur::kodlu_kayit:
    case Parti::Tur::cozulecek:
    case Parti::Tur::metin:
    case Parti::Tur::deger:
      return true;
    default:
      return false;
  }
}

// A batch on its way to another format: as the source handed it in, then as the bytes to write.
struct Donusum {
  Parti girdi;
  Parti cikti;
  std::int64_t degisen = 0;  // characters replaced while turning it
};

// Takes what `kaynak` holds into `p`; `kaynak` gets the storage `p` had and keeps its kind, for
// the source that fills it again.
void devral(Parti& p, Parti& kaynak) {
  p.tur = kaynak.tur;
  p.sayi = kaynak.sayi;
  p.bayt.swap(kaynak.bayt);
  p.ilk_kayit = kaynak.ilk_kayit;
  p.kaynak_dosya = kaynak.kaynak_dosya;
  p.dizin = kaynak.dizin;
  std::swap(p.dilim, kaynak.dilim);
  p.okunacak.swap(kaynak.okunacak);
  p.kaynak_kodlama = kaynak.kaynak_kodlama;
  p.kaynak_ayrac = kaynak.kaynak_ayrac;
  p.metin.swap(kaynak.metin);
  p.deger.swap(kaynak.deger);
}

// A header carries no data rows: it is written without a step of its own.
void once(const Parti& p, std::int64_t yazilan, std::int64_t toplam, const Iptal& iptal) {
  if (p.sayi > 0) adim(iptal, {}, yazilan, toplam);
}
void sonra(const Parti& p, std::int64_t& yazilan, std::int64_t toplam, const Ilerleme& ilerleme) {
  yazilan += p.sayi;
  if (p.sayi > 0) adim({}, ilerleme, yazilan, toplam);
}

// The batches from `ilk` on, turned by `is_sayisi` threads, each with a writer into memory of its
// own, and written in order by this thread, which reads them too.
void donusturerek_yaz(const PartiDizisi& partiler, Parti* ilk, int is_sayisi, CsvYazici& yazici,
                      std::int64_t& yazilan, std::int64_t toplam, const Iptal& iptal, const Ilerleme& ilerleme) {
  std::vector<std::unique_ptr<CsvYazici>> ceviriciler;
  for (int i = 0; i < is_sayisi; ++i) ceviriciler.push_back(std::make_unique<CsvYazici>(yazici.bicim()));
  OnHazirlik<Donusum, DONUSUM_YUVA> hazirlik(
      std::numeric_limits<std::int64_t>::max(), is_sayisi, "csv donustur",
      [&ceviriciler](std::int64_t, int is, Donusum& d) {
        okunacaklari_oku(d.girdi);
        if (!donusturulur(d.girdi)) {
          std::swap(d.cikti, d.girdi);
          d.girdi.temizle();
          d.degisen = 0;
          return;
        }
        CsvYazici& c = *ceviriciler[static_cast<std::size_t>(is)];
        sayaci_sifirla();
        c.bellek().clear();
        c.yaz(d.girdi);
        d.cikti.temizle();
        d.cikti.tur = Parti::Tur::bayt;
        d.cikti.sayi = d.girdi.sayi;
        d.cikti.bayt.swap(c.bellek());
        d.degisen = sayac();
      },
      {}, true);
  std::int64_t sunulan = 0, alinan = 0;
  Parti* p = ilk;
  while (true) {
    // Item i's slot is free once item i - DONUSUM_YUVA is written.
    while (p && sunulan < alinan + static_cast<std::int64_t>(DONUSUM_YUVA)) {
      once(*p, yazilan, toplam, iptal);
      devral(hazirlik.yuva(sunulan).girdi, *p);
      hazirlik.sun(++sunulan);
      p = partiler();
    }
    if (alinan == sunulan) break;
    Donusum& d = hazirlik.al(alinan++);
    d.girdi.temizle();  // the blocks it viewed go on the thread that read them
    sayaca_ekle(d.degisen);
    yazici.yaz(d.cikti);
    sonra(d.cikti, yazilan, toplam, ilerleme);
  }
}

}  // namespace

void partileri_yaz(const PartiDizisi& partiler, CsvYazici& yazici, std::int64_t& yazilan, std::int64_t toplam,
                   const Iptal& iptal, const Ilerleme& ilerleme, const CsvAyari& ayar) {
  if (!partiler) return;
  Parti* ilk = partiler();
  const int is_sayisi = donusturucu_sayisi(ayar);
  if (ilk && is_sayisi > 1 && donusturulur(*ilk)) {
    donusturerek_yaz(partiler, ilk, is_sayisi, yazici, yazilan, toplam, iptal, ilerleme);
  } else {
    for (Parti* parti = ilk; parti; parti = partiler()) {
      once(*parti, yazilan, toplam, iptal);
      okunacaklari_oku(*parti);
      yazici.yaz(*parti);
      sonra(*parti, yazilan, toplam, ilerleme);
    }
  }
  yazici.bitir();
}

// ---------------------------------------------------------------------------------------------
// CSV export

Sonuc csv_aktar(Kaynak& kaynak, const std::string& hedef, const CsvBicimi& bicim,
                const std::vector<std::string>& korunanlar, const Ilerleme& ilerleme, const Iptal& iptal,
                const CsvAyari& ayar) {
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
    partileri_yaz(partiler, yazici, yazilan, kaynak.toplam, iptal, ilerleme, ayar);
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
