#pragma once
// What assistive technology is told about the table view. The inner view of a TabloGorunumu
// holds the focus but its model is a window of a screenful of rows; the toolkit's own table
// interface would report that window (a dozen rows) as the table. This interface reports the
// full model: its row and column counts, its header texts and selection, and a cell for any
// (row, column), made on demand. A cell's text is read only while its row is on screen, so a
// screen reader walking a file of millions never reads the file on the interface thread.
//
// Cell interfaces belong to the table interface: registered with QAccessible when made, kept
// until the full model changes its rows or columns (or is replaced) or the view goes away, then
// deleted through QAccessible so no assistive-technology handle outlives them. The children
// are the cells on screen, row by row (window row * columns + column), and the focus and
// selection events of the inner view use that numbering.
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QPointer>

class QAbstractItemModel;

namespace orvantis::tablo_gorunumu {
class IcTablo;
class TabloGorunumu;
}  // namespace orvantis::tablo_gorunumu

namespace orvantis::tablo_erisimi {

// Installs the interface factory for the inner view once per process (interface thread).
void kur();

class TabloErisimi : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TabloErisimi(tablo_gorunumu::IcTablo* ic);
  ~TabloErisimi() override;

  void* interface_cast(QAccessible::InterfaceType tur) override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* child(int sira) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* cocuk) const override;

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int satir, int sutun) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int sutun) const override;
  QString rowDescription(int satir) const override;
  int selectedColumnCount() const override;
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override;
  QList<int> selectedRows() const override;
  bool isColumnSelected(int sutun) const override;
  bool isRowSelected(int satir) const override;
  bool selectRow(int satir) override;
  bool selectColumn(int sutun) override;
  bool unselectRow(int satir) override;
  bool unselectColumn(int sutun) override;
  void modelChange(QAccessibleTableModelChangeEvent* olay) override;

  tablo_gorunumu::TabloGorunumu* tablo() const;
  // Cell interfaces held now (for tests: they are dropped when the model changes).
  int hucre_sayisi() const { return static_cast<int>(hucreler_.size()); }

 private:
  // Follows the view's current full model: a new one drops every cell.
  void modeli_izle() const;
  void hucreleri_birak() const;
  bool sec(int satir, int sutun, bool satir_mi, bool secilsin);

  QPointer<tablo_gorunumu::IcTablo> ic_;
  mutable QPointer<QAbstractItemModel> model_;
  QMetaObject::Connection pencere_bagi_;
  mutable QList<QMetaObject::Connection> model_baglari_;
  // (row << 32 | column) -> the cell's id with QAccessible.
  mutable QHash<quint64, QAccessible::Id> hucreler_;
};

}  // namespace orvantis::tablo_erisimi
