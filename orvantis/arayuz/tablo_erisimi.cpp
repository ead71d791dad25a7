/*
 * Presents the view's full table model to assistive technology, instead of the inner view's window
 * of rows. kur installs a factory that builds a TabloErisimi for each IcTablo. The table answers
 * counts, headers and selection from the full model and its selection model. cellAt creates Hucre
 * objects on demand and caches their QAccessible ids in hucreler_ under a packed (row, column)
 * key. modeli_izle runs before lookups so that a replaced model empties the cache first;
 * structural signals from the model and a reset of the window model also empty it. Child numbering
 * covers only the rows currently in the window model.
 */
#include "orvantis/arayuz/tablo_erisimi.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QSet>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "orvantis/arayuz/tablo_gorunumu.h"

namespace orvantis::tablo_erisimi {

using tablo_gorunumu::IcTablo;
using tablo_gorunumu::TabloGorunumu;

namespace {

// Puts the row in the high 32 bits and the column in the low 32; for example (2, 5) gives
// 0x0000000200000005. Casting the column through quint32 keeps sign bits out of the row half.
quint64 anahtar(int satir, int sutun) { return (quint64(quint32(satir)) << 32) | quint32(sutun); }

// Total length of the union of closed intervals of non-negative numbers.
qint64 birlesim_boyu(std::vector<std::pair<int, int>> araliklar) {
  // Sorting by start lets one pass skip overlaps. For example, [(3,5),(0,4)] sorts to (0,4),(3,5);
  // the first adds 5, the second starts at 5 and adds 1, for a total of 6.
  std::sort(araliklar.begin(), araliklar.end());
  qint64 toplam = 0;
  qint64 son = -1;
  for (auto [bas, bit] : araliklar) {
    const qint64 yeni = std::max<qint64>(bas, son + 1);
    // An interval lying wholly inside ones already counted adds nothing and leaves son unchanged.
    if (yeni > bit) continue;
    toplam += bit - yeni + 1;
    son = bit;
  }
  return toplam;
}

// Caps counts that a qint64 product can push past the range of int.
int int_sinirla(qint64 n) { return static_cast<int>(std::min<qint64>(n, INT_MAX)); }

// One cell of the full model. It holds no model index: rows of a file view come and go.
class Hucre : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  Hucre(TabloErisimi* tablo, int satir, int sutun) : tablo_(tablo), satir_(satir), sutun_(sutun) {}

  bool isValid() const override {
    // The model can shrink under a cached cell; the cell then reports itself invalid instead of
    // reading outside the model.
    return tablo_->tablo() && tablo_->tablo()->model() && satir_ < tablo_->rowCount() && sutun_ < tablo_->columnCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return tablo_->window(); }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return tablo_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text tur) const override {
    // Any text type other than Name, and any row outside the window model, yields an empty string.
    if (tur != QAccessible::Name || !ekranda()) return {};
    return indeks().data(Qt::DisplayRole).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    // hucre_dikdortgeni is in viewport coordinates. An empty rectangle gives an empty result;
    // otherwise its top left is mapped to the global coordinates that accessibility expects.
    const QRect r = tablo_->tablo()->hucre_dikdortgeni(indeks());
    if (r.isEmpty()) return {};
    return {tablo_->tablo()->ic_tablo()->viewport()->mapToGlobal(r.topLeft()), r.size()};
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    const TabloGorunumu* t = tablo_->tablo();
    // The cell counts as focused only when the inner view has keyboard focus and its current index
    // is this cell.
    s.focused = t->ic_tablo()->hasFocus() && t->gecerli() == indeks();
    s.invisible = s.offscreen = !ekranda();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType tur) override {
    if (tur == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  bool isSelected() const override {
    const TabloGorunumu* t = tablo_->tablo();
    return isValid() && t->secim_modeli() && t->secim_modeli()->isSelected(indeks());
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return sutun_; }
  int rowIndex() const override { return satir_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return tablo_; }

 private:
  // Rebuilt on each call from the stored row and column, so it always refers to the model the view
  // holds now.
  QModelIndex indeks() const {
    const TabloGorunumu* t = tablo_->tablo();
    return t && t->model() ? t->model()->index(satir_, sutun_) : QModelIndex();
  }
  bool ekranda() const {
    if (!isValid()) return false;
    const auto* p = tablo_->tablo()->pencere_modeli();
    // The window model covers full-model rows ust() through ust()+rowCount()-1. For example, ust
    // 100 with 20 rows shows rows 100 to 119.
    return satir_ >= p->ust() && satir_ < p->ust() + p->rowCount();
  }

  TabloErisimi* tablo_;  // owns this cell and deletes it first
  int satir_;
  int sutun_;
};

QAccessibleInterface* fabrika(const QString& sinif, QObject* nesne) {
  // Qt asks each factory with a class name. Any other name returns null, which lets other
  // factories or the defaults answer.
  if (sinif != QLatin1String(IcTablo::staticMetaObject.className())) return nullptr;
  auto* ic = qobject_cast<IcTablo*>(nesne);
  return ic ? new TabloErisimi(ic) : nullptr;
}

}  // namespace

void kur() {
  // The initialiser of a function-local static runs once, so calling kur again does not install a
  // second factory.
  static const bool kuruldu = (QAccessible::installFactory(&fabrika), true);
  (void)kuruldu;
}

TabloErisimi::TabloErisimi(IcTablo* ic) : QAccessibleWidget(ic, QAccessible::Table), ic_(ic) {
  // A new full model, or new columns, reach the inner view as a reset of its window model.
  pencere_bagi_ = QObject::connect(ic->sahip()->pencere_modeli(), &QAbstractItemModel::modelReset, ic, [this] {
    // The cache is dropped first, then modeli_izle rebinds if the full model has been replaced.
    hucreleri_birak();
    modeli_izle();
  });
  modeli_izle();
}

TabloErisimi::~TabloErisimi() {
  // Disconnecting before dropping the cells stops lambdas that capture this from running after
  // destruction.
  QObject::disconnect(pencere_bagi_);
  for (const auto& b : std::as_const(model_baglari_)) QObject::disconnect(b);
  hucreleri_birak();
}

TabloGorunumu* TabloErisimi::tablo() const { return ic_ ? ic_->sahip() : nullptr; }

void* TabloErisimi::interface_cast(QAccessible::InterfaceType tur) {
  if (tur == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(tur);
}

void TabloErisimi::modeli_izle() const {
  QAbstractItemModel* m = tablo() ? tablo()->model() : nullptr;
  // Returns early when the same model is still followed and its connections exist, or when there
  // is no model and no connections are held. A switched model, or a deleted one whose connections
  // remain, goes through the rebind.
  if (m == model_.data() && (m ? !model_baglari_.isEmpty() : model_baglari_.isEmpty())) return;
  for (const auto& b : std::as_const(model_baglari_)) QObject::disconnect(b);
  model_baglari_.clear();
  // Cells made against the old model describe other data, so they are deleted before the switch.
  hucreleri_birak();
  model_ = m;
  if (!m) return;
  auto birak = [this] { hucreleri_birak(); };
  auto* ic = ic_.data();
  // Each of these signals can move or remove existing cells or change the columns, so it drops the
  // whole cache; cellAt rebuilds entries on demand.
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::modelReset, ic, birak);
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::layoutChanged, ic, birak);
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::rowsRemoved, ic, birak);
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::rowsMoved, ic, birak);
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::columnsInserted, ic, birak);
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::columnsRemoved, ic, birak);
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::columnsMoved, ic, birak);
  // Rows appended while a file is indexed leave every cell where it was.
  model_baglari_ << QObject::connect(m, &QAbstractItemModel::rowsInserted, ic,
                                     [this](const QModelIndex&, int, int son) {
                                       // Only an insertion before the end shifts existing rows.
                                       // With 10 rows after inserting 8..9, son+1 is 10, which is
                                       // not below 10, so the cells stay. With 12 rows after
                                       // inserting 3..4, 5 is below 12, so the cells are dropped.
                                       if (model_ && son + 1 < model_->rowCount()) hucreleri_birak();
                                     });
}

void TabloErisimi::hucreleri_birak() const {
  // The ids are taken out of the cache first, then each interface is deleted through QAccessible,
  // which deletes the Hucre object too.
  const auto kimlikler = std::exchange(hucreler_, {});
  for (QAccessible::Id kimlik : kimlikler) QAccessible::deleteAccessibleInterface(kimlik);
}

QAccessibleInterface* TabloErisimi::cellAt(int satir, int sutun) const {
  // Called here so that a model swapped since the last call drops the old model's cells before the
  // lookup.
  modeli_izle();
  if (satir < 0 || sutun < 0 || satir >= rowCount() || sutun >= columnCount()) return nullptr;
  const quint64 k = anahtar(satir, sutun);
  // A cached id is resolved again through QAccessible each time; the cache holds no raw pointers.
  if (auto it = hucreler_.constFind(k); it != hucreler_.cend()) return QAccessible::accessibleInterface(*it);
  auto* h = new Hucre(const_cast<TabloErisimi*>(this), satir, sutun);
  // Registering returns an id. The table keeps that id and later deletes the cell through it.
  hucreler_.insert(k, QAccessible::registerAccessibleInterface(h));
  return h;
}

int TabloErisimi::rowCount() const { return tablo() ? tablo()->satir_sayisi() : 0; }

int TabloErisimi::columnCount() const {
  const TabloGorunumu* t = tablo();
  return t && t->model() ? t->model()->columnCount() : 0;
}

QString TabloErisimi::columnDescription(int sutun) const {
  const TabloGorunumu* t = tablo();
  if (!t || !t->model() || sutun < 0 || sutun >= columnCount()) return {};
  return t->model()->headerData(sutun, Qt::Horizontal).toString();
}

QString TabloErisimi::rowDescription(int satir) const {
  const TabloGorunumu* t = tablo();
  if (!t || !t->model() || satir < 0 || satir >= rowCount()) return {};
  return t->model()->headerData(satir, Qt::Vertical).toString();
}

int TabloErisimi::childCount() const {
  const TabloGorunumu* t = tablo();
  // Children are only the window's cells. The product is taken in qint64 before the cap; for
  // example, 30 rows by 200 columns gives 6000.
  return t ? int_sinirla(qint64(t->pencere_modeli()->rowCount()) * columnCount()) : 0;
}

QAccessibleInterface* TabloErisimi::child(int sira) const {
  const int sutunlar = columnCount();
  if (sira < 0 || sira >= childCount() || sutunlar == 0) return nullptr;
  // Maps a child index to a cell. With 8 columns and ust 100, index 19 is window row 2, column 3,
  // which is full-model cell (102, 3).
  return cellAt(tablo()->pencere_modeli()->ust() + sira / sutunlar, sira % sutunlar);
}

int TabloErisimi::indexOfChild(const QAccessibleInterface* cocuk) const {
  // Only this table's cells qualify, and a cell whose row has left the window has no child index.
  const auto* h = dynamic_cast<const Hucre*>(cocuk);
  if (!h || h->table() != this || !tablo()) return -1;
  const auto* p = tablo()->pencere_modeli();
  const int satir = h->rowIndex() - p->ust();
  if (satir < 0 || satir >= p->rowCount()) return -1;
  // The reverse mapping: (102, 3) with ust 100 and 8 columns gives 2*8+3 = 19.
  return int_sinirla(qint64(satir) * columnCount() + h->columnIndex());
}

QAccessibleInterface* TabloErisimi::childAt(int x, int y) const {
  const TabloGorunumu* t = tablo();
  if (!t) return nullptr;
  // The screen point is mapped into viewport coordinates before the view hit-tests it.
  const QModelIndex idx = t->hucre_konumda(t->ic_tablo()->viewport()->mapFromGlobal(QPoint(x, y)));
  return idx.isValid() ? cellAt(idx.row(), idx.column()) : nullptr;
}

QAccessibleInterface* TabloErisimi::focusChild() const {
  const TabloGorunumu* t = tablo();
  // There is no focus child unless the inner view itself has focus.
  if (!t || !t->ic_tablo()->hasFocus()) return nullptr;
  const QModelIndex g = t->gecerli();
  return g.isValid() ? cellAt(g.row(), g.column()) : nullptr;
}

// Selection counts cover the whole file; the lists name what is on screen (rows of the window,
// columns in the viewport), since a list of every selected row of a file of millions would be
// built on each call.
int TabloErisimi::selectedCellCount() const {
  const TabloGorunumu* t = tablo();
  if (!t || !t->secim_modeli()) return 0;
  qint64 n = 0;
  // Widths times heights are summed in qint64, so a large selection does not overflow before the
  // cap.
  for (const QItemSelectionRange& a : t->secim_modeli()->selection()) n += qint64(a.width()) * a.height();
  return int_sinirla(n);
}

QList<QAccessibleInterface*> TabloErisimi::selectedCells() const {
  QList<QAccessibleInterface*> hucreler;
  const TabloGorunumu* t = tablo();
  if (!t || !t->secim_modeli() || columnCount() == 0) return hucreler;
  const auto* p = t->pencere_modeli();
  const QTableView* ic = t->ic_tablo();
  // columnAt returns -1 when no column is at that point. The first visible column then falls back
  // to 0 and the last to the model's last column.
  const int ilk_sutun = std::max(0, ic->columnAt(0));
  int son_sutun = ic->columnAt(ic->viewport()->width() - 1);
  if (son_sutun < 0) son_sutun = columnCount() - 1;
  QSet<quint64> gorulen;
  for (const QItemSelectionRange& a : t->secim_modeli()->selection()) {
    // Each range is clipped to the window's rows and to the columns visible in the viewport.
    const int ust = std::max(a.top(), p->ust()), alt = std::min(a.bottom(), p->ust() + p->rowCount() - 1);
    const int sol = std::max(a.left(), ilk_sutun), sag = std::min(a.right(), son_sutun);
    for (int r = ust; r <= alt; ++r)
      for (int c = sol; c <= sag; ++c)
        if (!gorulen.contains(anahtar(r, c))) {
          gorulen.insert(anahtar(r, c));
          hucreler << cellAt(r, c);
        }
  }
  return hucreler;
}

// Rows wholly selected (ranges over every column) and columns wholly selected (ranges over
// every row), as intervals.
static std::vector<std::pair<int, int>> tam_araliklar(const TabloErisimi& e, bool satirlar) {
  std::vector<std::pair<int, int>> araliklar;
  const TabloGorunumu* t = e.tablo();
  if (!t || !t->secim_modeli()) return araliklar;
  const int satir = e.rowCount(), sutun = e.columnCount();
  for (const QItemSelectionRange& a : t->secim_modeli()->selection()) {
    // A range counts as whole rows only when it spans from column 0 to the last column, and as
    // whole columns only when it spans from row 0 to the last row.
    if (satirlar && a.left() == 0 && a.right() == sutun - 1) araliklar.emplace_back(a.top(), a.bottom());
    if (!satirlar && a.top() == 0 && a.bottom() == satir - 1) araliklar.emplace_back(a.left(), a.right());
  }
  return araliklar;
}

static bool aralikta(const std::vector<std::pair<int, int>>& araliklar, int n) {
  return std::any_of(araliklar.begin(), araliklar.end(), [n](auto a) { return a.first <= n && n <= a.second; });
}

// Overlapping whole-row ranges are counted once by birlesim_boyu.
int TabloErisimi::selectedRowCount() const { return int_sinirla(birlesim_boyu(tam_araliklar(*this, true))); }

int TabloErisimi::selectedColumnCount() const { return int_sinirla(birlesim_boyu(tam_araliklar(*this, false))); }

QList<int> TabloErisimi::selectedRows() const {
  QList<int> satirlar;
  const TabloGorunumu* t = tablo();
  if (!t) return satirlar;
  const auto araliklar = tam_araliklar(*this, true);
  const auto* p = t->pencere_modeli();
  // Only rows in the window model are listed, tested one by one against the whole-row intervals.
  for (int r = p->ust(); r < p->ust() + p->rowCount(); ++r)
    if (aralikta(araliklar, r)) satirlar << r;
  return satirlar;
}

QList<int> TabloErisimi::selectedColumns() const {
  QList<int> sutunlar;
  const auto araliklar = tam_araliklar(*this, false);
  for (int c = 0; c < columnCount(); ++c)
    if (aralikta(araliklar, c)) sutunlar << c;
  return sutunlar;
}

bool TabloErisimi::isRowSelected(int satir) const { return aralikta(tam_araliklar(*this, true), satir); }

bool TabloErisimi::isColumnSelected(int sutun) const { return aralikta(tam_araliklar(*this, false), sutun); }

bool TabloErisimi::sec(int satir, int sutun, bool satir_mi, bool secilsin) {
  TabloGorunumu* t = tablo();
  if (!t || !t->secim_modeli() || rowCount() == 0 || columnCount() == 0) return false;
  const int n = satir_mi ? satir : sutun;
  // A row or column outside the model yields false and changes nothing.
  if (n < 0 || n >= (satir_mi ? rowCount() : columnCount())) return false;
  QAbstractItemModel* m = t->model();
  // A whole row spans every column, and a whole column spans every row of the full model.
  const QItemSelection s = satir_mi ? QItemSelection(m->index(satir, 0), m->index(satir, columnCount() - 1))
                                    : QItemSelection(m->index(0, sutun), m->index(rowCount() - 1, sutun));
  t->secim_modeli()->select(s, secilsin ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  return true;
}

bool TabloErisimi::selectRow(int satir) { return sec(satir, 0, true, true); }

bool TabloErisimi::selectColumn(int sutun) { return sec(0, sutun, false, true); }

bool TabloErisimi::unselectRow(int satir) { return sec(satir, 0, true, false); }

bool TabloErisimi::unselectColumn(int sutun) { return sec(0, sutun, false, false); }

// The inner view reports changes of its window model, not of the file; changes of the full
// model are followed through its own signals.
void TabloErisimi::modelChange(QAccessibleTableModelChangeEvent*) {}

}  // namespace orvantis::tablo_erisimi
