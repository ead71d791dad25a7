// Split of a file by row count and by column value, and the Windows-safe name pieces of the
// part files.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/cekirdek/utf8.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace orvantis::disari {

namespace {

std::u32string kod_noktalari(std::string_view s) {
  std::u32string o;
  o.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) o += utf8::sonraki(s, i);
  return o;
}

std::string utf8(std::u32string_view s) {
  std::string o;
  o.reserve(s.size());
  for (char32_t c : s) utf8::ekle(o, c);
  return o;
}

bool yasak_mi(char32_t c) {
  return c <= 0x1F || std::u32string_view(U"<>:\"/\\|?*").find(c) != std::u32string_view::npos;
}

bool ayrilmis_mi(std::u32string_view govde) {
  static constexpr std::string_view AYRILMIS[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                                  "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                                  "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  if (govde.size() < 3 || govde.size() > 4) return false;
  std::string buyuk;
  for (char32_t c : govde) {
    if (c >= 0x80) return false;  // the device names are ASCII; nothing else can match them
    buyuk += (c >= U'a' && c <= U'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
  }
  for (auto a : AYRILMIS)
    if (a == buyuk) return true;
  return false;
}

// The rules without the empty-name fallback: empty when nothing safe is left.
std::u32string guvenli_govde(std::string_view deger) {
  std::u32string s = kod_noktalari(deger);
  std::size_t bas = 0, son = s.size();
  while (bas < son && turler::bosluk_mu(s[bas])) ++bas;
  while (son > bas && turler::bosluk_mu(s[son - 1])) --son;
  s = s.substr(bas, son - bas);
  for (char32_t& c : s)
    if (yasak_mi(c)) c = U'_';
  while (!s.empty() && (s.back() == U'.' || s.back() == U' ')) s.pop_back();
  if (s.size() > GUVENLI_AD_KARAKTER) s.resize(GUVENLI_AD_KARAKTER);
  if (s.empty()) return s;
  const auto nokta = s.find(U'.');
  if (ayrilmis_mi(std::u32string_view(s).substr(0, nokta))) s.insert(s.begin(), U'_');
  return s;
}

// Longest file name in bytes that most file systems take (NAME_MAX; 255 UTF-16 units on NTFS
// hold at least as much), less what the temporary name adds around it: "." name "." 8 hex
// digits ".yaziliyor".
constexpr std::size_t AZAMI_AD_BAYT = 255 - (1 + 1 + 8 + 10);
// What a split by value keeps of the base name: at most half of a file name, so that values
// stay apart in the other half ("_" and ".csv" aside).
constexpr std::size_t SUTUN_GOVDE_BAYT = (AZAMI_AD_BAYT - 5) / 2;

// `s` cut to at most `sinir` bytes, never inside a UTF-8 sequence.
std::string bayt_kes(std::string s, std::size_t sinir) {
  if (s.size() <= sinir) return s;
  std::size_t n = sinir;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

// The record count of a complete index; a job never runs on one whose pass has not ended.
std::int64_t kayit_sayisi(const dizin::Dizin& d) {
  auto k = d.kayit();
  if (!k) throw std::logic_error("dizin tamamlanmamis");
  return *k;
}

std::string yol_birlestir(const std::string& klasor, const std::string& ad) {
  return yol_metni(yol_yap(klasor) / yol_yap(ad));
}

std::int64_t bos_yer_ihtiyaci(std::int64_t boyut) {
  return static_cast<std::int64_t>(static_cast<double>(boyut) * 1.2);
}

}  // namespace

std::string guvenli_ad(std::string_view deger, std::string_view bos_adi) {
  std::u32string s = guvenli_govde(deger);
  if (s.empty()) s = guvenli_govde(bos_adi);
  if (s.empty()) return "_";
  return utf8(s);
}

bool bol_parcasi_var(const std::filesystem::path& klasor, const std::string& govde) {
  // Every cut of the base name down to the shortest a split makes: a split by count cuts it
  // less than a split by value, whatever the count's digits.
  std::vector<std::string> onekler;
  for (std::size_t n = govde.size(); n > 0; --n) {
    if (n < govde.size() && (static_cast<unsigned char>(govde[n]) & 0xC0) == 0x80) continue;
    onekler.push_back(kucuk_yol(govde.substr(0, n)) + "_");
    if (n <= SUTUN_GOVDE_BAYT) break;
  }
  const std::string uzanti = ".csv";
  std::error_code e;
  for (std::filesystem::directory_iterator it(klasor, e), son; !e && it != son; it.increment(e)) {
    const std::string ad = kucuk_yol(yol_metni(it->path().filename()));
    if (ad.size() < uzanti.size() || ad.compare(ad.size() - uzanti.size(), uzanti.size(), uzanti) != 0) continue;
    for (const auto& onek : onekler)
      if (ad.size() >= onek.size() + uzanti.size() && ad.compare(0, onek.size(), onek) == 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Split by row count

Sonuc bol_satir(const dizin::Dizin& d, const std::string& klasor, std::string_view ad, const CsvBicimi& bicim,
                std::int64_t parca_satir, std::int64_t ilk_veri, const std::vector<std::string>& korunanlar,
                const Ilerleme& ilerleme, const Iptal& iptal) {
  if (parca_satir < 1) throw std::invalid_argument("parca_satir en az 1 olmali");
  const std::int64_t kayit = kayit_sayisi(d);
  const std::int64_t toplam = std::max<std::int64_t>(0, kayit - ilk_veri);
  const std::int64_t adet = toplam == 0 ? 1 : (toplam - 1) / parca_satir + 1;
  const int hane = std::max<int>(3, static_cast<int>(std::to_string(adet).size()));

  std::vector<std::string> adlar;
  adlar.reserve(static_cast<std::size_t>(adet));
  const std::string govde = guvenli_ad(ad, "parca");
  for (std::int64_t i = 1; i <= adet; ++i) {
    std::string no = std::to_string(i);
    std::string ek = "_" +
                     std::string(static_cast<std::size_t>(std::max<int>(0, hane - static_cast<int>(no.size()))), '0') +
                     no + ".csv";
    adlar.push_back(yol_birlestir(klasor, bayt_kes(govde, AZAMI_AD_BAYT - ek.size()) + ek));
  }

  std::vector<std::string> korunan{d.yol()};
  korunan.insert(korunan.end(), korunanlar.begin(), korunanlar.end());
  hedef_denetle(adlar, korunan);
  yer_denetle(yol_yap(klasor), bos_yer_ihtiyaci(d.boyut()));

  const YazimKipi kip = yazim_kipi(d, bicim);
  sayaci_sifirla();
  GeciciDosyalar gecici;  // declared before the part files, so they are closed before deletion
  std::int64_t yazilan = 0;
  const std::optional<std::int64_t> baslik = ilk_veri != 0 && kayit > 0 ? std::optional<std::int64_t>(0) : std::nullopt;

  // A byte copy reads the source through one handle for every part.
  std::shared_ptr<platform::OkumaDosyasi> dosya;
  for (std::int64_t i = 0; i < adet; ++i) {
    // i * parca_satir stays below toplam for every part but the first, so it cannot overflow.
    const std::int64_t bas = ilk_veri + i * parca_satir;
    const std::int64_t son = bas + std::min<std::int64_t>(parca_satir, std::max<std::int64_t>(0, kayit - bas));
    CikisDosyasi f(yol_yap(gecici.yol(adlar[static_cast<std::size_t>(i)])));
    CsvYazici yazici(f, bicim);
    if (kip == YazimKipi::ham) {
      if (!dosya && son > bas) dosya = kopya_dosyasi(d);
      partileri_yaz(kopya_partileri(d, bas, son, baslik, dosya), yazici, yazilan, toplam, iptal, ilerleme);
    } else {
      AralikKaynagi kaynak(d, bas, son, baslik);
      partileri_yaz(kaynak.yazim_partileri(kip), yazici, yazilan, toplam, iptal, ilerleme);
    }
    f.kapat();
  }
  kaynak_degismedi(d);

  return csv_sonucu(gecici, yazilan, kip == YazimKipi::ham);
}

// ---------------------------------------------------------------------------------------------
// Split by column value

namespace {

// One output file of a split by value, from its first record to its move over the target.
struct Parca {
  std::string hedef;
  std::string gecici;
  bool yeni = true;  // its temporary file has not been created yet
  std::unique_ptr<CikisDosyasi> f;
  std::unique_ptr<CsvYazici> yazici;
  std::list<std::size_t>::iterator sira;  // its place among the open files, while open
};

// The output files of one split: the file limit, the open-file limit with least-recently-used
// closing, and the header at the start of each new file.
class Parcalar {
 public:
  // `baslik` (null for none) is written at the start of each new file.
  Parcalar(const CsvBicimi& bicim, const Parti* baslik) : bicim_(bicim), baslik_(baslik) {}

  std::vector<Parca> liste;

  // Writer of part `i`, opening or reopening its file as needed.
  CsvYazici& dosya(std::size_t i) {
    Parca& p = liste[i];
    if (p.f) {
      acik_.splice(acik_.end(), acik_, p.sira);
      return *p.yazici;
    }
    if (static_cast<std::int64_t>(acik_.size()) >= ACIK_DOSYA) kapat(acik_.front());
    const bool yeni = p.yeni;
    p.f = std::make_unique<CikisDosyasi>(yol_yap(p.gecici), yeni ? CikisDosyasi::Kip::yeni : CikisDosyasi::Kip::ekle);
    p.yeni = false;
    p.yazici = std::make_unique<CsvYazici>(*p.f, bicim_, yeni);
    if (yeni && baslik_) p.yazici->yaz(*baslik_);
    p.sira = acik_.insert(acik_.end(), i);
    return *p.yazici;
  }

  // Closes every open file, least recently used first.
  void hepsini_kapat() {
    while (!acik_.empty()) kapat(acik_.front());
  }

 private:
  void kapat(std::size_t i) {
    Parca& p = liste[i];
    acik_.erase(p.sira);
    p.yazici.reset();
    auto f = std::move(p.f);
    f->kapat();
  }

  const CsvBicimi& bicim_;
  const Parti* baslik_;
  std::list<std::size_t> acik_;  // open parts, least recently used first
};

// Lets the name cache be searched with a view of the value, without copying it.
struct MetinOzeti {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

std::string_view alan_degeri(const dizin::Satir& satir, std::size_t sutun) {
  return sutun < satir.size() ? std::string_view(satir[sutun]) : std::string_view();
}

// Position of the first delimiter, quote, CR or LF in s[i, end), or s.size(); eight bytes at a
// time, since most fields are short and a split reads every record.
std::size_t ozel_bayt(std::string_view s, std::size_t i, char ayrac) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t BIRLER = 0x0101010101010101ULL, YUKSEK = 0x8080808080808080ULL;
    // High bit of every byte equal to the byte of `desen` (a byte above a match may be marked
    // as well, never one below it, so the lowest mark is a true match).
    auto esit = [](std::uint64_t x, std::uint64_t desen) {
      const std::uint64_t v = x ^ desen;
      return (v - BIRLER) & ~v & YUKSEK;
    };
    const std::uint64_t da = BIRLER * static_cast<unsigned char>(ayrac), dt = BIRLER * '"', dr = BIRLER * '\r',
                        dn = BIRLER * '\n';
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t x;
      std::memcpy(&x, s.data() + i, 8);
      const std::uint64_t m = esit(x, da) | esit(x, dt) | esit(x, dr) | esit(x, dn);
      if (m) return i + static_cast<std::size_t>(std::countr_zero(m) / 8);
    }
  }
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ayrac || c == '"' || c == '\r' || c == '\n') return i;
  }
  return s.size();
}

// Field `sutun` of a raw record read without the quote rule, for records where that gives
// exactly what the index's decoder gives: no quote, CR or LF up to the end of that field once
// one final CR is dropped (a quote opens a quoted field only at a field's start, and the
// decoder's handling of CR and LF never changes a field that holds none and lies before them),
// and (under UTF-8) a valid UTF-8 record, so that no fallback code page applies. The fields up to
// there are the runs between delimiters; a code page (`utf8` false) decodes the field alone into
// a new text at the end of `tampon`, since it maps every ASCII byte to itself and no other byte
// to a delimiter. None for every other record.
std::optional<std::string_view> hizli_deger(std::string_view kayit, std::size_t sutun, char ayrac,
                                            const std::string& kodlama, bool utf8, bool utf8_denetle,
                                            std::deque<std::string>& tampon) {
  if (!kayit.empty() && kayit.back() == '\r') kayit.remove_suffix(1);
  if (utf8 && utf8_denetle && !dizin::utf8_gecerli(kayit)) return std::nullopt;
  std::size_t alan = 0, bas = 0, son = kayit.size();
  for (std::size_t i = 0;;) {
    const std::size_t j = ozel_bayt(kayit, i, ayrac);
    if (j == kayit.size()) break;
    if (kayit[j] != ayrac) return std::nullopt;
    if (alan == sutun) {
      son = j;
      break;
    }
    ++alan;
    bas = i = j + 1;
  }
  if (alan < sutun) return std::string_view();  // fewer fields: an empty value
  const std::string_view deger = kayit.substr(bas, son - bas);
  if (utf8) return deger;
  return tampon.emplace_back(dizin::kayit_metni(deger, kodlama));
}

// One batch of a split by value as the reader hands it over: the raw records and the value of
// each, a view into the records or into `metinler`.
struct DegerPartisi {
  dizin::KayitDilimi dilim;
  std::vector<std::string_view> degerler;
  std::deque<std::string> metinler;  // values decoded exactly or into UTF-8
};

// Reads the batches of records bas .. son-1 (PARTI each) and finds their values on up to three
// threads of their own (each taking every n-th batch), a few batches ahead of the writer, so that
// reading and splitting the source overlap writing the parts. Its destructor stops and joins
// the threads, so none outlives the index or the job; an error of a reader reaches the writer
// when it comes to that batch.
class DegerOkuyucu {
 public:
  DegerOkuyucu(const dizin::Dizin& d, std::int64_t bas, std::int64_t son, std::size_t sutun)
      : d_(d),
        bas_(bas),
        son_(son),
        parti_sayisi_(son > bas ? (son - bas - 1) / PARTI + 1 : 0),
        sutun_(sutun),
        utf8_(d.kodlama() == "utf-8"),
        utf8_denetle_(d.utf8_gecersiz()),
        hazirlik_(parti_sayisi_, std::clamp(platform::mantiksal_islemci() - 1, 1, 3), "bol okuyucu",
                  [this](std::int64_t sira, int, DegerPartisi& p) {
                    const std::int64_t b = bas_ + sira * PARTI;
                    doldur(p, b, std::min<std::int64_t>(PARTI, son_ - b));
                  }) {}

  // The next batch in file order, valid until the next call; null after the last. Throws what
  // a reader met.
  DegerPartisi* sonraki() {
    if (alinan_ >= parti_sayisi_) return nullptr;
    return &hazirlik_.al(alinan_++);
  }

 private:
  // Rows are decoded only for records that need the quote rule; the others give their value
  // straight from the raw record.
  void doldur(DegerPartisi& p, std::int64_t bas, std::int64_t n) {
    p.dilim.temizle();
    p.degerler.clear();
    p.metinler.clear();
    if (d_.kayitlar(bas, n, p.dilim) != n) kaynak_degisti(d_);
    for (std::string_view kayit : p.dilim.kayitlar) {
      if (auto h = hizli_deger(kayit, sutun_, d_.ayrac(), d_.kodlama(), utf8_, utf8_denetle_, p.metinler)) {
        p.degerler.push_back(*h);
      } else {
        dizin::Satir satir =
            std::move(dizin::coz(std::vector<std::string_view>{kayit}, d_.kodlama(), d_.ayrac()).front());
        p.degerler.push_back(p.metinler.emplace_back(alan_degeri(satir, sutun_)));
      }
    }
  }

  const dizin::Dizin& d_;
  const std::int64_t bas_, son_, parti_sayisi_;
  const std::size_t sutun_;
  const bool utf8_;
  const bool utf8_denetle_;               // the pass found every record valid UTF-8 unless it says otherwise
  std::int64_t alinan_ = 0;               // batches handed to the writer
  OnHazirlik<DegerPartisi, 8> hazirlik_;  // last: its threads stop before the members above go
};

// A few recent values and their parts, found by a cheap hash of the value before the name
// cache is asked: most records of a split repeat a value met shortly before.
class YakinDegerler {
 public:
  std::optional<std::size_t> bul(std::string_view deger) const {
    const Yer& y = yerler_[yer(deger)];
    if (y.dolu && y.deger == deger) return y.no;
    return std::nullopt;
  }
  void koy(std::string_view deger, std::size_t no) {
    Yer& y = yerler_[yer(deger)];
    y.deger.assign(deger);
    y.no = no;
    y.dolu = true;
  }

 private:
  static constexpr std::size_t BOY = 256;
  static std::size_t yer(std::string_view s) {
    std::uint64_t bas = 0, son = 0;
    const std::size_t n = std::min<std::size_t>(8, s.size());
    if (n > 0) {
      std::memcpy(&bas, s.data(), n);
      std::memcpy(&son, s.data() + s.size() - n, n);
    }
    const std::uint64_t x = (bas ^ (son * 0x9E3779B97F4A7C15ULL) ^ s.size()) * 0xFF51AFD7ED558CCDULL;
    return static_cast<std::size_t>(x >> 56) % BOY;
  }
  struct Yer {
    std::string deger;
    std::size_t no = 0;
    bool dolu = false;
  };
  std::array<Yer, BOY> yerler_;
};

}  // namespace

Sonuc bol_sutun(const dizin::Dizin& d, const std::string& klasor, std::string_view ad, const CsvBicimi& bicim,
                std::int64_t sutun, std::int64_t ilk_veri, std::string_view bos_adi,
                const std::vector<std::string>& korunanlar, const Ilerleme& ilerleme, const Iptal& iptal) {
  if (sutun < 0) throw std::invalid_argument("sutun negatif");
  const std::int64_t kayit = kayit_sayisi(d);
  const std::int64_t toplam = std::max<std::int64_t>(0, kayit - ilk_veri);
  yer_denetle(yol_yap(klasor), bos_yer_ihtiyaci(d.boyut()));

  const YazimKipi kip = yazim_kipi(d, bicim);
  sayaci_sifirla();
  const std::string govde = bayt_kes(guvenli_ad(ad, "parca"), SUTUN_GOVDE_BAYT);
  const std::size_t deger_bayt = AZAMI_AD_BAYT - govde.size() - 5;  // "_" and ".csv"
  std::vector<std::string> korunan{d.yol()};
  korunan.insert(korunan.end(), korunanlar.begin(), korunanlar.end());

  GeciciDosyalar gecici;  // declared before the part files, so they are closed before deletion
  Parti baslik;
  if (ilk_veri != 0 && d.kayitlar(0, 1, baslik.dilim) == 1) {
    kipe_hazirla(baslik, d, kip);
    baslik.sayi = 0;
  }
  Parcalar parcalar(bicim, baslik.dilim.kayitlar.empty() ? nullptr : &baslik);
  std::unordered_map<std::string, std::size_t> anahtarlar;                          // case-insensitive path -> part
  std::unordered_map<std::string, std::size_t, MetinOzeti, std::equal_to<>> adlar;  // value -> part, bounded
  std::int64_t yazilan = 0;
  const bool cozulmus = kip == YazimKipi::coz;
  const auto sutun_no = static_cast<std::size_t>(sutun);
  // A byte copy or re-encoding of the records needs only each record's value, which reader
  // threads find ahead of the writer; rows written field by field are decoded here.
  std::optional<DegerOkuyucu> okuyucu;
  if (!cozulmus && ilk_veri < kayit) okuyucu.emplace(d, ilk_veri, kayit, sutun_no);
  YakinDegerler yakin;

  // Per batch: the parts it touches in order of first appearance, each with its items.
  std::vector<std::size_t> grup_sirasi;
  std::vector<Parti> gruplar;
  std::vector<std::size_t> grup_no;  // part -> index in the batch's groups, or -1

  dizin::KayitDilimi dilim;  // reused for every batch
  std::vector<dizin::Satir> satirlar;
  for (std::int64_t bas = ilk_veri; bas < kayit; bas += PARTI) {
    adim(iptal, {}, yazilan, toplam);
    const std::vector<std::string_view>* kayitlar;
    const std::vector<std::string_view>* degerler = nullptr;
    if (okuyucu) {
      DegerPartisi* p = okuyucu->sonraki();
      if (!p) kaynak_degisti(d);  // the readers end only after the last batch
      kayitlar = &p->dilim.kayitlar;
      degerler = &p->degerler;
    } else {
      dilim.temizle();
      const std::int64_t istenen = std::min<std::int64_t>(PARTI, kayit - bas);
      if (d.kayitlar(bas, istenen, dilim) != istenen) kaynak_degisti(d);
      satirlar = dizin::coz(dilim.kayitlar, d.kodlama(), d.ayrac());
      kayitlar = &dilim.kayitlar;
    }
    const std::vector<std::string_view>& parti = *kayitlar;
    grup_sirasi.clear();
    for (std::size_t r = 0; r < parti.size(); ++r) {
      const std::string_view deger = degerler ? (*degerler)[r] : alan_degeri(satirlar[r], sutun_no);
      std::size_t no;
      if (auto y = yakin.bul(deger)) {
        no = *y;
      } else if (auto it = adlar.find(deger); it != adlar.end()) {
        no = it->second;
        yakin.koy(deger, no);
      } else {
        std::string hedef =
            yol_birlestir(klasor, govde + "_" + bayt_kes(guvenli_ad(deger, bos_adi), deger_bayt) + ".csv");
        std::string anahtar = kucuk_yol(hedef);
        if (auto a = anahtarlar.find(anahtar); a != anahtarlar.end()) {
          no = a->second;
        } else {
          if (static_cast<std::int64_t>(parcalar.liste.size()) >= AZAMI_PARCA_DOSYA)
            throw DisariHatasi(HataKodu::cok_parca, std::to_string(AZAMI_PARCA_DOSYA));
          hedef_denetle({hedef}, korunan);
          no = parcalar.liste.size();
          Parca p;
          p.gecici = gecici.yol(hedef);
          p.hedef = std::move(hedef);
          parcalar.liste.push_back(std::move(p));
          anahtarlar.emplace(std::move(anahtar), no);
          grup_no.push_back(static_cast<std::size_t>(-1));
        }
        if (static_cast<std::int64_t>(adlar.size()) >= AD_ONBELLEK) adlar.clear();
        adlar.emplace(std::string(deger), no);
        yakin.koy(deger, no);
      }
      std::size_t& g = grup_no[no];
      if (g == static_cast<std::size_t>(-1)) {
        g = grup_sirasi.size();
        grup_sirasi.push_back(no);
        if (gruplar.size() <= g) gruplar.resize(g + 1);
        Parti& grup = gruplar[g];
        grup.temizle();
        grup.tur = cozulmus ? Parti::Tur::metin : kip == YazimKipi::kod ? Parti::Tur::kodlu_kayit : Parti::Tur::kayit;
        if (kip == YazimKipi::kod) grup.kaynak_kodlama = d.kodlama();
      }
      // The views point into `dilim`, which holds the batch's blocks until the groups are written.
      if (cozulmus) {
        gruplar[g].metin.push_back(std::move(satirlar[r]));
      } else {
        gruplar[g].dilim.kayitlar.push_back(parti[r]);
      }
    }
    for (std::size_t g = 0; g < grup_sirasi.size(); ++g) {
      parcalar.dosya(grup_sirasi[g]).yaz(gruplar[g]);
      grup_no[grup_sirasi[g]] = static_cast<std::size_t>(-1);
    }
    yazilan += static_cast<std::int64_t>(parti.size());
    adim({}, ilerleme, yazilan, toplam);
  }
  parcalar.hepsini_kapat();
  kaynak_degismedi(d);

  Sonuc sonuc = csv_sonucu(gecici, yazilan, kip == YazimKipi::ham);
  std::sort(sonuc.dosyalar.begin(), sonuc.dosyalar.end());
  return sonuc;
}

}  // namespace orvantis::disari
