// The SQL window's export of a result and what a statement does to the result shown: a real
// document, session, DuckDB and files, dialogs answered as a user answers them.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>

#include "ortak/gecici_klasor.h"
#include "ortak/sql_turleri.h"
#include "ortak/yardim_konusu.h"
#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/sql_penceresi.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/diller.h"

namespace fs = std::filesystem;
namespace sp = orvantis::sql_penceresi;
using orvantis::belge::Belge;
using orvantis::test::GeciciKlasor;
using orvantis::test::T;

namespace {

// Sets the language folder and English before any test runs, so T() produces the same texts the
// window shows.
struct Ortam : ::testing::Environment {
  void SetUp() override {
    orvantis::diller::klasor_ayarla(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    orvantis::diller::ayarla_dil("en");
  }
};
const auto* ortam = ::testing::AddGlobalTestEnvironment(new Ortam);

// Two rows separated by semicolons under a "no;ad" header.
const char* const ORNEK = "no;ad\n1;a\n2;b\n";

using orvantis::test::SQL_TURLERI;
using orvantis::test::SQL_TURLERI_CSV;

class SqlDisari : public ::testing::Test {
 protected:
  std::unique_ptr<Belge> belge_ac(const std::string& ad, const std::string& icerik) {
    auto b = std::make_unique<Belge>(k_.yaz(ad, icerik));
    // The spy is created before indexing starts so a signal emitted right away is not lost; the
    // wait allows up to 20 s.
    QSignalSpy bitti(b.get(), &Belge::dizin_bitti);
    b->dizini_baslat();
    // Qt 6.4's QSignalSpy::wait can miss a signal emitted on another thread as it starts waiting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bitti.isEmpty(); }, 20000));
    return b;
  }
  std::unique_ptr<sp::SqlPenceresi> pencere(Belge& b) {
    auto p = std::make_unique<sp::SqlPenceresi>(b);
    p->show();
    // The window must be shown and active before keys and dialogs are aimed at it.
    EXPECT_TRUE(orvantis::test::etkinlestir(p.get()));
    return p;
  }
  static void calistir(sp::SqlPenceresi& p, const QString& metin) {
    p.findChild<QPlainTextEdit*>("editor")->setPlainText(metin);
    p.calistir();
    // Waits up to 60 s for the statement to finish; calisiyor turning false is the finish signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.calisiyor(); }, 60000));
  }
  static QString durum(sp::SqlPenceresi& p) { return p.findChild<QLabel*>("durum")->text(); }
  // Picks the export entry as a user does, answering the save dialog with `hedef`.
  static void disari(sp::SqlPenceresi& p, const char* tur, const fs::path& hedef,
                     orvantis::test::DosyaDialogu* gorulen = nullptr) {
    // The answer is armed before trigger, because trigger opens a modal save dialog that blocks.
    // An empty path cancels that dialog, and gorulen records the folder and name the dialog
    // proposed.
    orvantis::test::dosya_cevapla(QString::fromStdString(hedef.string()), gorulen, &p);
    p.findChild<QAction*>(tur)->trigger();
  }
  // Files ending in .yaziliyor are exports still being written; none may remain after a finish, a
  // cancel or a refusal.
  std::vector<fs::path> yaziliyor() const {
    std::vector<fs::path> o;
    for (const auto& g : fs::directory_iterator(k_.yol()))
      if (g.path().extension() == ".yaziliyor") o.push_back(g.path());
    return o;
  }

  GeciciKlasor k_;
};

TEST_F(SqlDisari, CsvThroughTheWindowProposesTheStemBesideTheUsersFile) {
  auto b = belge_ac("satis.2024.csv", ORNEK);
  auto p = pencere(*b);
  calistir(*p, SQL_TURLERI);
  orvantis::test::DosyaDialogu gorulen;
  disari(*p, "disari_csv", k_ / "sonuc.csv", &gorulen);
  // The export counts as done only once the window is idle and the status has moved off the
  // "is.disari" text.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor() && durum(*p) != T("is.disari"); }, 20000));
  EXPECT_EQ(gorulen.klasor, orvantis::test::qt_yolu(k_.yol()));
  // The proposal uses the source's folder and its name minus only the last extension plus "_sql":
  // "satis.2024.csv" becomes "satis.2024_sql.csv".
  EXPECT_EQ(fs::path(gorulen.secili.toStdString()).filename(), "satis.2024_sql.csv");
  EXPECT_EQ(GeciciKlasor::oku(k_ / "sonuc.csv"), SQL_TURLERI_CSV);
  // The expected status is built with the same function the window uses, for one file and 2
  // records.
  orvantis::disari::Sonuc s;
  s.dosyalar = {(k_ / "sonuc.csv").string()};
  s.kayit = 2;
  EXPECT_EQ(durum(*p), orvantis::disari_penceresi::tamam_metni(s));
  // The window is idle with the same result, ready to export again.
  EXPECT_TRUE(p->findChild<QPushButton*>("disari")->isEnabled());
  EXPECT_EQ(p->model()->rowCount(), 2);

  // Cancelling the save dialog changes nothing.
  const QString once = durum(*p);
  // An empty target cancels the save dialog.
  disari(*p, "disari_excel", {});
  QTest::qWait(100);
  EXPECT_FALSE(p->calisiyor());
  EXPECT_EQ(durum(*p), once);
}

TEST_F(SqlDisari, TheOpenFileIsRefusedAndStaysAsItWas) {
  auto b = belge_ac("acik.csv", ORNEK);
  auto p = pencere(*b);
  calistir(*p, "SELECT * FROM veri");
  // Refused before any question. A workbook always gets its own extension, so the open file's
  // name typed there names another file, which is written.
  for (const auto& [tur, hedef, reddedilir] :
       {std::tuple{"disari_csv", "acik.csv", true}, std::tuple{"disari_excel", "acik.csv.xlsx", false}}) {
    SCOPED_TRACE(tur);
    disari(*p, tur, k_ / "acik.csv");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor() && durum(*p) != T("is.disari"); }, 20000));
    if (reddedilir) {
      EXPECT_EQ(durum(*p), T("disari.hata.kaynak_hedef", {{"ayrinti", "acik.csv"}}));
    } else {
      EXPECT_TRUE(fs::exists(k_ / hedef));
    }
    // After each round the source file still holds its original bytes.
    EXPECT_EQ(GeciciKlasor::oku(k_ / "acik.csv"), ORNEK);
    EXPECT_TRUE(yaziliyor().empty());
  }
}

TEST_F(SqlDisari, CancelLeavesNoFileAndTheProgressBarCounts) {
  auto b = belge_ac("iptal.csv", ORNEK);
  auto p = pencere(*b);
  // Six million rows keep the export running long enough to cancel it mid-way.
  calistir(*p, "SELECT range AS n, range * 2 AS m, 'metin ' || range AS t FROM range(6000000)");
  disari(*p, "disari_csv", k_ / "buyuk.csv");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->calisiyor(); }, 20000));
  auto* cubuk = p->findChild<QProgressBar*>("cubuk");
  // The bar turns into a count once the export knows its total, which a loaded machine (or Wine)
  // may delay past a few seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cubuk->maximum() == 100; }, 20000));
  p->findChild<QPushButton*>("iptal")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor(); }, 20000));
  EXPECT_EQ(durum(*p), T("is.iptal_edildi"));
  // After the cancel, neither the target nor a partial file may be left behind.
  EXPECT_FALSE(fs::exists(k_ / "buyuk.csv"));
  EXPECT_TRUE(yaziliyor().empty());
  EXPECT_TRUE(p->findChild<QPushButton*>("disari")->isEnabled());
}

TEST_F(SqlDisari, WorkbookReadBackWithACutCellReported) {
  // Picks the first Python that can import openpyxl. An empty result skips only the read-back,
  // after the status has already been checked.
  const std::string python = [] {
    for (const char* p : {"/usr/bin/python3", "python3"})
      if (std::system((std::string(p) + " -c \"import openpyxl\" >/dev/null 2>&1").c_str()) == 0) return std::string(p);
    return std::string();
  }();
  auto b = belge_ac("kitap.csv", ORNEK);
  auto p = pencere(*b);
  calistir(*p,
           "SELECT 1 AS n, 2.5::DOUBLE AS d, DATE '2024-03-05' AS g, TIMESTAMP '2024-03-05 06:07:08' AS z, TRUE AS b, "
           "NULL AS bos, repeat('x', 40000) AS uzun");
  disari(*p, "disari_excel", k_ / "kitap.xlsx");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor() && durum(*p) != T("is.disari"); }, 20000));
  orvantis::disari::Sonuc s;
  s.dosyalar = {(k_ / "kitap.xlsx").string()};
  s.kayit = 1;
  s.kesilen_hucre = 1;
  // The status is the done text, a space, then the singular cut-cell warning with n=1.
  EXPECT_EQ(durum(*p), orvantis::disari_penceresi::tamam_metni(s) + ' ' + T("disari.uyari.hucre.tek", {{"n", "1"}}));
  if (python.empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  // The script writes the sheet title, the frozen pane, whether A1 is bold, then type|value for
  // each cell of row 2. Strings longer than 100 characters are reported by their length.
  const auto betik = k_.yaz("oku.py",
                            "import sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "out = [ws.title, str(ws.freeze_panes), str(ws['A1'].font.b)]\n"
                            "for c in ws[2]:\n"
                            "    v = c.value\n"
                            "    out.append('%s|%s' % (type(v).__name__, len(v) if isinstance(v, str) and len(v) > 100 "
                            "else v))\n"
                            "open(sys.argv[2], 'w').write('\\n'.join(out))\n");
  const std::string komut =
      python + " " + betik.string() + " " + (k_ / "kitap.xlsx").string() + " " + (k_ / "oku.txt").string();
  ASSERT_EQ(std::system(komut.c_str()), 0);
  // Expected: the sheet is named SQL, frozen at A2, with a bold header. The DATE reads back as a
  // datetime at midnight, TRUE is written as text, NULL is an empty cell, and the long text is cut
  // to 32767 characters.
  EXPECT_EQ(GeciciKlasor::oku(k_ / "oku.txt"),
            "SQL\nA2\nTrue\nint|1\nfloat|2.5\ndatetime|2024-03-05 00:00:00\ndatetime|2024-03-05 06:07:08\nstr|TRUE\n"
            "NoneType|None\nstr|32767");
}

TEST_F(SqlDisari, MorePartsAskFirstAndNoChangesNothing) {
  auto b = belge_ac("parca.csv", ORNEK);
  auto p = pencere(*b);
  // 1048576 rows plus the header row do not fit in one sheet, so the export needs two parts, x_1
  // and x_2.
  calistir(*p, "SELECT range AS n FROM range(1048576)");
  EXPECT_EQ(orvantis::disari::excel_parca_adlari((k_ / "x.xlsx").string(), 1048576).size(), 2u);
  // An existing x_1.xlsx makes the window ask before writing. Answering No must leave that file,
  // the status and the idle state as they were.
  k_.yaz("x_1.xlsx", "eski");
  const QString once = durum(*p);
  QString soru;
  orvantis::test::kutu_cevapla(QMessageBox::No, &soru, nullptr, p.get());
  disari(*p, "disari_excel", k_ / "x.xlsx");
  // Waits for the question to appear, then 50 ms more so any work started after a No would show.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !soru.isEmpty(); }, 10000));
  QTest::qWait(50);
  EXPECT_FALSE(p->calisiyor());
  EXPECT_EQ(durum(*p), once);
  EXPECT_EQ(GeciciKlasor::oku(k_ / "x_1.xlsx"), "eski");
  EXPECT_FALSE(fs::exists(k_ / "x_2.xlsx"));
}

TEST_F(SqlDisari, ClosingWhileAnExportRunsLeavesNothing) {
  auto b = belge_ac("kapat.csv", ORNEK);
  auto p = pencere(*b);
  p->bekleme_ayarla(std::chrono::milliseconds(1));
  calistir(*p, "SELECT range AS n, 'metin ' || range AS t FROM range(6000000)");
  disari(*p, "disari_csv", k_ / "yarim.csv");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->calisiyor(); }, 20000));
  QTest::qWait(100);
  // The temporary path is read before the window is destroyed. After reject and reset, it and any
  // .yaziliyor file must disappear within 20 s.
  const fs::path g = p->gecici();
  p->reject();
  p.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(g) && yaziliyor().empty(); }, 20000));
  EXPECT_FALSE(fs::exists(k_ / "yarim.csv"));
}

TEST_F(SqlDisari, AStatementThatChangesTheResultTableRebuildsOrClearsTheTable) {
  auto b = belge_ac("degis.csv", ORNEK);
  auto p = pencere(*b);
  calistir(*p, "SELECT * FROM veri");
  ASSERT_EQ(p->model()->columnCount(), 2);
  struct Durum {
    const char* metin;
    int sutun;  // -1: no table
    int satir;
    QString durum;
  };
  // _sonuc is the result table. INSERT adds a third row, CREATE OR REPLACE changes its shape, a
  // failing SELECT leaves the last table shown (its status is not checked), and DROP clears the
  // model and disables export.
  const Durum durumlar[] = {
      {"INSERT INTO _sonuc VALUES (3, 'c')", 2, 3, T("sql.komut")},
      {"CREATE OR REPLACE TABLE _sonuc AS SELECT 'x' AS a", 1, 1, T("sql.komut")},
      {"SELECT nope FROM _sonuc", 1, 1, {}},
      {"DROP TABLE _sonuc", -1, 0, T("sql.komut")},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.metin);
    calistir(*p, d.metin);
    if (!d.durum.isEmpty()) {
      EXPECT_EQ(durum(*p), d.durum);
    }
    if (d.sutun < 0) {
      EXPECT_EQ(p->model(), nullptr);
      EXPECT_FALSE(p->findChild<QPushButton*>("disari")->isEnabled());
      continue;
    }
    ASSERT_NE(p->model(), nullptr);
    EXPECT_EQ(p->model()->columnCount(), d.sutun);
    EXPECT_EQ(p->model()->rowCount(), d.satir);
    // The last row's first cell must hold data, which shows the model was rebuilt from the changed
    // table.
    EXPECT_EQ(p->model()->data(p->model()->index(d.satir - 1, 0)).toString().isEmpty(), false);
  }
}

TEST_F(SqlDisari, ACancelAfterAStatementEndedDoesNotStopTheNext) {
  auto b = belge_ac("gec.csv", ORNEK);
  auto p = pencere(*b);
  p->findChild<QPlainTextEdit*>("editor")->setPlainText("SELECT 1 AS a");
  p->calistir();
  // The statement ends while its signal waits in the queue; Cancel comes in between.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  p->findChild<QPushButton*>("iptal")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p->calisiyor(); }, 20000));
  // The late Cancel must not mark the finished statement as cancelled; it reports one row.
  EXPECT_EQ(durum(*p), T("sql.sonuc.tek", {{"n", "1"}}));
  calistir(*p, "SELECT 2 AS b");
  // The next statement runs normally, which the value "2" in its first cell confirms.
  EXPECT_EQ(durum(*p), T("sql.sonuc.tek", {{"n", "1"}}));
  ASSERT_NE(p->model(), nullptr);
  EXPECT_EQ(p->model()->data(p->model()->index(0, 0)).toString(), "2");
}

TEST_F(SqlDisari, F1OpensTheHelpAtItsTopicAlsoFromTheEditor) {
  auto b = belge_ac("yardim.csv", ORNEK);
  auto p = pencere(*b);
  QString konu;
  orvantis::test::yardim_konusunu_al(konu, p.get());
  // F1 is sent to the editor rather than the window, and must still open the "sql" help topic.
  QTest::keyClick(p->findChild<QPlainTextEdit*>("editor"), Qt::Key_F1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !konu.isEmpty(); }, 5000));
  EXPECT_EQ(konu, "sql");
}

TEST_F(SqlDisari, Screenshots) {
  fs::create_directories(ORVANTIS_GORUNTULER);
  tessarwind_tema::tema::uygula(*qApp);
  auto b = belge_ac("satislar_2024.csv",
                    "no;musteri;tutar;tarih;not\n"
                    "1;Ayşe Yılmaz;1.234,50;05.03.2024;ilk sipariş\n"
                    "2;Işık Demir;12,00;06.03.2024;\"iki\nsatır\"\n"
                    "3;Ömer Çelik;;07.03.2024;\n"
                    "4;Gülşen Kaya;98.765,43;08.03.2024;iade\n");
  // Each colour scheme gets one shot of the empty window and one shot after a query.
  for (const char* sema : {"acik", "koyu"}) {
    orvantis::gorunum::renk_semasi_uygula(*qApp, std::string(sema));
    auto p = pencere(*b);
    QTest::qWait(20);
    EXPECT_TRUE(p->grab().save(QString(ORVANTIS_GORUNTULER) + "/sql_" + sema + ".png"));
    calistir(*p, "SELECT no, musteri, tutar, tarih, \"not\" FROM veri ORDER BY no");
    QTest::qWait(20);
    EXPECT_TRUE(p->grab().save(QString(ORVANTIS_GORUNTULER) + "/sql_sonuc_" + sema + ".png"));
    p->reject();
  }
  // nullopt returns to the system's colour scheme for the tests that follow.
  orvantis::gorunum::renk_semasi_uygula(*qApp, std::nullopt);
}

}  // namespace
