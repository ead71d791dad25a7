// The main window's opening and closing of files: the document and its table, reopening with
// other reading choices, dropped files, and the UTF-8 copy of a UTF-16/32 file that opens in its
// place (the copying itself runs in donusum_isleri).
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <system_error>

#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/bos_durum.h"
#include "orvantis/arayuz/genislik_olcumu.h"
#include "orvantis/arayuz/hucre_temsilcisi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tablo_aramasi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/ayar.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/urun.h"
#include "orvantis/yollar.h"

namespace orvantis::ana_pencere {

using metinler::D;

namespace fs = std::filesystem;

namespace {

// The display name of a UTF-16/32 file's encoding from its byte-order mark; empty without one or
// when the file cannot be read.
QString bom_kodlamasi(const fs::path& yol) {
  std::ifstream f(yol, std::ios::binary);
  // Filled with ones so that bytes a short read left untouched never match the zero bytes of a
  // mark; gcount also bounds every test, so a two-byte file is checked only against the two-byte
  // marks.
  unsigned char b[4] = {1, 1, 1, 1};
  f.read(reinterpret_cast<char*>(b), 4);
  const auto n = f.gcount();
  // UTF-32 LE is tested before UTF-16 LE because both marks start with FF FE: a file starting FF
  // FE 00 00 is reported as UTF-32 LE, and one starting FF FE 41 00 as UTF-16 LE.
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return QStringLiteral("UTF-32 LE");
  if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return QStringLiteral("UTF-32 BE");
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return QStringLiteral("UTF-16 LE");
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return QStringLiteral("UTF-16 BE");
  return {};
}

}  // namespace

bool AnaPencere::dosya_ac(const QString& yol_metni, const AcmaSecenekleri& s) {
  // The cleaned path with native separators is what goes to the recent-files list and to
  // dosya_acildi; the shown name falls back to the file name when gorunen_ad is absent or empty.
  const QString yol = QDir::toNativeSeparators(QDir::cleanPath(yol_metni));
  const QString ad = s.gorunen_ad && !s.gorunen_ad->isEmpty() ? *s.gorunen_ad : QFileInfo(yol).fileName();
  const fs::path p = yol_of(yol);

  // The file is probed before anything changes. A missing file or a non-directory in its path
  // gives "hata.dosya_yok"; any other error is logged with its errno and reported as unreadable.
  // The open document stays as it was.
  std::int64_t boyut = 0;
  try {
    boyut = platform::dosya_yokla(p);
  } catch (const std::system_error& e) {
    const int no = e.code().value();
    if (e.code().category() == std::generic_category() && (no == ENOENT || no == ENOTDIR)) {
      _sorun(D("hata.dosya_yok", {{"ad", ad.toStdString()}}));
    } else {
      gunluk::get().warning("dosya acilamadi errno=%s", no);
      _sorun(D("hata.okunamadi", {{"ad", ad.toStdString()}}));
    }
    return false;
  }

  // The new document is built while the old one is still open, so every failure below returns
  // false with the old document untouched. An unsupported encoding goes to the UTF-16/32 question
  // instead of an error message.
  std::unique_ptr<belge::Belge> yeni;
  try {
    yeni = std::make_unique<belge::Belge>(p, ad, s.kodlama, s.ayrac, s.baslik, s.gecici_kopya, s.asil_yol);
  } catch (const dizin::DesteklenmeyenKodlama&) {
    gunluk::get().info("utf16 dosya boyut=%s", boyut_sinifi(static_cast<std::uint64_t>(boyut)));
    _utf16_sor(yol);
    return false;
  } catch (const std::system_error& e) {
    gunluk::get().warning("dosya acilamadi errno=%s", e.code().value());
    _sorun(D("hata.okunamadi", {{"ad", ad.toStdString()}}));
    return false;
  } catch (...) {
    gunluk::yakalanmamis_istisna();
    return false;
  }

  // A UTF-8 copy stands for the user's file: its size and encoding are the ones shown.
  QString asil_kodlama;
  // Only a converted copy with its user's file takes this path; if probing the user's file fails,
  // the copy's size from the first probe is kept.
  if (s.gecici_kopya && s.asil_yol) {
    try {
      boyut = platform::dosya_yokla(*s.asil_yol);
    } catch (const std::system_error&) {
      // The user's file went meanwhile: the copy's own size.
    }
    asil_kodlama = bom_kodlamasi(*s.asil_yol);
  }

  // A conversion still running is given up before the old document is closed, because this open
  // replaces whatever it would have opened.
  if (_is == IsDurumu::DONUSUM) donusumler_->vazgec();
  dosyayi_kapat();
  // Set after dosyayi_kapat, which clears it.
  _asil_kodlama = asil_kodlama;

  // Ownership moves from the unique_ptr to the window as the Qt parent; dosyayi_kapat later
  // schedules the deletion.
  belge_ = yeni.release();
  belge_->setParent(this);
  // Each handler drops signals whose number is not the open document's no(), so signals of a
  // replaced document are ignored.
  connect(belge_, &belge::Belge::dizin_ilerledi, this, &AnaPencere::_dizin_ilerledi);
  connect(belge_, &belge::Belge::dizin_bitti, this, &AnaPencere::_dizin_bitti);
  connect(belge_, &belge::Belge::is_bitti, this, &AnaPencere::_is_bitti);
  connect(belge_, &belge::Belge::is_hatasi, this, &AnaPencere::_is_hatasi);

  model_ = new tablo_modeli::TabloModeli(*belge_, this);
  // Not while the table paints.
  connect(
      model_, &tablo_modeli::TabloModeli::kaynak_degisti, this,
      [this] { statusBar()->showMessage(D("dizin.hata.kaynak_degisti")); }, Qt::QueuedConnection);
  // The search support and the table receive the new document and model before the width
  // measurement starts on them.
  arama_destegi_->belge_kur(belge_, model_);
  tablo->modeli_kur(model_);
  tablo->temsilci_kur(new hucre_temsilcisi::HizliTemsilci(model_->sag_hizali(), tablo));

  // The inner view holds the focus: assistive technology names the table by it.
  const QString erisim_adi = D("tablo.erisim", {{"ad", ad.toStdString()}});
  tablo->setAccessibleName(erisim_adi);
  tablo->ic_tablo()->setAccessibleName(erisim_adi);
  // The sort indicator stays hidden until a sort is in force; _siralama_gostergesi shows it then.
  tablo->yatay_baslik()->setSortIndicatorShown(false);
  // Widths are measured against the wider of the table and the window.
  genislikler_->baslat(belge_, model_, std::max(tablo->width(), width()));
  yigin->setCurrentWidget(tablo_sayfasi);
  setWindowTitle(D("pencere.baslik_dosya", {{"ad", ad.toStdString()}, {"urun", std::string(urun::URUN_ADI)}}));
  statusBar()->showMessage(
      D("dosya.bilgi",
        {{"ad", ad.toStdString()},
         {"boyut", QLocale(QString::fromStdString(diller::aktif_dil())).formattedDataSize(boyut).toStdString()}}));
  gunluk::get().info("dosya acildi boyut=%s kodlama=%s", boyut_sinifi(static_cast<std::uint64_t>(boyut)),
                     belge_->dizin()->kodlama());
  // A temporary copy never enters the recent-files list; _donusum_sonucu adds the user's own path
  // there once the copy opens.
  if (!s.gecici_kopya) ayar::son_dosya_ekle(yol.toStdString());
  // DIZIN is set before the pass starts and lasts until dizin_bitti for this document.
  _is_ayarla(IsDurumu::DIZIN, D("is.dizin"));
  belge_->dizini_baslat();
  _durumu_guncelle();
  tablo->setFocus();
  emit dosya_acildi(yol);
  return true;
}

void AnaPencere::dosyayi_kapat() {
  if (!belge_) return;
  // belge_ is cleared first so that any code reached during the teardown sees no open document.
  // Setting the job state to YOK also stops the progress poll and hides the indicator.
  belge::Belge* eski = belge_;
  belge_ = nullptr;
  genislikler_->durdur();
  arama_destegi_->belge_kur(nullptr, nullptr);
  _is_ayarla(IsDurumu::YOK);
  eski->kapat();
  // Deleted once control returns to the event loop, not inside this call.
  eski->deleteLater();
  // The table lets go of the model before the model is scheduled for deletion.
  tablo->modeli_kur(nullptr);
  if (model_) {
    model_->deleteLater();
    model_ = nullptr;
  }
  gorunum_.sifirla();
  arama->sifirla();
  yigin->setCurrentWidget(bos);
  setWindowTitle(urun_adi());
  _asil_kodlama.clear();
  statusBar()->clearMessage();
  _durumu_guncelle();
}

void AnaPencere::ilk_dosyayi_ac(const QString& yol) {
  _modal_sonra([this, yol] { dosya_ac(yol); });
}

QString AnaPencere::sutun_adi(int s) const {
  if (!model_) return {};
  return model_->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
}

std::int64_t AnaPencere::dosya_satiri(int satir) const {
  if (!model_) return 0;
  // This is the vertical header's number for the row; it is 0 when no model is open or the header
  // gives no value.
  const QVariant v = model_->headerData(satir, Qt::Vertical, Qt::DisplayRole);
  return v.isValid() ? v.toLongLong() : 0;
}

AcmaSecenekleri AnaPencere::_secenekler() const {
  if (!belge_) return {};
  // The order follows the fields of AcmaSecenekleri.
  return {belge_->zorla_kodlama(), belge_->zorla_ayrac(),  belge_->baslik_var(),
          belge_->gorunen_ad(),    belge_->gecici_kopya(), belge_->asil_yol()};
}

void AnaPencere::_yeniden_ac(const AcmaSecenekleri& secenekler) {
  if (!belge_) return;
  belge::Belge* b = belge_;
  // The copy now belongs to the document that opens; it goes back when none does.
  const auto kopya = b->gecici_kopya();
  // The copy is detached so that closing the old document inside dosya_ac does not delete the file
  // the new one will read. If the open fails and the old document is still open, the copy is
  // reattached. If the conversion question has already closed it, belge_ no longer equals b and
  // nothing is reattached.
  b->gecici_kopya_ayarla(std::nullopt);
  // This path is the one the index reads, so for a converted file it is the UTF-8 copy.
  const bool tamam = dosya_ac(QString::fromStdString(b->dizin()->yol()), secenekler);
  if (!tamam && belge_ == b) {
    b->gecici_kopya_ayarla(kopya);
    _durumu_guncelle();
  }
}

void AnaPencere::_baslik_degisti(bool isaretli) {
  AcmaSecenekleri s = _secenekler();
  s.baslik = isaretli;
  _yeniden_ac(s);
}

void AnaPencere::dragEnterEvent(QDragEnterEvent* olay) {
  const auto urller = olay->mimeData()->urls();
  // A drag is accepted when at least one URL is a local file.
  if (std::any_of(urller.begin(), urller.end(), [](const QUrl& u) { return u.isLocalFile(); }))
    olay->acceptProposedAction();
}

void AnaPencere::dropEvent(QDropEvent* olay) {
  // Only the first local file is opened; any others in the drop are ignored.
  for (const QUrl& u : olay->mimeData()->urls()) {
    if (!u.isLocalFile()) continue;
    olay->acceptProposedAction();
    const QString yol = u.toLocalFile();
    // The drag's source waits for the drop to return: open once it has.
    QTimer::singleShot(0, this, [this, yol] { _modal_sonra([this, yol] { dosya_ac(yol); }); });
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// UTF-16/32 conversion

void AnaPencere::_utf16_sor(const QString& p) {
  const QString ad = QFileInfo(p).fileName();
  // The question defaults to Yes; any other answer leaves everything as it is.
  if (QMessageBox::question(this, D("utf16.baslik"), D("utf16.soru", {{"ad", ad.toStdString()}}),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return;
  fs::path klasor;
  try {
    klasor = yollar::hazirla(yollar::gecici_klasoru());
    const auto bos_yer = fs::space(klasor).available;
    const auto boyut = fs::file_size(yol_of(p));
    // Free space must be at least 1.6 times the source size. For example, a 100 MB file needs 160
    // MB free in the temporary folder.
    if (bos_yer < static_cast<std::uintmax_t>(1.6 * static_cast<double>(boyut))) {
      gunluk::get().warning("utf16 disk yeri yetersiz");
      _sorun(D("utf16.yer_yok"));
      return;
    }
  } catch (const std::system_error& e) {
    gunluk::get().warning("utf16 hazirlanamadi errno=%s", e.code().value());
    _sorun(D("utf16.yapilamadi", {{"ad", ad.toStdString()}}));
    return;
  }
  // The dialog's nested loop may have opened or replaced something meanwhile; this question
  // answers for the file it named, so go on from here as the user asked.
  dosyayi_kapat();
  // A random hex name keeps conversions that overlap from writing the same copy.
  const fs::path hedef = klasor / ("utf8_" + platform::uuid_hex() + ".csv");
  // Every conversion reports, also one that was replaced meanwhile: its copy is deleted then.
  _donusum_kaynaklari[donusumler_->baslat(yol_of(p), hedef)] = p;
  // The DONUSUM state means no document is open while the copy is made.
  _is_ayarla(IsDurumu::DONUSUM, D("is.donusum"));
}

void AnaPencere::_donusum_sonucu(int no, const DonusumSonucu& sonuc) {
  // The entry is removed whatever the outcome, so the map holds only conversions whose result has
  // not come back yet.
  const auto bulunan = _donusum_kaynaklari.extract(no);
  const QString kaynak = bulunan ? bulunan.mapped() : QString();
  // The conversion was replaced or the wait was ended by an open or a close. Its copy is deleted,
  // and the job state is left alone unless this was the last conversion started.
  if (!donusumler_->gecerli(no) || _is != IsDurumu::DONUSUM) {
    if (sonuc.hedef) {
      std::error_code e;
      fs::remove(*sonuc.hedef, e);
      if (e) gunluk::get().warning("gecici kopya silinemedi errno=%s", e.value());
    }
    // The last conversion started came back while the window still waited for it, so the window
    // reports it as cancelled and returns to YOK.
    if (donusumler_->son_mu(no) && _is == IsDurumu::DONUSUM) {
      _is_ayarla(IsDurumu::YOK);
      statusBar()->showMessage(D("is.iptal_edildi"));
    }
    return;
  }
  // The job state returns to YOK before the open, because dosya_ac sets DIZIN itself.
  _is_ayarla(IsDurumu::YOK);
  if (sonuc.hedef) {
    gunluk::get().info("utf16 donusturuldu");
    // The copy opens under the name of the user's file, and that file's path is added to the
    // recent-files list instead of the copy's.
    if (dosya_ac(
            metin_of(*sonuc.hedef),
            {.gorunen_ad = QFileInfo(kaynak).fileName(), .gecici_kopya = *sonuc.hedef, .asil_yol = yol_of(kaynak)}))
      ayar::son_dosya_ekle(kaynak.toStdString());
  } else if (sonuc.basarisiz) {
    // When the result has neither a target nor a failure, nothing is shown.
    _sorun(D("utf16.yapilamadi", {{"ad", QFileInfo(kaynak).fileName().toStdString()}}));
  }
}

}  // namespace orvantis::ana_pencere
