#include "orvantis/arayuz/metinler.h"

#include <QDir>
#include <QLocale>

namespace orvantis::metinler {

namespace {

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

QString Metin::operator()(std::string_view anahtar, const diller::Alanlar& alanlar) const {
  return q(diller::D(anahtar, alanlar));
}

QString sayili_metin(std::string_view anahtar, std::int64_t n, diller::Alanlar alanlar) {
  alanlar.insert_or_assign("n", sayi_metni(n).toStdString());
  return q(diller::D_sayili(anahtar, n, alanlar));
}

QString sayi_metni(std::int64_t n) {
  return QLocale(QString::fromStdString(diller::aktif_dil())).toString(static_cast<qlonglong>(n));
}

QString menu_metni(std::string_view anahtar) { return D(anahtar).remove(QLatin1Char('&')); }

QString gorunen_yol(const QString& yol) { return QDir::toNativeSeparators(yol); }

QString hata_metni(HataAlani alan, const is_sonucu::Hata& h) {
  using Tur = is_sonucu::Hata::Tur;
  using Neden = is_sonucu::Hata::Neden;
  const std::string kod(hata::kod_metni(h.kod));
  // A cancelled job is told alike everywhere but in the SQL window, which says the query was.
  if (h.iptal() && alan != HataAlani::sql) return D("is.iptal_edildi");
  switch (alan) {
    case HataAlani::disari:
      return D("disari.hata." + kod, {{"ayrinti", h.ayrinti}});
    case HataAlani::sorgu:
      if (h.tur == Tur::kaynak_degisti) return D("dizin.hata.kaynak_degisti");
      return D("sorgu.hata." + kod);
    case HataAlani::sql:
      if (h.tur == Tur::sql && h.kod == hata::Kod::sorgu) {
        // DuckDB's own message, or the session's reason in the interface's words.
        const std::string metin = h.neden == Neden::yasak            ? diller::D("sql.yasak")
                                  : h.neden == Neden::kaynak_degisti ? diller::D("dizin.hata.kaynak_degisti")
                                  : h.neden == Neden::okunamadi      ? diller::D("sorgu.hata.okunamadi")
                                                                     : h.ayrinti;
        return D("sql.hata.sorgu", {{"metin", metin}});
      }
      return D("sql.hata." + kod);
  }
  return D("sorgu.hata.diger");
}

}  // namespace orvantis::metinler
