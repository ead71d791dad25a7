// The sorted view's bucket sort: order, byte identity, bucket cuts, progress, cancel, clean-up,
// consistency checks, free space and more buckets than open files.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#endif

#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>

#include "ortak/gecici_klasor.h"
#include "ortak/ham_partiler.h"
#include "ortak/ortam.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"
#include "orvantis/yollar.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::dizin::Dizin;
using orvantis::test::GeciciKlasor;
using orvantis::test::ham_partiler;

namespace {

std::string s(const fs::path& p) { return yol_metni(p); }

std::shared_ptr<Dizin> dizin_ac(const fs::path& p) {
  auto d = std::make_shared<Dizin>(p, 256, std::nullopt, ';');
  EXPECT_TRUE(d->olustur());
  return d;
}

Dizi<Numaralar> sayfalar(Numaralar hepsi, std::size_t sayfa = PARTI) {
  return [hepsi = std::move(hepsi), sayfa, i = std::size_t{0}]() mutable -> std::optional<Numaralar> {
    if (i >= hepsi.size()) return std::nullopt;
    std::size_t son = std::min(hepsi.size(), i + sayfa);
    Numaralar o(hepsi.begin() + static_cast<std::ptrdiff_t>(i), hepsi.begin() + static_cast<std::ptrdiff_t>(son));
    i = son;
    return o;
  };
}

Numaralar ters(std::int64_t ilk, std::int64_t son) {
  Numaralar n;
  for (std::int64_t k = son - 1; k >= ilk; --k) n.push_back(k);
  return n;
}

std::vector<std::string> klasordekiler(const fs::path& k) {
  std::vector<std::string> adlar;
  if (!fs::exists(k)) return adlar;
  for (const auto& e : fs::directory_iterator(k)) adlar.push_back(s(e.path().filename()));
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

// A CRLF file with a header, multi-line quoted records and a blank record.
std::string ornek_dosya(int n) {
  std::string o = "no;metin\r\n";
  for (int i = 0; i < n; ++i) {
    if (i % 7 == 3)
      o += std::to_string(i) + ";\"iki\r\nsatir " + std::to_string(i) + "\"\r\n";
    else if (i % 11 == 5)
      o += "\r\n";
    else
      o += std::to_string(i) + ";ş" + std::string(static_cast<std::size_t>(i % 13), 'x') + "\r\n";
  }
  return o;
}

// Splits `kaynak`'s view order at `kesimler` into parts read at once, each part's pages running on
// to the view's end (cut at the next part's start).
void parcala(SiraliKayitKaynagi& kaynak, const Numaralar& gorunum, const std::vector<std::int64_t>& kesimler,
             std::size_t sayfa) {
  for (std::int64_t bas : kesimler)
    kaynak.ek_parcalar.push_back({bas, sayfalar(Numaralar(gorunum.begin() + bas, gorunum.end()), sayfa)});
}

}  // namespace

TEST(DisariSirali, TersGorunumBaytiBaytinaAyni) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("v.csv", ornek_dosya(3000)));
  const std::int64_t kayit = *d->kayit();
  for (std::int64_t kova : {KOVA_BAYT, std::int64_t{2000}}) {  // one bucket, then many
    auto gecici = k / "gecici";
    SiraliKayitKaynagi kaynak(d, sayfalar(ters(1, kayit)), kayit - 1, 0, gecici, 1);
    kaynak.kova.bayt = kova;
    auto hedef = s(k / "ters.csv");
    Sonuc r = csv_aktar(kaynak, hedef, CsvBicimi{"utf-8", ";", std::nullopt});
    EXPECT_TRUE(r.ham);
    EXPECT_EQ(r.kayit, kayit - 1);
    std::string beklenen = "no;metin\r\n";
    auto hepsi = d->kayitlar(0, kayit);
    for (std::int64_t i = kayit - 1; i >= 1; --i) beklenen += hepsi[static_cast<std::size_t>(i)] + "\n";
    EXPECT_EQ(GeciciKlasor::oku(hedef), beklenen) << kova;
    EXPECT_TRUE(klasordekiler(gecici).empty());
  }
}

TEST(DisariSirali, KovaSinirlariPartileriKeser) {
  GeciciKlasor k;
  std::string dosya;
  for (int i = 0; i < 10; ++i) dosya += "abcdefghi\n";
  auto d = dizin_ac(k.yaz("v.csv", dosya));
  auto boylar = [&](Numaralar gorunum, std::int64_t kova) {
    SiraliKayitKaynagi kaynak(d, sayfalar(gorunum), static_cast<std::int64_t>(gorunum.size()), std::nullopt, k / "g",
                              0);
    kaynak.kova.bayt = kova;
    std::vector<std::size_t> o;
    auto dizi = ham_partiler(kaynak);
    while (auto p = dizi()) o.push_back(p->size());
    return o;
  };
  Numaralar on(10);
  std::iota(on.begin(), on.end(), 0);
  // Ten records of a 100-byte file estimate 100 bytes.
  EXPECT_EQ(boylar(on, 100), std::vector<std::size_t>{10});
  EXPECT_EQ(boylar(on, 99), (std::vector<std::size_t>{5, 5}));
  // Four records estimate 50 bytes; three buckets hold 2, 2 and 0 positions.
  EXPECT_EQ(boylar({9, 0, 4, 2}, 17), (std::vector<std::size_t>{2, 2}));
}

namespace {

// Pass 1's progress and the first record of each batch for the reversed view of a file of a
// header and the numbers 1 .. n-1, one per record.
struct Ilerleme1 {
  std::vector<std::pair<std::int64_t, std::int64_t>> cagrilar;
  int ikinci = 0;
  std::vector<std::string> ilk_kayitlar;
};
Ilerleme1 ilerlemeyle_aktar(const GeciciKlasor& k, int n, KovaAyari kova = {}) {
  std::string dosya = "baslik\n";
  for (int i = 1; i < n; ++i) dosya += std::to_string(i) + "\n";
  auto d = dizin_ac(k.yaz("v.csv", dosya));
  EXPECT_EQ(d->kayit(), n);
  Ilerleme1 o;
  SiraliKayitKaynagi kaynak(
      d, sayfalar(ters(1, n)), n - 1, 0, k / "g", 1, {},
      [&](std::int64_t a, std::int64_t b) { o.cagrilar.emplace_back(a, b); }, [&] { ++o.ikinci; });
  kaynak.kova = kova;
  auto dizi = ham_partiler(kaynak);
  while (auto p = dizi()) o.ilk_kayitlar.push_back(p->front());
  return o;
}

}  // namespace

TEST(DisariSirali, BirinciGecisIlerlemesi) {
  GeciciKlasor k;
  const Ilerleme1 o = ilerlemeyle_aktar(k, 10000);
  EXPECT_EQ(o.cagrilar, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 10000}, {4097, 10000}, {8193, 10000}}));
  EXPECT_EQ(o.ikinci, 1);
  EXPECT_EQ(o.ilk_kayitlar, (std::vector<std::string>{"9999", "5903", "1807"}));
}

// With the file's ranges on several threads, the batches are reported as they finish: each by
// the records distributed before it, so the first reports the first data record and the values
// only grow, never reaching the record count.
TEST(DisariSirali, BirinciGecisIlerlemesiIsParcaciklariyla) {
  GeciciKlasor k;
  // Tens of ranges, none a whole number of batches.
  const Ilerleme1 o = ilerlemeyle_aktar(k, 30000, {.bayt = 2000, .isci = 3});
  EXPECT_EQ(o.ikinci, 1);
  ASSERT_GT(o.cagrilar.size(), 8u);
  EXPECT_EQ(o.cagrilar.front().first, 1);
  for (std::size_t i = 0; i < o.cagrilar.size(); ++i) {
    EXPECT_EQ(o.cagrilar[i].second, 30000);
    EXPECT_LT(o.cagrilar[i].first, 30000);
    if (i > 0) {
      EXPECT_GT(o.cagrilar[i].first, o.cagrilar[i - 1].first);
    }
  }
}

// A view in random order over many ranges and buckets comes out byte for byte, as the bytes of a
// byte copy and as views of the records, however many threads share the two passes.
TEST(DisariSirali, KarisikGorunumHerIsParcacigiSayisindaAyni) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("v.csv", ornek_dosya(12000)));
  const std::int64_t kayit = *d->kayit();
  Numaralar gorunum;
  for (std::int64_t i = 1; i < kayit; ++i)
    if (i % 5 != 2) gorunum.push_back(i);  // a filtered view
  std::shuffle(gorunum.begin(), gorunum.end(), std::mt19937(7));
  const auto hepsi = d->kayitlar(0, kayit);
  std::string beklenen = "no;metin\r\n";
  KayitPartisi beklenen_kayitlar;
  for (std::int64_t i : gorunum) {
    beklenen += hepsi[static_cast<std::size_t>(i)] + "\n";
    beklenen_kayitlar.push_back(hepsi[static_cast<std::size_t>(i)]);
  }
  const auto toplam = static_cast<std::int64_t>(gorunum.size());
  // The view order in one part, and in parts read at once, cut inside pages and at their ends.
  const std::vector<std::int64_t> kesimler[] = {{}, {3500, 4000, 8999}};
  for (int isci : {1, 3, 8}) {
    for (std::int64_t kova : {KOVA_BAYT, std::int64_t{3000}, std::int64_t{700}}) {
      for (const auto& kesim : kesimler) {
        const std::string durum =
            std::to_string(isci) + " " + std::to_string(kova) + " " + std::to_string(kesim.size());
        SiraliKayitKaynagi kopya(d, sayfalar(gorunum, 1000), toplam, 0, k / "g", 1);
        kopya.kova = {.bayt = kova, .isci = isci};
        parcala(kopya, gorunum, kesim, 1000);
        const auto hedef = s(k / "h.csv");
        Sonuc r = csv_aktar(kopya, hedef, CsvBicimi{"utf-8", ";", std::nullopt});
        EXPECT_TRUE(r.ham) << durum;
        EXPECT_EQ(r.kayit, toplam) << durum;
        EXPECT_EQ(GeciciKlasor::oku(hedef), beklenen) << durum;

        SiraliKayitKaynagi kaynak(d, sayfalar(gorunum, 1000), toplam, 0, k / "g", 1);
        kaynak.kova = {.bayt = kova, .isci = isci};
        parcala(kaynak, gorunum, kesim, 1000);
        auto dizi = ham_partiler(kaynak);
        KayitPartisi gelen;
        while (auto p = dizi()) {
          EXPECT_LE(p->size(), static_cast<std::size_t>(PARTI)) << durum;
          gelen.insert(gelen.end(), p->begin(), p->end());
        }
        EXPECT_EQ(gelen, beklenen_kayitlar) << durum;
        EXPECT_TRUE(klasordekiler(k / "g").empty()) << durum;
      }
    }
  }
}

// A part of the view order that fails, ends before the next part's start, or is still being read
// when the job is cancelled: the run ends with that error and leaves nothing behind.
TEST(DisariSirali, SiraParcalariHataVeIptal) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("v.csv", ornek_dosya(20000)));
  const std::int64_t kayit = *d->kayit();
  const Numaralar gorunum = ters(1, kayit);
  const auto toplam = static_cast<std::int64_t>(gorunum.size());
  auto bitir = [&](SiraliKayitKaynagi& kaynak) -> std::string {
    kaynak.kova.isci = 3;
    try {
      csv_aktar(kaynak, s(k / "h.csv"));
    } catch (const DisariHatasi& h) {
      return std::string(metin(h.kod())) + " " + h.ayrinti();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "tamam";
  };
  auto bos_mu = [&] {
    EXPECT_TRUE(klasordekiler(k / "g").empty());
    EXPECT_EQ(klasordekiler(k.yol()), (std::vector<std::string>{"g", "v.csv"}));
  };
  {
    // The second part fails at its third page.
    SiraliKayitKaynagi kaynak(d, sayfalar(gorunum, 500), toplam, 0, k / "g", 1);
    auto ikinci = sayfalar(Numaralar(gorunum.begin() + 5000, gorunum.end()), 500);
    kaynak.ek_parcalar.push_back({5000, [ikinci, n = 0]() mutable {
                                    if (++n == 3) throw std::runtime_error("imlec bozuk");
                                    return ikinci();
                                  }});
    EXPECT_EQ(bitir(kaynak), "imlec bozuk");
    bos_mu();
  }
  {
    // The second part ends 100 positions before the third begins.
    SiraliKayitKaynagi kaynak(d, sayfalar(gorunum, 500), toplam, 0, k / "g", 1);
    kaynak.ek_parcalar.push_back({5000, sayfalar(Numaralar(gorunum.begin() + 5000, gorunum.begin() + 9900), 500)});
    kaynak.ek_parcalar.push_back({10000, sayfalar(Numaralar(gorunum.begin() + 10000, gorunum.end()), 500)});
    EXPECT_EQ(bitir(kaynak), "diger sira eksik");
    bos_mu();
  }
  {
    // This thread's part is one page; the other part is slow, and the job is cancelled while it
    // still reads: the cancel is asked after its pages and stops it.
    std::atomic<int> okunan{0};
    int soru = 0;
    SiraliKayitKaynagi kaynak(d, sayfalar(gorunum, 100), toplam, 0, k / "g", 1,
                              [&] { return ++soru == 2 && okunan.load() < 100; });
    auto yavas = sayfalar(Numaralar(gorunum.begin() + 100, gorunum.end()), 100);
    kaynak.ek_parcalar.push_back({100, [yavas, &okunan]() mutable {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                    ++okunan;
                                    return yavas();
                                  }});
    EXPECT_EQ(bitir(kaynak), "iptal ");
    EXPECT_GE(soru, 2);
    EXPECT_LT(okunan.load(), 100);
    bos_mu();
  }
}

TEST(DisariSirali, BosGorunum) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("v.csv", "a\n1\n2\n"));
  int ilerleme = 0, ikinci = 0;
  SiraliKayitKaynagi kaynak(
      d, sayfalar({}), 0, 0, k / "g", 1, {}, [&](std::int64_t, std::int64_t) { ++ilerleme; }, [&] { ++ikinci; });
  auto dizi = ham_partiler(kaynak);
  EXPECT_FALSE(dizi());
  EXPECT_EQ(ilerleme, 1);
  EXPECT_EQ(ikinci, 1);
  EXPECT_TRUE(fs::exists(k / "g"));
  EXPECT_TRUE(klasordekiler(k / "g").empty());
  EXPECT_FALSE(ham_partiler(kaynak));  // one run per source
}

TEST(DisariSirali, IptalVeYarimBirakmaKlasoruSiler) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("v.csv", ornek_dosya(20000)));
  const std::int64_t kayit = *d->kayit();
  // The view's five pages ask first; the seventh question comes after a batch of pass 1.
  for (int hangi : {1, 3, 7}) {
    int soru = 0;
    SiraliKayitKaynagi kaynak(d, sayfalar(ters(1, kayit)), kayit - 1, 0, k / "g", 1, [&] { return ++soru == hangi; });
    kaynak.kova = {.bayt = 20000, .isci = 3};
    auto hedef = s(k / "h.csv");
    try {
      csv_aktar(kaynak, hedef);
      FAIL();
    } catch (const DisariHatasi& h) {
      EXPECT_EQ(h.kod(), HataKodu::iptal);
    }
    EXPECT_TRUE(klasordekiler(k / "g").empty()) << hangi;
    EXPECT_EQ(klasordekiler(k.yol()), (std::vector<std::string>{"g", "v.csv"}));
  }
  // The consumer stops after its first batch (its own cancel) and drops the sequence.
  SiraliKayitKaynagi kaynak(d, sayfalar(ters(1, kayit)), kayit - 1, 0, k / "g", 1);
  kaynak.kova = {.bayt = 20000, .isci = 3};
  int parti = 0;
  try {
    csv_aktar(kaynak, s(k / "h.csv"), {}, {}, {}, [&] { return ++parti == 2; });
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::iptal);
  }
  EXPECT_TRUE(klasordekiler(k / "g").empty());
  EXPECT_EQ(klasordekiler(k.yol()), (std::vector<std::string>{"g", "v.csv"}));
}

TEST(DisariSirali, TutarsizGorunumDiger) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("v.csv", "a\n1\n2\n3\n4\n"));
  struct Durum {
    Numaralar gorunum;
    std::string ayrinti;
  } durumlar[] = {
      {{1, 2, 2, 3}, "kova 0 eksik"},  // named twice: the earlier position stays empty
      {{0, 1}, "kova 0 eksik"},        // the header record is never distributed
      {{1, 5}, ""},                    // beyond the index
      {{-1}, ""},
  };
  for (const auto& x : durumlar) {
    SiraliKayitKaynagi kaynak(d, sayfalar(x.gorunum), static_cast<std::int64_t>(x.gorunum.size()), 0, k / "g", 1);
    auto dizi = ham_partiler(kaynak);
    try {
      dizi();
      ADD_FAILURE() << x.ayrinti;
    } catch (const DisariHatasi& h) {
      EXPECT_EQ(h.kod(), HataKodu::diger);
      EXPECT_EQ(h.ayrinti(), x.ayrinti);
    }
    EXPECT_TRUE(klasordekiler(k / "g").empty());
  }
}

// Of two incomplete buckets placed at once on threads of their own, the consumer meets the
// first: the error names it, whichever thread failed first.
TEST(DisariSirali, IlkEksikKovaBildirilir) {
  GeciciKlasor k;
  std::string dosya = "a\n";
  for (int i = 0; i < 40; ++i) dosya += "xxxx\n";
  auto d = dizin_ac(k.yaz("v.csv", dosya));
  ASSERT_EQ(d->kayit(), 41);
  Numaralar gorunum(40);
  std::iota(gorunum.begin(), gorunum.end(), 1);
  gorunum[6] = gorunum[7];    // position 6 stays empty: bucket 1
  gorunum[12] = gorunum[13];  // position 12 stays empty: bucket 2
  for (int tekrar = 0; tekrar < 20; ++tekrar) {
    SiraliKayitKaynagi kaynak(d, sayfalar(gorunum), 40, 0, k / "g", 1);
    kaynak.kova = {.bayt = 26, .isci = 3};  // 202 bytes: eight buckets of five positions
    auto dizi = ham_partiler(kaynak);
    try {
      while (dizi()) {
      }
      ADD_FAILURE();
    } catch (const DisariHatasi& h) {
      EXPECT_EQ(h.kod(), HataKodu::diger);
      EXPECT_EQ(h.ayrinti(), "kova 1 eksik");
    }
    EXPECT_TRUE(klasordekiler(k / "g").empty());
  }
}

// A source that shrank since it was indexed fails pass 1 on whichever thread reads past its end;
// the error reaches the job and nothing is left behind.
TEST(DisariSirali, KucelenKaynakBirinciGecisteDurur) {
  GeciciKlasor k;
  const auto yol = k.yaz("v.csv", ornek_dosya(20000));
  auto d = dizin_ac(yol);
  const std::int64_t kayit = *d->kayit();
  fs::resize_file(yol, fs::file_size(yol) / 2);
  SiraliKayitKaynagi kaynak(d, sayfalar(ters(1, kayit)), kayit - 1, 0, k / "g", 1);
  kaynak.kova = {.bayt = 5000, .isci = 4};
  try {
    csv_aktar(kaynak, s(k / "h.csv"));
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::kaynak_degisti);
  }
  EXPECT_TRUE(klasordekiler(k / "g").empty());
  EXPECT_EQ(klasordekiler(k.yol()), (std::vector<std::string>{"g", "v.csv"}));
}

namespace {

// A file whose big records are far larger than a bucket's share of the buffer (KOVA_TAMPON
// over about a hundred buckets): their buckets are written several times during the first pass,
// and what follows a write must still land after it, in order. True when the reversed export
// is byte-identical and no bucket is left.
bool buyuk_kayitlar_ters_aktarilir(const GeciciKlasor& k) {
  std::string dosya = "no;metin\r\n";
  for (int i = 0; i < 200; ++i) {
    const bool buyuk = (i >= 10 && i < 16) || (i >= 100 && i < 103);
    if (buyuk)
      dosya += std::to_string(i) + ";\"" + std::string(150000, static_cast<char>('a' + i % 26)) + "\r\n" +
               std::string(150000, 'z') + "\"\r\n";
    else
      dosya += std::to_string(i) + ";kisa\r\n";
  }
  auto d = dizin_ac(k.yaz("v.csv", dosya));
  const std::int64_t kayit = *d->kayit();
  if (kayit != 201) return false;
  SiraliKayitKaynagi kaynak(d, sayfalar(ters(1, kayit)), kayit - 1, 0, k / "g", 1);
  kaynak.kova.bayt = kaynak.tahmini_boyut() / 100;  // 100 or 101 buckets of 2 positions
  auto hedef = s(k / "ters.csv");
  csv_aktar(kaynak, hedef, CsvBicimi{"utf-8", ";", std::nullopt});
  std::string beklenen = "no;metin\r\n";
  auto hepsi = d->kayitlar(0, kayit);
  for (std::int64_t i = kayit - 1; i >= 1; --i) beklenen += hepsi[static_cast<std::size_t>(i)] + "\n";
  return GeciciKlasor::oku(hedef) == beklenen && klasordekiler(k / "g").empty();
}

}  // namespace

TEST(DisariSirali, TamponDolanKovaYazilir) {
  GeciciKlasor k;
  EXPECT_TRUE(buyuk_kayitlar_ters_aktarilir(k));
}

#ifndef _WIN32
// Windows sets no limit of open files (RLIMIT_NOFILE) to run into.
// The same with the buckets opened anew for each write (more buckets than open files).
TEST(DisariSiraliOlum, TamponDolanKovaYenidenAcilir) {
  GeciciKlasor k;
  auto cocuk = [&] {
    rlimit r{48, 48};
    if (setrlimit(RLIMIT_NOFILE, &r) != 0) std::_Exit(3);
    try {
      std::_Exit(buyuk_kayitlar_ters_aktarilir(k) ? 0 : 1);
    } catch (...) {
      std::_Exit(2);
    }
  };
  EXPECT_EXIT(cocuk(), ::testing::ExitedWithCode(0), "");
}
#endif

#ifndef _WIN32
// Windows mounts nothing inside a folder without an administrator.
// A bucket folder that cannot be removed (here: something mounted inside it) costs one warning
// line and nothing else: the export stands. Needs the right to mount a tmpfs.
TEST(DisariSirali, SilinemeyenKovaKlasoruUyariVerir) {
  GeciciKlasor k, veri;
  setenv("LOCALAPPDATA", s(veri.yol()).c_str(), 1);  // the log goes to a folder of the test
  auto d = dizin_ac(k.yaz("v.csv", "a\n1\n2\n3\n"));
  struct Engel {
    fs::path yol;
    bool takili = false;
    ~Engel() {
      if (takili) ::umount(yol.c_str());
    }
  } engel;
  SiraliKayitKaynagi kaynak(d, sayfalar({3, 1, 2}), 3, 0, k / "g", 1, {}, {}, [&] {
    for (const auto& e : fs::directory_iterator(k / "g")) engel.yol = e.path() / "engel";
    fs::create_directory(engel.yol);
    engel.takili = ::mount("tmpfs", engel.yol.c_str(), "tmpfs", 0, "size=64k") == 0;
  });
  auto hedef = s(k / "h.csv");
  Sonuc r = csv_aktar(kaynak, hedef, CsvBicimi{"utf-8", ";", std::nullopt});
  if (!engel.takili) GTEST_SKIP() << "tmpfs takilamadi";
  EXPECT_EQ(r.kayit, 3);
  EXPECT_EQ(GeciciKlasor::oku(hedef), "a\n3\n1\n2\n");
  const std::string gunluk = GeciciKlasor::oku(orvantis::yollar::gunluk_klasoru() / "orvantis.log");
  const auto yer = gunluk.find("kova klasoru silinemedi errno=" + std::to_string(EBUSY) + "\n");
  EXPECT_NE(yer, std::string::npos);
  EXPECT_EQ(gunluk.find("kova klasoru silinemedi", yer + 1), std::string::npos);  // one line only
}
#endif

TEST(DisariSirali, BosYerKayitBasinaSekizBayt) {
  GeciciKlasor k;
  std::string dosya;
  for (int i = 0; i < 10; ++i) dosya += "abcdefghi\n";
  auto d = dizin_ac(k.yaz("v.csv", dosya));
  std::int64_t bos = 0;
  bos_yer_sorgusunu_sabitle([&](const fs::path&) { return bos; });
  for (auto [fazla, gecer] : {std::pair{0, true}, {-1, false}}) {
    bos = YER_PAYI + 100 + 8 * 10 + fazla;  // estimate 100 bytes, 10 records
    SiraliKayitKaynagi kaynak(d, sayfalar({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 10, std::nullopt, k / "g", 0);
    auto dizi = ham_partiler(kaynak);
    if (gecer) {
      EXPECT_TRUE(dizi());
    } else {
      try {
        dizi();
        ADD_FAILURE();
      } catch (const DisariHatasi& h) {
        EXPECT_EQ(h.kod(), HataKodu::yer);
      }
    }
  }
  bos_yer_sorgusunu_sabitle(nullptr);
  EXPECT_TRUE(klasordekiler(k / "g").empty());
}

#ifndef _WIN32
// Windows sets no limit of open files (RLIMIT_NOFILE) to run into.
// More buckets than the process may open files: the buckets are opened for each write.
TEST(DisariSiraliOlum, AcikDosyaSinirindanFazlaKova) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("v.csv", ornek_dosya(5000)));
  const std::int64_t kayit = *d->kayit();
  std::string beklenen = "no;metin\r\n";
  auto hepsi = d->kayitlar(0, kayit);
  for (std::int64_t i = kayit - 1; i >= 1; --i) beklenen += hepsi[static_cast<std::size_t>(i)] + "\n";
  auto hedef = s(k / "ters.csv");
  auto cocuk = [&] {
    rlimit r{48, 48};
    if (setrlimit(RLIMIT_NOFILE, &r) != 0) std::_Exit(3);
    SiraliKayitKaynagi kaynak(d, sayfalar(ters(1, kayit)), kayit - 1, 0, k / "g", 1);
    kaynak.kova.bayt = 200;  // about 300 buckets
    try {
      csv_aktar(kaynak, hedef, CsvBicimi{"utf-8", ";", std::nullopt});
    } catch (...) {
      std::_Exit(2);
    }
    std::_Exit(GeciciKlasor::oku(hedef) == beklenen && klasordekiler(k / "g").empty() ? 0 : 1);
  };
  EXPECT_EXIT(cocuk(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(DisariSirali, KlasoruSilAslaAtmaz) {
  GeciciKlasor k;
  fs::create_directories(k / "kova_x" / "ic");
  k.yaz("kova_x/0", "veri");
  klasoru_sil(k / "kova_x");
  EXPECT_FALSE(fs::exists(k / "kova_x"));
  klasoru_sil(k / "kova_x");  // already gone: nothing happens
  klasoru_sil(k / "yok" / "hic");
}
