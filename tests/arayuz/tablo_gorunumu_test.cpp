// The windowed table view over a model of any size: memory and positions do not depend on the
// row count, and keys, mouse, wheel and selection work in rows of the full model.
#include "orvantis/arayuz/tablo_gorunumu.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "orvantis/arayuz/satir_basligi.h"
#include "orvantis/arayuz/tablo_erisimi.h"

using orvantis::tablo_gorunumu::TabloGorunumu;

namespace {

// A model of `n` rows that makes its cells up: "r:c", row labels r + 1, and counts requests.
class SahteModel : public QAbstractTableModel, public orvantis::satir_basligi::SatirNumarali {
  Q_OBJECT
 public:
  // n rows and, by default, four columns. A valid parent yields 0 rows and columns, which keeps
  // the model a flat table.
  explicit SahteModel(int n, int sutun = 4) : n_(n), sutun_(sutun) {}
  int rowCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : n_; }
  int columnCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : sutun_; }
  // Answers only DisplayRole. Each answer is counted in veri_istegi, which is mutable because
  // data() is const.
  QVariant data(const QModelIndex& i, int rol) const override {
    if (rol != Qt::DisplayRole) return {};
    ++veri_istegi;
    return QString("%1:%2").arg(i.row()).arg(i.column());
  }
  // Vertical labels are b + 1 as qlonglong, and each is counted in baslik_istegi. Horizontal
  // labels are "S" plus the column.
  QVariant headerData(int b, Qt::Orientation y, int rol) const override {
    if (rol != Qt::DisplayRole) return {};
    if (y == Qt::Vertical) {
      ++baslik_istegi;
      return static_cast<qlonglong>(b) + 1;
    }
    return QString("S%1").arg(b);
  }
  // Labels run from 1 to n_, so n_ is the largest.
  qint64 en_buyuk_satir_no() const override { return n_; }
  // Appends k rows as the range n_..n_ + k - 1. k must be at least 1 for the range to be valid.
  void ekle(int k) {
    beginInsertRows({}, n_, n_ + k - 1);
    n_ += k;
    endInsertRows();
  }
  // A full reset rather than an insert, so views and caches see every row change.
  void sifirla(int n) {
    beginResetModel();
    n_ = n;
    endResetModel();
  }
  mutable long veri_istegi = 0;
  mutable long baslik_istegi = 0;

 private:
  int n_;
  int sutun_;
};

// The height is 22 * 20 + 60 = 500 px. model is declared before g, so g is destroyed first and
// never outlives its model.
struct Kurulum {
  explicit Kurulum(int n) : model(n) {
    g.resize(800, 22 * 20 + 60);
    g.modeli_kur(&model);
    g.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.setFocus();
  }
  SahteModel model;
  TabloGorunumu g;

  // Labels of the rows the inner view shows, top to bottom.
  std::vector<qlonglong> etiketler() {
    std::vector<qlonglong> e;
    auto* p = g.pencere_modeli();
    for (int r = 0; r < p->rowCount(); ++r) e.push_back(p->headerData(r, Qt::Vertical).toLongLong());
    return e;
  }
  // Maps a full-model cell to viewport coordinates through the view and takes its centre for mouse
  // events.
  QPoint hucre_noktasi(int satir, int sutun) { return g.hucre_dikdortgeni(model.index(satir, sutun)).center(); }
};

// Keys go to the inner table, which holds the focus and handles navigation.
void tus(TabloGorunumu& g, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(g.ic_tablo(), k, m); }

}  // namespace

// The window holds at most a page plus two rows. The row header has one section per window row.
// The scroll maximum is 300000 - sayfa, so the last value shows the last full page; sayfa = 20
// gives 299980.
TEST(TabloGorunumu, PencereEkrandanBuyukDegil) {
  Kurulum k(300000);
  const int sayfa = k.g.sayfa_satiri();
  EXPECT_GE(sayfa, 15);
  EXPECT_LE(k.g.pencere_modeli()->rowCount(), sayfa + 2);
  EXPECT_EQ(k.g.satir_basligi()->count(), k.g.pencere_modeli()->rowCount());
  EXPECT_EQ(k.g.dikey_kaydirma()->maximum(), 300000 - sayfa);
  EXPECT_EQ(k.etiketler().front(), 1);
}

// From (0, 1), PageDown moves the current row and the top row by sayfa, and PageUp returns both to
// 0. Down then Right reaches (1, 2), and that plain move selects the cell.
TEST(TabloGorunumu, SayfaAsagiBirSayfaIlerler) {
  Kurulum k(300000);
  const int sayfa = k.g.sayfa_satiri();
  k.g.gecerli_kur(0, 1);
  tus(k.g, Qt::Key_PageDown);
  EXPECT_EQ(k.g.gecerli().row(), sayfa);
  EXPECT_EQ(k.g.ust_satir(), sayfa);
  EXPECT_EQ(k.etiketler().front(), sayfa + 1);
  tus(k.g, Qt::Key_PageUp);
  EXPECT_EQ(k.g.gecerli().row(), 0);
  EXPECT_EQ(k.g.ust_satir(), 0);
  tus(k.g, Qt::Key_Down);
  tus(k.g, Qt::Key_Right);
  EXPECT_EQ(k.g.gecerli(), k.model.index(1, 2));
  EXPECT_TRUE(k.g.secim_modeli()->isSelected(k.model.index(1, 2)));
}

// Shift+Ctrl+End from (0, 0) selects one rectangle to (299999, 3) and scrolls so that the last
// label, 300000, is on screen.
TEST(TabloGorunumu, CtrlEndSonSatiriGosterirShiftCtrlEndHepsiniSecer) {
  Kurulum k(300000);
  k.g.gecerli_kur(0, 0);
  tus(k.g, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  const QItemSelection s = k.g.secim_modeli()->selection();
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s.front().top(), 0);
  EXPECT_EQ(s.front().bottom(), 299999);
  EXPECT_EQ(s.front().left(), 0);
  EXPECT_EQ(s.front().right(), 3);
  EXPECT_EQ(k.etiketler().back(), 300000);
  // Ctrl with a movement key moves the current cell only, as in a stock table.
  tus(k.g, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(k.g.gecerli(), k.model.index(0, 0));
  // The selection from the previous step is kept while Ctrl+Home moves the current cell.
  EXPECT_EQ(k.g.secim_modeli()->selection().front().bottom(), 299999);
  tus(k.g, Qt::Key_Down);
  ASSERT_EQ(k.g.secim_modeli()->selection().size(), 1);
  // A plain movement replaces the selection with the new current cell (1, 0).
  EXPECT_EQ(k.g.secim_modeli()->selection().front(), QItemSelectionRange(k.model.index(1, 0)));
  tus(k.g, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(k.g.gecerli(), k.model.index(299999, 3));
  // The last label sits wholly on screen, on the last full row.
  const QRect son = k.g.hucre_dikdortgeni(k.g.gecerli());
  // Row bottom at or above the viewport height means the last row is not cut off.
  EXPECT_LE(son.bottom(), k.g.ic_tablo()->viewport()->height());
}

// With sayfa = 20 the maximum is 299980, so the drag lands on top row 149990. Window row 0 then
// carries label 149991 and cell text "149990:1".
TEST(TabloGorunumu, KaydirmaCubuguOrtayaSurukleninceOrtadakiSatirlar) {
  Kurulum k(300000);
  QScrollBar* c = k.g.dikey_kaydirma();
  // A drag moves the slider through setSliderPosition, as the style does.
  c->setSliderDown(true);
  c->setSliderPosition(c->maximum() / 2);
  c->setSliderDown(false);
  EXPECT_EQ(k.g.ust_satir(), c->maximum() / 2);
  EXPECT_EQ(k.etiketler().front(), c->maximum() / 2 + 1);
  EXPECT_EQ(k.g.pencere_modeli()->data(k.g.pencere_modeli()->index(0, 1)).toString(),
            QString("%1:1").arg(c->maximum() / 2));
}

// Row 1002 is clicked first. The Shift+click after scrolling to 5000 anchors on that row, which is
// no longer in the window, and still yields one range.
TEST(TabloGorunumu, FareIleTiklamaShiftVeCtrl) {
  Kurulum k(300000);
  k.g.ust_kur(1000);
  QWidget* v = k.g.ic_tablo()->viewport();
  QTest::mouseClick(v, Qt::LeftButton, {}, k.hucre_noktasi(1002, 1));
  EXPECT_EQ(k.g.gecerli(), k.model.index(1002, 1));
  // Scroll away, Shift+click: the range spans rows that left the window.
  k.g.ust_kur(5000);
  QTest::mouseClick(v, Qt::LeftButton, Qt::ShiftModifier, k.hucre_noktasi(5003, 2));
  QItemSelection s = k.g.secim_modeli()->selection();
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s.front(), QItemSelectionRange(k.model.index(1002, 1), k.model.index(5003, 2)));
  // Ctrl+click adds (5010, 0) and keeps the earlier range, whose inside cell (3000, 2) stays
  // selected.
  QTest::mouseClick(v, Qt::LeftButton, Qt::ControlModifier, k.hucre_noktasi(5010, 0));
  EXPECT_TRUE(k.g.secim_modeli()->isSelected(k.model.index(5010, 0)));
  EXPECT_TRUE(k.g.secim_modeli()->isSelected(k.model.index(3000, 2)));
  // The window mirrors the part on screen.
  auto* ic = k.g.ic_tablo()->selectionModel();
  // With top row 5000, window row 3 is model row 5003. Column 2 lies inside the range and column 3
  // does not.
  EXPECT_TRUE(ic->isSelected(k.g.pencere_modeli()->index(3, 2)));
  EXPECT_FALSE(ic->isSelected(k.g.pencere_modeli()->index(3, 3)));
  // A plain click clears everything down to the one clicked cell.
  QTest::mouseClick(v, Qt::LeftButton, {}, k.hucre_noktasi(5001, 3));
  EXPECT_EQ(k.g.secim_modeli()->selection().size(), 1);
}

// An angle delta of -240 is two wheel notches of 120 downward. Each notch scrolls wheelScrollLines
// rows, so the top row becomes twice that.
TEST(TabloGorunumu, TekerlekUcSatirKaydirir) {
  Kurulum k(300000);
  QWidget* v = k.g.ic_tablo()->viewport();
  QWheelEvent asagi(QPointF(50, 50), v->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -240), Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(v, &asagi);
  EXPECT_EQ(k.g.ust_satir(), 2 * QApplication::wheelScrollLines());
}

// Ortala puts the row in the middle of the page: top = 150000 - (sayfa - 1) / 2, e.g. 149991 for
// sayfa 20. A click 5 px inside header section 1 then selects that column over all 300000 rows as
// one range.
TEST(TabloGorunumu, OrtalaVeBaslikTiklamasiSutunuSecer) {
  Kurulum k(300000);
  k.g.gecerli_kur(150000, 2, TabloGorunumu::Konum::Ortala);
  const int sayfa = k.g.sayfa_satiri();
  EXPECT_EQ(k.g.ust_satir(), 150000 - (sayfa - 1) / 2);
  QHeaderView* yatay = k.g.yatay_baslik();
  QTest::mouseClick(yatay->viewport(), Qt::LeftButton, {},
                    QPoint(yatay->sectionViewportPosition(1) + 5, yatay->height() / 2));
  const QItemSelection s = k.g.secim_modeli()->selection();
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s.front(), QItemSelectionRange(k.model.index(0, 1), k.model.index(299999, 1)));
}

// Dragging over further headers after the press selects nothing more: the column pressed stays
// selected over all rows, and the window's own view shows that column alone.
TEST(TabloGorunumu, BaslikSurukleyinceSecimDegismez) {
  // Press on section 1, move over 2, 3 and 2, then release on 2.
  Kurulum k(300000);
  QHeaderView* yatay = k.g.yatay_baslik();
  const auto nokta = [yatay](int bolum) {
    return QPoint(yatay->sectionViewportPosition(bolum) + 5, yatay->height() / 2);
  };
  QTest::mousePress(yatay->viewport(), Qt::LeftButton, {}, nokta(1));
  for (int bolum : {2, 3, 2}) QTest::mouseMove(yatay->viewport(), nokta(bolum));
  QTest::mouseRelease(yatay->viewport(), Qt::LeftButton, {}, nokta(2));
  const QItemSelection s = k.g.secim_modeli()->selection();
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s.front(), QItemSelectionRange(k.model.index(0, 1), k.model.index(299999, 1)));
  const QModelIndexList gorunen = k.g.ic_tablo()->selectionModel()->selectedIndexes();
  ASSERT_FALSE(gorunen.isEmpty());
  // Each index is streamed with its row, so a failure names the window row that is wrongly
  // selected.
  for (const QModelIndex& i : gorunen) EXPECT_EQ(i.column(), 1) << i.row();
}

// Rows inserted while a file is indexed touch neither the sections nor the row labels of rows
// off screen; past 2^31 / 22 rows positions stay exact.
TEST(TabloGorunumu, YuzYirmiMilyonSatir) {
  // The count starts at 16 million, and 100 inserts of 1,040,000 rows bring it to 120 million.
  // baslik_istegi is reset after setup, so only label requests caused by the inserts count. 100 *
  // 2 * 25 = 5000 allows fewer than 50 per insert. Row 100,000,000 lies beyond 2^31 / 22 ≈ 97.6
  // million.
  Kurulum k(16000000);
  k.model.baslik_istegi = 0;
  for (int i = 0; i < 100; ++i) k.model.ekle(1040000);
  EXPECT_EQ(k.model.rowCount(), 120000000);
  EXPECT_EQ(k.g.satir_basligi()->count(), k.g.pencere_modeli()->rowCount());
  EXPECT_LT(k.model.baslik_istegi, 100 * 2 * 25);
  k.g.gecerli_kur(0, 0);
  tus(k.g, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(k.etiketler().back(), 120000000);
  EXPECT_EQ(k.g.gecerli().row(), 119999999);
  k.g.satira_kaydir(100000000, TabloGorunumu::Konum::Ust);
  EXPECT_EQ(k.etiketler().front(), 100000001);
  QTest::mouseClick(k.g.ic_tablo()->viewport(), Qt::LeftButton, {}, k.hucre_noktasi(100000004, 0));
  EXPECT_EQ(k.g.gecerli().row(), 100000004);
}

// On an empty model, Down creates no current cell. A three-row model fits in the window whole, and
// nullptr empties the window.
TEST(TabloGorunumu, BosModelVeModelDegisimi) {
  SahteModel bos(0);
  TabloGorunumu g;
  g.resize(400, 300);
  g.modeli_kur(&bos);
  g.show();
  QTest::keyClick(g.ic_tablo(), Qt::Key_Down);
  EXPECT_FALSE(g.gecerli().isValid());
  EXPECT_EQ(g.pencere_modeli()->rowCount(), 0);
  SahteModel uc(3);
  g.modeli_kur(&uc);
  EXPECT_EQ(g.pencere_modeli()->rowCount(), 3);
  g.modeli_kur(nullptr);
  EXPECT_EQ(g.pencere_modeli()->rowCount(), 0);
}

namespace {

// The cast yields null if the interface for the inner table is not a TabloErisimi. The cast gives
// access to hucre_sayisi.
orvantis::tablo_erisimi::TabloErisimi* erisimi(TabloGorunumu& g) {
  return dynamic_cast<orvantis::tablo_erisimi::TabloErisimi*>(QAccessible::queryAccessibleInterface(g.ic_tablo()));
}

}  // namespace

// Assistive technology is told the full model, not the window of rows the inner view holds; a
// cell's text is read only while its row is on screen.
TEST(TabloGorunumu, ErisimTumModeliSoyler) {
  // The window is checked to be under 100 rows, so the 5000-row counts below can only come from
  // the full model.
  Kurulum k(5000);
  QAccessibleInterface* e = QAccessible::queryAccessibleInterface(k.g.ic_tablo());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->role(), QAccessible::Table);
  QAccessibleTableInterface* t = e->tableInterface();
  ASSERT_TRUE(t);
  ASSERT_LT(k.g.pencere_modeli()->rowCount(), 100);
  EXPECT_EQ(t->rowCount(), 5000);
  EXPECT_EQ(t->columnCount(), 4);
  EXPECT_EQ(t->columnDescription(2), "S2");
  EXPECT_EQ(t->rowDescription(4999), "5000");
  // Each side out of range returns null: row -1, column -1, row 5000 and column 4.
  for (auto [satir, sutun] : {std::pair{-1, 0}, {0, -1}, {5000, 0}, {0, 4}})
    EXPECT_EQ(t->cellAt(satir, sutun), nullptr);

  // Row 3 is on screen, so its cell reads its text and reports a rect at the cell's screen
  // position. Row 4000 is off screen, so its text is empty and it is marked offscreen. A second
  // cellAt returns the same interface.
  QAccessibleInterface* yakin = t->cellAt(3, 1);
  ASSERT_TRUE(yakin);
  EXPECT_EQ(yakin->role(), QAccessible::Cell);
  EXPECT_EQ(yakin->text(QAccessible::Name), "3:1");
  EXPECT_EQ(yakin->parent(), e);
  EXPECT_EQ(yakin->tableCellInterface()->rowIndex(), 3);
  EXPECT_EQ(yakin->rect().center(), k.g.ic_tablo()->viewport()->mapToGlobal(k.hucre_noktasi(3, 1)));
  QAccessibleInterface* uzak = t->cellAt(4000, 2);
  ASSERT_TRUE(uzak);
  EXPECT_EQ(uzak->text(QAccessible::Name), "");
  EXPECT_TRUE(uzak->state().offscreen);
  EXPECT_EQ(t->cellAt(3, 1), yakin);

  // Scrolled there, the same cell reads its text; children are the cells on screen, row by row.
  k.g.ust_kur(3990);
  EXPECT_EQ(t->cellAt(4000, 2), uzak);
  EXPECT_EQ(uzak->text(QAccessible::Name), "4000:2");
  EXPECT_FALSE(uzak->state().offscreen);
  EXPECT_EQ(e->childCount(), k.g.pencere_modeli()->rowCount() * 4);
  EXPECT_EQ(e->child(10 * 4 + 2), uzak);
  EXPECT_EQ(e->indexOfChild(uzak), 10 * 4 + 2);
  EXPECT_EQ(e->indexOfChild(yakin), -1);
  const QPoint orta = k.g.ic_tablo()->viewport()->mapToGlobal(k.hucre_noktasi(4000, 2));
  EXPECT_EQ(e->childAt(orta.x(), orta.y()), uzak);

  // The current cell is the focus child.
  k.g.gecerli_kur(3995, 3);
  QAccessibleInterface* odak = e->focusChild();
  ASSERT_TRUE(odak);
  EXPECT_EQ(odak->tableCellInterface()->rowIndex(), 3995);
  EXPECT_EQ(odak->tableCellInterface()->columnIndex(), 3);
  EXPECT_TRUE(odak->state().focused);
}

// Selection as the table holds it: counts over the whole model, whatever is on screen.
TEST(TabloGorunumu, ErisimSecimiTablonunSecimidir) {
  // Expected counts per case. All cells gives 5000 * 4 = 20000. One column gives 5000 cells and no
  // full row. Rows 10–11 plus row 4000 gives 8 + 4 = 12 cells, three rows and no full column.
  Kurulum k(5000);
  QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(k.g.ic_tablo())->tableInterface();
  const int pencere = k.g.pencere_modeli()->rowCount();
  struct Durum {
    const char* ad;
    std::function<void()> sec;
    int hucre, satir, sutun;
    int satir_secili, sutun_secili;
  };
  const std::vector<Durum> durumlar = {
      {"hepsi", [&] { k.g.tumunu_sec(); }, 20000, 5000, 4, 4999, 3},
      {"sutun",
       [&] {
         k.g.secim_modeli()->select(QItemSelection(k.model.index(0, 1), k.model.index(4999, 1)),
                                    QItemSelectionModel::ClearAndSelect);
       },
       5000, 0, 1, -1, 1},
      {"iki_satir",
       [&] {
         k.g.secim_modeli()->select(QItemSelection(k.model.index(10, 0), k.model.index(11, 3)),
                                    QItemSelectionModel::ClearAndSelect);
         k.g.secim_modeli()->select(QItemSelection(k.model.index(4000, 0), k.model.index(4000, 3)),
                                    QItemSelectionModel::Select);
       },
       12, 3, 0, 4000, -1},
      {"hicbiri", [&] { k.g.secimi_temizle(); }, 0, 0, 0, -1, -1},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    d.sec();
    EXPECT_EQ(t->selectedCellCount(), d.hucre);
    EXPECT_EQ(t->selectedRowCount(), d.satir);
    EXPECT_EQ(t->selectedColumnCount(), d.sutun);
    if (d.satir_secili >= 0) {
      EXPECT_TRUE(t->isRowSelected(d.satir_secili));
    }
    // Row 4998 counts as selected only when every row is. Column 0 counts only when every column
    // is.
    EXPECT_EQ(t->isRowSelected(4998), d.satir == 5000);
    if (d.sutun_secili >= 0) {
      EXPECT_TRUE(t->isColumnSelected(d.sutun_secili));
    }
    EXPECT_EQ(t->isColumnSelected(0), d.sutun == 4);
  }
  // Lists name what is on screen.
  k.g.tumunu_sec();
  EXPECT_EQ(t->selectedRows().size(), pencere);
  EXPECT_EQ(t->selectedColumns(), QList<int>({0, 1, 2, 3}));
  EXPECT_EQ(t->selectedCells().size(), pencere * 4);
  for (QAccessibleInterface* h : t->selectedCells()) EXPECT_TRUE(h->tableCellInterface()->isSelected());
  // Assistive technology selects through the table's own selection.
  k.g.secimi_temizle();
  // Row 4321 holds 4 cells. Column 2 adds 5000 cells, and the cell they share, (4321, 2), is
  // counted once: 4 + 5000 - 1. Row 5000 is out of range and fails.
  EXPECT_TRUE(t->selectRow(4321));
  EXPECT_TRUE(k.g.secim_modeli()->isRowSelected(4321));
  EXPECT_TRUE(t->selectColumn(2));
  EXPECT_EQ(t->selectedCellCount(), 4 + 5000 - 1);
  EXPECT_TRUE(t->unselectColumn(2));
  EXPECT_FALSE(k.g.secim_modeli()->isSelected(k.model.index(0, 2)));
  EXPECT_FALSE(t->selectRow(5000));
}

// Cells are dropped, and unknown to QAccessible, when the model changes its rows or is
// replaced, and when the view goes; rows appended keep them.
TEST(TabloGorunumu, ErisimHucreleriModelleBirakilir) {
  // The Kurulum is on the heap so that reset() can destroy the view mid-test. kimlik registers
  // each cell with QAccessible through uniqueId.
  auto k = std::make_unique<Kurulum>(5000);
  auto* e = erisimi(k->g);
  ASSERT_TRUE(e);
  QAccessibleTableInterface* t = e->tableInterface();
  auto kimlik = [&](int satir) { return QAccessible::uniqueId(t->cellAt(satir, 0)); };
  const QAccessible::Id ilk = kimlik(1);
  kimlik(4999);
  EXPECT_EQ(e->hucre_sayisi(), 2);
  // Appending 100 rows keeps both cached cells and row 1's id, while the row count follows the
  // model.
  k->model.ekle(100);
  EXPECT_EQ(e->hucre_sayisi(), 2);
  EXPECT_EQ(t->rowCount(), 5100);
  EXPECT_EQ(kimlik(1), ilk);

  struct Degisim {
    const char* ad;
    std::function<void()> yap;
    int satir;
  };
  SahteModel diger(70);
  const std::vector<Degisim> degisimler = {
      {"sifirlama", [&] { k->model.sifirla(300); }, 300},
      {"yeni_model", [&] { k->g.modeli_kur(&diger); }, 70},
      {"model_yok", [&] { k->g.modeli_kur(nullptr); }, 0},
  };
  // Each case reattaches the model and resets it to 5000 rows, then registers row 10's cell. After
  // the change the cache is empty, the id is unknown and the row count follows the new state.
  for (const Degisim& d : degisimler) {
    SCOPED_TRACE(d.ad);
    k->g.modeli_kur(&k->model);
    k->model.sifirla(5000);
    const QAccessible::Id eski = kimlik(10);
    ASSERT_TRUE(QAccessible::accessibleInterface(eski));
    d.yap();
    EXPECT_EQ(e->hucre_sayisi(), 0);
    EXPECT_EQ(QAccessible::accessibleInterface(eski), nullptr);
    EXPECT_EQ(t->rowCount(), d.satir);
  }
  k->g.modeli_kur(&k->model);
  const QAccessible::Id son = kimlik(2);
  // Destroying the view and model also unregisters the cells.
  k.reset();
  EXPECT_EQ(QAccessible::accessibleInterface(son), nullptr);
}

#include "tablo_gorunumu_test.moc"
