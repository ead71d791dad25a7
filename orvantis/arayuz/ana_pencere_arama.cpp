// The main window's search, go-to-row and copy. They need an open document but not a complete
// index, and stay available while a document job runs. The search bar keeps the search's state
// and the table's search (tablo_aramasi) runs it; the window routes the keys to the bar.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

namespace orvantis::ana_pencere {

using metinler::D;

namespace {

// One clipboard field: quoted when it holds a tab, a double quote, a CR or an LF.
QString alan(const QString& metin) {
  if (!metin.contains(QLatin1Char('\t')) && !metin.contains(QLatin1Char('"')) && !metin.contains(QLatin1Char('\r')) &&
      !metin.contains(QLatin1Char('\n')))
    return metin;
  QString q = metin;
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

void AnaPencere::bul() {
  if (belge_) arama->ac();
}

void AnaPencere::_sarma_mesajini_kaldir() {
  const QString m = statusBar()->currentMessage();
  if (m == D("arama.sarma_ileri") || m == D("arama.sarma_geri")) statusBar()->clearMessage();
}

void AnaPencere::ara(bool ileri) {
  if (belge_) arama->ara(ileri);
}

void AnaPencere::satira_git() {
  if (!belge_) return;
  _sarma_mesajini_kaldir();
  const std::uint64_t no = belge_->no();
  const std::int64_t ilk = belge_->ilk_veri();
  const std::int64_t toplam = std::max<std::int64_t>(1, belge_->dizin()->bilinen() - ilk);
  // The input holds an int.
  const int en = static_cast<int>(std::min<std::int64_t>(toplam, INT_MAX));
  const QModelIndex idx = tablo->gecerli();
  const int varsayilan = idx.isValid() ? static_cast<int>(std::clamp<std::int64_t>(dosya_satiri(idx.row()), 1, en)) : 1;
  const int sutun = idx.isValid() ? idx.column() : 0;
  // The toolkit's integer input, built here so that F1 can open the help over it.
  auto* giris = new QInputDialog(this);
  cerceve::basligi_kur(giris, D("git.baslik"), QStringLiteral("gezinme"));
  giris->setLabelText(D("git.etiket", {{"en", _sayi(toplam).toStdString()}}));
  giris->setInputMode(QInputDialog::IntInput);
  giris->setIntRange(1, en);
  giris->setIntStep(1);
  giris->setIntValue(varsayilan);
  const bool tamam = modal::ac(giris) == QDialog::Accepted;
  const int n = giris->intValue();
  // The document may have been replaced or closed in the dialog's loop.
  if (!tamam || !belge_ || belge_->no() != no || !model_) return;
  std::int64_t satir = n - 1;
  if (model_->gorunum_var()) {
    const auto konum = belge_->gorunum_konumu(ilk + n - 1);
    if (!konum) {
      statusBar()->showMessage(D("git.gorunumde_yok", {{"n", _sayi(n).toStdString()}}));
      return;
    }
    satir = *konum;
  } else {
    // Rows indexed since the table last grew exist in the table first.
    model_->dizini_izle();
  }
  if (satir >= model_->rowCount()) return;
  tablo->gecerli_kur(static_cast<int>(satir), sutun, tablo_gorunumu::TabloGorunumu::Konum::Ortala);
}

void AnaPencere::kopyala() {
  if (!model_) return;
  const QItemSelection secim = tablo->secim_modeli()->selection();
  // Counted in 64 bits on the ranges before any cell is listed: 20 million rows by 200
  // columns must be refused, not wrap into a small number.
  std::int64_t boyut = 0;
  for (const QItemSelectionRange& r : secim) boyut += static_cast<std::int64_t>(r.width()) * r.height();
  if (boyut > AZAMI_KOPYA_HUCRE) {
    _sorun_baslikli(D("kopya.baslik"), D("kopya.cok", {{"en", _sayi(AZAMI_KOPYA_HUCRE).toStdString()}}));
    return;
  }
  std::set<std::pair<int, int>> hucreler;
  for (const QItemSelectionRange& r : secim)
    for (int s = r.top(); s <= r.bottom(); ++s)
      for (int c = r.left(); c <= r.right(); ++c) hucreler.emplace(s, c);
  if (hucreler.empty()) {
    const QModelIndex idx = tablo->gecerli();
    if (idx.isValid()) hucreler.emplace(idx.row(), idx.column());
  }
  if (hucreler.empty()) return;
  std::set<int> satirlar, sutunlar;
  for (const auto& [s, c] : hucreler) {
    satirlar.insert(s);
    sutunlar.insert(c);
  }
  QString metin;
  try {
    // Rows the table keeps were read earlier: the copy stands only while the file is the one
    // indexed, before and after the cells are gathered.
    belge_->dizin()->degismedi();
    for (int s : satirlar) {
      QStringList alanlar;
      for (int c : sutunlar) alanlar << (hucreler.count({s, c}) ? alan(model_->hucre(s, c)) : QString());
      const QString satir = alanlar.join(QLatin1Char('\t'));
      metin += (satir.isEmpty() ? QStringLiteral("\"\"") : satir) + QStringLiteral("\r\n");
    }
    belge_->dizin()->degismedi();
  } catch (const dizin::KaynakDegisti&) {
    _sorun_baslikli(D("kopya.baslik"), D("dizin.hata.kaynak_degisti"));
    return;
  }
  QGuiApplication::clipboard()->setText(metin);
  statusBar()->showMessage(
      metinler::sayili_metin("durum.kopyalandi", static_cast<std::int64_t>(hucreler.size())));
}

}  // namespace orvantis::ana_pencere
