#pragma once
// The column statistics window: the finished result of a statistics job, one row per key of
// _SIRA that the result holds, formatted in the interface language, and a Copy button that
// puts the rows on the clipboard as "label TAB value" lines joined by CR LF.
#include <QDialog>
#include <QLocale>
#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvantis/sistem/sorgu.h"

namespace orvantis::istatistik_penceresi {

// Keys of the statistics map in display order.
inline constexpr std::array<std::string_view, 9> _SIRA{"satir",    "dolu",   "bos",      "benzersiz",   "en_kucuk",
                                                       "en_buyuk", "toplam", "ortalama", "sayi_olmayan"};

// How the dates of one column show: with a time when one of its values has a time of day, with
// seconds when one of them has seconds.
struct TarihAyrintisi {
  bool saatli = false;
  bool saniyeli = false;
};

// The display text of one value: none "—"; integers with the locale's grouping; a whole
// double below 1e15 as that integer, |x| >= 1 with two decimals, else 'g' with six digits; a
// date in the locale's short form with the year in full, followed by the short time when
// `tarih` or the value itself has a time, as the wall-clock value the column holds (no time
// zone is applied); text unchanged. With `iki_ondalik` a whole number, too, shows two
// decimals, so that it lines up with the fractional values of its column.
QString bicimle(const sorgu::Deger& deger, const QLocale& yerel, bool iki_ondalik = false,
                const TarihAyrintisi& tarih = {});

class IstatistikPenceresi : public QDialog {
  Q_OBJECT

 public:
  IstatistikPenceresi(const QString& sutun_adi, turler::Tur tur, const sorgu::Istatistik& sonuc,
                      QWidget* ebeveyn = nullptr);

  // (label, value) of each row shown, in display order: what Copy writes.
  std::vector<std::pair<QString, QString>> satirlar;

 private:
  void _kopyala();
};

}  // namespace orvantis::istatistik_penceresi
