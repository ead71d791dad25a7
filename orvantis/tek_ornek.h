#pragma once
// One running instance per user. A second start takes no window: it hands its command line to
// the running instance as one message over a local pipe and ends.
//
// Lock: Windows, a 1-byte shared-memory segment in the log-on session; elsewhere flock on a file
// of the user's runtime folder (platform::calisma_klasoru), which the system frees on any exit.
// Only "held elsewhere" makes a second instance; any other failure lets this one run alone.
//
// Pipe: Windows, the named pipe "Tessarwind.Orvantis.<digest>" open to this user only;
// elsewhere a socket of that name inside the runtime folder, never a bare name in /tmp. Both
// ends check that the other runs as the same user.
//
// Message: one line of UTF-8 JSON {"komut": ..., "dosyalar": [...]} and a line feed, at most
// AZAMI_BAYT bytes after trimming. Paths travel only over the pipe and are never logged.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;
class QSharedMemory;

namespace orvantis::platform {
class OzelKilit;
}

namespace orvantis::tek_ornek {

inline constexpr std::array<std::string_view, 3> KOMUTLAR = {"one_getir", "ac", "kapat"};
inline constexpr std::size_t AZAMI_BAYT = 65536;
// How long the sender waits to connect, and again for each wait on its write queue.
inline constexpr int BEKLE_MS = 3000;
// How long the receiver gives one connection to deliver its whole line.
inline constexpr int OKUMA_SURESI_MS = 3000;

struct Mesaj {
  std::string komut;
  std::vector<std::string> dosyalar;
  bool operator==(const Mesaj&) const = default;
};

// "Tessarwind.Orvantis.tekornek".
std::string kilit_adi();

// "Tessarwind.Orvantis.<first 16 hex digits of SHA-256 of the lower-cased user name>".
// Throws std::system_error when no user name can be found.
std::string kanal_adi();
// Where the pipe lives: the name itself on Windows, the runtime folder joined with it
// elsewhere. Throws std::system_error when there is no user name or no runtime folder.
std::string kanal_yolu();

// The wire form of a message. Throws std::invalid_argument("bilinmeyen komut").
std::string mesaj(std::string_view komut, const std::vector<std::string>& dosyalar = {});
// The message in `ham`, or none when anything is broken or unexpected. Never throws.
std::optional<Mesaj> coz(std::string_view ham);

// The file arguments of a command line (program path first): every later argument that is
// not empty, does not begin with "-" and is not the value of a toolkit option ("-platform X").
std::vector<std::string> argv_dosyalari(const std::vector<std::string>& argv);
// The same paths made absolute against this process's working folder, so that the running
// instance, whose folder differs, opens the same files.
std::vector<std::string> mutlak_yollar(const std::vector<std::string>& yollar);

// Sends `veri` to the running instance; true when the write queue emptied (delivered).
bool ilet(const std::string& veri, int bekle_ms = BEKLE_MS);

// Starts the receiving server; `geri_cagri` gets each valid message, on the interface thread.
// Each connection is read without blocking until its line feed or its end, and dropped past
// AZAMI_BAYT + 1 bytes, after OKUMA_SURESI_MS, or when its peer is another user. A server that
// cannot listen logs WARNING "tek ornek kanali acilamadi" and is returned all the same.
std::unique_ptr<QLocalServer> sunucu_kur(std::function<void(const Mesaj&)> geri_cagri);

// The single-instance lock, held while the object lives.
class Kilit {
 public:
  enum class Durum { ALINDI, BASKASINDA, HATA };
  Kilit();
  ~Kilit();
  Kilit(const Kilit&) = delete;
  Kilit& operator=(const Kilit&) = delete;
  // Takes the lock in the runtime folder (`kok` replaces /tmp for the fallback folder; tests).
  Durum al(const std::optional<std::filesystem::path>& kok = std::nullopt);

 private:
#ifdef _WIN32
  std::unique_ptr<QSharedMemory> bolum_;
#else
  std::unique_ptr<platform::OzelKilit> kilit_;
#endif
};

}  // namespace orvantis::tek_ornek
