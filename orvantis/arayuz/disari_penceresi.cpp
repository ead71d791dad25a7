/*
 * Builds the export, convert and split dialogs and the free functions their callers chain around
 * them. BicimSecici is shared by the export and split dialogs and turns its three combo boxes into
 * a disari::CsvBicimi when read. DisariPenceresi shows scope buttons and, except for a workbook, a
 * BicimSecici. BolPenceresi pairs each split mode with its own field and checks the rows-per-part
 * number on accept. hedef_sec, ustune_onayi and tamam_metni are the save dialog, the replace
 * question and the completion text that disari_hedefi runs in order.
 */
#include "orvantis/arayuz/disari_penceresi.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <system_error>

#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/cekirdek/turler.h"

namespace orvantis::disari_penceresi {

using metinler::D;
using metinler::menu_metni;
using metinler::sayi_metni;
using metinler::sayili_metin;

namespace {

// Compares the picker's values with the engine's list entry by entry and then by size, so
// reordering or adding an encoding on either side alone fails the build.
constexpr bool kodlamalar_ayni() {
  for (std::size_t i = 0; i < KODLAMA_ADLARI.size(); ++i)
    if (*KODLAMA_ADLARI[i].deger != disari::KODLAMALAR[i]) return false;
  return KODLAMA_ADLARI.size() == disari::KODLAMALAR.size();
}
static_assert(kodlamalar_ayni(), "the picker offers exactly the engine's encodings");

// Uses the view's explicit length, so no terminating zero is needed.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Only the file-name part of a path, for the user's messages.
QString dosya_adi(const std::string& yol) { return q(disari::yol_metni(disari::yol_yap(yol).filename())); }

// Excel's row limit less the header row: the most data rows a split part may hold.
constexpr int AZAMI_PARCA_SATIR = 1'048'575;

// The rows-per-part box: a number typed above the maximum stays as typed (the dialog refuses it
// when asked to start) instead of losing the keystroke or being put back when the box is left.
class ParcaKutusu : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

  // The typed number when it lies above the maximum.
  std::optional<qlonglong> asiri() const { return asan(cleanText()); }

 protected:
  // Without this, the keystroke that pushes a number past the maximum would be refused. With a
  // maximum of 1,048,575, typing "2000000" is Invalid to the base class, but asan returns 2000000,
  // so the text is kept as Intermediate.
  QValidator::State validate(QString& girdi, int& konum) const override {
    const QValidator::State durum = QSpinBox::validate(girdi, konum);
    return durum == QValidator::Invalid && asan(girdi) ? QValidator::Intermediate : durum;
  }
  // QSpinBox would fix up an intermediate text on focus out. Sending the event to the line edit
  // alone skips that fix-up.
  void focusOutEvent(QFocusEvent* e) override {
    if (!asiri()) {
      QSpinBox::focusOutEvent(e);
      return;
    }
    QCoreApplication::sendEvent(lineEdit(), e);  // the text stays as typed
  }
  // An ignored key travels up to the dialog, whose default button calls BolPenceresi::accept;
  // there the overflow is reported.
  void keyPressEvent(QKeyEvent* e) override {
    if (asiri() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      e->ignore();  // the dialog's default button decides
      return;
    }
    QSpinBox::keyPressEvent(e);
  }

 private:
  // The number `metin` holds (group separators aside) when it lies above the maximum.
  std::optional<qlonglong> asan(QString metin) const {
    // The box shows group separators, so "2.000.000" in a locale that groups with dots becomes
    // "2000000" before parsing.
    metin = metin.trimmed();
    metin.remove(locale().groupSeparator());
    bool tamam = false;
    const qlonglong n = metin.toLongLong(&tamam);
    // Text that is not a number, or a number within range, gives nullopt.
    return tamam && n > maximum() ? std::optional<qlonglong>(n) : std::nullopt;
  }
};

}  // namespace

BicimSecici::BicimSecici(const QString& ayrac_, QWidget* ebeveyn) : QWidget(ebeveyn) {
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setHorizontalSpacing(16);
  form->setVerticalSpacing(8);

  kodlama = new QComboBox(this);
  // Each item shows its translated text and stores the engine's encoding name as data.
  for (const auto& s : KODLAMA_ADLARI) kodlama->addItem(D(s.anahtar), q(*s.deger));

  ayrac = new QComboBox(this);
  for (const auto& s : AYRACLAR) ayrac->addItem(menu_metni(s.anahtar), q(*s.deger));
  // An exact match on the stored delimiter. A miss gives -1, which std::max turns into the first
  // entry, ";".
  ayrac->setCurrentIndex(std::max(0, ayrac->findData(ayrac_, Qt::UserRole, Qt::MatchExactly)));

  satir_sonu = new QComboBox(this);
  for (const auto& s : SATIR_SONLARI)
    satir_sonu->addItem(D(s.anahtar), s.deger ? QVariant(q(*s.deger)) : QVariant());

  const std::pair<std::string_view, QComboBox*> satirlar[] = {
      {"disari.kodlama", kodlama}, {"disari.ayrac", ayrac}, {"disari.satir_sonu", satir_sonu}};
  // Making the box each label's buddy lets the label's "&" shortcut move the focus to that box.
  for (const auto& [anahtar, kutu] : satirlar) {
    auto* etiket = new QLabel(D(anahtar), this);
    etiket->setBuddy(kutu);
    form->addRow(etiket, kutu);
  }
}

disari::CsvBicimi BicimSecici::bicim() const {
  const QVariant son = satir_sonu->currentData();
  return disari::CsvBicimi{kodlama->currentData().toString().toStdString(),
                           ayrac->currentData().toString().toStdString(),
                           son.isValid() ? std::optional(son.toString().toStdString()) : std::nullopt};
}

DisariPenceresi::DisariPenceresi(Tur tur_, const std::optional<QString>& gorunum_satir, const QString& dosya_satir,
                                 const QString& ayrac, QWidget* ebeveyn)
    : QDialog(ebeveyn), tur(tur_) {
  const bool donustur = tur == Tur::donustur;
  const bool excel = tur == Tur::excel;
  // The title key is built from the kind, e.g. "disari.baslik.excel".
  auto* d = cerceve::kur(this, D("disari.baslik." + std::string(tur_metni(tur))), QStringLiteral("disari_aktarma"));

  kapsam_grubu = new QButtonGroup(this);
  // With no view, or an empty count, the view button reads "0".
  const QString n = gorunum_satir && !gorunum_satir->isEmpty() ? *gorunum_satir : QStringLiteral("0");
  // The counts come formatted; only one of them takes the singular.
  const auto kapsam_metni = [](std::string_view anahtar, const QString& sayi) {
    // The counts arrive as formatted text, so the singular is chosen by comparing with
    // sayi_metni(1). "1" takes form 1, while "1.234" or "0" takes form 2.
    return q(diller::D_sayili(anahtar, sayi == sayi_metni(1) ? 1 : 2, {{"n", sayi.toStdString()}}));
  };
  gorunum = new QRadioButton(kapsam_metni("disari.kapsam.gorunum", n), this);
  dosya = new QRadioButton(kapsam_metni("disari.kapsam.dosya", dosya_satir), this);
  kapsam_grubu->addButton(gorunum, 0);
  kapsam_grubu->addButton(dosya, 1);
  if (donustur) {
    // The conversion always takes the whole file: its scope buttons exist but never show.
    gorunum->hide();
    dosya->hide();
  } else {
    d->addWidget(new QLabel(D("disari.kapsam"), this));
    d->addWidget(gorunum);
    d->addWidget(dosya);
  }
  // Without a view its button stays disabled and the file is checked. The conversion also checks
  // the file, even though its buttons are hidden.
  gorunum->setEnabled(gorunum_satir.has_value());
  (gorunum_satir && !donustur ? gorunum : dosya)->setChecked(true);

  // A workbook has no CSV format, so `bicim` stays null.
  if (excel) {
    d->addWidget(cerceve::ipucu(D("disari.ipucu.excel")));
  } else {
    bicim = new BicimSecici(ayrac, this);
    d->addWidget(bicim);
    d->addWidget(cerceve::ipucu(D("disari.ipucu.ham")));
  }
  d->addStretch(1);
  cerceve::dugmeler(this, d, "disari.kaydet");
}

belge::Kapsam DisariPenceresi::kapsam() const {
  // The conversion answers DOSYA whatever its hidden buttons hold.
  if (tur == Tur::donustur) return belge::Kapsam::DOSYA;
  return gorunum->isChecked() ? belge::Kapsam::GORUNUM : belge::Kapsam::DOSYA;
}

QString hedef_sec(QWidget* ebeveyn, Tur tur, const QString& varsayilan) {
  const bool excel = tur == Tur::excel;
  const QString uzanti = excel ? QStringLiteral("xlsx") : QStringLiteral("csv");
  QFileDialog dlg(ebeveyn, D("disari.kaydet_baslik"), QString(),
                  D(excel ? "disari.suzgec.excel" : "disari.suzgec.csv"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // The caller asks about replacing, once the names that will be written are known.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setDefaultSuffix(uzanti);
  // The suggestion splits into the folder to open and the name to preselect.
  const QFileInfo oneri(varsayilan);
  dlg.setDirectory(oneri.absolutePath());
  dlg.selectFile(oneri.fileName());
  if (dlg.exec() != QDialog::Accepted) return {};
  // value(0) yields an empty text when nothing was selected, which the check below leaves
  // unchanged.
  QString secilen = dlg.selectedFiles().value(0);
  // A name that does not end in the chosen extension gets it, whatever dots it holds ("satis.2024").
  if (!secilen.isEmpty() && !secilen.endsWith(QLatin1Char('.') + uzanti, Qt::CaseInsensitive))
    secilen += QLatin1Char('.') + uzanti;
  return secilen;
}

bool ustune_onayi(QWidget* ebeveyn, const std::vector<std::string>& adlar) {
  std::vector<std::string> var;
  for (const auto& ad : adlar) {
    // symlink_status does not follow links, so a link counts as existing even when its target is
    // gone. A name whose status cannot be read is not counted.
    std::error_code e;
    if (std::filesystem::symlink_status(disari::yol_yap(ad), e).type() != std::filesystem::file_type::not_found && !e)
      var.push_back(ad);
  }
  if (var.empty()) return true;
  // Three parts of which two exist give count 2 and the first existing part's name. A single-name
  // list takes the one-file text instead.
  const QString soru = adlar.size() == 1
                           ? D("disari.ustune_tek", {{"ad", dosya_adi(var.front()).toStdString()}})
                           : sayili_metin("disari.ustune_parca", static_cast<std::int64_t>(var.size()),
                                          {{"ad", dosya_adi(var.front()).toStdString()}});
  // No is the default button, so pressing Enter does not replace anything.
  const auto cevap = QMessageBox::question(ebeveyn, D("disari.ustune_baslik"), soru,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return cevap == QMessageBox::Yes;
}

QString tamam_metni(const disari::Sonuc& sonuc) {
  // With no files the name placeholder is empty.
  const std::string ad = sonuc.dosyalar.empty() ? std::string() : dosya_adi(sonuc.dosyalar.front()).toStdString();
  const std::string n = sayi_metni(sonuc.kayit).toStdString();
  // Several files give the parts text, with the record count, the number of files and the first
  // file's name. Otherwise the text is chosen singular or plural by the record count.
  if (sonuc.dosyalar.size() > 1)
    return D(
        "disari.tamam_parcali",
        {{"n", n}, {"dosya", sayi_metni(static_cast<std::int64_t>(sonuc.dosyalar.size())).toStdString()}, {"ad", ad}});
  return sayili_metin("disari.tamam", sonuc.kayit, {{"ad", ad}});
}

BolPenceresi::BolPenceresi(const QStringList& sutun_adlari, int secili_sutun, const QString& ayrac,
                           const QString& klasor_, const QString& ad_, QWidget* ebeveyn)
    : QDialog(ebeveyn) {
  auto* d = cerceve::kur(this, D("bol.baslik"), QStringLiteral("bol_birlestir"));

  kip_grubu = new QButtonGroup(this);
  satir = new QRadioButton(D("bol.kip.satir"), this);
  sutun_kip = new QRadioButton(D("bol.kip.sutun"), this);
  parca = new ParcaKutusu(this);
  parca->setRange(1, AZAMI_PARCA_SATIR);
  // The box accepts 1 to AZAMI_PARCA_SATIR and starts at one million rows per part.
  parca->setValue(1'000'000);
  parca->setGroupSeparatorShown(true);
  sutun = new QComboBox(this);
  sutun->addItems(sutun_adlari);
  // The selected column is clamped to the list; an empty list gives max(0, -1), which is 0.
  sutun->setCurrentIndex(std::max(0, std::min(secili_sutun, static_cast<int>(sutun_adlari.size()) - 1)));

  // Each mode button shares a row with its own field, the field taking the spare width.
  for (auto [dugme, alan] : {std::pair<QRadioButton*, QWidget*>{satir, parca}, {sutun_kip, sutun}}) {
    auto* satir_ = new QHBoxLayout;
    satir_->addWidget(dugme);
    satir_->addWidget(alan, 1);
    kip_grubu->addButton(dugme);
    d->addLayout(satir_);
  }
  satir->setChecked(true);
  // The signal fires when a button is unchecked as well as checked; _guncelle reads both states,
  // so either call gives the right result.
  connect(kip_grubu, &QButtonGroup::buttonToggled, this, &BolPenceresi::_guncelle);

  auto* form = new QFormLayout;
  form->setHorizontalSpacing(16);
  klasor = new QLineEdit(metinler::gorunen_yol(klasor_), this);
  auto* sec = new QPushButton(D("bol.klasor_sec"), this);
  connect(sec, &QPushButton::clicked, this, &BolPenceresi::_klasor_sec);
  auto* klasor_satiri = new QHBoxLayout;
  klasor_satiri->addWidget(klasor, 1);
  klasor_satiri->addWidget(sec);
  auto* klasor_etiketi = new QLabel(D("bol.klasor"), this);
  klasor_etiketi->setBuddy(klasor);
  form->addRow(klasor_etiketi, klasor_satiri);
  ad = new QLineEdit(ad_, this);
  auto* ad_etiketi = new QLabel(D("bol.ad"), this);
  ad_etiketi->setBuddy(ad);
  form->addRow(ad_etiketi, ad);
  d->addLayout(form);

  bicim = new BicimSecici(ayrac, this);
  d->addWidget(bicim);
  d->addWidget(cerceve::ipucu(D("bol.ipucu")));
  d->addStretch(1);
  cerceve::dugmeler(this, d, "bol.baslat");
  // The default mode was checked before the connect, so the fields' first enabled state is set
  // here.
  _guncelle();
}

void BolPenceresi::accept() {
  if (satir->isChecked()) {
    // The cast holds because `parca` is built as a ParcaKutusu. The dialog stays open with the
    // focus on the box, and the number is left as typed.
    if (const auto n = static_cast<const ParcaKutusu*>(parca)->asiri()) {
      QMessageBox::warning(this, D("bol.baslik"),
                           D("bol.parca_siniri", {{"n", sayi_metni(*n).toStdString()},
                                                      {"azami", sayi_metni(AZAMI_PARCA_SATIR).toStdString()}}));
      parca->setFocus();
      return;
    }
  }
  QDialog::accept();
}

void BolPenceresi::_guncelle() {
  parca->setEnabled(satir->isChecked());
  sutun->setEnabled(sutun_kip->isChecked());
}

void BolPenceresi::_klasor_sec() {
  // A cancelled folder dialog returns an empty text, which leaves the field as it was.
  const QString secilen = QFileDialog::getExistingDirectory(this, D("bol.klasor"), klasor->text());
  if (!secilen.isEmpty()) klasor->setText(metinler::gorunen_yol(secilen));
}

BolSecimi BolPenceresi::secim() const {
  const bool satirla = satir->isChecked();
  const std::string ham = ad->text().toStdString();
  // Surrounding spaces are trimmed by turler::kirp, and a blank name falls back to "parca".
  QString temiz = QString::fromStdString(std::string(turler::kirp(ham)));
  if (temiz.isEmpty()) temiz = QStringLiteral("parca");
  // Exactly one of parca_satir and sutun is set, according to the checked mode.
  return BolSecimi{klasor->text(), temiz, bicim->bicim(),
                   satirla ? std::optional<std::int64_t>(parca->value()) : std::nullopt,
                   satirla ? std::nullopt : std::optional<int>(sutun->currentIndex())};
}

}  // namespace orvantis::disari_penceresi
