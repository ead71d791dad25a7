#pragma once
// The table view over a model of any size. A stock QTableView keeps a record per row in its
// vertical header and pixel positions in int: memory grows with the row count, every row
// insertion while a file is indexed walks the sections, and past 2^31 / row height (about
// 97.6 M rows at 22 px) positions overflow. TabloGorunumu shows a window of the model instead:
// an inner QTableView holds only a screenful of rows (and one more), a window model maps its
// rows to the full model from `ust_satir()`, and a scroll bar of its own counts table rows, not
// pixels. Keys, mouse, wheel, selection and the current cell work in table rows of the full
// model through `secim_modeli()`; the inner view mirrors the part that is on screen.
#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "orvantis/arayuz/satir_basligi.h"

class QScrollBar;
class QAbstractItemDelegate;
class QHeaderView;

namespace orvantis::satir_basligi {
class SatirBasligi;
}

namespace orvantis::tablo_gorunumu {

// Rows ust .. ust + adet - 1 of the full model as rows 0 .. adet - 1. Column and row headers
// come from the full model (row labels of the rows shown).
class PencereModeli : public QAbstractTableModel, public satir_basligi::SatirNumarali {
  Q_OBJECT
 public:
  explicit PencereModeli(QObject* ebeveyn = nullptr);

  void kaynak_kur(QAbstractItemModel* kaynak);
  QAbstractItemModel* kaynak() const { return kaynak_; }
  // Shows `adet` rows from `ust`: a change of size inserts or removes rows at the end, the
  // rows kept are announced as changed (no reset, so column widths stay).
  void kur(int ust, int adet);
  int ust() const { return ust_; }
  // Announces every row and header as changed (the full model changed below the window).
  void yenile();
  // Rebuilds the window after the full model changed its columns.
  void sifirla(int ust, int adet);

  int rowCount(const QModelIndex& ebeveyn = {}) const override;
  int columnCount(const QModelIndex& ebeveyn = {}) const override;
  QVariant data(const QModelIndex& idx, int rol = Qt::DisplayRole) const override;
  QVariant headerData(int bolum, Qt::Orientation yon, int rol = Qt::DisplayRole) const override;
  // The full model's largest row label, for the row header's width.
  qint64 en_buyuk_satir_no() const override;

 private:
  QPointer<QAbstractItemModel> kaynak_;
  int ust_ = 0;
  int adet_ = 0;
  int sutun_ = 0;
};

class TabloGorunumu;

// Column widths of a new table in pixels: a column fits its name (its advance plus AD_PAYI) and
// its sample cells (the advance of a one-line text's first 60 code points plus HUCRE_PAYI),
// never narrower than EN_DAR nor wider than EN_GENIS.
inline constexpr int AD_PAYI = 32;
inline constexpr int HUCRE_PAYI = 16;
inline constexpr int EN_DAR = 64;
inline constexpr int EN_GENIS = 360;
int hucre_genisligi(const QFontMetrics& olcu, QString metin);
inline int genislik_siniri(int w) { return std::max(EN_DAR, std::min(EN_GENIS, w)); }

// The inner view: hands keys, mouse and wheel to the table view, paints as a QTableView.
// Assistive technology reads it through tablo_erisimi, which reports the full model.
class IcTablo : public QTableView {
  Q_OBJECT
 public:
  explicit IcTablo(TabloGorunumu* sahip);
  TabloGorunumu* sahip() const { return sahip_; }
  using QTableView::updateGeometries;
  // The corner button and every other caller select all rows of the full model, not the window's.
  void selectAll() override;

 protected:
  void keyPressEvent(QKeyEvent* olay) override;
  void mousePressEvent(QMouseEvent* olay) override;
  void mouseMoveEvent(QMouseEvent* olay) override;
  void mouseReleaseEvent(QMouseEvent* olay) override;
  void mouseDoubleClickEvent(QMouseEvent* olay) override;
  void wheelEvent(QWheelEvent* olay) override;
  // Focus and selection events number cells as the table's accessible interface does.
  void currentChanged(const QModelIndex& yeni, const QModelIndex& eski) override;
  void selectionChanged(const QItemSelection& secilen, const QItemSelection& birakilan) override;

 private:
  TabloGorunumu* sahip_;
};

class TabloGorunumu : public QWidget {
  Q_OBJECT
 public:
  // Where `satira_kaydir` puts a row: only as far as needed, in the middle, at the top.
  enum class Konum { Gorunur, Ortala, Ust };

  // Word wrap off, Tab leaves the table, extended selection, a row-number header of
  // `satir_yuksekligi` px rows, column headers interactive and clickable.
  explicit TabloGorunumu(int satir_yuksekligi = 22, QWidget* ebeveyn = nullptr);

  // The full model (not owned); a new selection model comes with it. Null shows nothing.
  void modeli_kur(QAbstractItemModel* model);
  QAbstractItemModel* model() const { return model_; }
  // Selection and current cell in rows and columns of the full model. Its selection is kept
  // as ranges: read it with selection() (ranges), never selectedIndexes() over millions of rows.
  QItemSelectionModel* secim_modeli() const { return secim_; }
  // The painter of every cell (owned by the caller, as with QAbstractItemView).
  void temsilci_kur(QAbstractItemDelegate* temsilci);

  QHeaderView* yatay_baslik() const;
  // Sets the width of columns ilk .. ilk + size - 1 at once. Each resize with the header's updates on
  // makes it recompute every section's position, which over many columns freezes the window.
  void genislikleri_kur(const std::vector<int>& genislikler, int ilk = 0);
  satir_basligi::SatirBasligi* satir_basligi() const { return baslik_; }
  QScrollBar* dikey_kaydirma() const { return kaydirma_; }
  QTableView* ic_tablo() const { return ic_; }
  PencereModeli* pencere_modeli() const { return pencere_; }

  // First row shown, rows that fit wholly on screen, rows of the full model.
  int ust_satir() const { return ust_; }
  int sayfa_satiri() const;
  int satir_sayisi() const;
  int satir_yuksekligi() const;

  // The current cell (full model), invalid when none.
  QModelIndex gecerli() const;
  // Makes (satir, sutun) current and the only selection, the anchor of later Shift moves, and
  // scrolls to it by `konum`. Out-of-range values are clamped; nothing happens without rows.
  void gecerli_kur(int satir, int sutun, Konum konum = Konum::Gorunur);
  // Scrolls so that `satir` is shown as `konum` says.
  void satira_kaydir(int satir, Konum konum = Konum::Gorunur);
  // Makes `satir` the first row shown (clamped).
  void ust_kur(int satir);
  // The cell under a point of the inner viewport, invalid off the cells.
  QModelIndex hucre_konumda(const QPoint& nokta) const;
  // The rectangle of a cell in the inner viewport; empty when it is not in the window.
  QRect hucre_dikdortgeni(const QModelIndex& idx) const;
  void tumunu_sec();
  void secimi_temizle();

 signals:
  // ust_satir() changed.
  void kaydirildi(int ust);

 protected:
  bool eventFilter(QObject* nesne, QEvent* olay) override;

 private:
  friend class IcTablo;
  bool tus(QKeyEvent* olay);
  void fare_basti(QMouseEvent* olay);
  void fare_surukledi(QMouseEvent* olay);
  void tekerlek(QWheelEvent* olay);
  void sutun_bastir(int sutun);

  // Moves the current cell to (satir, sutun) as a key or click with `tuslar` does.
  void git(int satir, int sutun, Qt::KeyboardModifiers tuslar, bool tiklama);
  void esitle();
  void satirlar_degisti();
  void secimi_esitle();
  int pencere_boyu() const;
  int en_buyuk_ust() const;

  int satir_yuksekligi_;
  IcTablo* ic_;
  satir_basligi::SatirBasligi* baslik_;
  PencereModeli* pencere_;
  QScrollBar* kaydirma_;
  QPointer<QAbstractItemModel> model_;
  QItemSelectionModel* secim_ = nullptr;
  QList<QMetaObject::Connection> baglar_;
  int ust_ = 0;
  int capa_satir_ = -1;
  int capa_sutun_ = -1;
  // The selection kept under a Shift extension (what Ctrl-clicks added before it).
  QItemSelection taban_;
  bool surukleniyor_ = false;
  bool esitleniyor_ = false;
  int tekerlek_artik_ = 0;
  qint64 son_basamak_ = -1;
};

}  // namespace orvantis::tablo_gorunumu
