#pragma once
// The single-condition filter dialog: a column, an operation of sorgu::ISLEMLER and, for the
// operations that compare, a value. It only collects the condition; nothing is validated and
// nothing evaluated here. The main window reads sonuc() right after modal::ac returns.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvantis/sistem/sorgu.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvantis::filtre_penceresi {

// The operation an entry of an operation box stands for (its data is the operation's number),
// "icerir" for none.
sorgu::Islem _islem(const QComboBox* kutu);
// Fills an operation box with the operations in the order of sorgu::ISLEMLER.
void _islemleri_doldur(QComboBox* kutu);

// max(0, min(sutun, sayi - 1)): the column a given index stands for among `sayi` columns.
int _sutun_sinirla(std::int64_t sutun, int sayi);

class FiltrePenceresi : public QDialog {
  Q_OBJECT

 public:
  // `sutun_adlari` is never empty; `sutun_turleri` has one tag per name. `secili_sutun` and
  // the column of `onceki` are clamped into the column range; `onceki`'s type is not read.
  FiltrePenceresi(const QStringList& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri, int secili_sutun = 0,
                  const std::optional<sorgu::Kosul>& onceki = std::nullopt, QWidget* ebeveyn = nullptr);

  // The condition as chosen: column, operation, the value as typed ("" for a valueless
  // operation) and the column's type from `sutun_turleri`.
  sorgu::Kosul sonuc() const;

  QComboBox* sutun;
  QComboBox* islem;
  QLineEdit* deger;
  QLabel* ipucu;
  QPushButton* uygula;

 private:
  void _guncelle();

  std::vector<turler::Tur> _turler;
};

}  // namespace orvantis::filtre_penceresi
