// The SQL window driven as a user drives it: a real document, session and DuckDB.
#include "orvantis/arayuz/sql_penceresi.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "ortak/gecici_klasor.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"
#include "orvantis/yollar.h"

namespace fs = std::filesystem;
namespace sp = orvantis::sql_penceresi;
using orvantis::belge::Belge;
using orvantis::test::GeciciKlasor;

namespace {

// One folder serves the whole test program. As a function-local static it is made on first use and
// outlives every test.
GeciciKlasor& klasor() {
  static GeciciKlasor k;
  return k;
}

// Runs once around all tests: it points the data folder and the language files at this program's
// own copies and starts in English.
struct Ortam : ::testing::Environment {
  void SetUp() override {
    // A data folder of this program's own: other test programs open SQL windows meanwhile.
    qputenv("LOCALAPPDATA", QByteArray::fromStdString((klasor() / "veri").string()));
    orvantis::diller::klasor_ayarla(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    orvantis::diller::ayarla_dil("en");
  }
  // The log stays open for the process: closed here, before its folder goes at exit, since
  // Windows keeps the name of an open file that was deleted until it is closed.
  void TearDown() override { orvantis::gunluk::kapat(); }
};
// Registering at namespace scope makes the environment run before the first test; gtest takes
// ownership of the object, and ortam exists only so that the call is made.
const auto* ortam = ::testing::AddGlobalTestEnvironment(new Ortam);

// Writes the content into the shared folder, opens it as a document with or without a header row,
// and returns only after indexing has finished, because the window reads the document's columns.
std::unique_ptr<Belge> belge_ac(const std::string& ad, const std::string& icerik, bool baslik = true) {
  auto b = std::make_unique<Belge>(klasor().yaz(ad, icerik), std::nullopt, std::nullopt, std::nullopt, baslik);
  // The spy is attached before indexing starts, so a quick dizin_bitti cannot be emitted unseen.
  QSignalSpy bitti(b.get(), &Belge::dizin_bitti);
  b->dizini_baslat();
  // Qt 6.4's QSignalSpy::wait can miss a signal emitted on another thread as it starts waiting.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bitti.isEmpty(); }, 20000));
  return b;
}

// Three records with five columns: comma-decimal amounts, dotted dates, a quoted field holding a
// line break and some empty fields.
const char* const ORNEK =
    "no;ad;tutar;tarih;not\n"
    "1;Ayşe;1.234,50;05.03.2024;ilk\n"
    "2;Işık;12,00;06.03.2024;\"iki\nsatır\"\n"
    "3;Ömer;;07.03.2024;\n";

// Looks up a child by object name and records a non-fatal failure naming the object when none is
// found; the caller still gets the null pointer.
template <class T>
T* bul(QWidget& p, const char* ad) {
  T* w = p.findChild<T*>(ad);
  EXPECT_NE(w, nullptr) << ad;
  return w;
}

// The primary button keeps the theme's object name, which its style sheet selects.
QPushButton* calistir_dugmesi(QWidget& p) {
  // Looked up by type, because the button's object name is the theme's and not one given by the
  // window.
  auto* d = p.findChild<tessarwind_tema::bilesenler::BirincilDugme*>();
  EXPECT_NE(d, nullptr);
  return d;
}

QString durum(QWidget& p) { return bul<QLabel>(p, "durum")->text(); }
using orvantis::test::D;

// Types the statement, presses Ctrl+Return and waits until the window is idle again.
void calistir(sp::SqlPenceresi& p, const QString& metin) {
  // The helper assumes a non-empty statement: an empty text starts nothing and the calisiyor check
  // would fail.
  auto* e = bul<QPlainTextEdit>(p, "editor");
  e->setPlainText(metin);
  QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
  // The run must have started during the key press itself, before any waiting.
  EXPECT_TRUE(p.calisiyor());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p.calisiyor(); }, 60000));
}

// Waits until the window is active, because the focus checks depend on it.
std::unique_ptr<sp::SqlPenceresi> pencere(Belge& b) {
  auto p = std::make_unique<sp::SqlPenceresi>(b);
  p->show();
  p->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(p.get()));
  return p;
}

// Lists the entries in the data folder's temporary folder whose names start with sql_. The
// error_code overload makes a missing folder give an empty list instead of throwing.
std::vector<fs::path> sql_klasorleri() {
  std::vector<fs::path> o;
  std::error_code e;
  for (const auto& g : fs::directory_iterator(orvantis::yollar::gecici_klasoru(), e))
    if (g.path().filename().string().rfind("sql_", 0) == 0) o.push_back(g.path());
  return o;
}

TEST(SqlPenceresi, OpensIdleWithTheColumnsOfTheSession) {
  struct Durum {
    const char* icerik;
    bool baslik;
    const char* bilgi;
    const char* ornek;
  };
  // Names are quoted, and a quote inside a name is doubled. A file without a header gets c1, c2
  // and so on. A second "ad" that differs only in case becomes ad_2, and the empty fourth name
  // becomes c4. The example uses the second column, or the only one when there is one.
  const Durum durumlar[] = {
      {"a;b;c\n1;2;3\n", true, "\"a\", \"b\", \"c\"", "\"b\""},
      {"tek\n1\n", true, "\"tek\"", "\"tek\""},
      {"1;2\n3;4\n", false, "\"c1\", \"c2\"", "\"c2\""},
      {"Ad;ad;x\"y;\n1;2;3;4\n", true, "\"Ad\", \"ad_2\", \"x\"\"y\", \"c4\"", "\"ad_2\""},
  };
  int i = 0;
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.icerik);
    const std::string ad = "acilis" + std::to_string(++i) + ".csv";
    auto b = belge_ac(ad, d.icerik, d.baslik);
    auto p = pencere(*b);
    EXPECT_EQ(p->windowTitle(), D("sql.baslik", {{"ad", ad}}));
    EXPECT_EQ(p->size(), QSize(960, 680));
    EXPECT_TRUE(p->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(p->windowFlags() & Qt::WindowContextHelpButtonHint);
    // Line breaks are removed before comparing, so the check does not depend on where the text is
    // broken into lines.
    EXPECT_EQ(bul<QPlainTextEdit>(*p, "bilgi")->toPlainText().remove('\n'), D("sql.bilgi", {{"sutunlar", d.bilgi}}));
    auto* e = bul<QPlainTextEdit>(*p, "editor");
    EXPECT_EQ(e->placeholderText(), D("sql.ornek", {{"sutun", d.ornek}}));
    EXPECT_EQ(e->accessibleName(), D("sql.editor"));
    EXPECT_TRUE(e->tabChangesFocus());
    EXPECT_EQ(p->focusWidget(), e);
    EXPECT_TRUE(calistir_dugmesi(*p)->isEnabled());
    EXPECT_FALSE(calistir_dugmesi(*p)->isDefault());
    EXPECT_FALSE(bul<QPushButton>(*p, "iptal")->isEnabled());
    EXPECT_FALSE(bul<QProgressBar>(*p, "cubuk")->isVisible());
    EXPECT_TRUE(durum(*p).isEmpty());
    auto* disari = bul<QPushButton>(*p, "disari");
    EXPECT_FALSE(disari->isEnabled());
    ASSERT_EQ(disari->menu()->actions().size(), 2);
    EXPECT_EQ(disari->menu()->actions()[0]->text(), D("sql.disari.csv"));
    EXPECT_EQ(disari->menu()->actions()[1]->text(), D("sql.disari.excel"));
    EXPECT_EQ(bul<QWidget>(*p, "tablo")->accessibleName(), D("sql.sonuc_tablosu"));
    // No model exists until the first statement has run.
    EXPECT_EQ(p->model(), nullptr);
    // The session's temporary folder exists while the window is open and is removed when the
    // window is rejected.
    EXPECT_TRUE(fs::exists(p->gecici()));
    const fs::path g = p->gecici();
    p->reject();
    EXPECT_FALSE(fs::exists(g));
  }
}

// The statement is written in a fixed-pitch face whenever one is installed, whatever face the
// system names for code: every character takes the same advance.
TEST(SqlPenceresi, TheEditorWritesInAFixedPitchFace) {
  const QStringList aileler = QFontDatabase::families();
  // A system without any fixed-pitch family cannot pass this check, so the test is skipped there.
  if (std::none_of(aileler.begin(), aileler.end(), [](const QString& a) { return QFontDatabase::isFixedPitch(a); }))
    GTEST_SKIP() << "no fixed-pitch face is installed";
  auto b = belge_ac("yazi.csv", ORNEK);
  auto p = pencere(*b);
  const QFontMetrics olcu(bul<QPlainTextEdit>(*p, "editor")->font());
  // Narrow and wide glyphs take the same advance only in a fixed-pitch face.
  EXPECT_EQ(olcu.horizontalAdvance(QStringLiteral("iiii")), olcu.horizontalAdvance(QStringLiteral("MMMM")));
  EXPECT_EQ(olcu.horizontalAdvance(QStringLiteral("1111")), olcu.horizontalAdvance(QStringLiteral("WWWW")));
  p->reject();
}

TEST(SqlPenceresi, RunCycleStatesAndTexts) {
  auto b = belge_ac("dongu.csv", ORNEK);
  auto p = pencere(*b);
  auto* disari = bul<QPushButton>(*p, "disari");

  // Spaces around the statement and a trailing newline do not stop it from running.
  calistir(*p, "  SELECT * FROM veri ORDER BY no  \n");
  ASSERT_NE(p->model(), nullptr);
  EXPECT_EQ(p->model()->rowCount(), 3);
  EXPECT_EQ(durum(*p), D("sql.sonuc", {{"n", "3"}}));
  EXPECT_TRUE(disari->isEnabled());
  EXPECT_FALSE(bul<QPushButton>(*p, "iptal")->isEnabled());
  EXPECT_FALSE(bul<QProgressBar>(*p, "cubuk")->isVisible());

  // Nothing runs for an empty text, not even the status changes.
  bul<QPlainTextEdit>(*p, "editor")->setPlainText("  \n ");
  p->calistir();
  EXPECT_FALSE(p->calisiyor());
  EXPECT_EQ(durum(*p), D("sql.sonuc", {{"n", "3"}}));

  struct Durum {
    const char* metin;
    QString durum;
  };
  // A command reports sql.komut, and both tek_ifade refusals report their sentence. An error or a
  // refused COPY reports the sorgu sentence with a message; it is checked only by its prefix and
  // by its being on one line.
  const Durum durumlar[] = {
      {"CREATE TABLE t (a INTEGER)", D("sql.komut")},
      {"SELECT 1; SELECT 2", D("sql.hata.tek_ifade")},
      {"-- only a comment", D("sql.hata.tek_ifade")},
      {"SELECT nope FROM veri", {}},
      {"COPY veri TO 'x.csv'", {}},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.metin);
    calistir(*p, d.metin);
    if (d.durum.isEmpty()) {
      // Filling the template with empty text leaves just the part that comes before the message.
      EXPECT_TRUE(durum(*p).startsWith(D("sql.hata.sorgu", {{"metin", ""}})));
      EXPECT_FALSE(durum(*p).contains('\n'));
    } else {
      EXPECT_EQ(durum(*p), d.durum);
    }
    // The earlier result stays, and so does Export.
    EXPECT_EQ(p->model()->rowCount(), 3);
    EXPECT_TRUE(disari->isEnabled());
  }

  // Ctrl+Return twice runs the statement once.
  auto* e = bul<QPlainTextEdit>(*p, "editor");
  e->setPlainText("INSERT INTO t VALUES (1)");
  // The keypad Enter arrives while the first run is still going and must not start a second one;
  // the count of 1 below proves it.
  QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor(); }, 20000));
  calistir(*p, "SELECT count(*) AS n FROM t");
  EXPECT_EQ(p->model()->data(p->model()->index(0, 0)).toString(), "1");

  // A SELECT without rows: headers, no rows, Export off.
  calistir(*p, "SELECT * FROM veri WHERE no > 100");
  EXPECT_EQ(p->model()->rowCount(), 0);
  EXPECT_EQ(p->model()->columnCount(), 5);
  EXPECT_EQ(durum(*p), D("sql.sonuc", {{"n", "0"}}));
  EXPECT_FALSE(disari->isEnabled());
}

TEST(SqlPenceresi, AResultPastTheHeaderViewsLimitScrollsToItsEnd) {
  auto b = belge_ac("yuz_milyon.csv", ORNEK);
  auto p = pencere(*b);
  // 100,000,000 rows, more than the header view can hold directly, so the table shows a window of
  // them.
  calistir(*p, "SELECT range AS n FROM range(100000000)");
  ASSERT_NE(p->model(), nullptr);
  auto* t = p->findChild<orvantis::tablo_gorunumu::TabloGorunumu*>("tablo");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->satir_sayisi(), 100000000);
  t->ic_tablo()->setFocus();
  QTest::keyClick(t->ic_tablo(), Qt::Key_End, Qt::ControlModifier);
  QTest::qWait(20);
  // Ctrl+End reaches the true last row, 99,999,999, and not the last row of the window.
  EXPECT_EQ(t->gecerli().row(), 99999999);
  const auto* pm = t->pencere_modeli();
  const int son = pm->rowCount() - 1;
  ASSERT_GE(son, 0);
  EXPECT_EQ(pm->data(pm->index(son, 0)).toString(), "99,999,999");
  // The window model's last row carries the result's own 1-based row number and value.
  EXPECT_EQ(pm->headerData(son, Qt::Vertical).toLongLong(), 100000000);
}

TEST(SqlPenceresi, RowCountIsGroupedInTheInterfaceLanguage) {
  auto b = belge_ac("grup.csv", ORNEK);
  // A new window is made after each change of language, and English is restored at the end for the
  // later tests.
  for (const auto& [dil, n] : {std::pair{"tr", "1.234.567"}, std::pair{"en", "1,234,567"}}) {
    orvantis::diller::ayarla_dil(dil);
    auto p = pencere(*b);
    calistir(*p, "SELECT * FROM range(1234567)");
    EXPECT_EQ(durum(*p), D("sql.sonuc", {{"n", n}}));
    p->reject();
  }
  orvantis::diller::ayarla_dil("en");
}

TEST(SqlPenceresi, RowCountTakesTheSingularForOne) {
  auto b = belge_ac("tekil.csv", ORNEK);
  const struct {
    const char* dil;
    const char* sql;
    const char* durum;
  } durumlar[] = {
      {"en", "SELECT 1", "1 row."},
      {"en", "SELECT * FROM range(2)", "2 rows."},
      {"en", "SELECT 1 WHERE false", "0 rows."},
      {"tr", "SELECT 1", "1 satır."},
      {"tr", "SELECT * FROM range(2)", "2 satır."},
  };
  // Only English has a singular in these cases: 1 row against 0 or 2 rows; Turkish uses satır for
  // every count.
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.sql);
    orvantis::diller::ayarla_dil(d.dil);
    auto p = pencere(*b);
    calistir(*p, d.sql);
    EXPECT_EQ(durum(*p), QString::fromUtf8(d.durum));
    p->reject();
  }
  orvantis::diller::ayarla_dil("en");
}

TEST(SqlPenceresi, CancelStopsALongStatementAndKeepsTheResult) {
  auto b = belge_ac("iptal.csv", ORNEK);
  auto p = pencere(*b);
  calistir(*p, "SELECT * FROM veri");
  auto* e = bul<QPlainTextEdit>(*p, "editor");
  // The cross join with range(10) makes the count too long to finish before the cancel.
  e->setPlainText("SELECT count(*) FROM range(100000000000) a, range(10) b");
  QTest::mouseClick(calistir_dugmesi(*p), Qt::LeftButton);
  QTest::qWait(400);
  ASSERT_TRUE(p->calisiyor());
  EXPECT_TRUE(bul<QProgressBar>(*p, "cubuk")->isVisible());
  EXPECT_FALSE(calistir_dugmesi(*p)->isEnabled());
  EXPECT_FALSE(bul<QPushButton>(*p, "disari")->isEnabled());
  // While a statement runs, Run and Export are off but the editor stays editable.
  EXPECT_TRUE(e->isEnabled());
  QTest::mouseClick(bul<QPushButton>(*p, "iptal"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor(); }, 20000));
  EXPECT_EQ(durum(*p), D("sql.hata.iptal"));
  // The cancelled statement leaves the earlier 3-row result in place.
  EXPECT_EQ(p->model()->rowCount(), 3);
  // The session is ready for the next statement.
  calistir(*p, "SELECT 42 AS x");
  EXPECT_EQ(p->model()->data(p->model()->index(0, 0)).toString(), "42");
}

TEST(SqlPenceresi, TheColumnListOfAWideFileIsWholeAndLeavesTheEditorAndTableTheirRoom) {
  constexpr int N = 3000;
  std::string baslik, kayit;
  QStringList adlar;
  // Builds a header of 3000 names and a single record, plus the quoted names that the column list
  // is expected to show.
  for (int i = 0; i < N; ++i) {
    const std::string ad = "sutun_" + std::to_string(i);
    baslik += (i ? ";" : "") + ad;
    kayit += (i ? ";" : "") + std::to_string(i);
    adlar << QString::fromStdString("\"" + ad + "\"");
  }
  auto b = belge_ac("genis.csv", baslik + "\n" + kayit + "\n");
  auto p = pencere(*b);
  auto* bilgi = bul<QPlainTextEdit>(*p, "bilgi");
  EXPECT_EQ(bilgi->toPlainText().remove('\n'), D("sql.bilgi", {{"sutunlar", adlar.join(", ").toStdString()}}));
  EXPECT_TRUE(bilgi->isReadOnly());
  // The list is held to six lines at most, so the editor and the table keep at least 120 and 240
  // pixels.
  EXPECT_LE(bilgi->height(), bilgi->fontMetrics().lineSpacing() * 6);
  EXPECT_GE(bul<QPlainTextEdit>(*p, "editor")->height(), 120);
  EXPECT_GE(bul<QWidget>(*p, "tablo")->height(), 240);
  // It scrolls to its last name.
  EXPECT_GT(bilgi->verticalScrollBar()->maximum(), 0);
  // Focus goes from the editor to the buttons, not into the list.
  EXPECT_EQ(bilgi->focusPolicy(), Qt::NoFocus);
}

TEST(SqlPenceresi, TheTableStaysWhereItWasWhenTheResultDidNotChange) {
  auto b = belge_ac("yerinde.csv", ORNEK);
  auto p = pencere(*b);
  calistir(*p, "SELECT range AS n, range * 2 AS m FROM range(5000)");
  auto* t = p->findChild<orvantis::tablo_gorunumu::TabloGorunumu*>("tablo");
  ASSERT_NE(t, nullptr);
  // Centring row 3000 scrolls the table, so a top row above 0 shows whether the position was kept.
  t->gecerli_kur(3000, 1, orvantis::tablo_gorunumu::TabloGorunumu::Konum::Ortala);
  const int ust = t->ust_satir();
  ASSERT_GT(ust, 0);
  const sp::SqlModeli* model = p->model();

  struct Durum {
    const char* metin;
    bool iptal;
    const char* hucre;  // the current cell's text afterwards
  };
  // Failures, refusals, a cancel and an unrelated command all leave the model and the view
  // untouched. The UPDATE keeps the row count the same, so m at row 3000 goes from 6,000 to 6,001
  // in place without a new model.
  const Durum durumlar[] = {
      {"SELECT nope FROM veri", false, "6,000"},                                       // an error
      {"COPY veri TO 'x.csv'", false, "6,000"},                                        // a refusal
      {"SELECT 1; SELECT 2", false, "6,000"},                                          // more than one statement
      {"SELECT count(*) FROM range(100000000000) a, range(10) b", true, "6,000"},     // a cancel
      {"CREATE TABLE t (a INTEGER)", false, "6,000"},                                  // a command beside it
      {"UPDATE _sonuc SET m = m + 1", false, "6,001"},                                 // the same rows changed in place
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.metin);
    bul<QPlainTextEdit>(*p, "editor")->setPlainText(d.metin);
    QTest::mouseClick(calistir_dugmesi(*p), Qt::LeftButton);
    if (d.iptal) {
      QTest::qWait(300);
      QTest::mouseClick(bul<QPushButton>(*p, "iptal"), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor(); }, 60000));
    // Queued events are handled before the checks, so any replacement of the table would already
    // be visible.
    QApplication::processEvents();
    EXPECT_EQ(p->model(), model);
    EXPECT_EQ(t->ust_satir(), ust);
    EXPECT_EQ(t->gecerli().row(), 3000);
    EXPECT_EQ(t->gecerli().column(), 1);
    EXPECT_EQ(t->model()->data(t->gecerli()).toString(), d.hucre);
  }
  // A statement that changes the rows' count gives a new table.
  calistir(*p, "DELETE FROM _sonuc WHERE n > 10");
  EXPECT_NE(p->model(), nullptr);
  EXPECT_EQ(p->model()->rowCount(), 11);
}

TEST(SqlPenceresi, ResultColumnsFitTheirValuesAsTheMainTableDoes) {
  orvantis::diller::ayarla_dil("tr");
  auto b = belge_ac("sigdir.csv", ORNEK);
  auto p = pencere(*b);
  calistir(*p,
           "SELECT 48382261.8123::DOUBLE AS a, 49996.9637::DECIMAL(18,4) AS b, TIMESTAMP '2024-03-05 06:07:08' AS c, "
           "5752460000000000::DOUBLE AS d, 7 AS e");
  // The language is set back to English after the run, yet the expected texts below keep the
  // Turkish form.
  orvantis::diller::ayarla_dil("en");
  auto* t = p->findChild<orvantis::tablo_gorunumu::TabloGorunumu*>("tablo");
  ASSERT_NE(t, nullptr);
  const QFontMetrics olcu(t->ic_tablo()->font());
  const char* const beklenen[] = {"48.382.261,8123", "49.996,9637", "2024-03-05 06:07:08", "5.752.460.000.000.000",
                                  "7"};
  for (int s = 0; s < 5; ++s) {
    SCOPED_TRACE(s);
    const QString m = p->model()->data(p->model()->index(0, s)).toString();
    EXPECT_EQ(m, QString::fromUtf8(beklenen[s]));
    // The painter elides a text wider than the cell less 8 pixels.
    EXPECT_GE(t->yatay_baslik()->sectionSize(s), olcu.horizontalAdvance(m) + 8);
    // Even a one-character value such as 7 gets a column at least 64 pixels wide.
    EXPECT_GE(t->yatay_baslik()->sectionSize(s), 64);
  }
}

TEST(SqlPenceresi, ClosingWhileAStatementRunsRemovesTheFolderOnceTheThreadEnds) {
  auto b = belge_ac("kapat.csv", ORNEK);
  auto p = pencere(*b);
  // The wait is set to 1 ms before the statement starts.
  p->bekleme_ayarla(std::chrono::milliseconds(1));
  bul<QPlainTextEdit>(*p, "editor")->setPlainText("SELECT count(*) FROM range(100000000000) a");
  p->calistir();
  QTest::qWait(200);
  const fs::path g = p->gecici();
  p->reject();
  EXPECT_FALSE(p->isVisible());
  p.reset();
  // The folder goes only when the thread ends after the window is gone, so it is polled for up to
  // 20 s.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(g); }, 20000));
  QTest::qWait(50);
}

TEST(SqlPenceresi, ASessionThatCannotOpenIsReportedAndLeavesNoFolder) {
  auto b = belge_ac("kayip.csv", ORNEK);
  const auto once = sql_klasorleri();
  // The spill folder cannot be made: the data folder's temporary folder is a file.
  const fs::path gecici = orvantis::yollar::hazirla(orvantis::yollar::gecici_klasoru()), yedek = gecici.string() + ".yedek";
  fs::rename(gecici, yedek);
  // The path is made relative to the data folder, so the written file lands exactly where the
  // temporary folder was.
  klasor().yaz("veri/" + fs::relative(gecici, klasor() / "veri").string(), "");
  QString uyari;
  // A zero-delay timer fires inside the message box's own event loop, reads the warning and closes
  // it; without it ac would block.
  QTimer::singleShot(0, [&] {
    if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      uyari = m->text();
      m->accept();
    }
  });
  const bool acildi = sp::ac(*b, nullptr);
  // The real folder is put back before the checks, so later tests find it as it was.
  fs::remove(gecici);
  fs::rename(yedek, gecici);
  EXPECT_FALSE(acildi);
  EXPECT_EQ(uyari, D("sql.acilamadi"));
  // No sql_ folder was left behind.
  EXPECT_EQ(sql_klasorleri(), once);

  // A session over a file DuckDB cannot read fails after its folder was made: the folder goes.
  sp::BelgeBilgisi bilgi = sp::belge_bilgisi(*b);
  bilgi.belge.reset();
  bilgi.dizin.reset();
  bilgi.kaynak = klasor() / "yok.csv";
  EXPECT_ANY_THROW(sp::SqlPenceresi(bilgi, nullptr));
  EXPECT_EQ(sql_klasorleri(), once);
}

}  // namespace
