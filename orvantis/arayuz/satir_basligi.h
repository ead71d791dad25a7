#pragma once
// The row-number header: fixed rows, not clickable, labels right and centred. Its width comes
// from one number, the largest file row the model can show, measured as that many nines; it
// never asks for section data, so inserting rows while a file is indexed costs it nothing.
// Any model that is also a SatirNumarali (the table model, a view's window over it, the SQL
// result) sizes it; any other model counts as 0.
#include <QHeaderView>

namespace orvantis::satir_basligi {

// A model that knows the largest row number its row header can show.
class SatirNumarali {
 public:
  virtual ~SatirNumarali() = default;
  virtual qint64 en_buyuk_satir_no() const = 0;
};

// The largest row number of `model` when it is a SatirNumarali, else 0.
qint64 en_buyuk_satir_no(const QAbstractItemModel* model);

// Pixels around the digits.
inline constexpr int KENAR = 12;
// The header is never narrower than this many digits.
inline constexpr int EN_AZ_BASAMAK = 3;

class SatirBasligi : public QHeaderView {
  Q_OBJECT
 public:
  explicit SatirBasligi(int satir_yuksekligi, QWidget* ebeveyn = nullptr);

  QSize sizeHint() const override;
};

}  // namespace orvantis::satir_basligi
