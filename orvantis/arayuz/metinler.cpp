#include "orvantis/arayuz/metinler.h"

#include <QDir>
#include <QLocale>
#include <optional>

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

namespace {

// The text of `anahtar`, or none where the language files have no such key (the lookup then
// gives the key itself back).
std::optional<QString> varsa(const std::string& anahtar, const diller::Alanlar& alanlar = {}) {
  const std::string metin = diller::D(anahtar, alanlar);
  if (metin == anahtar) return std::nullopt;
  return QString::fromStdString(metin);
}

// The text of a key whose sentence ends with the detail ("...: {ayrinti}"). Where the engine
// gives none (free space, a write the system refused, a file that changed under the index), the
// separator goes too and the sentence ends with a full stop instead of hanging on a colon.
std::optional<QString> ayrintili(const std::string& anahtar, const std::string& ayrinti) {
  auto m = varsa(anahtar, {{"ayrinti", ayrinti}});
  if (!m || !ayrinti.empty()) return m;
  *m = m->trimmed();
  if (m->endsWith(QLatin1Char(':'))) {
    m->chop(1);
    *m = m->trimmed() + QLatin1Char('.');
  }
  return m;
}

// An error a window's own table of sentences lacks (a view export that fails in the query
// engine, an SQL statement whose file changed) is told in the words of the engine it came
// from, never as a bare key.
QString kendi_metni(const is_sonucu::Hata& h, const std::string& kod) {
  using Tur = is_sonucu::Hata::Tur;
  if (h.tur == Tur::kaynak_degisti || h.kod == hata::Kod::kaynak_degisti) return D("dizin.hata.kaynak_degisti");
  const char* alan = h.tur == Tur::disari ? "disari.hata." : h.tur == Tur::sql ? "sql.hata." : "sorgu.hata.";
  if (auto m = ayrintili(alan + kod, h.ayrinti)) return *m;
  if (auto m = varsa("sorgu.hata." + kod)) return *m;
  return D("sorgu.hata.diger");
}

}  // namespace

QString hata_metni(HataAlani alan, const is_sonucu::Hata& h) {
  using Tur = is_sonucu::Hata::Tur;
  using Neden = is_sonucu::Hata::Neden;
  const std::string kod(hata::kod_metni(h.kod));
  // A cancelled job is told alike everywhere but in the SQL window, which says the query was.
  if (h.iptal() && alan != HataAlani::sql) return D("is.iptal_edildi");
  switch (alan) {
    case HataAlani::disari:
      if (auto m = ayrintili("disari.hata." + kod, h.ayrinti)) return *m;
      return kendi_metni(h, kod);
    case HataAlani::sorgu:
      if (h.tur == Tur::kaynak_degisti) return D("dizin.hata.kaynak_degisti");
      if (auto m = varsa("sorgu.hata." + kod)) return *m;
      return kendi_metni(h, kod);
    case HataAlani::sql:
      if (h.tur == Tur::sql && h.kod == hata::Kod::sorgu) {
        // DuckDB's own message, or the session's reason in the interface's words.
        const std::string metin = h.neden == Neden::yasak            ? diller::D("sql.yasak")
                                  : h.neden == Neden::kaynak_degisti ? diller::D("dizin.hata.kaynak_degisti")
                                  : h.neden == Neden::okunamadi      ? diller::D("sorgu.hata.okunamadi")
                                                                     : h.ayrinti;
        return D("sql.hata.sorgu", {{"metin", metin}});
      }
      if (auto m = varsa("sql.hata." + kod)) return *m;
      return kendi_metni(h, kod);
  }
  return D("sorgu.hata.diger");
}

}  // namespace orvantis::metinler
