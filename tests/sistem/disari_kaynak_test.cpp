// Record and row sources, and the CSV export of an index's records in each write mode.
#include <gtest/gtest.h>

#include "ortak/gecici_klasor.h"
#include "ortak/ham_partiler.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"
#include "orvantis/sistem/sorgu.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::dizin::Dizin;
using orvantis::test::GeciciKlasor;
using orvantis::test::ham_partiler;

namespace {

// Shorthand for the program's own text form of a path.
std::string s(const fs::path& p) { return yol_metni(p); }

// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's fatal assertions cannot be used in a
// function that returns a value.
std::shared_ptr<Dizin> dizin_ac(const fs::path& p, std::optional<std::string> kodlama = std::nullopt,
                                std::optional<char> ayrac = std::nullopt) {
  auto d = std::make_shared<Dizin>(p, 64, kodlama, ayrac);  // small blocks: records cross them
  EXPECT_TRUE(d->olustur());
  return d;
}

// Each call gives the next list, and nullopt after the last. The index lives in the mutable
// closure, so the sequence can be read through only once.
Dizi<Numaralar> listeler(std::vector<Numaralar> l) {
  return [l = std::move(l), i = std::size_t{0}]() mutable -> std::optional<Numaralar> {
    if (i >= l.size()) return std::nullopt;
    return l[i++];
  };
}

// Drains a sequence, stopping at an empty Dizi or at the first nullopt.
std::vector<KayitPartisi> hepsi(Dizi<KayitPartisi> dizi) {
  std::vector<KayitPartisi> o;
  while (dizi)
    if (auto p = dizi())
      o.push_back(std::move(*p));
    else
      break;
  return o;
}

// Names at the top level only, sorted, for before-and-after comparisons.
std::vector<std::string> klasordekiler(const fs::path& k) {
  std::vector<std::string> adlar;
  for (const auto& e : fs::directory_iterator(k)) adlar.push_back(s(e.path().filename()));
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

// n one-field records "0" to "n-1", each ending in LF and with no header.
std::string sayilar(int n) {
  std::string o;
  for (int i = 0; i < n; ++i) o += std::to_string(i) + "\n";
  return o;
}

}  // namespace

TEST(DisariKaynak, DosyaSirasi) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("a.csv", sayilar(10000)));
  ASSERT_EQ(d->kayit(), 10000);
  // Starting at record 1 leaves record 0 out. 9,999 records follow, handed out in runs of at most
  // 4,096: 1–4096, 4097–8192, then 8193–9999, which is 1,807 records.
  auto dizi = dosya_sirasi(d, 1);
  std::vector<std::pair<std::int64_t, std::size_t>> bas_uzunluk;
  while (auto l = dizi()) {
    // Every list is a run of consecutive numbers.
    for (std::size_t i = 1; i < l->size(); ++i) ASSERT_EQ((*l)[i], (*l)[0] + static_cast<std::int64_t>(i));
    bas_uzunluk.emplace_back(l->front(), l->size());
  }
  EXPECT_EQ(bas_uzunluk, (std::vector<std::pair<std::int64_t, std::size_t>>{{1, 4096}, {4097, 4096}, {8193, 1807}}));
}

TEST(DisariKaynak, YalnizBaslikVeBasliksiz) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("a.csv", "ad;soyad\n"));
  // Arguments: index, record lists, announced total, header record. A file of only a header gives
  // no batches, yet the headers are still read from record 0.
  KayitKaynagi tek(d, dosya_sirasi(d, 1), 0, 0);
  EXPECT_TRUE(hepsi(ham_partiler(tek)).empty());
  EXPECT_EQ(tek.basliklar(), (std::vector<std::string>{"ad", "soyad"}));

  // Without a header record there are no headers, and record 0 comes out as data.
  KayitKaynagi basliksiz(d, dosya_sirasi(d, 0), 1);
  EXPECT_FALSE(basliksiz.basliklar());
  EXPECT_EQ(hepsi(ham_partiler(basliksiz)), (std::vector<KayitPartisi>{{"ad;soyad"}}));
}

TEST(DisariKaynak, GorunumSayfalari) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("a.csv", sayilar(20)));
  // The empty list in the middle yields no batch. The announced 8 matches the 4 + 3 + 1 records.
  KayitKaynagi g(d, listeler({{5, 6, 7, 8}, {}, {9, 11, 12}, {15}}), 8);
  EXPECT_EQ(hepsi(ham_partiler(g)), (std::vector<KayitPartisi>{{"5", "6", "7", "8"}, {"9", "11", "12"}, {"15"}}));
  // The lists were used up by the first reading, so a second reading gets nothing.
  EXPECT_TRUE(hepsi(ham_partiler(g)).empty());  // read once

  // A list whose ends look like a run but whose middle is not is still read number by number.
  KayitKaynagi b(d, listeler({{3, 9, 5}}), 3);
  EXPECT_EQ(hepsi(ham_partiler(b)), (std::vector<KayitPartisi>{{"3", "9", "5"}}));

  // partiler gives decoded rows of string cells: the second row's first cell is the record "3".
  KayitKaynagi c(d, listeler({{2, 3}}), 2, 0);
  auto p = c.partiler();
  auto ilk = p();
  ASSERT_TRUE(ilk);
  ASSERT_EQ(ilk->size(), 2u);
  EXPECT_EQ(std::get<std::string>((*ilk)[1][0]), "3");
  EXPECT_FALSE(p());
}

// The export's batches: views for every list, and with `bitisik` the bytes of a list of
// consecutive records exactly as the views joined with LF (a final record without its line end
// included); lists that are not consecutive still come as views.
TEST(DisariKaynak, DilimPartileri) {
  GeciciKlasor k;
  std::string v;
  // Every seventh record, starting with record 0, has a quoted cell spanning two lines and ends in
  // CRLF. The others end in LF, and "son;kayit" ends the file with no line end, which makes 301
  // records.
  for (int i = 0; i < 300; ++i) v += std::to_string(i) + (i % 7 ? ";x\n" : ";\"a\nb\"\r\n");
  v += "son;kayit";
  auto d = dizin_ac(k.yaz("a.csv", v));
  const auto kayit = *d->kayit();
  ASSERT_EQ(kayit, 301);
  const std::vector<Numaralar> liste = {{0, 1, 2},
                                        {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56},
                                        {7, 9, 10, 11, 3},
                                        {290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300}};
  for (bool bitisik : {false, true}) {
    KayitKaynagi g(d, listeler(liste), 0);
    auto dizi = g.kayit_partileri(bitisik);
    for (const Numaralar& n : liste) {
      const Parti* p = dizi();
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(p->sayi, static_cast<std::int64_t>(n.size()));
      std::string beklenen, gelen;
      std::vector<std::string> tek_tek;
      for (std::int64_t no : n) {
        tek_tek.push_back(d->kayitlar(no, 1).front());
        beklenen += tek_tek.back() + "\n";
      }
      // A list is a run when its span equals its length. {0,1,2} spans 2 − 0 + 1 = 3 and is one.
      // {7,9,10,11,3} spans 3 − 7 + 1 = −3 and is not.
      const bool ardisik = n.back() - n.front() + 1 == static_cast<std::int64_t>(n.size());
      // A byte batch comes only when bitisik is asked for and the list is a run. Every other list
      // is a batch of views.
      ASSERT_EQ(p->tur == Parti::Tur::bayt, bitisik && ardisik);
      if (p->tur == Parti::Tur::bayt) {
        gelen = p->bayt;
      } else {
        ASSERT_EQ(std::vector<std::string>(p->dilim.kayitlar.begin(), p->dilim.kayitlar.end()), tek_tek);
        for (auto r : p->dilim.kayitlar) gelen.append(r) += '\n';
      }
      // Both forms must equal the records read one by one and joined with LF.
      EXPECT_EQ(gelen, beklenen);
    }
    // After the last list the sequence answers nullptr.
    EXPECT_EQ(dizi(), nullptr);
  }
}

TEST(DisariKaynak, DizinDisiNumaraDiger) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("a.csv", sayilar(20)));
  // The index has records 0 to 19. Each list holds a number outside that range, at the start, at
  // the end, or past the end (20 and 21), and each one must fail with HataKodu::diger.
  for (Numaralar kotu : {Numaralar{-1}, Numaralar{3, 20}, Numaralar{19, 20, 21}}) {
    KayitKaynagi g(d, listeler({kotu}), 1);
    try {
      hepsi(ham_partiler(g));
      FAIL();
    } catch (const DisariHatasi& h) {
      EXPECT_EQ(h.kod(), HataKodu::diger);
    }
  }
}

TEST(DisariKaynak, TahminiBoyut) {
  GeciciKlasor k;
  std::string on;
  for (int i = 0; i < 10; ++i) on += "abcdefghi\n";  // 10 records of 10 bytes
  auto d = dizin_ac(k.yaz("a.csv", on));
  struct Durum {
    std::int64_t toplam, tahmin;
  } durumlar[] = {{9, 100}, {4, 50}, {0, 10}, {20, 100}, {2, 30}};
  // Ten records of 10 bytes each. Every expected value equals (toplam + 1) × 10 capped at the
  // file's 100 bytes: 4 gives 50, 0 gives 10, 2 gives 30, and 9 and 20 both give 100.
  for (const auto& x : durumlar) EXPECT_EQ(KayitKaynagi(d, {}, x.toplam).tahmini_boyut(), x.tahmin) << x.toplam;

  auto bos = dizin_ac(k.yaz("bos.csv", ""));
  // An empty file estimates 0.
  EXPECT_EQ(KayitKaynagi(bos, {}, 0).tahmini_boyut(), 0);
}

TEST(DisariKaynak, SatirKaynagi) {
  // The generator yields one batch holding a single row, then nullopt.
  SatirKaynagi r(
      [n = 0]() mutable -> std::optional<SatirPartisi> {
        if (n++) return std::nullopt;
        return SatirPartisi{Satir{std::int64_t{1}}};
      },
      1, std::vector<std::string>{"x", "y"});
  // No size is given, so the estimate is 0.
  EXPECT_EQ(r.tahmini_boyut(), 0);
  EXPECT_EQ(r.basliklar(), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(r.korunanlar().empty());
  auto p = r.partiler();
  EXPECT_TRUE(p());
  EXPECT_FALSE(p());
  // After the first partiler() the source gives out an empty Dizi.
  EXPECT_FALSE(r.partiler());  // given away with the first reading
}

TEST(DisariKaynak, KorunanlaraDizinDosyasiEklenir) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("a.csv", "x\n"));
  KayitKaynagi kk(d, {}, 0);
  // Record-based sources protect their index's file from being overwritten. A row source has no
  // file to protect.
  EXPECT_EQ(kk.korunanlar(), std::vector<std::string>{d->yol()});
  EXPECT_EQ(AralikKaynagi(*d, 0, 1).korunanlar(), std::vector<std::string>{d->yol()});
  SatirKaynagi r({}, 0);
  EXPECT_TRUE(r.korunanlar().empty());
}

// Each fixture exported whole (header record 0 when it has one) in one format.
TEST(DisariKaynak, DosyaAktarimiKiplerde) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Durum {
    const char* ad;
    std::string dosya;
    std::optional<std::string> kodlama;  // forced index encoding
    CsvBicimi bicim;
    bool baslik;
    std::string kip;
    std::string beklenen;
    std::int64_t degisen;
  } durumlar[] = {
      {"bom utf-8-sig", bom + "a;b\r\n1;ş\r\n", {}, {"utf-8-sig", ";", {}}, true, "ham", bom + "a;b\r\n1;ş\r\n", 0},
      {"bom utf-8", bom + "a;b\r\n1;ş\r\n", {}, {"utf-8", ";", {}}, true, "ham", "a;b\r\n1;ş\r\n", 0},
      {"karisik satir sonu", "a;b\n1;2\r\n3;4", {}, {"utf-8", ";", {}}, true, "ham", "a;b\n1;2\r\n3;4\n", 0},
      {"cp1254 -> utf-8-sig",
       "ad;\xFE"
       "ehir\n\xDD;\x81\n",
       "cp1254",
       {"utf-8-sig", ";", {}},
       true,
       "kod",
       bom + "ad;şehir\nİ;\xEF\xBF\xBD\n",
       0},
      {"cp1254 -> cp1252", "ad\n\xFE\x81\xE7\n", "cp1254", {"cp1252", ";", {}}, true, "kod", "ad\n??\xE7\n", 2},
      {"acik CRLF",
       "a;\"b\"\r\n\r\n\"x\"\"\";\"\"\r\n",
       {},
       {"utf-8", ";", "\r\n"},
       true,
       "coz",
       "a;b\r\n\r\n\"x\"\"\";\r\n",
       0},
      {"baska ayrac", "a;b\n1;x,y\n", {}, {"utf-8", ",", {}}, true, "coz", "a,b\r\n1,\"x,y\"\r\n", 0},
      {"LF acik", "a;b\r\n1;2", {}, {"utf-8", ";", "\n"}, true, "coz", "a;b\n1;2\n", 0},
      {"cok satirli ham", "a;b\n\"x\r\ny\";z\n", {}, {"utf-8", ";", {}}, true, "ham", "a;b\n\"x\r\ny\";z\n", 0},
      {"cok satirli coz", "a;b\n\"x\r\ny\";z\n", {}, {"utf-8", "|", {}}, true, "coz", "a|b\r\n\"x\r\ny\"|z\r\n", 0},
      {"gecersiz utf-8", "ad\nş\n\xFE\xFD\n", "utf-8", {"utf-8", ";", {}}, true, "kod", "ad\nş\nşı\n", 0},
      {"basliksiz", "1;2\n3;4\n", {}, {"utf-8", ";", {}}, false, "ham", "1;2\n3;4\n", 0},
      {"bos", "", {}, {"utf-8-sig", ";", "\r\n"}, false, "coz", bom, 0},
  };
  // A fresh folder for each case, so every target starts absent.
  for (const auto& x : durumlar) {
    GeciciKlasor k;
    // The index's delimiter is fixed to ';'. The encoding is forced only where a case names one.
    auto d = dizin_ac(k.yaz("kaynak.csv", x.dosya), x.kodlama, ';');
    EXPECT_EQ(metin(yazim_kipi(*d, x.bicim)), x.kip) << x.ad;
    const std::int64_t ilk = x.baslik ? 1 : 0;
    const std::int64_t kayit = *d->kayit();
    // The total is clamped at 0 because an empty file has 0 records while ilk may be 1. A header
    // record is given only when the file has one.
    KayitKaynagi kaynak(d, dosya_sirasi(d, ilk), std::max<std::int64_t>(0, kayit - ilk),
                        x.baslik && kayit > 0 ? std::optional<std::int64_t>(0) : std::nullopt);
    auto hedef = s(k / "hedef.csv");
    Sonuc r = csv_aktar(kaynak, hedef, x.bicim);
    EXPECT_EQ(GeciciKlasor::oku(hedef), x.beklenen) << x.ad;
    // The result reports a raw byte copy exactly when the mode is ham.
    EXPECT_EQ(r.ham, x.kip == "ham") << x.ad;
    EXPECT_EQ(r.kayit, std::max<std::int64_t>(0, kayit - ilk)) << x.ad;
    // In cp1254 → cp1252 two characters have no cp1252 form and become "?", so the count is 2. In
    // the UTF-8 target the undecodable byte becomes U+FFFD and is not counted.
    EXPECT_EQ(r.degistirilen_karakter, x.degisen) << x.ad;
  }
}

TEST(DisariKaynak, AcikDosyaHedefOlamaz) {
  GeciciKlasor k;
  auto yol = k.yaz("Veri.csv", "a\n1\n");
  auto d = dizin_ac(yol);
  // The same file named exactly, in another letter case, and through a "." step. All three must be
  // refused.
  for (const auto& hedef : {s(yol), s(k / "VERI.CSV"), s(k.yol()) + "/./Veri.csv"}) {
    KayitKaynagi kaynak(d, dosya_sirasi(d, 1), 1, 0);
    try {
      csv_aktar(kaynak, hedef, CsvBicimi{"utf-8", ";", std::nullopt});
      FAIL() << hedef;
    } catch (const DisariHatasi& h) {
      EXPECT_EQ(h.kod(), HataKodu::kaynak_hedef);
      // The detail is the file name as the caller spelled it, so the second case reports VERI.CSV.
      EXPECT_EQ(h.ayrinti(), s(yol_yap(hedef).filename()));
    }
  }
  // The refused jobs left no other file, and the source is unchanged.
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"Veri.csv"});
  EXPECT_EQ(GeciciKlasor::oku(yol), "a\n1\n");
}

TEST(DisariKaynak, KaynakAyraclariVeKodSayfalari) {
  for (char a : {',', '\t', '|', ';'}) {
    const std::string d(1, a);
    // A header, a quoted cell holding the delimiter, then two high bytes. Every line ends in CRLF.
    const std::string dosya = "a" + d + "b\r\n1" + d + "\"x" + d + "y\"\r\n\xE9" + d + "\x80\r\n";
    struct Durum {
      CsvBicimi bicim;
      std::string kip, beklenen;
    } durumlar[] = {
        {{"cp1252", d, {}}, "ham", dosya},
        {{"utf-8", d, {}}, "kod", "a" + d + "b\r\n1" + d + "\"x" + d + "y\"\r\né" + d + "€\r\n"},
        {{"cp1254", d, {}}, "kod", dosya},  // é and € have the same bytes in both code pages
        {{"utf-8", a == ';' ? "," : ";", {}},
         "coz",
         a == ';' ? "a,b\r\n1,x;y\r\né,€\r\n" : "a;b\r\n1;x" + d + "y\r\né;€\r\n"},
    };
    for (const auto& x : durumlar) {
      GeciciKlasor k;
      // The index reads the file as cp1252 with the loop's delimiter.
      auto dz = dizin_ac(k.yaz("kaynak.csv", dosya), "cp1252", a);
      // Same encoding and delimiter give ham. Another encoding gives kod. A new delimiter gives
      // coz, where quotes are kept only where the new delimiter needs them.
      EXPECT_EQ(metin(yazim_kipi(*dz, x.bicim)), x.kip);
      // Record 0 is the header, and records 1 and 2 are data.
      KayitKaynagi kaynak(dz, dosya_sirasi(dz, 1), 2, 0);
      Sonuc r = csv_aktar(kaynak, s(k / "h.csv"), x.bicim);
      EXPECT_EQ(GeciciKlasor::oku(k / "h.csv"), x.beklenen) << static_cast<int>(a) << " " << x.bicim.kodlama;
      EXPECT_EQ(r.degistirilen_karakter, 0);
    }
  }
}

// The view's export source over a real query engine: the view's records in view order after the
// header, through the page cursor and, for a sorted view, through the buckets.
TEST(DisariKaynak, GorunumKaynagiSorgudanYazar) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("a.csv", "ad;no\nc;3\na;1\nb;2\n"), std::nullopt, ';');
  orvantis::sorgu::Sorgu sorgu(d, true, 2, k / "duckdb");
  // One sorted view is set up. The expected order c, b, a is the order it gives for Siralama{0,
  // false, metin}.
  sorgu.gorunum({}, orvantis::sorgu::Siralama{0, false, orvantis::turler::Tur::metin});
  for (bool sirali : {false, true}) {
    // Both the page-cursor path and the bucket path must give the view's order and a raw copy.
    auto kaynak = gorunum_kaynagi(d, &sorgu, 1, sirali, k / "kova");
    EXPECT_EQ(kaynak->toplam, 3);
    const Sonuc r = csv_aktar(*kaynak, s(k / "h.csv"), CsvBicimi{"utf-8", ";", std::nullopt});
    EXPECT_EQ(r.kayit, 3);
    EXPECT_TRUE(r.ham);
    EXPECT_EQ(GeciciKlasor::oku(k / "h.csv"), "ad;no\nc;3\nb;2\na;1\n") << sirali;
  }
  sorgu.kapat();
}

// A sorted view large enough to be read in parts, each through a cursor of its own: the same
// records in the same order as the view's pages, blank records and ties included.
TEST(DisariKaynak, SiraliGorunumParcalarlaOkunur) {
  GeciciKlasor k;
  std::string dosya = "no;deger\n";
  // (i × 7919) % 1000 gives only 1,000 distinct values over 60,000 records, so most records tie. A
  // blank record after every 9,000th record is added as well.
  for (int i = 1; i <= 60000; ++i) {
    dosya += std::to_string(i) + ";" + std::to_string((i * 7919) % 1000) + "\n";
    if (i % 9000 == 0) dosya += "\n";
  }
  auto d = dizin_ac(k.yaz("a.csv", dosya), std::nullopt, ';');
  orvantis::sorgu::Sorgu sorgu(d, true, 2, k / "duckdb", {.is_sayisi = 4});
  const std::int64_t satir = sorgu.gorunum({}, orvantis::sorgu::Siralama{1, false, orvantis::turler::Tur::sayi_en});
  std::string beklenen = "no;deger\n";
  const auto kayitlar = d->kayitlar(0, *d->kayit());
  // The expected text follows the view's own pages, mapping each returned record number to its
  // record's text.
  for (std::int64_t no : sorgu.sayfa(0, satir)) beklenen += kayitlar[static_cast<std::size_t>(no)] + "\n";
  // With three workers the source holds two extra parts besides its own, each read through its own
  // cursor.
  auto kaynak = gorunum_kaynagi(d, &sorgu, 1, true, k / "kova", {}, {}, {}, {.isci = 3});
  ASSERT_EQ(dynamic_cast<SiraliKayitKaynagi&>(*kaynak).ek_parcalar.size(), 2u);
  const Sonuc r = csv_aktar(*kaynak, s(k / "h.csv"), CsvBicimi{"utf-8", ";", std::nullopt});
  EXPECT_EQ(r.kayit, satir);
  EXPECT_EQ(GeciciKlasor::oku(k / "h.csv"), beklenen);
  // The source is destroyed first, and only then is the query engine it reads from closed.
  kaynak.reset();
  sorgu.kapat();
}

// A range of the index as a source: the header batch first (no data rows), then the range's
// records, as bytes for a byte copy and decoded otherwise; its decoded rows leave the header out.
TEST(DisariKaynak, AralikKaynagi) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("a.csv", "ad;no\nx;1\ny;2\nz;3\n"), std::nullopt, ';');
  // Records 2 and 3 of the index with header record 0: the start is included and the end excluded,
  // so x;1 (record 1) is left out and toplam is 2.
  AralikKaynagi a(*d, 2, 4, 0);
  EXPECT_EQ(a.toplam, 2);
  EXPECT_EQ(a.kip(CsvBicimi{"utf-8", ";", std::nullopt}), YazimKipi::ham);
  EXPECT_EQ(a.basliklar(), (std::vector<std::string>{"ad", "no"}));
  auto ham = a.yazim_partileri(YazimKipi::ham);
  const Parti* p = ham();
  ASSERT_NE(p, nullptr);
  // The first batch is the header as a view, and it counts no data rows.
  EXPECT_EQ(p->sayi, 0);
  EXPECT_EQ(std::vector<std::string>(p->dilim.kayitlar.begin(), p->dilim.kayitlar.end()),
            std::vector<std::string>{"ad;no"});
  p = ham();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tur, Parti::Tur::bayt);
  // The range's records come as one byte block, each ending in LF.
  EXPECT_EQ(p->bayt, "y;2\nz;3\n");
  EXPECT_EQ(ham(), nullptr);
  // A new source is read for decoded rows. Its first row is "y", so the header is not among them.
  auto satirlar = AralikKaynagi(*d, 2, 4, 0).partiler();
  auto ilk = satirlar();
  ASSERT_TRUE(ilk);
  ASSERT_EQ(ilk->size(), 2u);
  EXPECT_EQ(std::get<std::string>((*ilk)[0][0]), "y");
  EXPECT_FALSE(satirlar());
}
