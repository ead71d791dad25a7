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

}  // namespace orvantis::metinler
