// The column statistics window: value formatting in Turkish and English (a table of cases), a
// date shown as the wall-clock value the column holds under a time zone with a daylight-saving
// gap, the rows of a text, a number and a date column with their alignment, the copied text,
// help on F1, and the screenshots light and dark.
#include "orvantis/arayuz/istatistik_penceresi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <ctime>

#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "ortak/ortam.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
using istatistik_penceresi::bicimle;
using istatistik_penceresi::IstatistikPenceresi;
using sorgu::Deger;

using orvantis::test::D;

// Each test finds the translations in the build's "diller" folder and resets the language setup
// when it ends.
class Istatistik : public ::testing::Test {
 protected:
  void SetUp() override { diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller"); }
  void TearDown() override { diller::sifirla(); }
};

// The rows fix the layouts: an empty value shows an em dash, and integers are grouped by the
// locale. 2.5 shows two decimals, while whole doubles such as 2500.0 show none, yet 1e15 shows
// ",00". 0.125 and -0.5 keep their own decimals, 0.000123456789 is cut to six significant digits,
// and text passes through unchanged.
TEST_F(Istatistik, Bicimle) {
  const QLocale tr("tr"), en("en");
  const struct {
    Deger deger;
    const char* tr;
    const char* en;
  } durumlar[] = {
      {std::monostate{}, "\u2014", "\u2014"},
      {std::int64_t{1234567}, "1.234.567", "1,234,567"},
      {std::int64_t{-42}, "-42", "-42"},
      {2.5, "2,50", "2.50"},
      {12345678.0, "12.345.678", "12,345,678"},
      {2500.0, "2.500", "2,500"},
      {0.125, "0,125", "0.125"},
      {1e15, "1.000.000.000.000.000,00", "1,000,000,000,000,000.00"},
      {-0.5, "-0,5", "-0.5"},
      {-3.25, "-3,25", "-3.25"},
      {0.000123456789, "0,000123457", "0.000123457"},
      {std::string("Çağla Şahin"), "Çağla Şahin", "Çağla Şahin"},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(bicimle(d.deger, tr), QString::fromUtf8(d.tr));
    EXPECT_EQ(bicimle(d.deger, en), QString::fromUtf8(d.en));
  }
}

// 31.03.2024 02:30 does not exist in Berlin's local time; the column holds it all the same.
TEST_F(Istatistik, TarihSaatDilimindenBagimsiz) {
  // TZ is saved and restored. qgetenv returns a null array when the variable is unset, so an
  // absent TZ is unset again rather than set empty. tzset makes the C library reread TZ after each
  // change.
  const QByteArray eski = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  tzset();
  const Deger t = turler::Tarih{2024, 3, 31, 2, 30, 0};
  const QString tr = bicimle(t, QLocale("tr"));
  const QString en = bicimle(t, QLocale("en"));
  // A winter date outside the gap, checked only for its month, year and time.
  const Deger kis = turler::Tarih{2024, 1, 5, 23, 59, 59};
  const QString kis_tr = bicimle(kis, QLocale("tr"));
  if (eski.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", eski);
  tzset();
  // A local time would show the hour after the gap, 03:30.
  EXPECT_TRUE(tr.contains("31.03.2024") && tr.contains("02:30")) << tr.toStdString();
  EXPECT_TRUE(en.contains("3/31/2024") && en.contains("2:30 AM")) << en.toStdString();
  EXPECT_TRUE(kis_tr.contains("01.2024") && kis_tr.contains("23:59")) << kis_tr.toStdString();
}

// A text column's statistics in the order the window receives them; note that bos comes before
// dolu here.
sorgu::Istatistik metin_sonucu() {
  return {{"satir", std::int64_t{4}},          {"bos", std::int64_t{1}},
          {"dolu", std::int64_t{3}},           {"benzersiz", std::int64_t{2}},
          {"en_kucuk", std::string("Ankara")}, {"en_buyuk", std::string("İzmir")}};
}

// A number column's statistics. It includes toplam, ortalama and sayi_olmayan, which the text
// column lacks.
sorgu::Istatistik sayi_sonucu() {
  return {{"satir", std::int64_t{12000}},
          {"bos", std::int64_t{10}},
          {"dolu", std::int64_t{11990}},
          {"benzersiz", std::int64_t{9000}},
          {"en_kucuk", -3.25},
          {"en_buyuk", 98765.5},
          {"toplam", 12345678.0},
          {"ortalama", 2.5},
          {"sayi_olmayan", std::int64_t{3}}};
}

// One form row as shown: the label text, the value text, and whether the value is right-aligned.
struct Gorunen {
  QString etiket, deger;
  bool sagda;
};

// Reads the first QFormLayout under the window. Both cells of every row must be QLabels, and each
// value label must allow mouse selection and nothing else.
std::vector<Gorunen> gorunen(const IstatistikPenceresi& p) {
  std::vector<Gorunen> v;
  auto* form = p.findChild<QFormLayout*>();
  for (int r = 0; r < form->rowCount(); ++r) {
    auto* e = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
    auto* d = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
    EXPECT_EQ(d->textInteractionFlags(), Qt::TextSelectableByMouse);
    v.push_back({e->text(), d->text(), (d->alignment() & Qt::AlignRight) != 0});
  }
  return v;
}

// The window shows dolu before bos whatever order the result holds. Counts are right-aligned, and
// a text or date column's extremes are left-aligned, while a number column aligns all nine rows
// right.
TEST_F(Istatistik, SatirlarHizalamaVeKopya) {
  for (const char* dil : {"tr", "en"}) {
    diller::ayarla_dil(dil);
    const QLocale yerel(dil);
    const struct {
      turler::Tur tur;
      sorgu::Istatistik sonuc;
      std::vector<const char*> anahtarlar;
      std::vector<bool> sagda;
      // The shown values where they are not each value's own layout (a number column's).
      std::vector<const char*> degerler = {};
    } durumlar[] = {
        {turler::Tur::metin,
         metin_sonucu(),
         {"satir", "dolu", "bos", "benzersiz", "en_kucuk", "en_buyuk"},
         {true, true, true, true, false, false}},
        {turler::Tur::tarih_tr,
         {{"satir", std::int64_t{2}},
          {"bos", std::int64_t{2}},
          {"dolu", std::int64_t{0}},
          {"benzersiz", std::int64_t{0}},
          {"en_kucuk", std::monostate{}},
          {"en_buyuk", turler::Tarih{2025, 12, 31, 0, 0, 0}}},
         {"satir", "dolu", "bos", "benzersiz", "en_kucuk", "en_buyuk"},
         {true, true, true, true, false, false}},
        {turler::Tur::sayi_tr,
         sayi_sonucu(),
         {"satir", "dolu", "bos", "benzersiz", "en_kucuk", "en_buyuk", "toplam", "ortalama", "sayi_olmayan"},
         std::vector<bool>(9, true),
         dil == std::string("tr") ? std::vector<const char*>{"12.000", "11.990", "10", "9.000", "-3,25", "98.765,50",
                                                             "12.345.678,00", "2,50", "3"}
                                  : std::vector<const char*>{"12,000", "11,990", "10", "9,000", "-3.25", "98,765.50",
                                                             "12,345,678.00", "2.50", "3"}},
    };
    for (const auto& d : durumlar) {
      SCOPED_TRACE(std::string(dil) + " " + std::string(turler::tur_metni(d.tur)));
      IstatistikPenceresi p("tutar", d.tur, d.sonuc);
      const auto v = gorunen(p);
      ASSERT_EQ(v.size(), d.anahtarlar.size());
      QStringList beklenen;
      for (std::size_t i = 0; i < v.size(); ++i) {
        const QString etiket = D(std::string("istatistik.") + d.anahtarlar[i]);
        // For the number column the expected texts are listed, because bicimle alone would differ.
        // For example, 98765.5 shows "98.765,50" and 12345678.0 shows "12.345.678,00" in Turkish.
        const QString deger = d.degerler.empty() ? bicimle(*sorgu::bul(d.sonuc, d.anahtarlar[i]), yerel)
                                                 : QString::fromUtf8(d.degerler[i]);
        EXPECT_EQ(v[i].etiket, etiket);
        EXPECT_EQ(v[i].deger, deger);
        EXPECT_EQ(v[i].sagda, d.sagda[i]) << i;
        beklenen << etiket + "\t" + deger;
      }
      // The clipboard is cleared so that a copy which writes nothing fails. Copy is the first push
      // button, and its text is each row as "label\tvalue", joined by CRLF with none at the end.
      QGuiApplication::clipboard()->clear();
      auto* kopyala = p.findChildren<QPushButton*>()[0];
      EXPECT_EQ(kopyala->text(), D("istatistik.kopyala"));
      QTest::mouseClick(kopyala, Qt::LeftButton);
      EXPECT_EQ(QGuiApplication::clipboard()->text(), beklenen.join("\r\n"));
    }
  }
  // The blank text column's extremes copy as the dash too.
  diller::ayarla_dil("tr");
  // Indices 4 and 5 of metin_sonucu are en_kucuk and en_buyuk. satirlar holds the label and value
  // pairs the window shows.
  sorgu::Istatistik bos = metin_sonucu();
  bos[4].second = std::monostate{};
  bos[5].second = std::monostate{};
  IstatistikPenceresi p("il", turler::Tur::metin, bos);
  EXPECT_TRUE(p.satirlar[4].second == "\u2014" && p.satirlar[5].second == "\u2014");
}

// The smallest and largest date show the year in full, and a time only when the column's values
// have one; then both show it, with seconds when one of them has seconds.
TEST_F(Istatistik, TarihlerTamYilSaatYalnizcaVarsa) {
  using turler::Tarih;
  // Trace: in the second row only the smaller date has a time (14:05), so both show hours and
  // minutes and the larger one reads 00:00. In the third row the larger date has seconds, so both
  // show seconds.
  const struct {
    Tarih kucuk, buyuk;
    const char *tr_kucuk, *tr_buyuk, *en_kucuk, *en_buyuk;
  } durumlar[] = {
      {{1990, 1, 13, 0, 0, 0}, {2030, 12, 23, 0, 0, 0}, "13.01.1990", "23.12.2030", "1/13/1990", "12/23/2030"},
      {{1990, 1, 13, 14, 5, 0},
       {2030, 12, 23, 0, 0, 0},
       "13.01.1990 14:05",
       "23.12.2030 00:00",
       "1/13/1990 2:05 PM",
       "12/23/2030 12:00 AM"},
      {{1990, 1, 13, 0, 0, 0},
       {2030, 12, 23, 8, 30, 59},
       "13.01.1990 00:00:00",
       "23.12.2030 08:30:59",
       "1/13/1990 12:00:00 AM",
       "12/23/2030 8:30:59 AM"},
  };
  for (const char* dil : {"tr", "en"}) {
    diller::ayarla_dil(dil);
    for (const auto& d : durumlar) {
      const sorgu::Istatistik sonuc{{"satir", std::int64_t{2}},   {"dolu", std::int64_t{2}},
                                    {"bos", std::int64_t{0}},     {"benzersiz", std::int64_t{2}},
                                    {"en_kucuk", Deger{d.kucuk}}, {"en_buyuk", Deger{d.buyuk}}};
      IstatistikPenceresi p("dogum", turler::Tur::tarih_tr, sonuc);
      const auto v = gorunen(p);
      ASSERT_EQ(v.size(), 6u);
      const bool tr = dil == std::string("tr");
      EXPECT_EQ(v[4].deger, QString::fromUtf8(tr ? d.tr_kucuk : d.en_kucuk)) << dil;
      EXPECT_EQ(v[5].deger, QString::fromUtf8(tr ? d.tr_buyuk : d.en_buyuk)) << dil;
      // The stored row the copy is built from matches the shown text.
      EXPECT_EQ(p.satirlar[4].second, v[4].deger);
    }
  }
}

// The window says that it counts the whole file, whatever filter the table shows; the note is
// not one of the copied rows.
TEST_F(Istatistik, TumDosyayiSaydiginiSoyler) {
  // The note must appear on exactly one visible label. The copy holds five CRLFs, the six rows of
  // a text column, and no note.
  for (const char* dil : {"tr", "en"}) {
    diller::ayarla_dil(dil);
    IstatistikPenceresi p("il", turler::Tur::metin, metin_sonucu());
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    const QString not_ = D("istatistik.tum_dosya");
    EXPECT_NE(not_, "istatistik.tum_dosya");  // a text of the language, not the bare key
    int gorunen_not = 0;
    for (auto* l : p.findChildren<QLabel*>()) gorunen_not += l->isVisible() && l->text() == not_;
    EXPECT_EQ(gorunen_not, 1) << dil;
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(p.findChildren<QPushButton*>()[0], Qt::LeftButton);
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(not_));
    EXPECT_EQ(QGuiApplication::clipboard()->text().count("\r\n"), 5);
  }
}

// A number column's smallest, largest, sum and mean share one layout: whole values take two
// decimals once one of them has decimals; a mean below 1 keeps its significant digits.
TEST_F(Istatistik, SayiSutunuTekBicimde) {
  // Trace: 99999.99 has decimals, so 0 shows "0,00". In the all-whole case no value gets decimals.
  // In the third case the mean 0.125 keeps three decimals while the rest take two, and all empty
  // values show dashes.
  diller::ayarla_dil("tr");
  const auto sonuc = [](Deger kucuk, Deger buyuk, Deger toplam, Deger ortalama) {
    return sorgu::Istatistik{{"satir", std::int64_t{3}},  {"dolu", std::int64_t{3}},   {"bos", std::int64_t{0}},
                             {"benzersiz", std::int64_t{3}}, {"en_kucuk", kucuk},       {"en_buyuk", buyuk},
                             {"toplam", toplam},          {"ortalama", ortalama},    {"sayi_olmayan", std::int64_t{0}}};
  };
  const struct {
    sorgu::Istatistik sonuc;
    std::vector<const char*> degerler;  // en_kucuk, en_buyuk, toplam, ortalama
  } durumlar[] = {
      {sonuc(0.0, 99999.99, 100000.0, 33333.33), {"0,00", "99.999,99", "100.000,00", "33.333,33"}},
      {sonuc(0.0, 100.0, 300.0, 150.0), {"0", "100", "300", "150"}},
      {sonuc(-2.0, 1.0, 0.0, 0.125), {"-2,00", "1,00", "0,00", "0,125"}},
      {sonuc(std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}),
       {"\u2014", "\u2014", "\u2014", "\u2014"}},
  };
  for (const auto& d : durumlar) {
    IstatistikPenceresi p("tutar", turler::Tur::sayi_tr, d.sonuc);
    const auto v = gorunen(p);
    ASSERT_EQ(v.size(), 9u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(v[4 + i].deger, QString::fromUtf8(d.degerler[i])) << i;
    // The counts stay whole numbers.
    EXPECT_EQ(v[2].deger, "0");
  }
}

// Checks the title, the missing help button hint, the 380 px minimum width, and a long bold
// heading that wraps. There must be exactly two buttons: Copy, which is not the default, and
// Close, which is.
TEST_F(Istatistik, BaslikDugmelerVeYardim) {
  diller::ayarla_dil("tr");
  const QString uzun = QString("çok uzun bir sütun adı ").repeated(8);
  auto* p = new IstatistikPenceresi(uzun, turler::Tur::sayi_en, sayi_sonucu());
  EXPECT_EQ(p->windowTitle(), D("istatistik.baslik"));
  EXPECT_FALSE(p->windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(p->minimumWidth(), 380);
  auto* baslik = p->findChildren<QLabel*>()[0];
  EXPECT_EQ(baslik->text(), QString::fromStdString(diller::D("istatistik.sutun", {{"sutun", uzun.toStdString()},
                                                                                  {"tur", diller::D("tur.sayi_en")}})));
  EXPECT_TRUE(baslik->wordWrap());
  EXPECT_TRUE(baslik->font().bold());
  const auto dugmeler = p->findChildren<QPushButton*>();
  ASSERT_EQ(dugmeler.size(), 2);
  EXPECT_FALSE(dugmeler[0]->isDefault());
  EXPECT_TRUE(dugmeler[1]->isDefault());
  EXPECT_EQ(dugmeler[1]->text(), D("dugme.kapat"));
  QString konu;
  // The outer handler runs once the window is modal. The inner one is registered before F1 is
  // pressed so that it catches the help window: it records the selected topic and rejects it.
  // Return then presses the default Close, so the window is accepted.
  test::modal_iken([&](QDialog*) {
    test::modal_iken([&](QDialog* y) {
      ASSERT_TRUE(qobject_cast<yardim_penceresi::YardimPenceresi*>(y));
      konu = static_cast<yardim_penceresi::YardimPenceresi*>(y)->liste->currentItem()->text();
      y->reject();
    });
    QTest::keyClick(p, Qt::Key_F1);
    QTest::keyClick(p, Qt::Key_Return);  // Close is the default button
  });
  EXPECT_EQ(modal::ac(p), QDialog::Accepted);
  EXPECT_EQ(konu, D("yardim.istatistik"));
}

// Saves one screenshot per colour scheme under ORVANTIS_GORUNTULER after applying the icons and
// theme. Events are processed before grabbing, and the scheme is reset with nullopt at the end.
TEST_F(Istatistik, Goruntu) {
  diller::ayarla_dil("tr");
  tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  tessarwind_tema::tema::uygula(*qApp);
  QDir().mkpath(ORVANTIS_GORUNTULER);
  for (const char* sema : {"acik", "koyu"}) {
    gorunum::renk_semasi_uygula(*qApp, std::string(sema));
    IstatistikPenceresi p("tutar", turler::Tur::sayi_tr, sayi_sonucu());
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QApplication::processEvents();
    EXPECT_TRUE(p.grab().save(QString(ORVANTIS_GORUNTULER) + "/istatistik_" + sema + ".png"));
  }
  gorunum::renk_semasi_uygula(*qApp, std::nullopt);
}

}  // namespace
