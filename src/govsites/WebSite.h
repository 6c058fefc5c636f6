#pragma once

namespace telvaran {

// The government pages the site commands open, in the order of the command table: the
// social-security pages, the employment agency, the internet tax office.
enum class TWebSite {
    wsSSKSitesi,
    wsSSKHizmetBildirimi,
    wsSGKSitesi,
    wsSGKEBorcuYoktur,
    wsSGKYenidenYapilandirma,
    wsSGKVizite,
    wsSGKCalisamazlik,
    wsSGKIsKazasiBildir,
    wsSGKIseGiris,
    wsSGKIstenAyrilma,
    wsIsKurSitesi,
    wsIVDSitesi,
    wsIVDYeniSitesi,
    wsIVDSozlesme,
    wsIVDPOSSorgulama,
    wsIVDVLSorgulama,
    wsIVDMukellefBildir,
    wsIVDAdresNoBul,
};

} // namespace telvaran
