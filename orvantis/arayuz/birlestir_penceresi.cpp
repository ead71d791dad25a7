/*
 * Runs the merge dialog: the list holds the inputs (shown text on screen, the real path in each
 * item's data), and Start asks for a target through disari_hedefi::sec. Start then builds the
 * merge function with disari::birlestirme_isi and runs it as an is::Is, whose one outcome comes
 * back to _bitti. _calisiyor switches between idle and running by toggling the controls, the
 * progress bar and the poll that reads isi->yuzde(). isi and calisiyor_ are the shared state.
 * reject and the destructor cancel a running job; reject also waits up to bekleme_suresi seconds
 * and takes an outcome already posted before dropping the job.
 */
#include "orvantis/arayuz/birlestir_penceresi.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/disari_hedefi.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/ilerleme_yoklamasi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"

namespace fs = std::filesystem;

namespace orvantis::birlestir_penceresi {

using metinler::D;

namespace {

// The last component of an output path as text, used in the done message.
std::string dosya_adi(const std::string& yol) { return disari::yol_metni(disari::yol_yap(yol).filename()); }

// An input as the list shows it; the path itself rides along as the item's data.
void listeye_ekle(QListWidget* liste, const QString& yol) {
  auto* oge = new QListWidgetItem(metinler::gorunen_yol(yol), liste);
  oge->setData(Qt::UserRole, yol);
}

}  // namespace

BirlestirPenceresi::BirlestirPenceresi(const QStringList& ilk_dosyalar, QWidget* ebeveyn, Korunanlar korunanlar)
    : QDialog(ebeveyn), korunanlar_(std::move(korunanlar)) {
  auto* d = cerceve::kur(this, D("birlestir.baslik"), QStringLiteral("bol_birlestir"),
                         {.en_az_genislik = 560, .en_az_yukseklik = 480});

  liste = new QListWidget(this);
  for (const auto& y : ilk_dosyalar) listeye_ekle(liste, y);
  const QString liste_adi = D("birlestir.dosyalar");
  auto* etiket = new QLabel(liste_adi, this);
  etiket->setBuddy(liste);
  liste->setAccessibleName(QString(liste_adi).remove(QLatin1Char('&')));
  d->addWidget(etiket);

  auto* orta = new QHBoxLayout;
  orta->addWidget(liste, 1);
  auto* sutun = new QVBoxLayout;
  ekle = new QPushButton(D("birlestir.ekle"), this);
  kaldir = new QPushButton(D("birlestir.kaldir"), this);
  yukari = new QPushButton(D("birlestir.yukari"), this);
  asagi = new QPushButton(D("birlestir.asagi"), this);
  for (auto* b : {ekle, kaldir, yukari, asagi}) sutun->addWidget(b);
  sutun->addStretch(1);
  orta->addLayout(sutun);
  d->addLayout(orta, 1);

  baslik = new QCheckBox(D("birlestir.baslik_var"), this);
  baslik->setChecked(true);
  d->addWidget(baslik);
  bicim = new disari_penceresi::BicimSecici(QStringLiteral(";"), this);
  d->addWidget(bicim);
  d->addWidget(cerceve::ipucu(D("birlestir.ipucu")));

  cubuk = new QProgressBar(this);
  cubuk->setRange(0, 100);
  cubuk->setTextVisible(false);
  cubuk->hide();
  d->addWidget(cubuk);
  durum = new QLabel(this);
  durum->setWordWrap(true);
  d->addWidget(durum);

  auto* dugmeler = new QHBoxLayout;
  dugmeler->addStretch(1);
  baslat = new tessarwind_tema::bilesenler::BirincilDugme(D("birlestir.baslat"), this);
  baslat->setDefault(true);
  iptal = new QPushButton(D("is.iptal"), this);
  iptal->hide();
  kapat_dugmesi = new QPushButton(D("dugme.kapat"), this);
  for (auto* b : {baslat, iptal, kapat_dugmesi}) dugmeler->addWidget(b);
  d->addLayout(dugmeler);

  // The reader gives -1.0 while no job exists and the writer skips negatives, so the bar keeps its
  // last value then.
  _yoklama = new ilerleme_yoklamasi::IlerlemeYoklamasi(
      200, [this] { return isi ? isi->yuzde() : -1.0; },
      [this](double yuzde) {
        // The cast truncates, so 42.9 shows as 42.
        if (yuzde >= 0) cubuk->setValue(static_cast<int>(yuzde));
      },
      this);

  connect(ekle, &QPushButton::clicked, this, &BirlestirPenceresi::_ekle);
  connect(kaldir, &QPushButton::clicked, this, &BirlestirPenceresi::_kaldir);
  connect(yukari, &QPushButton::clicked, this, [this] { _tasi(-1); });
  connect(asagi, &QPushButton::clicked, this, [this] { _tasi(+1); });
  connect(baslat, &QPushButton::clicked, this, &BirlestirPenceresi::_birlestir);
  connect(iptal, &QPushButton::clicked, this, &BirlestirPenceresi::_iptal);
  connect(kapat_dugmesi, &QPushButton::clicked, this, &BirlestirPenceresi::reject);
}

BirlestirPenceresi::~BirlestirPenceresi() {
  // Destroyed without closing (its parent went first): the job stops and goes by itself.
  if (isi && calisiyor_) isi->iptal_et();
}

QStringList BirlestirPenceresi::yollar() const {
  QStringList o;
  // Takes the stored path from UserRole, not the shown text, which is gorunen_yol's rendering of
  // it.
  for (int i = 0; i < liste->count(); ++i) o << liste->item(i)->data(Qt::UserRole).toString();
  return o;
}

void BirlestirPenceresi::_ekle() {
  const QStringList secilen =
      QFileDialog::getOpenFileNames(this, D("birlestir.ekle_baslik"), QString(), D("ac.filtre"));
  for (const auto& y : secilen) listeye_ekle(liste, y);
}

void BirlestirPenceresi::_kaldir() {
  // takeItem detaches the item and hands it to the caller, so delete frees it. Each row is looked
  // up per item because every removal shifts the rows after it.
  for (auto* oge : liste->selectedItems()) delete liste->takeItem(liste->row(oge));
}

void BirlestirPenceresi::_tasi(int yon) {
  const int i = liste->currentRow();
  const int j = i + yon;
  // Out-of-range moves are ignored. With no current row i is -1. Row 0 moving up gives j = -1.
  // With 3 items, row 2 moving down gives j = 3.
  if (i < 0 || j < 0 || j >= liste->count()) return;
  // After takeItem the list is one shorter, so moving row 1 of 3 down inserts at 2, which appends
  // at the end.
  liste->insertItem(j, liste->takeItem(i));
  liste->setCurrentRow(j);
}

void BirlestirPenceresi::_birlestir() {
  // A start while a job runs is ignored.
  if (calisiyor_) return;
  const QStringList y = yollar();
  // Fewer than two inputs: a warning, and no job.
  if (y.size() < 2) {
    QMessageBox::warning(this, D("disari.hata_baslik"), D("birlestir.az"));
    return;
  }
  // The suggested target lies in the first input's folder.
  const QString oneri = QFileInfo(y.front()).dir().filePath(D("birlestir.varsayilan_ad"));
  QPointer<BirlestirPenceresi> ben(this);
  // Read after the save dialog, and kept for the job: the document open at that moment is the
  // one to protect.
  std::vector<std::string> korunan;
  disari_hedefi::Istek istek;
  istek.oneri = oneri;
  // korunan is captured by reference; sec() runs this callback while this frame is still alive.
  istek.korunanlar = [this, &korunan] {
    korunan = korunanlar_ ? korunanlar_() : std::vector<std::string>{};
    return korunan;
  };
  // The dialogs run nested loops in which this window may have been closed or destroyed.
  istek.surebilir = [ben] { return ben && ben->isVisible() && !ben->calisiyor_; };
  istek.reddedildi = [this](const QString& metin) {
    durum->clear();
    QMessageBox::warning(this, D("disari.hata_baslik"), metin);
  };
  const QString hedef = disari_hedefi::sec(this, istek);
  // An empty target starts nothing.
  if (hedef.isEmpty()) return;

  std::vector<std::string> girdiler;
  for (const auto& p : y) girdiler.push_back(p.toStdString());
  // The format and header choice are read here on the interface thread; the job thread only runs
  // islev.
  auto islev = disari::birlestirme_isi(girdiler, hedef.toStdString(), bicim->bicim(), baslik->isChecked(), korunan);
  isi = std::make_unique<is::Is<disari::Sonuc>>(
      "birlestirme", [islev](const is::Ilerleme& ilerleme, const is::Iptal& iptal_) { return islev(ilerleme, iptal_); },
      this, [this](is_sonucu::Sonuc<disari::Sonuc> s) { _bitti(std::move(s)); });
  // The controls lock and the poll starts before the thread is started.
  _calisiyor(true);
  durum->setText(D("is.birlestir"));
  isi->baslat();
}

void BirlestirPenceresi::_calisiyor(bool evet) {
  calisiyor_ = evet;
  for (QWidget* w : std::initializer_list<QWidget*>{baslat, ekle, kaldir, yukari, asagi, kapat_dugmesi, liste})
    w->setEnabled(!evet);
  iptal->setVisible(evet);
  cubuk->setVisible(evet);
  // The bar is reset both ways, so the next run starts empty.
  cubuk->setValue(0);
  if (evet)
    _yoklama->baslat();
  else
    _yoklama->durdur();
}

void BirlestirPenceresi::_iptal() {
  if (isi) isi->iptal_et();
}

void BirlestirPenceresi::_bitti(is_sonucu::Sonuc<disari::Sonuc> s) {
  // The job has reported: its thread is ending and goes by itself.
  isi.reset();
  if (const auto* h = std::get_if<is_sonucu::Hata>(&s)) {
    _hata(*h);
    return;
  }
  _calisiyor(false);
  const auto& sonuc = std::get<disari::Sonuc>(s);
  // With no output file the name stays empty.
  const std::string ad = sonuc.dosyalar.empty() ? std::string() : dosya_adi(sonuc.dosyalar.front());
  QStringList yazi{metinler::sayili_metin("birlestir.tamam", sonuc.kayit, {{"ad", ad}})};
  // Warnings from the completion follow the count line, separated by blank lines.
  yazi << disari_hedefi::tamamlanma(sonuc).uyarilar;
  durum->setText(yazi.join(QStringLiteral("\n\n")));
  gunluk::get().info("birlestirme tamam girdi=%d", liste->count());
}

void BirlestirPenceresi::_hata(const is_sonucu::Hata& hata) {
  _calisiyor(false);
  // A cancel shows only a status line, not a message box.
  if (hata.iptal()) {
    durum->setText(D("is.iptal_edildi"));
    return;
  }
  durum->clear();
  QMessageBox::warning(this, D("disari.hata_baslik"), metinler::hata_metni(metinler::HataAlani::disari, hata));
}

void BirlestirPenceresi::reject() {
  if (isi && calisiyor_) {
    isi->iptal_et();
    // Seconds become milliseconds: the default 10 gives a 10000 ms wait.
    isi->bekle(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(bekleme_suresi)));
    // An outcome already on its way is taken now; a job that still runs reports to nobody.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // If the drain above delivered the outcome, _bitti has already reset isi and left the running
    // state, so this line and the next change nothing.
    isi.reset();
    _calisiyor(false);
  }
  QDialog::reject();
}

}  // namespace orvantis::birlestir_penceresi
