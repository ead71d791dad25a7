#include "orvantis/arayuz/istatistik_penceresi.h"

#include <QClipboard>
#include <QDateTime>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/diller.h"

namespace orvantis::istatistik_penceresi {

using metinler::D;

namespace {

constexpr std::array<std::string_view, 5> SAYIMLAR{"satir", "dolu", "bos", "benzersiz", "sayi_olmayan"};
// The values of a number column, shown in one number layout.
constexpr std::array<std::string_view, 4> DEGERLER{"en_kucuk", "en_buyuk", "toplam", "ortalama"};

bool tam_sayi_gibi(double v) { return std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15; }

bool saati_var(const turler::Tarih& t) { return t.saat != 0 || t.dakika != 0 || t.saniye != 0; }

// The locale's short date with the year written in full ("1/13/1990", not "1/13/90").
QString tarih_bicimi(const QLocale& yerel) {
  QString bicim = yerel.dateFormat(QLocale::ShortFormat);
  if (!bicim.contains(QStringLiteral("yyyy"))) bicim.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return bicim;
}

// The locale's short time, with seconds when they are asked for.
QString saat_bicimi(const QLocale& yerel, bool saniyeli) {
  QString bicim = yerel.timeFormat(QLocale::ShortFormat);
  if (saniyeli && !bicim.contains(QLatin1Char('s'))) bicim.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
  return bicim;
}

}  // namespace

QString bicimle(const sorgu::Deger& deger, const QLocale& yerel, bool iki_ondalik, const TarihAyrintisi& ayrinti) {
  return std::visit(
      [&yerel, iki_ondalik, &ayrinti](const auto& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return QStringLiteral("\u2014");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          if (iki_ondalik) return yerel.toString(static_cast<double>(v), 'f', 2);
          return yerel.toString(static_cast<qlonglong>(v));
        } else if constexpr (std::is_same_v<T, double>) {
          if (tam_sayi_gibi(v)) {
            if (iki_ondalik) return yerel.toString(v, 'f', 2);
            return yerel.toString(static_cast<qlonglong>(v));
          }
          if (std::fabs(v) >= 1) return yerel.toString(v, 'f', 2);
          return yerel.toString(v, 'g', 6);
        } else if constexpr (std::is_same_v<T, turler::Tarih>) {
          // The column holds a wall-clock time without zone: date and time are formatted apart,
          // so no local rule (a daylight saving gap) can move it.
          const QString tarih = yerel.toString(QDate(v.yil, v.ay, v.gun), tarih_bicimi(yerel));
          if (!ayrinti.saatli && !saati_var(v)) return tarih;
          const bool saniyeli = ayrinti.saniyeli || v.saniye != 0;
          return tarih + QLatin1Char(' ') +
                 yerel.toString(QTime(v.saat, v.dakika, v.saniye), saat_bicimi(yerel, saniyeli));
        } else {
          return QString::fromStdString(v);
        }
      },
      deger);
}

IstatistikPenceresi::IstatistikPenceresi(const QString& sutun_adi, turler::Tur tur, const sorgu::Istatistik& sonuc,
                                         QWidget* ebeveyn)
    : QDialog(ebeveyn) {
  auto* duzen = cerceve::kur(this, D("istatistik.baslik"), QStringLiteral("istatistik"), {.en_az_genislik = 380});
  const QLocale yerel(QString::fromStdString(diller::aktif_dil()));

  auto* baslik = new QLabel(D("istatistik.sutun", {{"sutun", sutun_adi.toStdString()},
                                                   {"tur", diller::D("tur." + std::string(turler::tur_metni(tur)))}}),
                            this);
  baslik->setTextFormat(Qt::PlainText);
  baslik->setFont(tessarwind_tema::bilesenler::alt_baslik_yazisi(baslik));
  baslik->setWordWrap(true);
  duzen->addWidget(baslik);
  // The job reads the file itself, whatever the table shows: say so beside the figures.
  duzen->addWidget(cerceve::ipucu(D("istatistik.tum_dosya")));

  auto* form = new QFormLayout;
  form->setHorizontalSpacing(24);
  const bool sayi_sutunu = turler::sayi_turu_mu(tur);
  const auto deger_mi = [](std::string_view a) { return std::find(DEGERLER.begin(), DEGERLER.end(), a) != DEGERLER.end(); };
  // One layout for the values of a number column: once one of them has decimals, a whole one
  // shows two as well ("0,00" above "99.999,99", not "0").
  bool iki_ondalik = false;
  if (sayi_sutunu)
    for (std::string_view anahtar : DEGERLER)
      if (const sorgu::Deger* d = sorgu::bul(sonuc, anahtar); d && std::holds_alternative<double>(*d))
        iki_ondalik = iki_ondalik || !tam_sayi_gibi(std::get<double>(*d));
  // The dates of one column share a layout too: a time shows when one of them has one.
  TarihAyrintisi tarih;
  for (std::string_view anahtar : DEGERLER)
    if (const sorgu::Deger* d = sorgu::bul(sonuc, anahtar); d && std::holds_alternative<turler::Tarih>(*d)) {
      const auto& t = std::get<turler::Tarih>(*d);
      tarih.saatli = tarih.saatli || saati_var(t);
      tarih.saniyeli = tarih.saniyeli || t.saniye != 0;
    }
  for (std::string_view anahtar : _SIRA) {
    const sorgu::Deger* d = sorgu::bul(sonuc, anahtar);
    if (!d) continue;
    auto* deger = new QLabel(bicimle(*d, yerel, iki_ondalik && deger_mi(anahtar), tarih), this);
    deger->setTextFormat(Qt::PlainText);
    deger->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (sayi_sutunu || std::find(SAYIMLAR.begin(), SAYIMLAR.end(), anahtar) != SAYIMLAR.end())
      deger->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString etiket = D("istatistik." + std::string(anahtar));
    form->addRow(etiket, deger);
    satirlar.emplace_back(etiket, deger->text());
  }
  duzen->addLayout(form);

  auto* kopyala = new QPushButton(D("istatistik.kopyala"), this);
  kopyala->setAutoDefault(false);
  connect(kopyala, &QPushButton::clicked, this, &IstatistikPenceresi::_kopyala);
  cerceve::kapat_satiri(this, duzen, kopyala);
}

void IstatistikPenceresi::_kopyala() {
  QStringList satir;
  for (const auto& [etiket, deger] : satirlar) satir << etiket + QLatin1Char('\t') + deger;
  QGuiApplication::clipboard()->setText(satir.join(QStringLiteral("\r\n")));
}

}  // namespace orvantis::istatistik_penceresi
