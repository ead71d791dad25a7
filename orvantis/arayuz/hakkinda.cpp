/*
 * Builds the about dialog from top to bottom in the single layout from `cerceve::kur`. The order
 * is: icon beside name and slogan, the version and year lines, the mail link, the privacy and
 * licence links for the active language, a muted sentence, then a row holding the log button and
 * close. Texts from language files go into plain-text labels. Only the two link labels use rich
 * text, built by `baglanti` with escaping.
 */
#include "orvantis/arayuz/hakkinda.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <string_view>

#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/simge.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/diller.h"
#include "orvantis/urun.h"

namespace orvantis::hakkinda {

using metinler::D;

namespace {

// A string_view need not end in a null, so the size is passed explicitly.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QLabel* duz_etiket(const QString& metin, QWidget* ebeveyn) {
  auto* e = new QLabel(metin, ebeveyn);
  // PlainText keeps a "<" in a language text from being taken as markup, which Qt's automatic
  // detection could do.
  e->setTextFormat(Qt::PlainText);
  return e;
}

// A link for a rich-text label; address and text are escaped, so a "&" or "<" in a language
// file or an address shows as written and cannot add markup.
QString baglanti(const QString& adres, const QString& metin) {
  return QStringLiteral("<a href=\"") + adres.toHtmlEscaped() + QStringLiteral("\">") + metin.toHtmlEscaped() +
         QStringLiteral("</a>");
}

}  // namespace

HakkindaPenceresi::HakkindaPenceresi(QWidget* ebeveyn, std::function<void()> log_klasoru_ac) : QDialog(ebeveyn) {
  const QString urun_adi = q(urun::URUN_ADI);
  auto* duzen = cerceve::kur(this, D("hakkinda.baslik", {{"ad", urun::URUN_ADI}}), QStringLiteral("gizlilik"),
                             {.en_az_genislik = 440, .aralik = 8});

  auto* ust = new QHBoxLayout;
  ust->setSpacing(16);
  auto* logo = new QLabel(this);
  logo->setPixmap(simge::urun_pixmap(this, 48));
  ust->addWidget(logo, 0, Qt::AlignTop);
  auto* adlar = new QVBoxLayout;
  adlar->setSpacing(4);
  auto* ad = duz_etiket(urun_adi, this);
  // The heading font comes from the theme's components, based on the label's own font.
  ad->setFont(tessarwind_tema::bilesenler::baslik_yazisi(ad));
  adlar->addWidget(ad);
  adlar->addWidget(duz_etiket(D("uygulama.slogan"), this));
  ust->addLayout(adlar, 1);
  duzen->addLayout(ust);
  duzen->addSpacing(8);

  surum = duz_etiket(D("hakkinda.surum", {{"surum", SURUM}}), this);
  duzen->addWidget(surum);
  // The year is read from the current date when the dialog is built.
  duzen->addWidget(duz_etiket(D("hakkinda.telif", {{"yil", QDate::currentDate().year()}}), this));

  const QString eposta = q(urun::DESTEK_EPOSTA);
  auto* posta = new QLabel(baglanti(QStringLiteral("mailto:") + eposta, eposta), this);
  posta->setTextFormat(Qt::RichText);
  posta->setOpenExternalLinks(true);
  // Screen readers get a full sentence naming the address rather than the bare link text.
  posta->setAccessibleName(D("hakkinda.destek_erisim", {{"eposta", urun::DESTEK_EPOSTA}}));
  duzen->addWidget(posta);

  // The active language may be absent; it is passed on as given to both address functions.
  const std::optional<std::string> dil = diller::aktif_dil();
  baglantilar = new QLabel(baglanti(QString::fromStdString(urun::gizlilik_url(dil)), D("hakkinda.gizlilik")) +
                               QStringLiteral(" &nbsp;·&nbsp; ") +
                               baglanti(QString::fromStdString(urun::lisanslar_url(dil)), D("hakkinda.lisanslar")),
                           this);
  baglantilar->setTextFormat(Qt::RichText);
  baglantilar->setOpenExternalLinks(true);
  duzen->addWidget(baglantilar);
  duzen->addSpacing(8);

  auto* cumle = duz_etiket(D("hakkinda.gizlilik_cumle"), this);
  cumle->setWordWrap(true);
  // The PlaceholderText role gives the sentence the palette's muted colour.
  cumle->setForegroundRole(QPalette::PlaceholderText);
  duzen->addWidget(cumle);
  duzen->addSpacing(8);

  auto* log = new QPushButton(D("hakkinda.log_ac"), this);
  // The callback is moved into the lambda and called only if it is not empty.
  connect(log, &QPushButton::clicked, this, [log_klasoru_ac = std::move(log_klasoru_ac)] {
    if (log_klasoru_ac) log_klasoru_ac();
  });
  auto* kapat = cerceve::kapat_satiri(this, duzen, log);

  // Keyboard focus starts on the close button rather than the log button.
  kapat->setFocus();
}

}  // namespace orvantis::hakkinda
