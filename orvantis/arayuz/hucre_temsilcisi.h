#pragma once
// The table's cell painter: one fill, one pen and one elided text call per cell, the selection
// and the focus frame from palette roles, so a theme change needs nothing of it. It paints the
// model's one-line display text only; numeric columns (per-column flags) align right.
#include <QStyledItemDelegate>
#include <vector>

namespace orvantis::hucre_temsilcisi {

class HizliTemsilci : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit HizliTemsilci(std::vector<bool> sag_hizali, QObject* ebeveyn = nullptr);

  // Pixels left free on each side of a cell's text.
  static constexpr int KENAR = 4;

  void paint(QPainter* p, const QStyleOptionViewItem& secenek, const QModelIndex& idx) const override;
  QSize sizeHint(const QStyleOptionViewItem& secenek, const QModelIndex& idx) const override;

  const std::vector<bool>& sag_hizali() const { return sag_hizali_; }

 private:
  std::vector<bool> sag_hizali_;
};

}  // namespace orvantis::hucre_temsilcisi
