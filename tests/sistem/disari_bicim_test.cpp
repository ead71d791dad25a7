// Exports that change the format (another delimiter, line end or encoding) over the whole file, a
// filtered view and a sorted view, with the records turned on several threads: the same bytes as
// Python's csv module gives, whatever the thread count, and cancel and progress as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ortak/gecici_klasor.h"
#include "ortak/python.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::dizin::Dizin;
using orvantis::test::GeciciKlasor;

namespace {

std::string s(const fs::path& p) { return yol_metni(p); }

// The reference: the file split into records (an LF outside quotes ends one), each decoded as
// UTF-8 or, when it is not valid UTF-8, as Windows-1254; the scopes' record orders; for each
// scope and format the expected bytes ("<scope>_<format>.csv") and the count of characters the
// target encoding cannot hold ("<scope>_<format>.sayi").
constexpr const char* REFERANS = R"(import csv, io, sys
kaynak, klasor = sys.argv[1], sys.argv[2]
veri = open(kaynak, 'rb').read()
kayitlar, bas, tirnak = [], 0, False
for i, b in enumerate(veri):
    if b == 0x22:
        tirnak = not tirnak
    elif b == 0x0A and not tirnak:
        kayitlar.append(veri[bas:i])
        bas = i + 1
if bas < len(veri):
    kayitlar.append(veri[bas:])
def metin(k):
    try:
        return k.decode('utf-8')
    except UnicodeDecodeError:
        return k.decode('cp1254', 'replace')
n = len(kayitlar)
kapsamlar = {
    'dosya': list(range(1, n)),
    'suzulmus': [i for i in range(1, n) if i % 5 != 2],
    'sirali': list(range(n - 1, 0, -1)),
}
bicimler = {
    'virgul': ('coz', 'utf-8-sig', ',', '\r\n'),
    'sekme_lf_1254': ('coz', 'cp1254', '\t', '\n'),
    'kod_1254': ('kod', 'cp1254', None, None),
    'kod_utf8': ('kod', 'utf-8', None, None),
}
for kapsam, sira in kapsamlar.items():
    for ad, (kip, kodlama, ayrac, son) in bicimler.items():
        if kip == 'coz':
            o = io.StringIO()
            w = csv.writer(o, delimiter=ayrac, lineterminator=son)
            for i in [0] + sira:
                satirlar = list(csv.reader(io.StringIO(metin(kayitlar[i]), newline=''), delimiter=';'))
                w.writerow(satirlar[0] if satirlar else [])
            yazi = o.getvalue()
        else:
            yazi = ''.join(metin(kayitlar[i]) + '\n' for i in [0] + sira)
        sayi = sum(1 for c in yazi if not c.encode(kodlama, 'ignore'))
        open(klasor + '/' + kapsam + '_' + ad + '.csv', 'wb').write(yazi.encode(kodlama, 'replace'))
        open(klasor + '/' + kapsam + '_' + ad + '.sayi', 'w').write(str(sayi))
)";

// Records with quoted delimiters and line breaks, doubled quotes, blank records, a quoted empty
// field, characters Windows-1254 cannot hold, records in Windows-1254 inside the UTF-8 file, CR
// LF and LF line ends, and a last record without a line end.
std::string ornek_dosya(int n) {
  std::string o = "no;ad;şehir;not\n";
  for (int i = 1; i <= n; ++i) {
    const std::string no = std::to_string(i);
    if (i % 7 == 3)
      o += no + ";\"iki\r\nsatır " + no + "\";Şanlıurfa;\"a;b\"";
    else if (i % 11 == 5)
      o += "";
    else if (i % 13 == 4)
      o += no + ";\"tırnak \"\"iç\"\" metin\";中文 ł;";
    else if (i % 17 == 8)
      o += no + ";\xFE\xFD;\xDD\xF0;x";
    else if (i % 19 == 9)
      o += "\"\"";
    else
      o += no + ";Ad " + std::to_string(i % 50) + ";İzmir ğ;" + std::to_string(i * 37 % 1000) + "," +
           std::to_string(i % 100);
    if (i < n) o += i % 2 ? "\n" : "\r\n";
  }
  return o;
}

Dizi<Numaralar> listeler(Numaralar hepsi, std::size_t boy) {
  return [hepsi = std::move(hepsi), boy, i = std::size_t{0}]() mutable -> std::optional<Numaralar> {
    if (i >= hepsi.size()) return std::nullopt;
    const std::size_t son = std::min(hepsi.size(), i + boy);
    Numaralar o(hepsi.begin() + static_cast<std::ptrdiff_t>(i), hepsi.begin() + static_cast<std::ptrdiff_t>(son));
    i = son;
    return o;
  };
}

// The first byte where two outputs differ, for a readable failure.
std::string fark(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "boyutlar " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", ilk fark " +
         std::to_string(i) + ": " + a.substr(i > 20 ? i - 20 : 0, 60);
}

}  // namespace

TEST(DisariBicim, HerKapsamVeIsParcacigiSayisindaPythonIleAyni) {
  const std::string python = orvantis::test::python("csv");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  GeciciKlasor k;
  const int n = 30000;  // several batches of PARTI records in every scope
  const fs::path kaynak = k.yaz("kaynak.csv", ornek_dosya(n));
  fs::create_directory(k / "beklenen");
  const fs::path betik = k.yaz("referans.py", REFERANS);
  const std::string komut = python + " " + s(betik) + " " + s(kaynak) + " " + s(k / "beklenen");
  ASSERT_EQ(std::system(komut.c_str()), 0);

  auto d = std::make_shared<Dizin>(kaynak, 4096, std::string("utf-8"), ';');  // records cross blocks
  ASSERT_TRUE(d->olustur());
  const std::int64_t kayit = *d->kayit();
  ASSERT_EQ(kayit, n + 1);
  Numaralar suzulmus, ters;
  for (std::int64_t i = 1; i < kayit; ++i)
    if (i % 5 != 2) suzulmus.push_back(i);
  for (std::int64_t i = kayit - 1; i >= 1; --i) ters.push_back(i);

  struct Bicim {
    const char* ad;
    CsvBicimi bicim;
    YazimKipi kip;
  } bicimler[] = {
      {"virgul", {"utf-8-sig", ",", std::nullopt}, YazimKipi::coz},
      {"sekme_lf_1254", {"cp1254", "\t", "\n"}, YazimKipi::coz},
      {"kod_1254", {"cp1254", ";", std::nullopt}, YazimKipi::kod},
      {"kod_utf8", {"utf-8", ";", std::nullopt}, YazimKipi::kod},
  };
  const std::string kapsamlar[] = {"dosya", "suzulmus", "sirali"};
  for (int is : {1, 2, 3, 8}) {
    for (const auto& kapsam : kapsamlar) {
      for (const auto& b : bicimler) {
        SCOPED_TRACE(std::to_string(is) + " " + kapsam + " " + b.ad);
        ASSERT_EQ(yazim_kipi(*d, b.bicim), b.kip);
        std::unique_ptr<Kaynak> kaynak_;
        if (kapsam == "dosya")
          kaynak_ = std::make_unique<KayitKaynagi>(d, dosya_sirasi(d, 1), kayit - 1, 0);
        else if (kapsam == "suzulmus")
          kaynak_ = std::make_unique<KayitKaynagi>(d, listeler(suzulmus, 1000),
                                                   static_cast<std::int64_t>(suzulmus.size()), 0);
        else {
          auto sirali = std::make_unique<SiraliKayitKaynagi>(d, listeler(ters, PARTI), kayit - 1, 0, k / "kova", 1);
          sirali->kova.bayt = 200000;  // several buckets
          kaynak_ = std::move(sirali);
        }
        std::vector<std::int64_t> ilerleme;
        const Sonuc r = csv_aktar(
            *kaynak_, s(k / "hedef.csv"), b.bicim, {},
            [&](std::int64_t yapilan, std::int64_t) { ilerleme.push_back(yapilan); }, {}, {.donusturucu = is});
        const std::string ad = kapsam + "_" + b.ad;
        const std::string cikti = GeciciKlasor::oku(k / "hedef.csv");
        const std::string beklenen = GeciciKlasor::oku(k / "beklenen" / (ad + ".csv"));
        EXPECT_TRUE(cikti == beklenen) << fark(cikti, beklenen);
        EXPECT_EQ(r.degistirilen_karakter, std::stoll(GeciciKlasor::oku(k / "beklenen" / (ad + ".sayi"))));
        EXPECT_EQ(r.kayit, kaynak_->toplam);
        EXPECT_FALSE(r.ham);
        ASSERT_FALSE(ilerleme.empty());
        EXPECT_TRUE(std::is_sorted(ilerleme.begin(), ilerleme.end()));
        EXPECT_EQ(ilerleme.back(), kaynak_->toplam);
      }
    }
  }
}

// A cancel while batches are being turned ahead stops the job at once: the target keeps its old
// bytes and no temporary file stays, whatever the thread count.
TEST(DisariBicim, IptalHerIsParcacigiSayisinda) {
  GeciciKlasor k;
  auto d = std::make_shared<Dizin>(k.yaz("kaynak.csv", ornek_dosya(30000)), 4096, std::string("utf-8"), ';');
  ASSERT_TRUE(d->olustur());
  const std::int64_t kayit = *d->kayit();
  for (int is : {1, 2, 8}) {
    for (int hangi : {1, 3}) {
      const fs::path hedef = k.yaz("hedef.csv", "eski");
      KayitKaynagi kaynak(d, dosya_sirasi(d, 1), kayit - 1, 0);
      int soru = 0;
      try {
        csv_aktar(kaynak, s(hedef), CsvBicimi{"utf-8", ",", std::nullopt}, {}, {}, [&] { return ++soru == hangi; },
                  {.donusturucu = is});
        ADD_FAILURE() << is << " " << hangi;
      } catch (const DisariHatasi& h) {
        EXPECT_EQ(h.kod(), HataKodu::iptal);
      }
      EXPECT_EQ(soru, hangi);
      EXPECT_EQ(GeciciKlasor::oku(hedef), "eski");
      std::vector<std::string> adlar;
      for (const auto& e : fs::directory_iterator(k.yol())) adlar.push_back(s(e.path().filename()));
      std::sort(adlar.begin(), adlar.end());
      EXPECT_EQ(adlar, (std::vector<std::string>{"hedef.csv", "kaynak.csv"})) << is << " " << hangi;
    }
  }
}
