/*
 * Keeps one running instance of the program per user and passes later starts' requests to it. A
 * lock (one byte of named shared memory on Windows, a platform lock file in the runtime folder
 * elsewhere) tells whether an instance already runs. A later start builds one JSON line of a
 * command and file paths with `mesaj` and sends it with `ilet` to a local socket named from a hash
 * of the lowercased user name. The running instance listens through `sunucu_kur`: each connection
 * is read by `baglanti`, checked by `coz` and handed to the callback later on the event loop.
 */
#include "orvantis/tek_ornek.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSharedMemory>
#include <QTimer>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/urun.h"

namespace orvantis::tek_ornek {

namespace fs = std::filesystem;

namespace {

// Options of the toolkit that take the next argument as their value.
constexpr std::array<std::string_view, 14> DEGERLI_SECENEKLER = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin",      "-qmljsdebugger",
    "-style",    "-stylesheet",         "-session",       "-display",     "-name",
    "-title",    "-qwindowgeometry",    "-qwindowicon",   "-qwindowtitle"};

// ASCII white space only, the C locale's isspace set, so the result does not depend on the locale.
bool bosluk(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view kirp(std::string_view s) {
  while (!s.empty() && bosluk(s.front())) s.remove_prefix(1);
  while (!s.empty() && bosluk(s.back())) s.remove_suffix(1);
  return s;
}

// One connection of the server: reads without blocking until the line feed or the peer's
// end, then hands the message on once.
void baglanti(QLocalSocket* soket, const std::function<void(const Mesaj&)>& geri_cagri) {
  // A peer run by another user is dropped before any byte of it is read.
  if (!platform::ayni_kullanici(static_cast<std::intptr_t>(soket->socketDescriptor()))) {
    soket->abort();
    soket->deleteLater();
    return;
  }
  // The buffer and flag are shared because the lambdas outlive this call. The flag makes `bitir`
  // act once, whichever of timeout, line feed or disconnect comes first.
  auto tampon = std::make_shared<QByteArray>();
  auto bitti = std::make_shared<bool>(false);
  // Parented to the socket, so it dies with it; its timeout ends the connection with no message.
  auto sure = new QTimer(soket);
  sure->setSingleShot(true);
  // Turns null once the socket is deleted, which makes later `bitir` calls do nothing.
  QPointer<QLocalSocket> guvenli(soket);
  auto bitir = [guvenli, tampon, bitti, geri_cagri](bool gecerli) {
    if (*bitti || !guvenli) return;
    *bitti = true;
    std::optional<Mesaj> m;
    if (gecerli) {
      const auto satir = tampon->indexOf('\n');
      // Only the bytes up to and including the first line feed count. For "{...}\nxyz" that is
      // "{...}\n", whose line feed `kirp` then removes; without a line feed (peer closed) the
      // whole buffer is used.
      const QByteArray ham = satir >= 0 ? tampon->left(satir + 1) : *tampon;
      m = coz(kirp(std::string_view(ham.constData(), static_cast<std::size_t>(ham.size()))));
    }
    // Closed once the socket's own signal has returned: closing inside it makes the socket
    // read a closed device.
    QMetaObject::invokeMethod(
        guvenli.data(),
        [guvenli] {
          if (!guvenli) return;
          guvenli->abort();
          guvenli->deleteLater();
        },
        Qt::QueuedConnection);
    // The message is handled after the socket's signal too: its handler may show a dialog whose
    // event loop deletes the socket while its signal is still being delivered.
    if (m)
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [geri_cagri, m = *m] { geri_cagri(m); }, Qt::QueuedConnection);
  };
  QObject::connect(sure, &QTimer::timeout, soket, [bitir] { bitir(false); });
  QObject::connect(soket, &QLocalSocket::readyRead, soket, [soket, tampon, bitir] {
    tampon->append(soket->read(soket->bytesAvailable()));
    // Once the buffer holds more than AZAMI_BAYT + 1 bytes and no line feed falls within its first
    // AZAMI_BAYT + 2, no line could pass `coz`, so reading stops without a message instead of
    // letting the buffer grow.
    if (tampon->size() > static_cast<qsizetype>(AZAMI_BAYT) + 1 && !tampon->left(AZAMI_BAYT + 2).contains('\n'))
      bitir(false);
    else if (tampon->contains('\n'))
      bitir(true);
  });
  // On disconnect the bytes received so far count as the message even without a line feed.
  QObject::connect(soket, &QLocalSocket::disconnected, soket, [soket, tampon, bitir] {
    // What arrived before the close; the closed socket itself is not read again.
    if (soket->bytesAvailable() > 0) tampon->append(soket->read(soket->bytesAvailable()));
    bitir(true);
  });
  sure->start(OKUMA_SURESI_MS);
  // Bytes may have arrived before the handlers were connected; without this they would wait for a
  // further readyRead that may never come.
  if (soket->bytesAvailable() > 0) emit soket->readyRead();
}

}  // namespace

std::string kilit_adi() { return "Tessarwind." + std::string(urun::URUN_ADI) + ".tekornek"; }

// Lowercased with ICU's root locale (no Turkish rule), hashed with SHA-256, and the first 16 hex
// digits (8 bytes) kept. Throws ENOENT when the platform gives no user name.
std::string kanal_adi() {
  auto ad = platform::kullanici_adi();
  if (!ad) throw std::system_error(ENOENT, std::generic_category(), "kullanici adi yok");
  std::string kucuk;
  icu::UnicodeString::fromUTF8(*ad).toLower(icu::Locale::getRoot()).toUTF8String(kucuk);
  const QByteArray ozet = QCryptographicHash::hash(QByteArray::fromStdString(kucuk), QCryptographicHash::Sha256);
  return "Tessarwind." + std::string(urun::URUN_ADI) + "." + ozet.toHex().left(16).toStdString();
}

// On Windows the bare name serves as the pipe name; elsewhere it is a path inside the runtime
// folder.
std::string kanal_yolu() {
#ifdef _WIN32
  return kanal_adi();
#else
  const std::string ad = kanal_adi();
  auto u8 = (platform::calisma_klasoru() / ad).u8string();
  return std::string(u8.begin(), u8.end());
#endif
}

// Gives {"komut": "<k>", "dosyalar": ["a", "b"]} followed by a line feed, the line `baglanti`
// waits for. A command missing from KOMUTLAR throws std::invalid_argument.
std::string mesaj(std::string_view komut, const std::vector<std::string>& dosyalar) {
  if (std::find(KOMUTLAR.begin(), KOMUTLAR.end(), komut) == KOMUTLAR.end())
    throw std::invalid_argument("bilinmeyen komut");
  std::string o = "{\"komut\": ";
  metin_bicimi::json_dizgisi_ekle(o, komut);
  o += ", \"dosyalar\": [";
  for (std::size_t i = 0; i < dosyalar.size(); ++i) {
    if (i) o += ", ";
    metin_bicimi::json_dizgisi_ekle(o, dosyalar[i]);
  }
  o += "]}\n";
  return o;
}

// Rejects empty or oversized text, invalid UTF-8, a byte-order mark, anything but an object, a
// missing, non-string or unknown command, and `dosyalar` that is not an array of strings. A
// missing `dosyalar` gives an empty list; other keys are ignored. Parsing without exceptions marks
// bad JSON as discarded.
std::optional<Mesaj> coz(std::string_view ham) {
  if (ham.empty() || ham.size() > AZAMI_BAYT) return std::nullopt;
  // The JSON reader would skip a byte-order mark; the format allows none.
  if (!diller::utf8_gecerli(ham) || ham.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(ham, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto k = j.find("komut");
  if (k == j.end() || !k->is_string()) return std::nullopt;
  const auto& komut = k->get_ref<const std::string&>();
  if (std::find(KOMUTLAR.begin(), KOMUTLAR.end(), komut) == KOMUTLAR.end()) return std::nullopt;
  Mesaj m{komut, {}};
  if (auto d = j.find("dosyalar"); d != j.end()) {
    if (!d->is_array()) return std::nullopt;
    for (const auto& e : *d) {
      if (!e.is_string()) return std::nullopt;
      m.dosyalar.push_back(e.get<std::string>());
    }
  }
  return m;
}

// Skips argv[0], every argument that is empty or starts with '-', and the value after a toolkit
// option. For {"prog", "-style", "fusion", "a.csv"} the result is {"a.csv"}.
std::vector<std::string> argv_dosyalari(const std::vector<std::string>& argv) {
  std::vector<std::string> sonuc;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (std::find(DEGERLI_SECENEKLER.begin(), DEGERLI_SECENEKLER.end(), a) != DEGERLI_SECENEKLER.end()) {
      ++i;
      continue;
    }
    if (a.empty() || a[0] == '-') continue;
    sonuc.push_back(a);
  }
  return sonuc;
}

// Relative paths are resolved against the current folder, falling back to the path as given when
// that fails, then normalized lexically without following links: "x/../a.csv" in /home gives
// "/home/a.csv".
std::vector<std::string> mutlak_yollar(const std::vector<std::string>& yollar) {
  std::vector<std::string> sonuc;
  for (const auto& y : yollar) {
    std::error_code e;
    const fs::path p(std::u8string(y.begin(), y.end()));
    fs::path m = fs::absolute(p, e);
    if (e) m = p;
    auto u8 = m.lexically_normal().u8string();
    sonuc.emplace_back(u8.begin(), u8.end());
  }
  return sonuc;
}

// True only when every byte was written. Each wait blocks up to bekle_ms, so a slow peer may
// stretch the total past it.
bool ilet(const std::string& veri, int bekle_ms) {
  QLocalSocket soket;
  soket.connectToServer(QString::fromStdString(kanal_yolu()));
  if (!soket.waitForConnected(bekle_ms)) return false;
  // A socket of another user at our name never gets the paths.
  if (!platform::ayni_kullanici(static_cast<std::intptr_t>(soket.socketDescriptor()))) {
    soket.abort();
    return false;
  }
  soket.write(veri.data(), static_cast<qint64>(veri.size()));
  while (soket.bytesToWrite() > 0)
    if (!soket.waitForBytesWritten(bekle_ms)) break;
  const bool teslim = soket.bytesToWrite() == 0;
  soket.disconnectFromServer();
  return teslim;
}

std::unique_ptr<QLocalServer> sunucu_kur(std::function<void(const Mesaj&)> geri_cagri) {
  auto sunucu = std::make_unique<QLocalServer>();
  // Only the current user may connect to the socket.
  sunucu->setSocketOptions(QLocalServer::UserAccessOption);
  // No user name ends start-up; only a missing runtime folder leaves the instance deaf.
  kanal_adi();
  QString yol;
  try {
    yol = QString::fromStdString(kanal_yolu());
  } catch (const std::system_error&) {
    gunluk::get().warning("tek ornek kanali acilamadi");
    return sunucu;
  }
  // Removes a stale socket left by an instance that ended without closing it, which would
  // otherwise make listen fail.
  QLocalServer::removeServer(yol);
  if (!sunucu->listen(yol)) gunluk::get().warning("tek ornek kanali acilamadi");
  QLocalServer* s = sunucu.get();
  // One signal may stand for several connections, so all pending ones are taken.
  QObject::connect(s, &QLocalServer::newConnection, s, [s, geri_cagri] {
    while (s->hasPendingConnections()) baglanti(s->nextPendingConnection(), geri_cagri);
  });
  return sunucu;
}

Kilit::Kilit() = default;
Kilit::~Kilit() = default;

// The lock lasts as long as `bolum_` or `kilit_` does; on any failure they are reset, so a later
// call starts afresh. With `kok`, the runtime folder is derived from it. AlreadyExists or a lock
// held elsewhere gives BASKASINDA; every other failure gives HATA.
Kilit::Durum Kilit::al(const std::optional<fs::path>& kok) {
#ifdef _WIN32
  (void)kok;
  bolum_ = std::make_unique<QSharedMemory>(QString::fromStdString(kilit_adi()));
  if (bolum_->create(1)) return Durum::ALINDI;
  const bool baskasinda = bolum_->error() == QSharedMemory::AlreadyExists;
  bolum_.reset();
  return baskasinda ? Durum::BASKASINDA : Durum::HATA;
#else
  fs::path klasor;
  try {
    klasor = kok ? platform::calisma_klasoru(*kok) : platform::calisma_klasoru();
  } catch (const std::system_error&) {
    return Durum::HATA;
  }
  kilit_ = std::make_unique<platform::OzelKilit>();
  switch (kilit_->al(klasor / kilit_adi())) {
    case platform::OzelKilit::Durum::ALINDI:
      return Durum::ALINDI;
    case platform::OzelKilit::Durum::BASKASINDA:
      kilit_.reset();
      return Durum::BASKASINDA;
    case platform::OzelKilit::Durum::HATA:
      break;
  }
  kilit_.reset();
  return Durum::HATA;
#endif
}

}  // namespace orvantis::tek_ornek
