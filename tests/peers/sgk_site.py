"""Stand-in social-security and employment-agency sites for the browser tests, on 127.0.0.1.

Usage: sgk_site.py <log.jsonl>

One server plays the e-declaration host, the applications host and the employment agency; a test
gives each host as http://127.0.0.1:<port>/<choice>, where the first path segment picks the page
variants: "s" plain, "s-ilk" the first-hiring page, "s-b3" a choice page without "button2",
"s-yavas" answers the pop-up login after 2 s, "s-asili" never answers it (joined: "s-ilk-b3").

Pages (after the choice segment):
  /WPEB/PG, /SigortaliTescil/PG, /IsverenSistemi/PG        captcha pages
  /WPEB/amp/loginldap, /SigortaliTescil/amp/loginldap,
  /EBorcuYoktur5510/amp/loginldap, /IsverenSistemi          logins, POST body or query string
  /WPEB/amp/dosyatransfer         the upload page (iframe "frame1"); POST: the upload target
  /SigortaliTescil/jsp/anamenu.jsp -> secim.jsp -> liste.jsp -> giris.jsp    hiring, form "form1"
  /SigortaliTescil/jsp/istenAyrilis.jsp -> ayrilis.jsp                       leaving, form "form1"
  /vizite/welcome.do, /vizite/bildirimOnaylama.do, /vizite/gooViziteKayit.do,
  /vizite/gooLoginCalisamama.do -> /vizite/calisSorgula.do                   vizite pages
  /, /isveren.aspx, /isveren2.aspx, /isveren3.aspx, /Isgucu/IsgucuCizelgesiListele.aspx   employment agency
Every request is logged (browser_site.py's log). What the program does inside a page is logged
too: each field change as a POST to /_alan and each click as a POST to /_tik, with the body
"<page>|<form>|<name>=<value>" (sent synchronously, before the change or click goes on).
"""
import html
import time
from urllib.parse import urlparse

import browser_site
from browser_site import Handler
from peer_server import serve

RECORDER = """<script>
function telvaranKayit(kind, target) {
  var name = target.name || target.id || '';
  if (!name) return;
  var form = target.form ? (target.form.getAttribute('name') || target.form.id || '') : '';
  var request = new XMLHttpRequest();
  request.open('POST', '/_' + kind, false);
  request.setRequestHeader('Content-Type', 'text/plain;charset=UTF-8');
  request.send(document.title + '|' + form + '|' + name + '=' + (target.value === undefined ? '' : target.value));
}
document.addEventListener('change', function (e) { telvaranKayit('alan', e.target); }, true);
document.addEventListener('click', function (e) { telvaranKayit('tik', e.target); }, true);
</script>"""


def inputs(names, values=None):
    values = values or {}
    return "".join('<input type="text" name="%s" value="%s">' % (name, html.escape(values.get(name, ""))) for name in names)


HIRING_COMMON = ["cmb_OgrenimDurum", "mezuniyetYil", "tx_MezuniyetBlm", "cmb_Ozurkod", "cmb_eskiHukumlu",
                 "30gundenaz", "gunsayisi", "cbMeslek", "csgbiskolukod", "cbgorev"]
HIRING_FIRST = ["tx_IsGirTarGG", "tx_IsGirTarAA", "tx_IsGirTarYY", "cmb_SigTur", "cmb_Cinsiyeti", "cmb_MedeniHal"]
HIRING_AGAIN = ["tx_TekIsGirTarGG", "tx_TekIsGirTarAA", "tx_TekIsGirTarYY", "sigtur"]
LEAVING = ["belgetur1", "gun1", "heu1", "prim_ikrm1", "isegirisgun1", "isegirisay1", "istencikgun1", "istencikay1",
           "belgetur2", "gun2", "heu2", "prim_ikrm2", "isegirisgun2", "isegirisay2", "eksikgunnedeni", "eksikgunsayisi",
           "eksikgunnedeni2", "eksikgunsayisi2", "txtnedenKodu", "cbMeslek", "csgbiskolukod", "tx_csgb_S",
           "tx_csgb_Meslek", "tx_csgb_DosyaNo", "tx_csgb_Il"]
# What the site shows before the program changes anything.
PREFILLED = {"csgbiskolukod": "99", "gunsayisi": "0", "30gundenaz": "H"}


class SgkHandler(Handler):
    def choice(self):
        """The choice segment's options and the path after it."""
        path = urlparse(self.path).path
        parts = path.split("/", 2)
        first = parts[1] if len(parts) > 1 else ""
        if first == "s" or first.startswith("s-"):
            self.prefix = "/" + first
            return set(first.split("-")[1:]), "/" + (parts[2] if len(parts) > 2 else "")
        self.prefix = ""
        return set(), path

    def page(self, title, body):
        # The title names the page in the records.
        Handler.page(self, title, RECORDER + body)

    def form(self, title, name, action, body, heading=""):
        self.page(title, '%s<form name="%s" id="%s" method="POST" action="%s%s" accept-charset="utf-8">%s</form>'
                  % (heading, name, name, self.prefix, action, body))

    def do_GET(self):
        self.record()
        options, path = self.choice()
        if path in ("/WPEB/PG", "/SigortaliTescil/PG", "/IsverenSistemi/PG"):
            self.page("Güvenlik Kodu", '<p id="captcha">%s</p>' % html.escape(path))
        elif path in ("/WPEB/amp/loginldap", "/IsverenSistemi"):
            self.page("Giriş", '<p id="girildi">giriş yapıldı</p>')
        elif path == "/WPEB/amp/dosyatransfer":
            self.page("Dosya Transferi", '<iframe name="frame1" src="about:blank"></iframe>')
        elif path == "/vizite/welcome.do":
            self.form("Vizite Giriş", "KullaniciLoginForm", "/vizite/login.do",
                      inputs(["kullaniciAdi", "isyeriKodu", "isyeriSifresi"]) +
                      '<input type="submit" name="kaydet" value="Giriş">')
        elif path == "/vizite/bildirimOnaylama.do":
            # A submit outside the holder element comes first: only the one inside may be clicked.
            self.page("İş Kazası", '<form name="disari" action="%s/vizite/yanlis.do" method="POST">'
                      '<input type="submit" name="yanlis" value="Yanlış"></form>'
                      '<form id="DefaultFormBean" name="bildirim" action="%s/vizite/bildirimOnay.do" method="POST">'
                      '<input type="text" name="aciklama"><input type="button" name="geri" value="Geri">'
                      '<input type="Submit" name="onayla" value="Onayla"></form>' % (self.prefix, self.prefix))
        elif path in ("/vizite/gooViziteKayit.do", "/vizite/gooLoginCalisamama.do"):
            self.form("Vizite Sorgu", "LoginForm", "/vizite/calisSorgula.do",
                      inputs(["mernisNo"]) + '<input type="hidden" name="islem" value="sorgu">'
                      '<input type="submit" name="sorgula" value="Sorgula">')
        elif path == "/":
            self.form("İşKur", "formTemp", "/isveren.aspx",
                      '<input type="submit" name="secici" id="ctl02_PageRight1_UserLogin1_ctlEmployerSelector" value="İşveren">')
        elif path == "/Isgucu/IsgucuCizelgesiListele.aspx":
            self.page("İşgücü Çizelgesi", '<p id="cizelge">liste</p>')
        else:
            self.send(404, "yok", "text/plain; charset=utf-8")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.record(body)
        options, path = self.choice()
        if path.startswith("/_"):
            self.send(200, "", "text/plain; charset=utf-8")
        elif path in ("/WPEB/amp/loginldap", "/SigortaliTescil/amp/loginldap"):
            self.send(200, browser_site.PAGE.format(title="Giriş", body='<p id="girildi">giriş yapıldı</p>'),
                      headers=(("Set-Cookie", "JSESSIONID=sgk42; Path=/"),))
        elif path == "/EBorcuYoktur5510/amp/loginldap":
            if "asili" in options:
                time.sleep(120)
            elif "yavas" in options:
                time.sleep(2)
            self.page("E-Borcu Yoktur", '<p id="girildi">giriş yapıldı</p>')
        elif path == "/WPEB/amp/dosyatransfer":
            self.page("Dosya Alındı", '<p id="alindi">%d bayt</p>' % len(body))
        elif path == "/SigortaliTescil/jsp/anamenu.jsp":
            self.form("Ana Menü", "form1", "/SigortaliTescil/jsp/secim.jsp",
                      inputs(["tckno"]) + '<input type="submit" name="button1" value="Sorgula">')
        elif path == "/SigortaliTescil/jsp/secim.jsp":
            buttons = "" if "b3" in options else '<input type="submit" name="button2" value="İşe Giriş">'
            self.form("Seçim", "form1", "/SigortaliTescil/jsp/liste.jsp",
                      buttons + '<input type="submit" name="button3" value="İşe Giriş (yeni)">')
        elif path == "/SigortaliTescil/jsp/liste.jsp":
            # The sixth element leads on; the ones before it must not be clicked.
            self.form("Liste", "form1", "/SigortaliTescil/jsp/giris.jsp",
                      inputs(["a", "b", "c"]) + '<input type="button" name="d" value="D"><input type="button" name="e" value="E">'
                      '<input type="submit" name="devam" value="Devam">')
        elif path == "/SigortaliTescil/jsp/giris.jsp":
            first = "ilk" in options
            heading = "SİGORTALI İLK İŞE GİRİŞ BİLDİRGESİ" if first else "SİGORTALI İŞE GİRİŞ BİLDİRGESİ"
            self.form("İşe Giriş", "form1", "/SigortaliTescil/jsp/kaydet.jsp",
                      inputs((HIRING_FIRST if first else HIRING_AGAIN) + HIRING_COMMON, PREFILLED),
                      "<h2>%s</h2>" % heading)
        elif path == "/SigortaliTescil/jsp/istenAyrilis.jsp":
            self.form("İşten Ayrılış", "form1", "/SigortaliTescil/jsp/ayrilis.jsp",
                      inputs(["tckno", "tx_TekIsCikTarGG", "tx_TekIsCikTarAA", "tx_TekIsCikTarYY"]) +
                      '<input type="submit" name="button1" value="Sorgula">')
        elif path == "/SigortaliTescil/jsp/ayrilis.jsp":
            self.form("Ayrılış Bildirgesi", "form1", "/SigortaliTescil/jsp/kaydet.jsp", inputs(LEAVING, PREFILLED))
        elif path == "/vizite/login.do":
            self.page("Vizite", '<p id="vizite">vizite ana sayfa</p>')
        elif path == "/vizite/calisSorgula.do":
            self.form("Çalışmazlık", "CalisSorgulaForm", "/vizite/calisKaydet.do",
                      inputs(["ayrilmatarih", "baslamatarih"]))
        elif path in ("/vizite/bildirimOnay.do", "/vizite/yanlis.do", "/isveren3.aspx", "/SigortaliTescil/jsp/kaydet.jsp"):
            self.page("Sonuç", '<p id="sonuc">tamam</p>')
        elif path == "/isveren.aspx":
            self.form("İşveren Girişi", "formTemp", "/isveren2.aspx",
                      '<input type="text" name="ctl02_PageRight1_UserLogin1_ctlEmployerUserId" '
                      'id="ctl02_PageRight1_UserLogin1_ctlEmployerUserId">'
                      '<input type="submit" name="ctl02_PageRight1_UserLogin1_ctlEmployerLogin" '
                      'id="ctl02_PageRight1_UserLogin1_ctlEmployerLogin" value="Giriş">')
        elif path == "/isveren2.aspx":
            self.form("İşveren Şifre", "formTemp", "/isveren3.aspx",
                      '<div id="mesaj"><input type="button" id="ctl02_ctlMessageBox_btnClose" value="Kapat" '
                      'onclick="document.getElementById(\'mesaj\').style.display=\'none\'"></div>'
                      '<input type="password" name="ctl02_PageRight1_UserLogin1_ctlEmployerPassword">'
                      '<input type="text" name="ctl02_PageRight1_UserLogin1_ctlFirmaListe">'
                      '<input type="submit" name="ctl02_PageRight1_UserLogin1_ctlEmployerLogin" value="Giriş">')
        else:
            self.send(404, "yok", "text/plain; charset=utf-8")


if __name__ == "__main__":
    serve(SgkHandler)
