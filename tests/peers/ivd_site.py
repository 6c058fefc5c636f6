"""Stand-in internet tax office (old and new site on one host) for the browser tests, on 127.0.0.1.

Usage: ivd_site.py <log.jsonl> <settings.json> [<certificate and key .pem>]

With the .pem every page is served over HTTPS (the tax plates are fetched directly, and only over
HTTPS). settings.json, read at every request and optional, shapes the answers:
  plates        [{"code": ..., "time": "dd.mm.yyyy hh:mm:ss"}, ...] of the tax-plate list
  name          the taxpayer's name shown beside "Ad Soyad / Ünvan"
  plateBody     "pdf" (default), "empty" or "html": what the plate address answers
  posTables     how many "gradient_table" tables the POS answer has (default 2)
  offices       [[value, text], ...] of the tax office list "vdkodu"
  taxpayerMenu  false: the main page has no "Mükellef Bilgileri Bildirimi" cell
  loginAnswer   the new site's JSON login answer

Old site (/internetvd/...): index.jsp; dispatch2?cmd=IVD_LOGINPAGE (form "loginForm"); POST eyeks
(the login; answers JSON, ajaxLogin then opens the main page); dispatch2?cmd=IVD_ANASAYFA (the
"contentivd" and "outputDiv" areas, the "Token" input, the menu); POST dispatch with cmd=... (the
pages the site's loadAJAXUsingPOST puts into an area); GET dispatch?cmd=IMAJ... (a tax plate).
New site: /captcha/captcha.jsp (input "cid"), /intvrg_server/assos-login (JSON), /intvrg_side/main.jsp.

The site's own functions (loadAJAXUsingPOST, checkInput, tabBelirle, sicilNoBirdenFazla,
faaliyetKoduSatisToplamHesapla, adresGetir, adresNoBul*, mukellefGetir*, _dmlc, ajaxLogin) report
each call by a POST to /internetvd/olay with {"name": ..., "args": [...], "fields": {...}}.
Every request is logged as one JSON line: method, path (with query), content type, cookie, body.
The peer prints "READY <port>" and ends when its standard input closes.
"""
import html
import json
import sys

from peer_server import RecordingHandler, serve
from urllib.parse import parse_qs, urlparse

log_path = sys.argv[1]
settings_path = sys.argv[2]
pem = sys.argv[3] if len(sys.argv) > 3 else None

DEFAULT_OFFICES = [["", "Seçiniz"], ["034251", "KADIKÖY"], ["006260", "ÇANKAYA"]]


def settings():
    try:
        with open(settings_path, encoding="utf-8") as source:
            return json.load(source)
    except (OSError, ValueError):
        return {}


PAGE = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title>"
        "<script src=\"/internetvd/site.js\"></script></head><body>{body}</body></html>")

SITE_JS = r"""
function olay(name, args, form) {
  var fields = {};
  if (form) for (var i = 0; i < form.elements.length; i++) {
    var e = form.elements[i];
    if (e.name) fields[e.name] = (e.type === 'checkbox' || e.type === 'radio') ? (e.checked ? e.value : '') : e.value;
  }
  var x = new XMLHttpRequest();
  x.open('POST', '/internetvd/olay', false);
  x.setRequestHeader('Content-Type', 'application/json');
  x.send(JSON.stringify({name: name, args: Array.prototype.slice.call(args || []).map(String), fields: fields}));
}
function byId(id) { return document.getElementById(id); }
function loadAJAXUsingPOST(url, target, params) {
  olay('loadAJAXUsingPOST', [url, target, params]);
  var x = new XMLHttpRequest();
  x.open('POST', '/internetvd/' + url, true);
  x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  x.onload = function () { byId(target).innerHTML = x.responseText; };
  x.send(params);
}
function loadAJAXUsingPOST3(url, target, params) { loadAJAXUsingPOST(url, target, params); }
function getParameterStringFromFormID(id) {
  var form = document.forms[id], parts = [];
  for (var i = 0; i < form.elements.length; i++) {
    var e = form.elements[i];
    if (e.name) parts.push(encodeURIComponent(e.name) + '=' + encodeURIComponent(e.value));
  }
  return parts.join('&');
}
function ajaxLogin(url) {
  var form = document.forms['loginForm'];
  var x = new XMLHttpRequest();
  x.open('POST', url, false);
  x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  x.send(getParameterStringFromFormID('loginForm'));
  location.href = '/internetvd/dispatch2?cmd=IVD_ANASAYFA';
}
function mukellefGetir(name) {
  var form = document.forms['sozlesmeForm'];
  olay(name, [], form);
  byId('mukellefAdSoyad').value = 'Deniz Ticaret';
}
function mukellefGetirVkn() { mukellefGetir('mukellefGetirVkn'); }
function mukellefGetirTckn() { mukellefGetir('mukellefGetirTckn'); }
function checkInput(control) {
  var form = document.forms['formPOS'];
  olay('checkInput', [], form);
  var x = new XMLHttpRequest();
  x.open('POST', '/internetvd/dispatch', true);
  x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  x.onload = function () { byId('posSonuc').innerHTML = x.responseText; };
  x.send('cmd=IVD_POS_LISTELE&' + getParameterStringFromFormID('formPOS'));
}
function _dmlc(e, id) { olay('_dmlc', [id]); }
function tabBelirle(from, to, n, m) {
  olay('tabBelirle', [from, to, n, m]);
  if (byId(from)) byId(from).style.display = 'none';
  if (byId(to)) byId(to).style.display = 'block';
}
function sicilNoBirdenFazla(flag) {
  olay('sicilNoBirdenFazla', [flag]);
  var count = document.querySelectorAll('input[name^=sgksicilno]').length + 1;
  setTimeout(function () {
    var input = document.createElement('input');
    input.name = input.id = 'sgksicilno' + count;
    byId('sicilNolari').appendChild(input);
  }, 150);
}
function faaliyetKoduSatisToplamHesapla() {
  var total = 0;
  for (var n = 1; n <= 6; n++) total += parseFloat(byId('faaliyetkodu' + n + 'satis').value || '0');
  total += parseFloat(byId('faaliyetkodudigersatis').value || '0');
  byId('toplamsatis').value = total.toFixed(2);
  olay('faaliyetKoduSatisToplamHesapla', [byId('toplamsatis').value]);
}
function adresGetir() {
  olay('adresGetir', [byId('adresno').value]);
  setTimeout(function () { byId('adresIl').textContent = 'İSTANBUL'; }, 300);
}
function list(id, options) {
  var select = byId(id);
  if (!select) { select = document.createElement('select'); select.id = select.name = id; byId('adresNoBul').appendChild(select); }
  select.innerHTML = options.map(function (o) { return '<option value="' + o[0] + '">' + o[1] + '</option>'; }).join('');
}
function adresNoBulModalAc() {
  olay('adresNoBulModalAc', []);
  var modal = document.createElement('div'); modal.id = 'adresNoBul'; document.body.appendChild(modal);
  list('adresNoBulIlCombo', [['', 'Seçiniz'], ['34', 'İSTANBUL'], ['6', 'ANKARA']]);
}
function adresNoBulIlcelerGetir() {
  olay('adresNoBulIlcelerGetir', [byId('adresNoBulIlCombo').value]);
  setTimeout(function () { list('adresNoBulIlceCombo', [['', 'Seçiniz'], ['1421', 'KADIKÖY'], ['1183', 'ÜSKÜDAR']]); }, 200);
}
function adresNoBulBucaklarGetir() {
  olay('adresNoBulBucaklarGetir', [byId('adresNoBulIlceCombo').value]);
  setTimeout(function () { list('adresNoBulMahalleCombo', [['', 'Seçiniz'], ['40001', 'CAFERAĞA'], ['40002', 'OSMANAĞA']]); }, 200);
}
"""


def inputs(*names):
    return "".join('<input name="%s" id="%s">' % (name, name) for name in names)


def select(name, options):
    return '<select name="%s" id="%s">%s</select>' % (
        name, name, "".join('<option value="%s">%s</option>' % (html.escape(v), html.escape(t)) for v, t in options))


def notification_form():
    general = inputs("tabelaunvan", "uyruk", "hukukimahiyet", "hukukimahiyetdigeraciklama", "isyerituru",
                     "isyerinitelik", "isyerinitelikdigeraciklama", "isyeriacilisyil", "mukellefiyettur")
    chambers = "".join('<input type="checkbox" name="%sdurumCheck" id="%sdurumCheck" value="E">%s'
                       % (c, c, inputs(n, s)) for c, n, s in (
                           ("ticaretsanayioda", "ticaretsanayioda", "ticaretsanayiodasicilno"),
                           ("ticaretoda", "ticaretoda", "ticaretodasicilno"),
                           ("sanayioda", "sanayioda", "sanayiodasicilno"),
                           ("denizticaretoda", "denizticaretoda", "denizticaretodasicilno"),
                           ("esnafoda", "esnafoda", "esnafodasicilno"),
                           ("digeroda", "digerodaaciklama", "digerodasicilno")))
    workplace = ('<div id="sicilNolari">%s</div><input type="checkbox" name="isyerissksicilnoyok" '
                 'id="isyerissksicilnoyok" value="E">%s%s' % (
                     inputs("sgksicilno1"), inputs("ticaretsicilmemurluk", "ticaretsicilno", "sanayisicilno"),
                     chambers))
    employees = inputs("_16yasuzerikadin", "_16yasuzerierkek", "_16yasaltikadin", "_16yasaltierkek",
                       "_16yasuzerikadinengoz", "_16yasuzerierkekengoz", "_16yasaltikadinengoz",
                       "_16yasaltierkekengoz")
    for utility in ("elkkurum", "dgazkurum"):
        for n in range(1, 4):
            employees += inputs("%s%d" % (utility, n), "%s%daboneno" % (utility, n), "%s%ddigeraciklama" % (utility, n))
    activities = ""
    for n in range(1, 7):
        activities += inputs("faaliyetkodu%d" % n, "faaliyetkodu%dsatisDisplayed" % n, "faaliyetkodu%dgelen" % n,
                             "faaliyetkodu%dsatis" % n)
    activities += inputs("faaliyetkodudigersatisDisplayed", "faaliyetkodudigersatis", "toplamsatis")
    address = ('<input type="radio" name="isyerimulkiyetdurumu" id="isyerimulkiyetdurumukira" value="0">'
               '<input type="radio" name="isyerimulkiyetdurumu" id="isyerimulkiyetdurumumulkiyet" value="1">'
               + inputs("isyerimulkiyetsahibitckn", "isyerimulkiyetsahibitckngelen", "isyerimulkiyetsahibivkn",
                        "isyerimulkiyetsahibivkngelen", "adresnitelik", "adresnitelikdigeraciklama", "adresno")
               + '<span id="adresIl"></span>'
               + inputs("adresirtibattelkod", "adresirtibattelno", "adresepostakullaniciadi", "adresepostadomain")
               + '<input type="checkbox" name="webadresidurum" id="webadresidurumvar" value="1">' + inputs("webadres"))
    preparer = inputs("gorevi", "duzenleyenirtibattelkod", "duzenleyenirtibattelno", "duzenleyenepostakullaniciadi",
                      "duzenleyenepostadomain")
    divs = (("mukellefIsYeriBilgiDiv1", general), ("mukellefIsYeriBilgiDiv2", workplace),
            ("faaliyetCalisanAbonelikBilgiDiv1", employees), ("faaliyetCalisanAbonelikBilgiDiv2", activities),
            ("isYeriAdresBilgiDiv", address), ("duzenleyenDiv", preparer))
    return ('<form name="mukBlgBilGirisGuncelleForm" id="mukBlgBilGirisGuncelleForm" onsubmit="return false;">%s</form>'
            % "".join('<div id="%s" style="display:%s">%s</div>' % (d, "block" if i == 0 else "none", c)
                      for i, (d, c) in enumerate(divs)))


def number_form(name, next_command):
    return ('<form name="%s" id="%s" onsubmit="loadAJAXUsingPOST(\'dispatch\', \'contentivd\', '
            '\'cmd=%s&\' + getParameterStringFromFormID(\'%s\')); return false;">%s'
            '<input type="image" alt="Sorgula" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">'
            '</form>' % (name, name, next_command, name, inputs("mukellefVergiNo", "mukellefTCKimlikNo")))


def pos_tables(count):
    summary = '<table class="gradient_table"><tr><td>Özet</td><td>2 kayıt</td></tr></table>'
    rows = [["Üye İşyeri No", "Banka Adı", "Dönem", "Tutar"],
            ["12345", "Ziraat &amp; Ortakları", "11/2026", "1.250,00"],
            ["67890", "<b>İş Bankası</b>", "11/2026", "&nbsp;"],
            ["TOPLAM", "&nbsp;", "&nbsp;", "1.250,00"]]
    listing = '<table class="gradient_table"><tbody>%s</tbody></table>' % "".join(
        "<tr>%s</tr>" % "".join("<td>%s</td>" % cell for cell in row) for row in rows)
    return summary + (listing if count >= 2 else "")


def plate_list(config):
    entries = ""
    for i, plate in enumerate(config.get("plates", [])):
        entries += ('<div id="onayKodu_%d">%s</div><div class="ara">Onay</div><div class="ara">Zaman</div>'
                    '<div id="onayZamani_%d">%s</div>' % (i, html.escape(plate["code"]), i, html.escape(plate["time"])))
    return ('<div id="info2">Vergi Levhası Listesi</div><table><tr><td>Ad Soyad / Ünvan</td><td> %s </td></tr></table>%s'
            % (html.escape(config.get("name", "Deniz Ticaret A.Ş.")), entries))


def dispatch_answer(command, fields, config):
    if command in ("IVD_EBYNYETKIARASOZLESMEGIRIS", "IVD_EBYNYETKIARASORSOZLESMEGIRIS"):
        return ('<h3 id="sozlesmeSayfasi">%s</h3><form name="sozlesmeForm" id="sozlesmeForm">%s</form>'
                % (command, inputs("muhOdaSicil", "muhMuhurKaseNo", "muhTelNo", "muhGSMNo", "muhFaxNo", "muhEPosta",
                                   "mukellefVergiNoText", "mukellefTcKimlikNoText", "mukOdaSicil", "mukTelNo",
                                   "mukGSMNo", "mukFaxNo", "mukEPosta", "sozlesmeNo", "sozTarihDsp", "hizSozNo",
                                   "hizSozTarihDsp", "mukellefAdSoyad")))
    if command == "IVD_POS_INPUT":
        return ('<form name="formPOS" id="formPOS">%s<input type="button" value="Sorgula" onclick="checkInput(this)">'
                '</form><div id="posSonuc"></div>' % inputs("ay1", "yil1"))
    if command == "IVD_POS_LISTELE":
        return pos_tables(int(config.get("posTables", 2)))
    if command == "IVD_VRG_LVH_MUK_VKN_GIRIS":
        return number_form("vergiLevhasiVKNGirisiForm", "IVD_VRG_LVH_LISTELE")
    if command == "IVD_VRG_LVH_LISTELE":
        return plate_list(config)
    if command == "IVD_MUK_BILGI_BILDIRIM":
        return number_form("mukellefBilgiBildirimVKNGirisiForm", "IVD_MUK_BILGI_BILDIRIM_VKN_GIRIS")
    if command == "IVD_MUK_BILGI_BILDIRIM_VKN_GIRIS":
        return ('<form name="baslikSonVersionListeleForm" id="baslikSonVersionListeleForm">%s%s</form>'
                % (select("vdkodu", config.get("offices", DEFAULT_OFFICES)),
                   '<input type="hidden" name="vkn" value="%s">' % html.escape(fields.get("mukellefVergiNo", ""))))
    if command in ("IVD_MUK_BILGI_BILDIRIM_YENIGIRIS", "IVD_MUK_BILGI_BILDIRIM_BASLIKSONVRS_LISTELE"):
        return notification_form()
    return "<p>bilinmeyen komut %s</p>" % html.escape(command)


class Handler(RecordingHandler):
    log_path = log_path

    def page(self, title, body):
        self.send(200, PAGE.format(title=title, body=body))

    def do_GET(self):
        self.record()
        url = urlparse(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
        config = settings()
        if url.path == "/internetvd/site.js":
            self.send(200, SITE_JS, "application/javascript; charset=utf-8")
        elif url.path in ("/internetvd/", "/internetvd/index.jsp"):
            self.page("İnternet Vergi Dairesi", '<p id="giris">İnternet Vergi Dairesi</p>')
        elif url.path == "/internetvd/dispatch2" and query.get("cmd") == "IVD_LOGINPAGE":
            self.page("Giriş", '<form name="loginForm" id="loginForm" onsubmit="return false;">%s</form>'
                      % inputs("username", "password2", "password1"))
        elif url.path == "/internetvd/dispatch2" and query.get("cmd") == "IVD_ANASAYFA":
            menu = ('<table id="menu"><tr><td>Mükellef Bilgileri Bildirimi</td></tr></table>'
                    if config.get("taxpayerMenu", True) else '<table id="menu"><tr><td>Beyannameler</td></tr></table>')
            self.page("Ana Sayfa", '%s<input type="hidden" id="Token" value="tok+en/1">'
                      '<div id="contentivd"></div><div id="outputDiv"></div>' % menu)
        elif url.path == "/internetvd/dispatch" and query.get("cmd") == "IMAJ":
            kind = config.get("plateBody", "pdf")
            if kind == "empty":
                self.send(200, b"", "application/pdf")
            elif kind == "html":
                self.send(200, "<html><body>Oturum zaman aşımı</body></html>")
            else:
                self.send(200, ("%%PDF-1.4 levha %s %s" % (query.get("onayKodu", ""), query.get("vrgLvhRenk", "")))
                          .encode("utf-8"), "application/pdf")
        elif url.path == "/captcha/captcha.jsp":
            self.page("Güvenlik Kodu", '<img id="resim" alt="kod"><input type="hidden" id="cid" value="resim-7f3">')
        elif url.path == "/intvrg_server/assos-login":
            answer = config.get("loginAnswer", '{"token":"a1b2c3d4e5f6","redirectUrl":"/intvrg_side/main.jsp"}')
            self.send(200, answer, "application/json; charset=utf-8")
        elif url.path == "/intvrg_side/main.jsp":
            self.page("Yeni İnternet Vergi Dairesi", '<p id="anaSayfa">hoş geldiniz</p>')
        else:
            self.send(404, "yok", "text/plain; charset=utf-8")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.record(body)
        url = urlparse(self.path)
        fields = {k: v[0] for k, v in parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True).items()}
        if url.path == "/internetvd/olay":
            self.send(200, "{}", "application/json")
        elif url.path == "/internetvd/eyeks":
            self.send(200, '{"ok":true}', "application/json", headers=(("Set-Cookie", "ivdoturum=42; Path=/"),))
        elif url.path == "/internetvd/dispatch":
            self.send(200, dispatch_answer(fields.get("cmd", ""), fields, settings()))
        else:
            self.send(404, "yok", "text/plain; charset=utf-8")


serve(Handler, certificate=pem, handshake_in_request=True)
