/*
 * Shows a model of any size through a small window of rows. PencereModeli maps rows 0..adet-1 of
 * the inner IcTablo to rows ust..ust+adet-1 of the full model, and TabloGorunumu moves that window
 * with its own scroll bar, which counts rows. IcTablo hands keys, mouse, wheel and select-all to
 * TabloGorunumu, which keeps the anchor, the Shift base and the full-model selection model secim_.
 * esitle runs after every change of top row, viewport size or model: it resizes the window, sets
 * the scroll bar with its signals blocked, and secimi_esitle copies the visible part of secim_
 * into the inner view, guarded by esitleniyor_ so the two selections never feed back into each
 * other.
 */
#include "orvantis/arayuz/tablo_gorunumu.h"

#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <string>

#include "orvantis/arayuz/satir_basligi.h"
#include "orvantis/arayuz/tablo_erisimi.h"

namespace orvantis::tablo_gorunumu {

// Counts code points by stepping two UTF-16 units over a high surrogate and one otherwise; a
// string of 70 emoji (each a pair) stops at kes = 120 units, which is 60 code points. The result
// is the truncated text's pixel advance plus HUCRE_PAYI, with no clamping here; genislik_siniri
// applies EN_DAR and EN_GENIS.
int hucre_genisligi(const QFontMetrics& olcu, QString metin) {
  // The first 60 code points, never half of a surrogate pair.
  qsizetype kes = 0;
  for (int n = 0; n < 60 && kes < metin.size(); ++n)
    kes += (metin[kes].isHighSurrogate() && kes + 1 < metin.size()) ? 2 : 1;
  metin.truncate(kes);
  return olcu.horizontalAdvance(metin) + HUCRE_PAYI;
}

PencereModeli::PencereModeli(QObject* ebeveyn) : QAbstractTableModel(ebeveyn) {}

// Uses a reset rather than row inserts because the column count may change with the source. The
// window starts empty at top 0 until esitle calls kur.
void PencereModeli::kaynak_kur(QAbstractItemModel* kaynak) {
  beginResetModel();
  kaynak_ = kaynak;
  ust_ = 0;
  adet_ = 0;
  sutun_ = kaynak ? kaynak->columnCount() : 0;
  endResetModel();
}

// The rows kept keep their QModelIndex rows and only the tail is added or removed, so the inner
// view keeps its column widths. Going from adet_ 30 to 25 removes rows 25..29, and going from 25
// to 30 inserts rows 25..29.
void PencereModeli::kur(int ust, int adet) {
  ust_ = ust;
  if (adet > adet_) {
    beginInsertRows({}, adet_, adet - 1);
    adet_ = adet;
    endInsertRows();
  } else if (adet < adet_) {
    beginRemoveRows({}, adet, adet_ - 1);
    adet_ = adet;
    endRemoveRows();
  }
  // Runs even when the size is unchanged, because ust_ may have moved, and then every window row
  // shows a different full-model row.
  yenile();
}

// Emits nothing for an empty window. A window with rows but no columns still refreshes its
// vertical header, whose labels depend on ust_.
void PencereModeli::yenile() {
  if (adet_ > 0 && sutun_ > 0) emit dataChanged(index(0, 0), index(adet_ - 1, sutun_ - 1));
  if (adet_ > 0) emit headerDataChanged(Qt::Vertical, 0, adet_ - 1);
}

// Unlike kur, this is a full reset that re-reads the column count, so the inner view rebuilds its
// header sections.
void PencereModeli::sifirla(int ust, int adet) {
  beginResetModel();
  ust_ = ust;
  adet_ = adet;
  sutun_ = kaynak_ ? kaynak_->columnCount() : 0;
  endResetModel();
}

int PencereModeli::rowCount(const QModelIndex& ebeveyn) const { return ebeveyn.isValid() ? 0 : adet_; }

int PencereModeli::columnCount(const QModelIndex& ebeveyn) const { return ebeveyn.isValid() ? 0 : sutun_; }

// Window row r maps to full row ust_ + r; with ust_ 1000, window cell (3, 2) reads source cell
// (1003, 2). It returns an empty value once the QPointer source is gone.
QVariant PencereModeli::data(const QModelIndex& idx, int rol) const {
  if (!kaynak_ || !idx.isValid()) return {};
  return kaynak_->data(kaynak_->index(ust_ + idx.row(), idx.column()), rol);
}

// Only vertical sections are shifted by ust_; column sections are the same in both models.
QVariant PencereModeli::headerData(int bolum, Qt::Orientation yon, int rol) const {
  if (!kaynak_) return {};
  return kaynak_->headerData(yon == Qt::Vertical ? ust_ + bolum : bolum, yon, rol);
}

qint64 PencereModeli::en_buyuk_satir_no() const { return satir_basligi::en_buyuk_satir_no(kaynak_.data()); }

IcTablo::IcTablo(TabloGorunumu* sahip) : QTableView(sahip), sahip_(sahip) {}

// Keys that the owner does not handle are ignored, so they go on to the parent. Tab is one of
// them, since tab navigation is off.
void IcTablo::keyPressEvent(QKeyEvent* olay) {
  if (!sahip_->tus(olay)) olay->ignore();
}

// None of these mouse handlers calls QTableView's own, so the inner view never builds a selection
// of its own from mouse input.
void IcTablo::mousePressEvent(QMouseEvent* olay) { sahip_->fare_basti(olay); }

void IcTablo::mouseMoveEvent(QMouseEvent* olay) { sahip_->fare_surukledi(olay); }

// Release only ends a drag; it changes no selection.
void IcTablo::mouseReleaseEvent(QMouseEvent* olay) {
  sahip_->surukleniyor_ = false;
  olay->accept();
}

// A double click is handled as another press, and QTableView's double-click handling does not run.
void IcTablo::mouseDoubleClickEvent(QMouseEvent* olay) { sahip_->fare_basti(olay); }

// Vertical wheel steps move the window, not the inner view's own scroll bar.
void IcTablo::wheelEvent(QWheelEvent* olay) { sahip_->tekerlek(olay); }

void IcTablo::selectAll() { sahip_->tumunu_sec(); }

// QTableView's own versions only add accessibility events that number cells by its window and
// headers; these number them as tablo_erisimi's children (window row * columns + column).
void IcTablo::currentChanged(const QModelIndex& yeni, const QModelIndex& eski) {
  // Calls the QAbstractItemView base directly and skips QTableView's override. For example, window
  // cell (2, 3) with 5 columns becomes child 2*5+3 = 13.
  QAbstractItemView::currentChanged(yeni, eski);
  if (QAccessible::isActive() && yeni.isValid() && hasFocus()) {
    QAccessibleEvent olay(this, QAccessible::Focus);
    olay.setChild(yeni.row() * model()->columnCount() + yeni.column());
    QAccessible::updateAccessibility(&olay);
  }
}

// No child is set here; the event only says that the selection inside the table changed.
void IcTablo::selectionChanged(const QItemSelection& secilen, const QItemSelection& birakilan) {
  QAbstractItemView::selectionChanged(secilen, birakilan);
  if (QAccessible::isActive()) {
    QAccessibleEvent olay(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&olay);
  }
}

TabloGorunumu::TabloGorunumu(int satir_yuksekligi, QWidget* ebeveyn)
    : QWidget(ebeveyn), satir_yuksekligi_(satir_yuksekligi) {
  tablo_erisimi::kur();
  ic_ = new IcTablo(this);
  ic_->setWordWrap(false);
  ic_->setTabKeyNavigation(false);
  ic_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Auto-scroll is off because dragging past an edge moves the window by rows in fare_surukledi.
  ic_->setAutoScroll(false);
  // The inner vertical bar is hidden, and kaydirma_ stands for the full model instead.
  ic_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row header is parented to the inner view and uses the same row height.
  baslik_ = new satir_basligi::SatirBasligi(satir_yuksekligi, ic_);
  ic_->setVerticalHeader(baslik_);
  QHeaderView* yatay = ic_->horizontalHeader();
  yatay->setSectionResizeMode(QHeaderView::Interactive);
  yatay->setSectionsClickable(true);
  // A press on a column header selects that column over all rows of the full model, not only
  // over the window: the inner view's own handling of a press on, or a drag over, the headers
  // (whatever slots it connected) is cut off.
  disconnect(yatay, &QHeaderView::sectionPressed, ic_, nullptr);
  disconnect(yatay, &QHeaderView::sectionEntered, ic_, nullptr);
  connect(yatay, &QHeaderView::sectionPressed, this, &TabloGorunumu::sutun_bastir);
  pencere_ = new PencereModeli(this);
  ic_->setModel(pencere_);
  // One step is one row; the page step is set to a page of rows in esitle.
  kaydirma_ = new QScrollBar(Qt::Vertical, this);
  kaydirma_->setSingleStep(1);
  // The comparison stops a loop back from ust_kur, and esitle also blocks this bar's signals while
  // it sets the bar.
  connect(kaydirma_, &QScrollBar::valueChanged, this, [this](int v) {
    if (v != ust_) ust_kur(v);
  });
  // The window never scrolls vertically inside itself; only the window moves.
  connect(ic_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (v != 0) ic_->verticalScrollBar()->setValue(0);
  });
  connect(ic_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& yeni) {
    // The inner view sets a current cell of its own on focus-in; take it over.
    if (esitleniyor_ || !secim_ || !yeni.isValid()) return;
    // The window row is mapped to a full row, so with ust 500, window row 4 gives row 504.
    // NoUpdate moves only the current cell and leaves the selection as it is.
    const QModelIndex tam = model_->index(pencere_->ust() + yeni.row(), yeni.column());
    if (tam != secim_->currentIndex()) secim_->setCurrentIndex(tam, QItemSelectionModel::NoUpdate);
  });
  auto* yerlesim = new QGridLayout(this);
  yerlesim->setContentsMargins(0, 0, 0, 0);
  yerlesim->setSpacing(0);
  yerlesim->addWidget(ic_, 0, 0);
  yerlesim->addWidget(kaydirma_, 0, 1);
  // Focus given to this widget goes to the inner view, so keys reach IcTablo::keyPressEvent.
  setFocusProxy(ic_);
  // A resize of the viewport changes how many rows fit; eventFilter answers it with esitle.
  ic_->viewport()->installEventFilter(this);
  // Sizes the empty window and the scroll bar before any model is set.
  esitle();
}

// The steps run in order. Old connections are cut first so the old model's signals cannot reach
// the new state, and the window is reset before the new connections are made. The old selection
// model is deleted only after secim_ already points at the new one. Setting son_basamak_ to -1
// makes satirlar_degisti recompute the header geometry.
void TabloGorunumu::modeli_kur(QAbstractItemModel* model) {
  for (const auto& b : baglar_) disconnect(b);
  baglar_.clear();
  QItemSelectionModel* eski = secim_;
  model_ = model;
  // The new selection model is parented to this widget; a null model leaves secim_ null.
  secim_ = model ? new QItemSelectionModel(model, this) : nullptr;
  ust_ = 0;
  capa_satir_ = capa_sutun_ = -1;
  taban_.clear();
  pencere_->kaynak_kur(model);
  if (model) {
    baglar_ << connect(model, &QAbstractItemModel::rowsInserted, this, &TabloGorunumu::satirlar_degisti);
    baglar_ << connect(model, &QAbstractItemModel::rowsRemoved, this, &TabloGorunumu::satirlar_degisti);
    // A layout change may reorder rows without changing their count, so only the window and the
    // mirrored selection are refreshed.
    baglar_ << connect(model, &QAbstractItemModel::layoutChanged, this, [this] { esitle(); });
    // After a reset, the top row, the anchor and the Shift base no longer name the same rows, so
    // they start over. The window gets a full reset only when the column count differs, so the
    // inner header rebuilds its sections; otherwise kur adjusts it and keeps the column widths.
    baglar_ << connect(model, &QAbstractItemModel::modelReset, this, [this] {
      ust_ = 0;
      capa_satir_ = capa_sutun_ = -1;
      taban_.clear();
      if (model_->columnCount() != pencere_->columnCount()) pencere_->sifirla(0, 0);
      satirlar_degisti();
    });
    // A column change rebuilds the window at the current top with no rows, and then esitle fills
    // it again.
    auto sutunlar = [this] {
      pencere_->sifirla(ust_, 0);
      esitle();
    };
    baglar_ << connect(model, &QAbstractItemModel::columnsInserted, this, sutunlar);
    baglar_ << connect(model, &QAbstractItemModel::columnsRemoved, this, sutunlar);
    // Any data change refreshes every window cell instead of mapping the changed range.
    baglar_ << connect(model, &QAbstractItemModel::dataChanged, pencere_, &PencereModeli::yenile);
    // Column header changes map one to one. Row header changes shift by the window top, so the
    // whole window is refreshed.
    baglar_ << connect(model, &QAbstractItemModel::headerDataChanged, this,
                       [this](Qt::Orientation yon, int ilk, int son) {
                         if (yon == Qt::Horizontal)
                           emit pencere_->headerDataChanged(yon, ilk, son);
                         else
                           pencere_->yenile();
                       });
    // Both signals copy the window's part of the selection again.
    baglar_ << connect(secim_, &QItemSelectionModel::selectionChanged, this, &TabloGorunumu::secimi_esitle);
    baglar_ << connect(secim_, &QItemSelectionModel::currentChanged, this, &TabloGorunumu::secimi_esitle);
  }
  delete eski;
  son_basamak_ = -1;
  // Sizes the row header and the window for the new model.
  satirlar_degisti();
}

void TabloGorunumu::temsilci_kur(QAbstractItemDelegate* temsilci) { ic_->setItemDelegate(temsilci); }

QHeaderView* TabloGorunumu::yatay_baslik() const { return ic_->horizontalHeader(); }

void TabloGorunumu::genislikleri_kur(const std::vector<int>& genislikler, int ilk) {
  QHeaderView* b = ic_->horizontalHeader();
  // With updates off a resize only records the size; the view lays out once afterwards.
  const bool acik = b->updatesEnabled();
  b->setUpdatesEnabled(false);
  // n is the smaller of the sections left after ilk and the widths given. With 10 sections, ilk 8
  // and 5 widths, n = 2, so only sections 8 and 9 are resized. A size above INT_MAX is first
  // capped so the cast cannot overflow, and a negative n skips the loop.
  const int n = std::min(b->count() - ilk, static_cast<int>(std::min<std::size_t>(genislikler.size(), INT_MAX)));
  for (int i = 0; i < n; ++i) b->resizeSection(ilk + i, genislikler[static_cast<std::size_t>(i)]);
  b->setUpdatesEnabled(acik);
}

// Never 0, because other methods divide the viewport height by it.
int TabloGorunumu::satir_yuksekligi() const { return std::max(1, baslik_->defaultSectionSize()); }

// Counts only rows that are wholly visible: a 500 px viewport with 22 px rows gives 22.
int TabloGorunumu::sayfa_satiri() const { return std::max(1, ic_->viewport()->height() / satir_yuksekligi()); }

int TabloGorunumu::satir_sayisi() const { return model_ ? model_->rowCount() : 0; }

// With a 500 px viewport and 22 px rows, the window holds 22 + 2 = 24 rows.
int TabloGorunumu::pencere_boyu() const {
  // Every row that shows even in part, and one more.
  return ic_->viewport()->height() / satir_yuksekligi() + 2;
}

// Keeps the last page ending at the last row: 1000 rows with 22 per page give 978, and fewer rows
// than a page give 0.
int TabloGorunumu::en_buyuk_ust() const { return std::max(0, satir_sayisi() - sayfa_satiri()); }

QModelIndex TabloGorunumu::gecerli() const { return secim_ ? secim_->currentIndex() : QModelIndex(); }

// Clamps the row and returns when nothing changed, so kaydirildi fires only on a real move.
void TabloGorunumu::ust_kur(int satir) {
  const int yeni = std::clamp(satir, 0, en_buyuk_ust());
  if (yeni == ust_) return;
  ust_ = yeni;
  esitle();
  emit kaydirildi(ust_);
}

// With a 22-row page, Ortala puts row 100 at ust 100 - 10 = 90. Gorunur moves only when the row
// lies outside the page: row 130 with ust 100 gives ust 109, which puts it on the last full line.
void TabloGorunumu::satira_kaydir(int satir, Konum konum) {
  const int sayfa = sayfa_satiri();
  switch (konum) {
    case Konum::Ust:
      ust_kur(satir);
      break;
    case Konum::Ortala:
      ust_kur(satir - (sayfa - 1) / 2);
      break;
    case Konum::Gorunur:
      if (satir < ust_)
        ust_kur(satir);
      else if (satir >= ust_ + sayfa)
        ust_kur(satir - sayfa + 1);
      break;
  }
}

// Sets the anchor and clears the Shift base, so a later Shift move extends from this cell alone.
// scrollTo runs after the window has moved, with the row made relative to the window, to bring the
// column into view horizontally.
void TabloGorunumu::gecerli_kur(int satir, int sutun, Konum konum) {
  if (!model_ || satir_sayisi() == 0 || model_->columnCount() == 0) return;
  satir = std::clamp(satir, 0, satir_sayisi() - 1);
  sutun = std::clamp(sutun, 0, model_->columnCount() - 1);
  capa_satir_ = satir;
  capa_sutun_ = sutun;
  taban_.clear();
  secim_->setCurrentIndex(model_->index(satir, sutun), QItemSelectionModel::ClearAndSelect);
  satira_kaydir(satir, konum);
  ic_->scrollTo(pencere_->index(satir - ust_, sutun));
}

QModelIndex TabloGorunumu::hucre_konumda(const QPoint& nokta) const {
  const QModelIndex p = ic_->indexAt(nokta);
  if (!p.isValid() || !model_) return {};
  return model_->index(pencere_->ust() + p.row(), p.column());
}

QRect TabloGorunumu::hucre_dikdortgeni(const QModelIndex& idx) const {
  // Only rows inside the window have a rectangle, including the partly shown rows at the bottom.
  if (!idx.isValid() || idx.row() < pencere_->ust() || idx.row() >= pencere_->ust() + pencere_->rowCount()) return {};
  return ic_->visualRect(pencere_->index(idx.row() - pencere_->ust(), idx.column()));
}

// Selects one range over all rows and columns rather than single indexes, so selecting millions of
// rows stays cheap.
void TabloGorunumu::tumunu_sec() {
  if (!model_ || satir_sayisi() == 0 || model_->columnCount() == 0) return;
  secim_->select(QItemSelection(model_->index(0, 0), model_->index(satir_sayisi() - 1, model_->columnCount() - 1)),
                 QItemSelectionModel::ClearAndSelect);
}

// Drops the Shift base too; the anchor stays where it was.
void TabloGorunumu::secimi_temizle() {
  if (secim_) secim_->clearSelection();
  taban_.clear();
}

// ust_ is clamped first because the rows or the viewport may have shrunk: with 100 rows, a 22-row
// page and ust 90, ust becomes 78 and adet becomes min(22, 24) = 22. The scroll bar is set with
// its signals blocked, so its valueChanged handler does not call ust_kur again.
void TabloGorunumu::esitle() {
  const int toplam = satir_sayisi();
  ust_ = std::clamp(ust_, 0, en_buyuk_ust());
  const int adet = std::clamp(toplam - ust_, 0, pencere_boyu());
  pencere_->kur(ust_, adet);
  {
    const QSignalBlocker dur(kaydirma_);
    kaydirma_->setRange(0, en_buyuk_ust());
    kaydirma_->setPageStep(sayfa_satiri());
    kaydirma_->setValue(ust_);
  }
  secimi_esitle();
}

void TabloGorunumu::satirlar_degisti() {
  // The row header's width follows the number of digits of the largest row label; asked once
  // per change of the row count (it takes the index's lock), never per scroll step.
  const qint64 basamak = static_cast<qint64>(std::to_string(pencere_->en_buyuk_satir_no()).size());
  // Geometry is recomputed only when the digit count changes, for example from 999 to 1000.
  if (basamak != son_basamak_) {
    son_basamak_ = basamak;
    ic_->updateGeometries();
  }
  esitle();
}

// Guarded by esitleniyor_ because setting the inner current cell fires the inner currentChanged
// handler, which would otherwise write back into secim_. Each full-model range is cut to rows
// ust..ust+adet-1: a range over rows 0..1000000 with ust 5000 and 24 window rows becomes window
// rows 0..23. The current cell is copied only when it lies in the window; otherwise the inner view
// has none.
void TabloGorunumu::secimi_esitle() {
  if (esitleniyor_) return;
  esitleniyor_ = true;
  QItemSelectionModel* ic_secim = ic_->selectionModel();
  const int ust = pencere_->ust();
  const int adet = pencere_->rowCount();
  QItemSelection pencerede;
  if (secim_ && adet > 0) {
    for (const QItemSelectionRange& a : secim_->selection()) {
      const int bas = std::max(a.top(), ust);
      const int son = std::min(a.bottom(), ust + adet - 1);
      // Skips ranges that lie wholly above or below the window.
      if (bas > son) continue;
      pencerede.select(pencere_->index(bas - ust, a.left()), pencere_->index(son - ust, a.right()));
    }
  }
  ic_secim->select(pencerede, QItemSelectionModel::ClearAndSelect);
  const QModelIndex g = gecerli();
  if (g.isValid() && g.row() >= ust && g.row() < ust + adet) {
    ic_secim->setCurrentIndex(pencere_->index(g.row() - ust, g.column()), QItemSelectionModel::NoUpdate);
  } else {
    ic_secim->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
  }
  esitleniyor_ = false;
}

// With Shift and an anchor, the selection becomes the base plus the rectangle from the anchor to
// the target: anchor (5,1) and target (2,3) select rows 2..5, columns 1..3. A Ctrl-click toggles
// the cell, moves the anchor to it and saves the whole selection as the base for a later Shift
// move. A plain move or click selects only the target.
void TabloGorunumu::git(int satir, int sutun, Qt::KeyboardModifiers tuslar, bool tiklama) {
  const QModelIndex idx = model_->index(satir, sutun);
  const bool shift = tuslar & Qt::ShiftModifier;
  const bool ctrl = tuslar & Qt::ControlModifier;
  if (shift && capa_satir_ >= 0) {
    QItemSelection s = taban_;
    s.merge(QItemSelection(model_->index(std::min(capa_satir_, satir), std::min(capa_sutun_, sutun)),
                           model_->index(std::max(capa_satir_, satir), std::max(capa_sutun_, sutun))),
            QItemSelectionModel::Select);
    secim_->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    secim_->select(s, QItemSelectionModel::ClearAndSelect);
  } else if (ctrl && tiklama) {
    secim_->setCurrentIndex(idx, QItemSelectionModel::Toggle);
    capa_satir_ = satir;
    capa_sutun_ = sutun;
    taban_ = secim_->selection();
  } else if (ctrl) {
    // Ctrl with a movement key moves the current cell only; a later Shift move extends from
    // there and replaces the range being extended, as in a stock table.
    secim_->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    capa_satir_ = satir;
    capa_sutun_ = sutun;
  } else {
    capa_satir_ = satir;
    capa_sutun_ = sutun;
    taban_.clear();
    secim_->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
  }
}

// Select-all is handled before the empty check. Every other key needs at least one row and one
// column, and otherwise returns false so the key goes on to the parent. Without a current cell,
// moves start from the first column of the top row.
bool TabloGorunumu::tus(QKeyEvent* olay) {
  if (!model_) return false;
  const int toplam = satir_sayisi();
  const int sutunlar = model_->columnCount();
  if (olay == QKeySequence::SelectAll) {
    tumunu_sec();
    return true;
  }
  if (toplam == 0 || sutunlar == 0) return false;
  const QModelIndex g = gecerli();
  int satir = g.isValid() ? g.row() : ust_;
  int sutun = g.isValid() ? g.column() : 0;
  const Qt::KeyboardModifiers tuslar = olay->modifiers();
  const bool ctrl = tuslar & Qt::ControlModifier;
  const int sayfa = sayfa_satiri();
  int kayma = 0;
  switch (olay->key()) {
    case Qt::Key_Up:
      --satir;
      break;
    case Qt::Key_Down:
      ++satir;
      break;
    case Qt::Key_Left:
      --sutun;
      break;
    case Qt::Key_Right:
      ++sutun;
      break;
    case Qt::Key_PageUp:
      satir -= sayfa;
      kayma = -sayfa;
      break;
    case Qt::Key_PageDown:
      satir += sayfa;
      kayma = sayfa;
      break;
    case Qt::Key_Home:
      sutun = 0;
      if (ctrl) satir = 0;
      break;
    case Qt::Key_End:
      sutun = sutunlar - 1;
      if (ctrl) satir = toplam - 1;
      break;
    default:
      return false;
  }
  // Clamping after the switch handles Up on row 0 and PageDown past the end: row 990 + 22 in 1000
  // rows becomes 999.
  satir = std::clamp(satir, 0, toplam - 1);
  sutun = std::clamp(sutun, 0, sutunlar - 1);
  // A page key moves the page with the cell, as far as the rows reach.
  if (kayma != 0) ust_kur(ust_ + kayma);
  git(satir, sutun, tuslar, false);
  // Makes the cell visible in case the page could not move as far as the cell, which happens near
  // the ends.
  satira_kaydir(satir, Konum::Gorunur);
  ic_->scrollTo(pencere_->index(satir - ust_, sutun));
  return true;
}

// Focus and accept come first, so a click focuses the table even with no model. A left click off
// the cells without Shift or Ctrl clears the selection.
void TabloGorunumu::fare_basti(QMouseEvent* olay) {
  ic_->setFocus(Qt::MouseFocusReason);
  olay->accept();
  if (!model_) return;
  const QModelIndex idx = hucre_konumda(olay->position().toPoint());
  if (!idx.isValid()) {
    if (olay->button() == Qt::LeftButton && !(olay->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
      secimi_temizle();
    }
    return;
  }
  if (olay->button() == Qt::RightButton) {
    // A right click keeps a selection that holds the cell (for a context action on it).
    if (!secim_->isSelected(idx)) git(idx.row(), idx.column(), {}, true);
    return;
  }
  if (olay->button() != Qt::LeftButton) return;
  git(idx.row(), idx.column(), olay->modifiers(), true);
  // A Ctrl-click starts no drag, so moving the mouse afterwards does not replace the toggled
  // selection.
  surukleniyor_ = !(olay->modifiers() & Qt::ControlModifier);
}

// Each move extends the selection as a Shift click from the anchor that the press set.
void TabloGorunumu::fare_surukledi(QMouseEvent* olay) {
  olay->accept();
  if (!surukleniyor_ || !model_ || !(olay->buttons() & Qt::LeftButton) || capa_satir_ < 0) return;
  const QPoint nokta = olay->position().toPoint();
  const QRect alan = ic_->viewport()->rect();
  int satir;
  // Dragging past the top or bottom edge scrolls one row per move.
  if (nokta.y() < 0) {
    ust_kur(ust_ - 1);
    satir = ust_;
  } else if (nokta.y() >= alan.height()) {
    ust_kur(ust_ + 1);
    // Below the viewport, the target is the last fully shown row, or the model's last row when
    // that comes first.
    satir = std::min(satir_sayisi() - 1, ust_ + sayfa_satiri() - 1);
  } else {
    const int r = ic_->rowAt(nokta.y());
    // rowAt gives -1 below the last window row, which is taken as the model's last row.
    satir = r < 0 ? satir_sayisi() - 1 : pencere_->ust() + r;
  }
  // x is clamped into the viewport so that columnAt finds an edge column. If it still finds none,
  // a point left of the view means column 0 and any other point means the last column.
  int sutun = ic_->columnAt(std::clamp(nokta.x(), 0, alan.width() - 1));
  if (sutun < 0) sutun = nokta.x() < 0 ? 0 : model_->columnCount() - 1;
  // With an empty model satir_sayisi() - 1 is -1, so nothing happens.
  if (satir < 0 || sutun < 0) return;
  git(satir, sutun, Qt::ShiftModifier, true);
}

void TabloGorunumu::tekerlek(QWheelEvent* olay) {
  const QPoint aci = olay->angleDelta();
  // Wheel events that are mostly horizontal go to the inner horizontal scroll bar.
  if (std::abs(aci.x()) > std::abs(aci.y())) {
    QApplication::sendEvent(ic_->horizontalScrollBar(), olay);
    return;
  }
  olay->accept();
  // Whole notches of 120; touchpads send smaller steps, kept until they add up to a row.
  tekerlek_artik_ += aci.y() * QApplication::wheelScrollLines();
  // One notch of 120 with 3 lines gives 360 / 120 = 3 rows up. A touchpad step of 20 with 3 lines
  // adds 60 and moves nothing until a second step makes 120. Division truncates toward zero, so
  // downward remainders work the same way.
  const int satir = tekerlek_artik_ / 120;
  tekerlek_artik_ -= satir * 120;
  if (satir != 0) ust_kur(ust_ - satir);
}

// Modifiers are read from the application because sectionPressed carries none. The column's cell
// in the top row becomes the current cell and the anchor, and Ctrl adds the column to the existing
// selection.
void TabloGorunumu::sutun_bastir(int sutun) {
  if (!model_ || satir_sayisi() == 0) return;
  const Qt::KeyboardModifiers tuslar = QGuiApplication::keyboardModifiers();
  const QItemSelection s(model_->index(0, sutun), model_->index(satir_sayisi() - 1, sutun));
  secim_->setCurrentIndex(model_->index(ust_, sutun), QItemSelectionModel::NoUpdate);
  secim_->select(s, (tuslar & Qt::ControlModifier) ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
  capa_satir_ = ust_;
  capa_sutun_ = sutun;
  taban_.clear();
}

bool TabloGorunumu::eventFilter(QObject* nesne, QEvent* olay) {
  // Returns the base result, so the resize still reaches the viewport.
  if (nesne == ic_->viewport() && olay->type() == QEvent::Resize) esitle();
  return QWidget::eventFilter(nesne, olay);
}

}  // namespace orvantis::tablo_gorunumu
