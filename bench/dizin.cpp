// orvantis-bench dizin FILE [--kodlama K] [--ayrac A]: index FILE and print its figures.
// orvantis-bench satirlar FILE BAS SAYI [--kodlama K] [--ayrac A]: index FILE and print the
//   decoded rows BAS .. BAS+SAYI-1, one JSON array per line (the time of the read and of the
//   indexing pass before it go to stderr).
// orvantis-bench uret FILE MB [--crlf] [--cp1254] [--ayrac A] [--tohum N]: write a deterministic
//   CSV file of about MB MiB: Turkish text, quoted fields with delimiters and doubled quotes,
//   some multi-line records.
#include "orvantis/cekirdek/dizin.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "alt_komut.h"

namespace {

using namespace orvantis::bench;

namespace dz = orvantis::dizin;

// "tab" and the two characters backslash-t both give a tab; any other value must be exactly one
// character, so ";" gives ';' and ";;" throws invalid_argument.
char ayrac_arg(const std::string& s) {
  if (s == "tab" || s == "\\t") return '\t';
  if (s.size() != 1) throw std::invalid_argument("ayrac tek karakter olmali");
  return s[0];
}

// Options shared by all three commands; konumsal collects every argument that is not a known flag,
// in order, so each command checks its own count of them. Flags that do not concern a command,
// such as --crlf for dizin, are accepted and ignored.
struct Secenekler {
  std::vector<std::string> konumsal;
  std::optional<std::string> kodlama;
  std::optional<char> ayrac;
  bool crlf = false, cp1254 = false;
  std::uint64_t tohum = 1;
};

// Flags may stand anywhere among the positional arguments. deger takes the following argument by
// advancing the loop index, so "--ayrac ; f.csv" gives ayrac ';' and konumsal {"f.csv"}. A flag at
// the end with no value throws, and an unknown flag such as "--xyz" lands in konumsal and so fails
// the command's count check.
Secenekler ayristir(const std::vector<std::string>& a) {
  Secenekler s;
  for (size_t i = 0; i < a.size(); ++i) {
    auto deger = [&]() -> const std::string& {
      if (i + 1 >= a.size()) throw std::invalid_argument(a[i] + " icin deger yok");
      return a[++i];
    };
    if (a[i] == "--kodlama") {
      s.kodlama = deger();
    } else if (a[i] == "--ayrac") {
      s.ayrac = ayrac_arg(deger());
    } else if (a[i] == "--crlf") {
      s.crlf = true;
    } else if (a[i] == "--cp1254") {
      s.cp1254 = true;
    } else if (a[i] == "--tohum") {
      s.tohum = static_cast<std::uint64_t>(tamsayi(deger()));
    } else {
      s.konumsal.push_back(a[i]);
    }
  }
  return s;
}

// The delimiter as a one-character JSON string, escaped by json_metin.
std::string ayrac_json(char a) { return orvantis::bench::json_metin(std::string(1, a)); }

// Times three stages apart: constructing the index, reading the first 100 records before any pass,
// and the full pass by olustur; mb_s divides the size in MiB by the pass seconds alone.
int dizin_komutu(const std::vector<std::string>& argumanlar) {
  Secenekler s = ayristir(argumanlar);
  if (s.konumsal.size() != 1) throw std::invalid_argument("kullanim: dizin FILE [--kodlama K] [--ayrac A]");
  auto t0 = Saat::now();
  dz::Dizin d(s.konumsal[0], dz::BLOK, s.kodlama, s.ayrac);
  double kurulum = gecen(t0);
  auto t1 = Saat::now();
  auto ilk = d.ilk_kayitlar(100);
  double ilk_sure = gecen(t1);
  auto t2 = Saat::now();
  bool tamam = d.olustur();
  double gecis = gecen(t2);
  double mb = static_cast<double>(d.boyut()) / (1024.0 * 1024.0);

  // Reads of 256 records at random record numbers after the pass (cold cache for each); 200 of
  // them, fewer once they have taken OKUMA_SURESI_MS together (a file of a few giant records
  // would otherwise read for minutes).
  constexpr double OKUMA_SURESI_MS = 5000;
  // An unknown record count becomes 0, which skips the random reads and reports okuma_256_ms as 0
  // with okuma_sayisi 0.
  std::int64_t kayit = d.kayit().value_or(0);
  double okuma_ms = 0;
  int okuma = 0;
  if (kayit > 0) {
    // The fixed seed 42 makes every run read the same record numbers for a given record count;
    // each start lies in [0, kayit), so a start near the end returns fewer than 256 rows, and an
    // empty result stops the loop.
    std::mt19937_64 r(42);
    for (; okuma < 200 && okuma_ms < OKUMA_SURESI_MS; ++okuma) {
      std::int64_t bas = static_cast<std::int64_t>(r() % static_cast<std::uint64_t>(kayit));
      auto t = Saat::now();
      auto satirlar = d.satirlar(bas, 256);
      okuma_ms += gecen(t) * 1000;
      if (satirlar.empty()) break;
    }
  }
  // okuma_256_ms is the mean time of one read of up to 256 rows, guarded against a zero count.
  std::printf(
      "{\"komut\": \"dizin\", \"boyut\": %lld, \"tamam\": %s, \"kayit\": %lld, \"kodlama\": %s, \"ayrac\": %s, "
      "\"bom\": %lld, \"cok_satirli\": %s, \"utf8_gecersiz\": %s, \"bos_kayit\": %lld, \"blok_sayisi\": %lld, "
      "\"saniye\": %s, \"mb_s\": %s, \"kurulum_ms\": %s, \"ilk_kayitlar_ms\": %s, \"ilk_kayit_sayisi\": %zu, "
      "\"okuma_256_ms\": %s, \"okuma_sayisi\": %d, \"tepe_bellek_mb\": %s}\n",
      static_cast<long long>(d.boyut()), tamam ? "true" : "false", static_cast<long long>(kayit),
      orvantis::bench::json_metin(d.kodlama()).c_str(), ayrac_json(d.ayrac()).c_str(), static_cast<long long>(d.bom()),
      d.cok_satirli() ? "true" : "false", d.utf8_gecersiz() ? "true" : "false",
      static_cast<long long>(d.bos_kayit_sayisi()), static_cast<long long>(d.blok_sayisi()), ondalik(gecis, 4).c_str(),
      ondalik(gecis > 0 ? mb / gecis : 0, 1).c_str(), ondalik(kurulum * 1000, 3).c_str(),
      ondalik(ilk_sure * 1000, 3).c_str(), ilk.size(), ondalik(okuma ? okuma_ms / okuma : 0, 3).c_str(), okuma,
      ondalik(orvantis::bench::tepe_bellek_mb(), 1).c_str());
  return 0;
}

// Decoded rows go to stdout as one JSON array each and the timings go to stderr, so stdout holds
// only the rows; olustur's result is not checked, so the read runs on whatever the pass indexed.
int satirlar_komutu(const std::vector<std::string>& argumanlar) {
  Secenekler s = ayristir(argumanlar);
  if (s.konumsal.size() != 3) throw std::invalid_argument("kullanim: satirlar FILE BAS SAYI");
  dz::Dizin d(s.konumsal[0], dz::BLOK, s.kodlama, s.ayrac);
  auto t0 = Saat::now();
  d.olustur();
  const double gecis_ms = gecen(t0) * 1000;
  auto t = Saat::now();
  auto satirlar = d.satirlar(tamsayi(s.konumsal[1]), tamsayi(s.konumsal[2]));
  double ms = gecen(t) * 1000;
  for (const auto& satir : satirlar) {
    std::string o = "[";
    for (size_t i = 0; i < satir.size(); ++i) o += (i ? ", " : "") + orvantis::bench::json_metin(satir[i]);
    std::printf("%s]\n", o.c_str());
  }
  std::fprintf(stderr, "{\"komut\": \"satirlar\", \"satir\": %zu, \"okuma_ms\": %s, \"gecis_ms\": %s}\n",
               satirlar.size(), ondalik(ms, 3).c_str(), ondalik(gecis_ms, 3).c_str());
  return 0;
}

// ---- Generator ------------------------------------------------------------------------------

const char* const ADLAR[] = {"Ayşe",  "Mehmet", "Çağlar", "Gülşen", "İsmail", "Şükrü", "Öznur", "Ümit",
                             "Ilgın", "Doğan",  "Işık",   "Ağça",   "Zeynep", "Ahmet", "Büşra", "Ebru"};
const char* const SOYADLAR[] = {"Yılmaz",  "Kaya",   "Demir", "Şahin", "Çelik", "Yıldız", "Öztürk", "Aydın",
                                "Özdemir", "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin",  "Kara",   "Koç"};
const char* const SEHIRLER[] = {"İstanbul",  "Ankara",     "İzmir", "Muğla", "Şanlıurfa", "Çanakkale", "Kırşehir",
                                "Eskişehir", "Diyarbakır", "Iğdır", "Ağrı",  "Düzce",     "Bursa",     "Giresun"};
const char* const SOZLER[] = {"teslimat gecikti", "müşteri memnun",    "iade talebi",  "ödeme alındı",
                              "fatura kesildi",   "kargo yolda",       "ürün hasarlı", "şikâyet çözüldü",
                              "görüşme yapıldı",  "sözleşme yenilendi"};

// N is deduced from the array's size, so each table can grow without touching the callers; the
// pick is r() modulo N.
template <size_t N>
const char* sec(const char* const (&a)[N], std::mt19937_64& r) {
  return a[r() % N];
}

// The output is fully determined by the seed, MB and flags: the generator is seeded with tohum and
// every draw happens in a fixed order.
int uret_komutu(const std::vector<std::string>& argumanlar) {
  Secenekler s = ayristir(argumanlar);
  if (s.konumsal.size() != 2) {
    throw std::invalid_argument("kullanim: uret FILE MB [--crlf] [--cp1254] [--ayrac A] [--tohum N]");
  }
  // MB is taken as MiB, so 5 gives 5242880 bytes.
  const std::int64_t hedef = tamsayi(s.konumsal[1]) * 1024 * 1024;
  const char a = s.ayrac.value_or(';');
  const std::string son = s.crlf ? "\r\n" : "\n";
  std::FILE* f = std::fopen(s.konumsal[0].c_str(), "wb");
  if (!f) throw std::runtime_error("dosya acilamadi");
  std::mt19937_64 r(s.tohum);
  std::string tampon;
  tampon.reserve(1 << 22);
  std::int64_t yazilan = 0, kayit = 0;
  // With --cp1254 the UTF-8 buffer is re-encoded before writing, so yazilan counts bytes in the
  // output encoding.
  auto bosalt = [&] {
    std::string cikti = s.cp1254 ? dz::kodla(tampon, "cp1254") : tampon;
    if (std::fwrite(cikti.data(), 1, cikti.size(), f) != cikti.size()) throw std::runtime_error("yazilamadi");
    yazilan += static_cast<std::int64_t>(cikti.size());
    tampon.clear();
  };
  tampon += std::string("no") + a + "ad" + a + "soyad" + a + "sehir" + a + "tutar" + a + "tarih" + a + "aciklama" + son;
  // The loop stops once written plus buffered bytes reach the target; the record that crosses it
  // is kept whole, so the file can run past MB by up to one record.
  while (yazilan + static_cast<std::int64_t>(tampon.size()) < hedef) {
    ++kayit;
    tampon += std::to_string(kayit);
    tampon += a;
    tampon += sec(ADLAR, r);
    tampon += a;
    tampon += sec(SOYADLAR, r);
    tampon += a;
    tampon += sec(SEHIRLER, r);
    tampon += a;
    // The amount is in kurus, 0 to 9999999; the lira part gets a dot every three digits from the
    // right: 1234567 gives "12345", then "12.345", and with kurus "67" the field "12.345,67".
    std::uint64_t tutar = r() % 10'000'000;
    std::string t = std::to_string(tutar / 100);
    for (int i = static_cast<int>(t.size()) - 3; i > 0; i -= 3) t.insert(static_cast<size_t>(i), ".");
    char kurus[4];
    std::snprintf(kurus, sizeof kurus, "%02d", static_cast<int>(tutar % 100));
    tampon += t + "," + kurus;
    tampon += a;
    char tarih[16];
    // Days stop at 28, so every day and month pair is a real date; years run 2015 to 2024, and the
    // ten characters fit in tarih.
    std::snprintf(tarih, sizeof tarih, "%02d.%02d.%04d", static_cast<int>(1 + r() % 28), static_cast<int>(1 + r() % 12),
                  static_cast<int>(2015 + r() % 10));
    tampon += tarih;
    tampon += a;
    // Splits the description field: 60 of 100 plain, 25 quoted with the delimiter inside, 12
    // quoted with a comma and doubled quotes, and 3 quoted with a line ending inside, which makes
    // the record span two lines.
    unsigned tur = static_cast<unsigned>(r() % 100);
    if (tur < 60) {
      tampon += sec(SOZLER, r);
    } else if (tur < 85) {
      tampon += std::string("\"") + sec(SOZLER, r) + a + " " + sec(SOZLER, r) + "\"";
    } else if (tur < 97) {
      tampon += std::string("\"") + sec(SOZLER, r) + ", \"\"" + sec(SEHIRLER, r) + "\"\" şubesi\"";
    } else {
      tampon += std::string("\"") + sec(SOZLER, r) + son + sec(SOZLER, r) + "\"";
    }
    tampon += son;
    // Flushes just under 4 MiB (4194304 less 1024), so a record appended next stays within the
    // reserved capacity and the buffer does not reallocate.
    if (tampon.size() >= (1 << 22) - 1024) bosalt();
  }
  bosalt();
  std::fclose(f);
  // kayit + 1 counts the header record too; boyut is the bytes actually written, not the target.
  std::printf("{\"komut\": \"uret\", \"boyut\": %lld, \"kayit\": %lld, \"kodlama\": \"%s\", \"satir_sonu\": \"%s\"}\n",
              static_cast<long long>(yazilan), static_cast<long long>(kayit + 1), s.cp1254 ? "cp1254" : "utf-8",
              s.crlf ? "crlf" : "lf");
  return 0;
}

// Each entry registers a subcommand name, its usage text and its handler.
ALT_KOMUT("dizin", "FILE [--kodlama K] [--ayrac A]", dizin_komutu);
ALT_KOMUT("satirlar", "FILE BAS SAYI [--kodlama K] [--ayrac A]", satirlar_komutu);
ALT_KOMUT("uret", "FILE MB [--crlf] [--cp1254] [--ayrac A] [--tohum N]", uret_komutu);

}  // namespace
