/*
 * Tests the single-instance machinery: a message encoded as one JSON line and decoded with strict
 * checks, the file arguments taken from argv, a per-user channel name, a local server that passes
 * decoded messages to a callback, and a lock that tells a first instance from a second. Tests that
 * touch the channel or the lock use the TekOrnek fixture, so each test gets its own runtime folder
 * or user name. The server makes progress only while the Qt event loop runs, so senders run on
 * other threads and the main thread waits through bekle. One QCoreApplication serves the whole
 * program through a global gtest environment.
 */
#include "orvantis/tek_ornek.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ortak/cocuk_surec.h"
#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "orvantis/platform/platform.h"

namespace {

using namespace orvantis;
using tek_ornek::Mesaj;

// Registered as a global gtest environment so one QCoreApplication lives from before the first
// test to after the last; the local server, sockets and timers need it.
class QtOrtami : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static because QCoreApplication keeps the argc reference and the argv pointers for its whole
    // lifetime; locals would dangle once SetUp returns.
    static int argc = 1;
    static char ad[] = "tek_ornek_test";
    static char* argv[] = {ad, nullptr};
    uygulama_ = new QCoreApplication(argc, argv);
  }
  void TearDown() override { delete uygulama_; }

 private:
  QCoreApplication* uygulama_ = nullptr;
};
[[maybe_unused]] auto* ortam = ::testing::AddGlobalTestEnvironment(new QtOrtami);

// Runs the event loop until `kosul` holds or `ms` passed.
template <class F>
bool bekle(F kosul, int ms) {
  QElapsedTimer t;
  t.start();
  while (!kosul() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Checked once more after the loop, so a condition that became true during the last
  // processEvents call still counts as met.
  return kosul();
}

// Every test has a runtime folder of its own. On Windows the pipe lives in the session's
// namespace under a name made from the user name: every test has a user name of its own.
class TekOrnek : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // A user name unique to this test, so the pipes and locks of different tests never share a
    // name.
    setenv("LOGNAME", klasor_.yol().filename().string().c_str(), 1);
#else
    ::chmod(klasor_.yol().c_str(), 0700);
    // The folder was made 0700 just before; the socket test shows that a folder open to others is
    // not used for the channel.
    setenv("XDG_RUNTIME_DIR", klasor_.yol().c_str(), 1);
#endif
  }
#ifdef _WIN32
  void TearDown() override { unsetenv("LOGNAME"); }
#endif
  test::GeciciKlasor klasor_;
};

TEST(TekOrnekMesaj, WireForms) {
  struct Durum {
    std::string komut;
    std::vector<std::string> dosyalar;
    std::string beklenen;
  };
  const std::vector<Durum> durumlar = {
      {"one_getir", {}, "{\"komut\": \"one_getir\", \"dosyalar\": []}\n"},
      {"kapat", {}, "{\"komut\": \"kapat\", \"dosyalar\": []}\n"},
      {"ac", {"C:\\Veri\\ş.csv", "b"}, "{\"komut\": \"ac\", \"dosyalar\": [\"C:\\\\Veri\\\\ş.csv\", \"b\"]}\n"},
      {"ac", {"a\"b\n\x01"}, "{\"komut\": \"ac\", \"dosyalar\": [\"a\\\"b\\n\\u0001\"]}\n"},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(tek_ornek::mesaj(d.komut, d.dosyalar), d.beklenen);
    // The wire form ends in a newline; the reader gets the line without it and must rebuild the
    // same message.
    EXPECT_EQ(tek_ornek::coz(d.beklenen.substr(0, d.beklenen.size() - 1)), (Mesaj{d.komut, d.dosyalar}));
  }
  // Worked count for an empty list: braces, the two quoted keys each with a colon and space, the
  // quoted command, a comma and space, the empty brackets and the newline give 39 bytes for
  // one_getir; kapat is four letters shorter, so 35.
  EXPECT_EQ(tek_ornek::mesaj("one_getir").size(), 39u);
  EXPECT_EQ(tek_ornek::mesaj("kapat").size(), 35u);
  // Commands are case-sensitive when writing too: an unknown spelling throws instead of producing
  // a line.
  EXPECT_THROW(tek_ornek::mesaj("AC"), std::invalid_argument);
}

TEST(TekOrnekMesaj, ReaderChecks) {
  struct Durum {
    std::string ham;
    std::optional<Mesaj> beklenen;
  };
  // The reader takes keys in any order, ignores unknown keys and treats a missing dosyalar as
  // empty; it refuses a missing or non-string command, a wrong case, a non-array or non-string
  // file list, anything after the object, a byte order mark, an unfinished UTF-8 sequence and an
  // unclosed object.
  const std::vector<Durum> durumlar = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"{\"komut\":\"ac\"}", Mesaj{"ac", {}}},
      {"{ \"dosyalar\" : [\"x\"], \"komut\" : \"ac\", \"ek\": 1 }", Mesaj{"ac", {"x"}}},
      {"{\"komut\": \"AC\"}", std::nullopt},
      {"{\"komut\": \"Ac\"}", std::nullopt},
      {"{\"komut\": 1}", std::nullopt},
      {"{\"komut\": null}", std::nullopt},
      {"{\"dosyalar\": []}", std::nullopt},
      {"{\"komut\": \"ac\", \"dosyalar\": \"x\"}", std::nullopt},
      {"{\"komut\": \"ac\", \"dosyalar\": [1]}", std::nullopt},
      {"[\"ac\"]", std::nullopt},
      {"{\"komut\": \"ac\"} x", std::nullopt},
      {"{\"komut\": \"ac\"}{}", std::nullopt},
      {"\xEF\xBB\xBF{\"komut\": \"ac\"}", std::nullopt},
      {"{\"komut\": \"ac\", \"dosyalar\": [\"\xC3\"]}", std::nullopt},
      {"{\"komut\": \"kapat\"", std::nullopt},
  };
  for (const auto& d : durumlar) EXPECT_EQ(tek_ornek::coz(d.ham), d.beklenen) << d.ham;
}

TEST(TekOrnekMesaj, SizeLimit) {
  // Builds a message of exactly toplam bytes: the prefix is 30 bytes and the suffix 3, so toplam
  // 65536 carries 65503 letters.
  auto doldur = [](std::size_t toplam) {
    const std::string bas = "{\"komut\": \"ac\", \"dosyalar\": [\"";
    const std::string son = "\"]}";
    return bas + std::string(toplam - bas.size() - son.size(), 'a') + son;
  };
  // 65536 bytes is the largest input accepted; one byte more is refused.
  EXPECT_TRUE(tek_ornek::coz(doldur(65536)));
  EXPECT_FALSE(tek_ornek::coz(doldur(65537)));
}

TEST(TekOrnekArgv, FileArguments) {
  struct Durum {
    std::vector<std::string> argv;
    std::vector<std::string> beklenen;
  };
  // Empty strings, a lone dash and options are dropped; -platform and -style also consume the next
  // argument as their value, while -reverse consumes none.
  const std::vector<Durum> durumlar = {
      {{"orvantis"}, {}},
      {{"orvantis", "", "-x", "--kapat"}, {}},
      {{"orvantis", "a.csv", "-", "b.csv"}, {"a.csv", "b.csv"}},
      {{"orvantis", "-platform", "offscreen", "a.csv"}, {"a.csv"}},
      {{"orvantis", "-style", "fusion", "-reverse", "b.csv"}, {"b.csv"}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(tek_ornek::argv_dosyalari(d.argv), d.beklenen);
}

TEST(TekOrnekArgv, RelativePathsBecomeAbsolute) {
  // The result is in the system's own form: Windows separates with a backslash.
#ifdef _WIN32
  const auto m = tek_ornek::mutlak_yollar({"x/./y.csv", "C:/a/b.csv"});
  EXPECT_EQ(m[1], "C:\\a\\b.csv");
#else
  const auto m = tek_ornek::mutlak_yollar({"x/./y.csv", "/a/b.csv"});
  EXPECT_EQ(m[1], "/a/b.csv");
#endif
  // The . segment is dropped and a relative path is joined to the current folder, while an
  // absolute path comes back unchanged.
  EXPECT_EQ(m[0], (std::filesystem::current_path() / "x" / "y.csv").string());
}

TEST(TekOrnekKanal, NameIsDigestOfLowerCasedUser) {
  // Windows reads the user's name wide: it is set through the wide call, or the narrow one
  // would carry it in the ANSI code page.
#ifdef _WIN32
  setenv("LOGNAME", L"Ay\u015Fe", 1);
  const auto a = tek_ornek::kanal_adi();
  setenv("LOGNAME", L"AY\u015EE", 1);
#else
  setenv("LOGNAME", "Ayşe", 1);
  const auto a = tek_ornek::kanal_adi();
  setenv("LOGNAME", "AYŞE", 1);
#endif
  // The name is lower-cased before hashing, so two spellings that differ only in case give the
  // same channel.
  EXPECT_EQ(tek_ornek::kanal_adi(), a);
  // The first 16 hex digits of SHA-256("ayşe"), from Python's hashlib.
  EXPECT_EQ(a, "Tessarwind.Orvantis.370749e90bceb4b5");
  EXPECT_EQ(a.rfind("Tessarwind.Orvantis.", 0), 0u);
  EXPECT_EQ(a.size(), std::string("Tessarwind.Orvantis.").size() + 16);
  // Only a digest of the user name appears in the channel name, never the name itself.
  EXPECT_EQ(a.find("yse"), std::string::npos);
  unsetenv("LOGNAME");
}

#ifdef _WIN32
// A named pipe: no folder, the name alone.
TEST_F(TekOrnek, PipeIsNamedInTheSession) { EXPECT_EQ(tek_ornek::kanal_yolu(), tek_ornek::kanal_adi()); }
#else
TEST_F(TekOrnek, SocketLivesInTheRuntimeFolder) {
  // The socket is placed directly in XDG_RUNTIME_DIR while that folder is 0700.
  EXPECT_EQ(std::filesystem::path(tek_ornek::kanal_yolu()).parent_path(), klasor_.yol());
  ::chmod(klasor_.yol().c_str(), 0755);  // open to others: not used
  EXPECT_NE(std::filesystem::path(tek_ornek::kanal_yolu()).parent_path(), klasor_.yol());
}
#endif

TEST_F(TekOrnek, DeliversAndReadsWithoutBlocking) {
  std::vector<Mesaj> alinan;
  auto sunucu = tek_ornek::sunucu_kur([&](const Mesaj& m) { alinan.push_back(m); });
  ASSERT_TRUE(sunucu->isListening());

  bool teslim = false;
  // ilet blocks until delivery, so it runs on another thread while this thread drives the event
  // loop the server needs.
  std::thread gonderen([&] { teslim = tek_ornek::ilet(tek_ornek::mesaj("ac", {"/ş/a.csv"})); });
  ASSERT_TRUE(bekle([&] { return !alinan.empty(); }, 5000));
  gonderen.join();
  EXPECT_TRUE(teslim);
  EXPECT_EQ(alinan[0], (Mesaj{"ac", {"/ş/a.csv"}}));
}

TEST_F(TekOrnek, MessageInThreeWritesArrives) {
  std::vector<Mesaj> alinan;
  auto sunucu = tek_ornek::sunucu_kur([&](const Mesaj& m) { alinan.push_back(m); });
  const std::string veri = tek_ornek::mesaj("ac", {"/a.csv"});
  const std::string yol = tek_ornek::kanal_yolu();
  std::thread gonderen([&] {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(yol));
    if (!s.waitForConnected(3000)) return;
    const std::size_t ucte = veri.size() / 3;
    // Sends the message in three pieces, with the last one taking the remainder, and pauses
    // between them so the server sees partial reads and must join them.
    for (std::size_t bas = 0, i = 0; i < 3; ++i, bas += ucte) {
      const std::size_t n = i == 2 ? veri.size() - bas : ucte;
      s.write(veri.data() + bas, static_cast<qint64>(n));
      s.waitForBytesWritten(3000);
      if (i < 2) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Keeps the socket open until the server closes it, so the client does not go away before the
    // server has read the whole message.
    s.waitForDisconnected(3000);
  });
  const bool geldi = bekle([&] { return !alinan.empty(); }, 5000);
  gonderen.join();
  ASSERT_TRUE(geldi);
  EXPECT_EQ(alinan[0], (Mesaj{"ac", {"/a.csv"}}));
}

TEST_F(TekOrnek, SilentClientIsDroppedWhileTheLoopRuns) {
  int alinan = 0;
  auto sunucu = tek_ornek::sunucu_kur([&](const Mesaj&) { ++alinan; });
  int tik = 0;
  QTimer zamanlayici;
  // Counts timer ticks to show that the event loop kept running while the silent client was
  // connected.
  QObject::connect(&zamanlayici, &QTimer::timeout, [&] { ++tik; });
  zamanlayici.start(50);
  std::atomic<bool> kapandi{false};
  const std::string yol = tek_ornek::kanal_yolu();
  std::thread sessiz([&] {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(yol));
    // The client sends nothing; success means the server closed the connection on its own within
    // six seconds.
    if (s.waitForConnected(3000)) kapandi = s.waitForDisconnected(6000);
  });
  QElapsedTimer t;
  t.start();
  bekle([&] { return kapandi.load(); }, 6000);
  sessiz.join();
  EXPECT_TRUE(kapandi.load());
  // The drop comes no earlier than the server's read timeout, allowing a 200 ms margin.
  EXPECT_GE(t.elapsed(), tek_ornek::OKUMA_SURESI_MS - 200);
  EXPECT_GT(tik, 40);  // the interface thread never waited for the client
  EXPECT_EQ(alinan, 0);
}

TEST_F(TekOrnek, OversizedMessageIsRefused) {
  int alinan = 0;
  auto sunucu = tek_ornek::sunucu_kur([&](const Mesaj&) { ++alinan; });
  // The file name alone is 70000 bytes, over the 65536-byte limit, so the callback must never run;
  // the result of ilet is not checked.
  const std::string veri = tek_ornek::mesaj("ac", {std::string(70000, 'a')});
  bool teslim = false;
  std::thread gonderen([&] { teslim = tek_ornek::ilet(veri); });
  // Runs the event loop for 800 ms so the server has time to read the message and refuse it.
  bekle([] { return false; }, 800);
  gonderen.join();
  EXPECT_EQ(alinan, 0);
  (void)teslim;
}

#ifndef _WIN32
// Linux: the socket's peer check (on Windows the pipe's access list admits this user only).
TEST_F(TekOrnek, PeerOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  int alinan = 0;
  auto sunucu = tek_ornek::sunucu_kur([&](const Mesaj&) { ++alinan; });
  const std::string yol = tek_ornek::kanal_yolu();
  const std::string veri = tek_ornek::mesaj("ac", {"/a.csv"});
  pid_t cocuk = fork();
  if (cocuk == 0) {
    // Another user that can still reach the socket's name: the peer check alone must refuse it.
    if (setresuid(65534, 65534, 0) != 0) _exit(3);
    // The file-system uid stays 0, which the saved uid 0 permits, so the child can still reach the
    // socket path inside the 0700 folder and only the server's peer check can stop it.
    setfsuid(0);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", yol.c_str());
    // Exit codes tell the parent where the child stopped: 3 and 4 mean setup failed, 5 means the
    // server answered, 0 means the connection was closed.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(4);
    [[maybe_unused]] auto n = write(fd, veri.data(), veri.size());
    char b;
    _exit(read(fd, &b, 1) <= 0 ? 0 : 5);  // closed or reset, never answered
  }
  int durum = 0;
  bekle([&] { return waitpid(cocuk, &durum, WNOHANG) == cocuk; }, 5000);
  // A further 200 ms of event loop gives the server time to run its callback if it were going to.
  bekle([] { return false; }, 200);
  EXPECT_TRUE(WIFEXITED(durum));
  EXPECT_EQ(WEXITSTATUS(durum), 0);
  EXPECT_EQ(alinan, 0);
}
#endif

TEST_F(TekOrnek, LockHeldMakesASecondInstance) {
  tek_ornek::Kilit birinci;
  // Two Kilit objects in one process still exclude each other: the second sees the lock as held
  // elsewhere.
  ASSERT_EQ(birinci.al(), tek_ornek::Kilit::Durum::ALINDI);
  tek_ornek::Kilit ikinci;
  EXPECT_EQ(ikinci.al(), tek_ornek::Kilit::Durum::BASKASINDA);
}

#ifndef _WIN32
// Linux: the flock of the runtime folder; the killed holder is a forked child.
TEST_F(TekOrnek, LockOfAKilledHolderIsFree) {
  int boru[2];
  ASSERT_EQ(pipe(boru), 0);
  pid_t cocuk = fork();
  if (cocuk == 0) {
    tek_ornek::Kilit k;
    // The child reports through the pipe whether it took the lock, then sleeps so it holds the
    // lock until it is killed.
    const char c = k.al() == tek_ornek::Kilit::Durum::ALINDI ? 'e' : 'h';
    [[maybe_unused]] auto n = write(boru[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(boru[0], &c, 1), 1);
  EXPECT_EQ(c, 'e');
  tek_ornek::Kilit ikinci;
  EXPECT_EQ(ikinci.al(), tek_ornek::Kilit::Durum::BASKASINDA);
  kill(cocuk, SIGKILL);
  // Reaping the child makes sure it has fully exited and its lock is released before the third
  // attempt.
  waitpid(cocuk, nullptr, 0);
  tek_ornek::Kilit ucuncu;
  EXPECT_EQ(ucuncu.al(), tek_ornek::Kilit::Durum::ALINDI);
}

#else
// Windows: the named shared memory of the log-on session; the killed holder is this test
// program started again, which takes the lock, says so with the file "hazir" in the folder it
// is given and waits to be killed.
constexpr char KILIT_SAHIBI[] = "ORVANTIS_KILIT_SAHIBI";

// Runs during static initialisation each time this program starts. Only a child started with
// KILIT_SAHIBI set takes the lock; it exits with 2 if it cannot, and otherwise writes its
// readiness file and sleeps until killed.
[[maybe_unused]] const bool kilit_sahibi = [] {
  const auto klasor = test::cocuk_degiskeni(KILIT_SAHIBI);
  if (!klasor) return false;
  tek_ornek::Kilit k;
  if (k.al() != tek_ornek::Kilit::Durum::ALINDI) std::_Exit(2);
  std::ofstream(*klasor / "hazir").put('1');
  Sleep(INFINITE);
  std::_Exit(0);
}();

TEST_F(TekOrnek, LockOfAKilledHolderIsFree) {
  test::CocukSurec sahip(KILIT_SAHIBI, klasor_.yol());
  ASSERT_TRUE(sahip.calisiyor());
  // Waits up to a minute for the child's hazir file, so the lock is surely held before the second
  // attempt.
  ASSERT_TRUE(test::bekle_ki([&] { return std::filesystem::exists(klasor_ / "hazir"); }, 60000));
  tek_ornek::Kilit ikinci;
  EXPECT_EQ(ikinci.al(), tek_ornek::Kilit::Durum::BASKASINDA);
  sahip.oldur();
  tek_ornek::Kilit ucuncu;
  EXPECT_EQ(ucuncu.al(), tek_ornek::Kilit::Durum::ALINDI);
}
#endif

#ifndef _WIN32
TEST_F(TekOrnek, UnusableRuntimeFolderIsAnErrorNotASecondInstance) {
  unsetenv("XDG_RUNTIME_DIR");
  const auto kok = klasor_ / "kok";
  std::filesystem::create_directory(kok);
  const auto hedef = klasor_ / "baska";
  std::filesystem::create_directory(hedef);
  // With XDG_RUNTIME_DIR unset, the runtime folder is orvantis-<uid> under the given root; a
  // symbolic link in that place must be reported as an error, not as a lock held by another
  // instance.
  std::filesystem::create_directory_symlink(hedef, kok / ("orvantis-" + std::to_string(getuid())));
  tek_ornek::Kilit k;
  EXPECT_EQ(k.al(kok), tek_ornek::Kilit::Durum::HATA);
  EXPECT_THROW(platform::calisma_klasoru(kok), std::system_error);

  const auto kok2 = klasor_ / "kok2";
  std::filesystem::create_directory(kok2);
  tek_ornek::Kilit k2;
  EXPECT_EQ(k2.al(kok2), tek_ornek::Kilit::Durum::ALINDI);
  struct stat st {};
  // lstat rather than stat, so a link in that place would not pass; the folder that is created
  // must be private to its user.
  ASSERT_EQ(lstat((kok2 / ("orvantis-" + std::to_string(getuid()))).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}
#endif

}  // namespace
