// Vocabulary of the export engine: error type, job step, replaced-character counter.
#include "orvantis/sistem/disari.h"

#include <stdexcept>

namespace orvantis::disari {

namespace {
thread_local std::int64_t degistirilen = 0;
[[noreturn]] void yapilmadi() { throw std::logic_error("yapilmadi"); }
}  // namespace

DisariHatasi::DisariHatasi(std::string kod, std::string ayrinti)
    : std::runtime_error(kod), kod_(std::move(kod)), ayrinti_(std::move(ayrinti)) {}

void adim(const Iptal& iptal, const Ilerleme& ilerleme, std::int64_t yapilan, std::int64_t toplam) {
  if (iptal && iptal()) throw DisariHatasi("iptal");
  if (ilerleme) ilerleme(yapilan, toplam);
}

void sayaci_sifirla() noexcept { degistirilen = 0; }
std::int64_t sayac() noexcept { return degistirilen; }

void kodla_say(std::string_view, const std::string&, std::string&) { yapilmadi(); }
bool ayni_yol(const std::string&, const std::string&) { yapilmadi(); }
std::string kucuk_yol(std::string_view) { yapilmadi(); }
void hedef_denetle(const std::vector<std::string>&, const std::vector<std::string>&) { yapilmadi(); }
void yer_denetle(const std::filesystem::path&, std::int64_t) { yapilmadi(); }
void bos_yer_sorgusunu_sabitle(std::function<std::int64_t(const std::filesystem::path&)>) { yapilmadi(); }
std::string gecici_ad(const std::string&) { yapilmadi(); }
GeciciDosyalar::~GeciciDosyalar() {}
std::string GeciciDosyalar::yol(const std::string&) { yapilmadi(); }
std::vector<std::string> GeciciDosyalar::tamamla() { yapilmadi(); }
bool GeciciDosyalar::birak() noexcept { return false; }
CikisDosyasi::CikisDosyasi(const std::filesystem::path&, Kip) { yapilmadi(); }
CikisDosyasi::~CikisDosyasi() {}
void CikisDosyasi::yaz(std::string_view) { yapilmadi(); }
void CikisDosyasi::kapat() { yapilmadi(); }
std::string deger_metni(const Deger&) { yapilmadi(); }
void deger_metni(const Deger&, std::string&) { yapilmadi(); }
std::string kesirli(double) { yapilmadi(); }
KayitKaynagi::KayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam,
                           std::optional<std::int64_t> baslik_kaydi)
    : Kaynak(toplam), d(std::move(d)), numaralar(std::move(numaralar)), baslik_kaydi(baslik_kaydi) {}
std::int64_t KayitKaynagi::tahmini_boyut() const { yapilmadi(); }
std::optional<std::vector<std::string>> KayitKaynagi::basliklar() const { yapilmadi(); }
Dizi<SatirPartisi> KayitKaynagi::partiler() { yapilmadi(); }
Dizi<KayitPartisi> KayitKaynagi::ham_partiler() { yapilmadi(); }
SatirKaynagi::SatirKaynagi(Dizi<SatirPartisi> partiler, std::int64_t toplam,
                           std::optional<std::vector<std::string>> basliklar, std::int64_t boyut)
    : Kaynak(toplam), partiler_(std::move(partiler)), basliklar_(std::move(basliklar)), boyut_(boyut) {}
Dizi<Numaralar> dosya_sirasi(std::shared_ptr<dizin::Dizin>, std::int64_t) { yapilmadi(); }
Dizi<Numaralar> sayfa_sirasi(std::function<Numaralar(std::int64_t, std::int64_t)>) { yapilmadi(); }
SiraliKayitKaynagi::SiraliKayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar,
                                       std::int64_t toplam, std::optional<std::int64_t> baslik_kaydi,
                                       std::filesystem::path gecici_klasor, std::int64_t ilk_veri, Iptal iptal,
                                       Ilerleme ilerleme1, std::function<void()> ikinci_asama)
    : KayitKaynagi(std::move(d), std::move(numaralar), toplam, baslik_kaydi),
      gecici_klasor(std::move(gecici_klasor)),
      ilk_veri(ilk_veri),
      iptal_(std::move(iptal)),
      ilerleme1_(std::move(ilerleme1)),
      ikinci_(std::move(ikinci_asama)) {}
Dizi<KayitPartisi> SiraliKayitKaynagi::ham_partiler() { yapilmadi(); }
void klasoru_sil(const std::filesystem::path&) noexcept {}
void kova_baytini_sabitle(std::optional<std::int64_t>) { yapilmadi(); }
std::vector<std::string> kaynak_korunanlari(Kaynak&, const std::vector<std::string>&) { yapilmadi(); }
std::string yazim_kipi(const dizin::Dizin&, const CsvBicimi&) { yapilmadi(); }
std::string kip(Kaynak&, const CsvBicimi&) { yapilmadi(); }
CsvYazici::CsvYazici(CikisDosyasi& f, const CsvBicimi&, bool) : f_(f) { yapilmadi(); }
void CsvYazici::ham(const KayitPartisi&) { yapilmadi(); }
void CsvYazici::kod(const KayitPartisi&, const std::string&) { yapilmadi(); }
void CsvYazici::satirlar(const SatirPartisi&) { yapilmadi(); }
void CsvYazici::satirlar(const std::vector<std::vector<std::string>>&) { yapilmadi(); }
void CsvYazici::kayitlar(const dizin::Dizin&, const KayitPartisi&, const std::string&) { yapilmadi(); }
Sonuc csv_aktar(Kaynak&, const std::string&, const CsvBicimi&, const std::vector<std::string>&, const Ilerleme&,
                const Iptal&) {
  yapilmadi();
}

}  // namespace orvantis::disari
