// The main window's export, conversion, split, merge and SQL commands. Each checks readiness,
// asks its dialog, and hands the document a job (or opens its own window); the target is chosen
// the way every window chooses it (disari_hedefi).
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <filesystem>
#include <system_error>

#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/birlestir_penceresi.h"
#include "orvantis/arayuz/disari_hedefi.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/sql_penceresi.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/gunluk.h"

namespace orvantis::ana_pencere {

using metinler::D;

namespace fs = std::filesystem;

QString AnaPencere::_varsayilan_klasor() const {
  const auto& asil = belge_->asil_yol();
  const QString yol = asil && !asil->empty() ? metin_of(*asil) : QString::fromStdString(belge_->dizin()->yol());
  return QDir::toNativeSeparators(QFileInfo(yol).absolutePath());
}

QString AnaPencere::_kok_ad() const {
  const auto& gorunen = belge_->gorunen_ad();
  const QString ad =
      QFileInfo(gorunen && !gorunen->isEmpty() ? *gorunen : QString::fromStdString(belge_->dizin()->yol())).fileName();
  // Leading dots belong to the name (".veri" has no extension).
  qsizetype bas = 0;
  while (bas < ad.size() && ad[bas] == QLatin1Char('.')) ++bas;
  const qsizetype nokta = ad.lastIndexOf(QLatin1Char('.'));
  return nokta > bas ? ad.left(nokta) : ad;
}

void AnaPencere::disari_ac(disari_penceresi::Tur tur) {
  if (!_hazir()) return;
  const std::uint64_t no = belge_->no();
  const std::int64_t dosya_satir = std::max<std::int64_t>(0, belge_->dizin()->kayit().value_or(0) - belge_->ilk_veri());
  std::optional<std::int64_t> gorunum;
  if (model_ && model_->gorunum_var()) gorunum = model_->rowCount();

  auto* dlg = new disari_penceresi::DisariPenceresi(
      tur, gorunum ? std::optional<QString>(_sayi(static_cast<double>(*gorunum))) : std::nullopt,
      _sayi(static_cast<double>(dosya_satir)), QString(QChar::fromLatin1(belge_->dizin()->ayrac())), this);
  if (modal::ac(dlg) != QDialog::Accepted) return;
  belge::Kapsam kapsam = dlg->kapsam();
  const disari::CsvBicimi bicim = dlg->bicim ? dlg->bicim->bicim() : disari::CsvBicimi{};
  // The dialog's loop may have handled a second instance's open or close.
  if (!_belge_hazir(no)) return;
  if (kapsam == belge::Kapsam::GORUNUM && gorunum_.siralama()) kapsam = belge::Kapsam::SIRALI;

  const bool excel = tur == disari_penceresi::Tur::excel;
  const char* ek = excel                                    ? ".xlsx"
                   : tur == disari_penceresi::Tur::donustur ? "_donusturulmus.csv"
                   : kapsam == belge::Kapsam::DOSYA         ? "_kopya.csv"
                                                            : "_gorunum.csv";
  const std::int64_t toplam = kapsam == belge::Kapsam::DOSYA ? dosya_satir : gorunum.value_or(0);
  disari_hedefi::Istek istek;
  istek.tur = tur;
  istek.oneri = QDir(_varsayilan_klasor()).filePath(_kok_ad() + QLatin1String(ek));
  if (excel) {
    const bool baslik = belge_->baslik_var();
    istek.adlar = [toplam, baslik](const std::string& h) { return disari::excel_parca_adlari(h, toplam, baslik); };
  }
  istek.korunanlar = [this] { return belge_->korunanlar(); };
  istek.surebilir = [this, no] { return _belge_hazir(no); };
  istek.reddedildi = [this, tur](const QString& metin) { _hedef_reddedildi(tur, metin); };
  const QString hedef = disari_hedefi::sec(this, istek);
  if (hedef.isEmpty()) return;
  if (excel) {
    _sorgu_basladi(D("is.disari"));
    belge_->excel_aktar_iste(kapsam, hedef.toStdString(), _kok_ad().toStdString());
    return;
  }
  const bool donustur = tur == disari_penceresi::Tur::donustur;
  _sorgu_basladi(D(donustur ? "is.donustur" : "is.disari"));
  if (donustur)
    belge_->donustur_iste(hedef.toStdString(), bicim);
  else
    belge_->csv_aktar_iste(kapsam, hedef.toStdString(), bicim);
}

void AnaPencere::bol_ac() {
  if (!_hazir()) return;
  const std::uint64_t no = belge_->no();
  QStringList adlar;
  for (std::int64_t s = 0; s < belge_->sutun_sayisi(); ++s) adlar << sutun_adi(static_cast<int>(s));
  auto* dlg = new disari_penceresi::BolPenceresi(adlar, _sutun(), QString(QChar::fromLatin1(belge_->dizin()->ayrac())),
                                                 _varsayilan_klasor(), _kok_ad(), this);
  if (modal::ac(dlg) != QDialog::Accepted) return;
  const disari_penceresi::BolSecimi secim = dlg->secim();
  if (!_belge_hazir(no)) return;

  // An empty text would be the process's current folder, which the user never chose.
  std::error_code e;
  const fs::path klasor = yol_of(secim.klasor);
  if (secim.klasor.isEmpty() || !fs::is_directory(klasor, e)) {
    _sorun_baslikli(D("bol.hata_baslik"), D("bol.klasor_yok"));
    return;
  }
  const std::string govde = disari::guvenli_ad(secim.ad.toStdString(), "parca");
  if (disari::bol_parcasi_var(klasor, govde)) {
    if (QMessageBox::question(this, D("disari.ustune_baslik"), D("bol.ustune", {{"ad", govde}}),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return;
    if (!_belge_hazir(no)) return;
  }
  _sorgu_basladi(D("is.bol"));
  belge_->bol_iste(secim.klasor.toStdString(), secim.ad.toStdString(), secim.bicim, secim.parca_satir,
                   secim.sutun ? std::optional<std::int64_t>(*secim.sutun) : std::nullopt,
                   D("bol.bos_deger").toStdString());
}

void AnaPencere::_hedef_reddedildi(disari_penceresi::Tur tur, const QString& metin) {
  _sorun_baslikli(D(tur == disari_penceresi::Tur::donustur ? "disari.hata_baslik.donustur" : "disari.hata_baslik"),
                  metin);
}

void AnaPencere::_disari_bitti(const disari::Sonuc& sonuc) {
  const disari_hedefi::Tamamlanma t = disari_hedefi::tamamlanma(sonuc);
  statusBar()->showMessage(t.metin);
  if (!t.uyarilar.isEmpty())
    QMessageBox::information(this, D("disari.uyari_baslik"), t.uyarilar.join(QStringLiteral("\n\n")));
  gunluk::get().info("disari tamam dosya=%d ham=%s", static_cast<std::int64_t>(sonuc.dosyalar.size()),
                     sonuc.ham ? "True" : "False");
}

void AnaPencere::birlestir_ac() {
  // A UTF-8 copy is offered neither as itself nor as the user's UTF-16/32 file.
  QStringList ilk;
  if (belge_ && !belge_->gecici_kopya()) {
    const auto& asil = belge_->asil_yol();
    ilk << (asil ? metin_of(*asil) : QString::fromStdString(belge_->dizin()->yol()));
  }
  // The merge must not replace the open file (or the user's file behind its copy), whichever
  // document is open when Start is pressed.
  QPointer<AnaPencere> p(this);
  modal::ac(new birlestir_penceresi::BirlestirPenceresi(
      ilk, this, [p] { return p && p->belge() ? p->belge()->korunanlar() : std::vector<std::string>{}; }));
}

void AnaPencere::sql_ac() {
  if (!_hazir()) return;
  // The session reads the records through the complete index, in any encoding: no query copy.
  sql_penceresi::ac(*belge_, this);
}

}  // namespace orvantis::ana_pencere
