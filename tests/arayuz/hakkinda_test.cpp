// The about window: its lines, the year, escaping of texts that go into rich text, the log button
// with and without a parent that offers the log folder, F1 and Enter.
#include "orvantis/arayuz/hakkinda.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/simge.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
using hakkinda::HakkindaPenceresi;

// The main window's stand-in: it offers log_klasoru_ac as a slot.
class AnaPencereVekili : public QWidget {
  Q_OBJECT
 public:
  // Counts calls, so a test can tell whether a click reached this window's slot.
  int cagri = 0;
 public slots:
  void log_klasoru_ac() { ++cagri; }
};

// SetUp loads Turkish from the build's language folder and sets the product icon; TearDown clears
// all three, so later suites see neither.
class Hakkinda : public ::testing::Test {
 protected:
  void SetUp() override {
    diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
    diller::ayarla_dil("tr");
    simge::urun_svg_ayarla(QStringLiteral(ORVANTIS_BIN "/arayuz/urun_simgesi.svg"));
  }
  void TearDown() override {
    diller::sifirla();
    diller::klasor_ayarla(std::nullopt);
    simge::urun_svg_ayarla(std::nullopt);
  }
  // Texts of every QLabel below the window, in the order findChildren returns them.
  static QStringList metinler(const QWidget& w) {
    QStringList s;
    for (const QLabel* e : w.findChildren<QLabel*>()) s << e->text();
    return s;
  }
  // Returns the first button whose text is exactly the given label, or null when none has it.
  static QPushButton* dugme(const QWidget& w, const QString& metin) {
    for (QPushButton* d : w.findChildren<QPushButton*>())
      if (d->text() == metin) return d;
    return nullptr;
  }
};

TEST_F(Hakkinda, SatirlarYilVeBaglantilar) {
  HakkindaPenceresi p;
  EXPECT_EQ(p.windowTitle(), QString::fromUtf8("Orvantis hakkında"));
  const QStringList s = metinler(p);
  EXPECT_TRUE(s.contains("Orvantis"));
  EXPECT_TRUE(s.contains(QString::fromUtf8("Sürüm 1.0.0")));
  EXPECT_EQ(p.surum->text(), QString::fromUtf8("Sürüm 1.0.0"));
  const QString yil = QString::number(QDate::currentDate().year());
  // The current year must appear in exactly one label.
  EXPECT_TRUE(s.filter(yil).size() == 1) << s.join("|").toStdString();
  EXPECT_TRUE(s.contains("<a href=\"mailto:destek@tessarwind.com\">destek@tessarwind.com</a>"));
  EXPECT_TRUE(p.baglantilar->text().contains("href=\"https://www.tessarwind.com/tr/orvantis/gizlilik\""))
      << p.baglantilar->text().toStdString();
  EXPECT_TRUE(p.baglantilar->text().contains("Gizlilik bildirimi"));
  EXPECT_TRUE(p.baglantilar->openExternalLinks());
  // The window has no context help button in its title bar.
  EXPECT_FALSE(p.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_GE(p.minimumWidth(), 440);
  // Every label without a picture, other than the links label and labels that are a single link,
  // must be plain text, so translated text is shown as it is and never parsed as markup.
  for (const QLabel* e : p.findChildren<QLabel*>())
    if (e->pixmap().isNull() && e != p.baglantilar && !e->text().startsWith("<a ")) {
      EXPECT_EQ(e->textFormat(), Qt::PlainText) << e->text().toStdString();
    }
  bool logo = false;
  // The last label that has a picture decides; its size is compared in device-independent units,
  // so it holds whatever the screen ratio is.
  for (const QLabel* e : p.findChildren<QLabel*>())
    if (!e->pixmap().isNull()) logo = e->pixmap().deviceIndependentSize() == QSizeF(48, 48);
  EXPECT_TRUE(logo);
}

TEST_F(Hakkinda, ZenginMetneGidenMetinlerKacislanir) {
  test::GeciciKlasor k;
  // Each translated text carries markup or an ampersand, to show that it arrives escaped.
  k.yaz("en.json", R"({"dil.ad": "English", "hakkinda.gizlilik": "Privacy & <b>terms</b>",
    "hakkinda.lisanslar": "<img src=x>Licences", "uygulama.slogan": "<i>big</i> & fast"})");
  diller::klasor_ayarla(k.yol());
  diller::ayarla_dil("en");
  HakkindaPenceresi p;
  QTextDocument belge;
  belge.setHtml(p.baglantilar->text());
  // Parsing the links HTML gives the markup back as literal text, with the two link texts joined
  // by a middle dot.
  EXPECT_EQ(belge.toPlainText(), QString::fromUtf8("Privacy & <b>terms</b>  ·  <img src=x>Licences"));
  EXPECT_FALSE(p.baglantilar->text().contains("<b>"));
  EXPECT_TRUE(p.baglantilar->text().contains("href=\"https://www.tessarwind.com/orvantis/lisanslar\""));
  bool slogan = false;
  for (const QLabel* e : p.findChildren<QLabel*>())
    if (e->text() == "<i>big</i> & fast") slogan = e->textFormat() == Qt::PlainText;
  EXPECT_TRUE(slogan);
}

TEST_F(Hakkinda, LogDugmesiAcanaGore) {
  const QString etiket = QString::fromUtf8("Günlük klasörünü aç");
  AnaPencereVekili ana;
  {
    // The opener is passed as a callback; two clicks must give two calls, so the button stays
    // usable after the first.
    HakkindaPenceresi p(&ana, [&ana] { ana.log_klasoru_ac(); });
    QPushButton* d = dugme(p, etiket);
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d, Qt::LeftButton);
    QTest::mouseClick(d, Qt::LeftButton);
    EXPECT_EQ(ana.cagri, 2);
  }
  // Without the opener the button does nothing, whatever the parent offers.
  HakkindaPenceresi ebeveynli(&ana);
  QTest::mouseClick(dugme(ebeveynli, etiket), Qt::LeftButton);
  EXPECT_EQ(ana.cagri, 2);
  // With no parent and no opener, a click leaves the window hidden, as it was before.
  HakkindaPenceresi yetim;
  QTest::mouseClick(dugme(yetim, etiket), Qt::LeftButton);
  EXPECT_TRUE(yetim.isHidden());
}

// The icon path names a file that does not exist; the window is still built and shows the product
// name.
TEST_F(Hakkinda, UrunSimgesiYoksaPencereYineAcilir) {
  test::GeciciKlasor k;
  simge::urun_svg_ayarla(QString::fromStdString((k / "yok.svg").string()));
  HakkindaPenceresi p;
  EXPECT_TRUE(metinler(p).contains("Orvantis"));
}

TEST_F(Hakkinda, F1GizlilikYardimiEnterKapatir) {
  test::GeciciKlasor yardim;
  std::filesystem::create_directories(yardim.yol() / "en");
  yardim.yaz("en/gizlilik.md", "# Privacy\n");
  yardim_penceresi::klasor_ayarla(yardim.yol());
  AnaPencereVekili ana;
  ana.show();
  int satir = -1;
  // Runs inside the about window's modal loop; the inner timer is queued before F1 is pressed, so
  // it fires inside the help window's own loop, records its selected row and closes it with
  // Escape.
  QTimer::singleShot(0, [&] {
    auto* p = qobject_cast<HakkindaPenceresi*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    QTimer::singleShot(0, [&] {
      auto* y = qobject_cast<yardim_penceresi::YardimPenceresi*>(QApplication::activeModalWidget());
      if (y) {
        satir = y->liste->currentRow();
        QTest::keyClick(y, Qt::Key_Escape);
      }
    });
    QApplication::setActiveWindow(p);
    QTest::keyClick(p, Qt::Key_F1);
    EXPECT_EQ(QApplication::activeModalWidget(), p);
    // After help closes, the about window is modal again with focus on its close button, so Return
    // closes it with result 1.
    EXPECT_EQ(p->focusWidget(), dugme(*p, "Kapat"));
    QTest::keyClick(p->focusWidget(), Qt::Key_Return);
    // Ends the window with 2 when Return did not close it, so modal::ac returns and the
    // expectation of 1 fails instead of hanging.
    if (p->isVisible()) p->done(2);
  });
  EXPECT_EQ(modal::ac(new HakkindaPenceresi(&ana)), 1);
  // Stays -1 when the help window never opened.
  EXPECT_EQ(satir, 11);
  yardim_penceresi::klasor_ayarla(std::nullopt);
}

}  // namespace

#include "hakkinda_test.moc"
