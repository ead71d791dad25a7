#pragma once
// The multi-condition filter dialog: one to AZAMI_KOSUL condition rows (column, operation,
// value, remove button) joined by AND or OR. It only collects the filter; the
// main window reads sonuc() right after modal::ac returns.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "orvantis/sistem/sorgu.h"

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orvantis::coklu_filtre_penceresi {

inline constexpr int AZAMI_KOSUL = 8;

// A filter: conditions and their joiner.
struct Filtre {
  std::vector<sorgu::Kosul> kosullar;
  sorgu::Baglac baglac = sorgu::Baglac::ve;
};

class CokluFiltrePenceresi : public QDialog {
  Q_OBJECT

 public:
  // One condition row; its widgets belong to the dialog, in grid columns 0 to 3.
  struct Satir {
    QComboBox* sutun;
    QComboBox* islem;
    QLineEdit* deger;
    QToolButton* kaldir;
  };

  // `sutun_adlari` is never empty; `sutun_turleri` has one tag per name. New rows start on
  // `secili_sutun`. `onceki`'s columns are clamped, unknown operations show "icerir", and
  // conditions past the eighth are dropped; its types are not read.
  CokluFiltrePenceresi(const QStringList& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
                       int secili_sutun = 0, const std::optional<Filtre>& onceki = std::nullopt,
                       QWidget* ebeveyn = nullptr);

  // The rows' conditions in display order (types from `sutun_turleri`) and the joiner.
  Filtre sonuc() const;

  QButtonGroup* baglac_grubu;
  QRadioButton* ve;
  QRadioButton* veya;
  QGridLayout* izgara;
  std::vector<Satir> satirlar;
  QPushButton* ekle;
  QPushButton* uygula;

  void _satir_ekle(std::int64_t sutun = 0, sorgu::Islem islem = sorgu::Islem::icerir, const QString& deger = {});
  void _satir_kaldir(QToolButton* kaldir);

 private:
  void _yerlestir();

  QStringList _adlar;
  std::vector<turler::Tur> _turler;
  int _secili_sutun;
};

}  // namespace orvantis::coklu_filtre_penceresi
