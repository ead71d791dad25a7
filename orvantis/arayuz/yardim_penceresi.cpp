/*
 * The help window and where its pages come from. The constructor fills the topic list from
 * KONULAR, connects row changes to _sec and then picks the starting row. _sec resolves the page
 * with konu_yolu in the active language, reads it whole, shows it as Markdown and shrinks its
 * headings. The base folder comes from klasor, where a folder set with klasor_ayarla wins over the
 * one beside the program.
 */
#include "orvantis/arayuz/yardim_penceresi.h"

#include <QHBoxLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <fstream>
#include <iterator>
#include <string>

#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tessarwind_tema/belirtecler.h"
#include "orvantis/diller.h"
#include "orvantis/platform/platform.h"
#include "orvantis/urun.h"

namespace orvantis::yardim_penceresi {

using metinler::D;

namespace fs = std::filesystem;

namespace {

// A folder set for tests. While it is set, klasor returns it as given, without resolving links.
std::optional<fs::path> secilen_klasor;

// Takes the length from the view, so the text need not end in a null character.
QString metin(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The whole file, or none when the operating system refuses to open or read it.
std::optional<std::string> oku(const fs::path& yol) {
  std::ifstream dosya(yol, std::ios::binary);
  if (!dosya) return std::nullopt;
  std::string icerik{std::istreambuf_iterator<char>(dosya), std::istreambuf_iterator<char>()};
  // Reaching the end of the file sets only eof and fail, so only bad marks a failed read.
  if (dosya.bad()) return std::nullopt;
  return icerik;
}

// Markdown headings come in the toolkit's own, much larger sizes; a window shows only the title
// and subtitle sizes besides the body, so level 1 becomes the title and the others the subtitle.
void basliklari_olcekle(QTextDocument* belge) {
  namespace b = tessarwind_tema::belirtecler;
  for (QTextBlock blok = belge->begin(); blok.isValid(); blok = blok.next()) {
    const int duzey = blok.blockFormat().headingLevel();
    if (duzey == 0) continue;
    for (auto it = blok.begin(); !it.atEnd(); ++it) {
      const QTextFragment parca = it.fragment();
      QTextCharFormat bicim = parca.charFormat();
      // The toolkit's heading size is dropped so that only the fixed point size below decides the
      // size.
      bicim.clearProperty(QTextFormat::FontSizeAdjustment);
      bicim.setFontPointSize(duzey == 1 ? b::PUNTO_BASLIK : b::PUNTO_ALT_BASLIK);
      bicim.setFontWeight(QFont::Bold);
      // Each fragment gets its own cursor that selects exactly its span and replaces its format
      // with the changed copy.
      QTextCursor imlec(belge);
      imlec.setPosition(parca.position());
      imlec.setPosition(parca.position() + parca.length(), QTextCursor::KeepAnchor);
      imlec.setCharFormat(bicim);
    }
  }
}

}  // namespace

fs::path klasor() {
  if (secilen_klasor) return *secilen_klasor;
  const fs::path yol = platform::program_klasoru() / "yardim";
  std::error_code e;
  // weakly_canonical resolves links as far as the path exists. If it reports an error, the path is
  // used unresolved.
  const fs::path gercek = fs::weakly_canonical(yol, e);
  return e ? yol : gercek;
}

void klasor_ayarla(const std::optional<fs::path>& yol) { secilen_klasor = yol; }

// For example, topic "sql" in language "de" gives KLASOR/de/sql.md if that file exists, else
// KLASOR/<YEDEK_DIL>/sql.md. An error from exists counts as a missing file.
fs::path konu_yolu(std::string_view konu, std::string_view dil) {
  const fs::path k = klasor();
  const std::string ad = std::string(konu) + ".md";
  fs::path yol = k / fs::path(std::string(dil)) / ad;
  std::error_code e;
  if (fs::exists(yol, e)) return yol;
  return k / diller::YEDEK_DIL / ad;
}

YardimPenceresi::YardimPenceresi(const QString& konu, QWidget* ebeveyn) : QDialog(ebeveyn) {
  cerceve::basligi_kur(this, D("yardim.baslik", {{"ad", urun::URUN_ADI}}), QString());
  resize(820, 580);
  auto* duzen = new QHBoxLayout(this);
  duzen->setContentsMargins(8, 8, 8, 8);
  duzen->setSpacing(8);

  liste = new QListWidget(this);
  liste->setFixedWidth(240);
  liste->setWordWrap(true);
  liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  liste->setSpacing(2);
  liste->setAccessibleName(D("yardim.konular"));
  for (const Konu& k : KONULAR) liste->addItem(D(k.baslik_anahtari));
  duzen->addWidget(liste);

  govde = new QTextBrowser(this);
  govde->setReadOnly(true);
  govde->setOpenExternalLinks(true);
  govde->document()->setDocumentMargin(16);
  govde->setAccessibleName(D("yardim.icerik"));
  duzen->addWidget(govde, 1);

  // The connection is made before setCurrentRow below, so the row chosen there loads its page
  // through _sec.
  connect(liste, &QListWidget::currentRowChanged, this, &YardimPenceresi::_sec);
  // Row 0 stays when no stem matches `konu` exactly.
  int satir = 0;
  for (std::size_t i = 0; i < KONULAR.size(); ++i)
    if (metin(KONULAR[i].kok) == konu) {
      satir = static_cast<int>(i);
      break;
    }
  liste->setCurrentRow(satir);
  liste->setFocus();
}

void YardimPenceresi::_sec(int satir) {
  // Drops -1, which the list reports when it has no current row, and any row outside KONULAR.
  if (satir < 0 || satir >= static_cast<int>(KONULAR.size())) return;
  const auto icerik = oku(konu_yolu(KONULAR[static_cast<std::size_t>(satir)].kok, diller::aktif_dil()));
  // A page that cannot be read shows as an empty page. The bytes are taken as UTF-8.
  govde->setMarkdown(icerik ? QString::fromUtf8(icerik->data(), static_cast<qsizetype>(icerik->size())) : QString());
  // Must come after setMarkdown, because setMarkdown rebuilds the document and would undo the
  // sizes.
  basliklari_olcekle(govde->document());
}

void yardim_ac(const QString& konu, QWidget* ebeveyn) { modal::ac(new YardimPenceresi(konu, ebeveyn)); }

}  // namespace orvantis::yardim_penceresi
