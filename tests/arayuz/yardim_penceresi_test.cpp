// The help window over a help folder of its own: the page of the active language, the English
// fallback, neither, a page deleted while open, unknown topics and the window's layout.
#include "orvantis/arayuz/yardim_penceresi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
using yardim_penceresi::konu_yolu;
using yardim_penceresi::KONULAR;
using yardim_penceresi::YardimPenceresi;

// Each test gets a fresh temporary help folder and language state, so pages written or deleted in
// one test are never seen by another.
class Yardim : public ::testing::Test {
 protected:
  void SetUp() override {
    // The topics cover every case: sql exists in both languages, arama only in English, baslarken
    // and ayarlar only in Turkish, and gezinme in neither.
    std::filesystem::create_directories(k.yol() / "tr");
    std::filesystem::create_directories(k.yol() / "en");
    k.yaz("tr/sql.md", "# SQL\n\nTürkçe sayfa.\n");
    k.yaz("en/sql.md", "# SQL\n\nEnglish page.\n");
    k.yaz("en/arama.md", "# Search\n\nOnly in English.\n");
    k.yaz("tr/baslarken.md", "# Başlarken\n\nİlk sayfa.\n");
    k.yaz("tr/ayarlar.md", "# Ayarlar\n");
    yardim_penceresi::klasor_ayarla(k.yol());
    diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
    diller::ayarla_dil("tr");
  }
  // Clears both settings, so no later test reads this test's folder or its Turkish selection.
  void TearDown() override {
    yardim_penceresi::klasor_ayarla(std::nullopt);
    diller::sifirla();
  }
  // Plain text of the body, so page contents can be checked without any Markdown markup.
  static QString sayfa(const YardimPenceresi& p) { return p.govde->toPlainText(); }

  test::GeciciKlasor k;
};

// konu_yolu returns the active language's file when it exists, and otherwise the English path even
// if that file is missing too (gezinme). A language with no folder (de) also falls back to
// English.
TEST_F(Yardim, KonuYoluIngilizceyeDuser) {
  EXPECT_EQ(konu_yolu("sql", "tr"), k.yol() / "tr" / "sql.md");
  EXPECT_EQ(konu_yolu("arama", "tr"), k.yol() / "en" / "arama.md");
  EXPECT_EQ(konu_yolu("gezinme", "tr"), k.yol() / "en" / "gezinme.md");
  EXPECT_EQ(konu_yolu("sql", "en"), k.yol() / "en" / "sql.md");
  EXPECT_EQ(konu_yolu("sql", "de"), k.yol() / "en" / "sql.md");
}

// Each case gives a topic, the list row it should select and a text expected in the body; an empty
// text means the body must be blank.
TEST_F(Yardim, SayfaDilineGoreYedegeGoreYaDaBos) {
  const struct {
    const char* konu;
    int satir;
    const char* metin;
  } durumlar[] = {
      {"sql", 8, "Türkçe sayfa."}, {"arama", 2, "Only in English."}, {"gezinme", 1, ""},
      {"yok", 0, "İlk sayfa."},    {"SQL", 0, "İlk sayfa."},         {"", 0, "İlk sayfa."},
  };
  for (const auto& d : durumlar) {
    YardimPenceresi p(QString::fromUtf8(d.konu));
    EXPECT_EQ(p.liste->currentRow(), d.satir) << d.konu;
    if (*d.metin)
      EXPECT_TRUE(sayfa(p).contains(QString::fromUtf8(d.metin))) << d.konu << ": " << sayfa(p).toStdString();
    else
      EXPECT_TRUE(sayfa(p).trimmed().isEmpty()) << d.konu;
  }
  // The default constructor also selects row 0.
  YardimPenceresi varsayilan;
  EXPECT_EQ(varsayilan.liste->currentRow(), 0);
  // Markdown, not plain text: the heading is a heading.
  YardimPenceresi sql(QStringLiteral("sql"));
  // The sql page starts with "# SQL", so its first block is a level-1 heading.
  const QTextBlock baslik = sql.govde->document()->firstBlock();
  EXPECT_EQ(baslik.blockFormat().headingLevel(), 1);
  // Headings in the window's title size, not the toolkit's larger Markdown sizes.
  EXPECT_EQ(baslik.begin().fragment().charFormat().font().pointSize(), 14);
  EXPECT_TRUE(baslik.begin().fragment().charFormat().font().bold());
}

// The page file is removed after the window opens, so these checks prove the text is read when a
// row is selected, not cached when the window is built.
TEST_F(Yardim, AcikkenSilinenSayfaBosGorunur) {
  YardimPenceresi p(QStringLiteral("sql"));
  std::filesystem::remove(k.yol() / "tr" / "ayarlar.md");
  p.liste->setCurrentRow(9);
  EXPECT_TRUE(sayfa(p).trimmed().isEmpty());
  p.liste->setCurrentRow(8);
  EXPECT_TRUE(sayfa(p).contains("Türkçe sayfa."));
  // Read again at every selection: an edited page shows its new text.
  k.yaz("tr/sql.md", "Yeni metin.\n");
  // Row 0 is selected first because setting the row that is already current emits no change in Qt,
  // and the page would not be reloaded.
  p.liste->setCurrentRow(0);
  p.liste->setCurrentRow(8);
  EXPECT_TRUE(sayfa(p).contains("Yeni metin."));
}

TEST_F(Yardim, ListeVeYerlesim) {
  QWidget ana;
  YardimPenceresi p(QStringLiteral("sql"), &ana);
  EXPECT_EQ(p.parentWidget(), &ana);
  ASSERT_EQ(p.liste->count(), 13);
  // Item i shows the translated baslik_anahtari of KONULAR[i], so list rows follow the table's
  // order.
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(p.liste->item(i)->text().toStdString(), diller::D(KONULAR[static_cast<std::size_t>(i)].baslik_anahtari));
  EXPECT_EQ(p.liste->item(8)->text(), "SQL");
  EXPECT_EQ(p.liste->item(0)->text(), QString::fromUtf8("Başlarken"));
  EXPECT_EQ(p.windowTitle(), QString::fromUtf8("Orvantis Yardım"));
  EXPECT_EQ(p.size(), QSize(820, 580));
  EXPECT_EQ(p.liste->width(), 240);
  EXPECT_TRUE(p.liste->wordWrap());
  EXPECT_EQ(p.liste->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(p.liste->spacing(), 2);
  EXPECT_EQ(p.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
  EXPECT_EQ(p.layout()->spacing(), 8);
  EXPECT_EQ(p.govde->document()->documentMargin(), 16);
  EXPECT_TRUE(p.govde->openExternalLinks());
  EXPECT_TRUE(p.govde->isReadOnly());
  EXPECT_FALSE(p.windowFlags() & Qt::WindowContextHelpButtonHint);
}

// Turkish lacks yardim.sql, so the English text is shown, and neither language has yardim.sorun,
// so row 12 shows the bare key.
TEST_F(Yardim, AnahtarIkiDildeDeYoksaAnahtarGorunur) {
  test::GeciciKlasor diller_klasoru;
  diller_klasoru.yaz("en.json", R"({"dil.ad": "English", "yardim.sql": "SQL"})");
  diller_klasoru.yaz("tr.json", R"({"dil.ad": "Türkçe"})");
  diller::klasor_ayarla(diller_klasoru.yol());
  diller::ayarla_dil("tr");
  YardimPenceresi p;
  EXPECT_EQ(p.liste->item(8)->text(), "SQL");
  EXPECT_EQ(p.liste->item(12)->text(), "yardim.sorun");
}

// yardim_ac blocks in a modal loop, so the checks run from a zero-delay timer that fires inside
// that loop and find the window with activeModalWidget.
TEST_F(Yardim, AcmaCagrisiOdakListedeEscapeKapatir) {
  QWidget ana;
  ana.show();
  bool goruldu = false;
  QTimer::singleShot(0, [&] {
    auto* p = qobject_cast<YardimPenceresi*>(QApplication::activeModalWidget());
    // A failed ASSERT here only leaves the lambda, so goruldu stays false and the check after
    // yardim_ac catches it.
    ASSERT_NE(p, nullptr);
    goruldu = true;
    EXPECT_EQ(p->parentWidget(), &ana);
    // Topic arama is row 2; the focus is on the list, so the Down key moves the selection to row
    // 3.
    EXPECT_EQ(p->liste->currentRow(), 2);
    EXPECT_EQ(p->focusWidget(), p->liste);
    QTest::keyClick(p->liste, Qt::Key_Down);
    EXPECT_EQ(p->liste->currentRow(), 3);
    // Escape closes the window and ends the modal loop, which lets yardim_ac return.
    QTest::keyClick(p, Qt::Key_Escape);
  });
  yardim_penceresi::yardim_ac(QStringLiteral("arama"), &ana);
  EXPECT_TRUE(goruldu);
  // Once pending deferred deletions run, the closed window must no longer be a child of ana.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ana.findChildren<YardimPenceresi*>().isEmpty());
}

}  // namespace
