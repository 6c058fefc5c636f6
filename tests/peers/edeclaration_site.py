"""Stand-in e-declaration site on 127.0.0.1, for the declaration tests and for trying the command by hand.

Usage: edeclaration_site.py <state folder> [--cert server.pem] [--port N]

With --cert everything is served over HTTPS (pages, the PDF and accrual endpoints, the upload), else
over HTTP. The state folder holds:
  log.jsonl        written: every request as one JSON line (method, path with query, content type,
                   cookie, raw body in base64), so uploads and queries are checked byte for byte
  site.json        read at every request when present (tests write it before a run):
                   {"user": ..., "password2": ..., "password1": ..., "pageSize": N,
                    "documents": [{"oid": 14 chars, "oid2": 14 chars, "code": "KDV1",
                                   "taxNo": 10 digits, "idNo": 11 digits or "", "firm": ...,
                                   "period": "10/2018-10/2018", "uploaded": "26.11.2018 14:33:21",
                                   "status": "2", "office": "034251",
                                   "body": "pdf" | "html", "delayMs": N}, ...]}
                   Without it: user "1234567", passwords "parola2"/"parola1", 300 documents, 50 a page.
PDF bytes are "%PDF-1.4\n" + kind + " " + oid (+ " " + oid2) + a filler, so a test can tell
which document landed in which file. The peer prints "READY <port>" and ends when its standard
input closes (or on SIGTERM).

Pages and site functions (the names the program calls):
  /index.html, /            start page
  /giris.html               form "loginForm" (username, password2, password1); ajaxLogin(servlet),
                            loadAJAXUsingPOSTHelper2(servlet, params) (the logout of an old token)
  /eyeks                    POST: eyekscommand=ajaxlogin|ajaxlogout (TOKEN=...)
  /main.html?TOKEN=...      after login: the "Token" element and the functions beyannameAraFormu(),
                            istekGonder(...), Windows.close(name, event), createPackageUploadForm(),
                            ajaxLogout(servlet); result tables with titled rows ("bynList0", ...)
                            and "Sonraki Sayfa" across the pages
  /dispatch                 POST cmd=BEYANNAMELISTESI|ARSIVBEYANNAMELISTESI&pageNo=N (the query),
                            GET cmd=IMAJ&subcmd=BEYANNAMEGORUNTULE|TAHAKKUKGORUNTULE (the documents),
                            POST cmd=PAKETYUKLE (the upload: answered with the "Kontrol Et" page)
  /paketSec.html            the upload frame ("Paketi Seçiniz", form action with %-escapes)
  /captcha.html, /captcha.png   a security-code page
"""
import argparse
import base64
import html
import json
import os
import secrets
import threading
import time

from peer_server import RecordingHandler, serve
from urllib.parse import parse_qs, quote, urlparse

arguments = argparse.ArgumentParser()
arguments.add_argument("state")
arguments.add_argument("--cert")
arguments.add_argument("--port", type=int, default=0)
options = arguments.parse_args()

log_path = os.path.join(options.state, "log.jsonl")
config_path = os.path.join(options.state, "site.json")
lock = threading.Lock()
tokens = set()


def default_documents(count=300):
    documents = []
    for i in range(count):
        tax_no = "%010d" % (1000000000 + i)
        documents.append({"oid": "B%013d" % i, "oid2": "T%013d" % i, "code": "KDV1", "taxNo": tax_no, "idNo": "",
                          "firm": "Mükellef %d A.Ş." % i, "period": "10/2018-10/2018",
                          "uploaded": "26.11.2018 %02d:%02d:%02d" % (10 + i // 3600, (i // 60) % 60, i % 60),
                          "status": "2", "office": "034251"})
    return documents


def config():
    settings = {"user": "1234567", "password2": "parola2", "password1": "parola1", "pageSize": 50}
    try:
        with open(config_path, encoding="utf-8") as source:
            settings.update(json.load(source))
    except FileNotFoundError:
        pass
    if "documents" not in settings:
        settings["documents"] = default_documents()
    return settings


PAGE = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title></head>"
        "<body>{body}</body></html>")

LOGIN = """
<script>
function post(servlet, params, then) {
  var request = new XMLHttpRequest();
  request.open('POST', '/' + servlet, true);
  request.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded; charset=UTF-8');
  request.onload = function () { then(request.responseText); };
  request.send(params);
}
function loadAJAXUsingPOSTHelper2(servlet, params) { post(servlet, params, function () {}); }
function ajaxLogin(servlet) {
  var form = document.forms['loginForm'];
  var params = 'eyekscommand=ajaxlogin&username=' + encodeURIComponent(form.username.value) +
      '&password2=' + encodeURIComponent(form.password2.value) +
      '&password1=' + encodeURIComponent(form.password1.value);
  post(servlet, params, function (answer) {
    var result = JSON.parse(answer);
    if (result.token) location.href = '/main.html?TOKEN=' + encodeURIComponent(result.token);
    else document.getElementById('hata').textContent = result.error;
  });
}
</script>
<form name="loginForm" onsubmit="return false;">
<input name="username" value=""><input name="password2" type="password" value="">
<input name="password1" type="password" value="">
<input type="button" value="Giriş" onclick="ajaxLogin('eyeks')">
</form><p id="hata"></p>
"""

MAIN = """
<input type="hidden" id="Token" value="%(token)s">
<div id="pleaseWaitDivForCommon"></div>
<div id="mainWindow"></div>
<script>
var TOKEN = document.getElementById('Token').value;
var Windows = { close: function (name, event) {
  var window = document.getElementById(name); if (window) window.innerHTML = ''; } };
function commonWindowProcess() {}
function searchForm(name, cmd) {
  var months = '', statuses = '';
  return '<form name="' + name + '" onsubmit="return false;">' +
    '<input type="hidden" name="cmd" value="' + cmd + '">' +
    '<input type="checkbox" name="sorguTipiT" value="1"> <input name="tcKimlikNo">' +
    '<input type="checkbox" name="sorguTipiN" value="1"> <input name="vergiNo">' +
    '<input type="checkbox" name="sorguTipiB" value="1"> <input name="btbeyannameTanim">' +
    '<input type="checkbox" name="sorguTipiZ" value="1">' +
    '<input name="baslangicTarihiGun"><input name="baslangicTarihiAy"><input name="baslangicTarihiYil">' +
    '<input type="hidden" name="baslangicTarihi">' +
    '<input name="bitisTarihiGun"><input name="bitisTarihiAy"><input name="bitisTarihiYil">' +
    '<input type="hidden" name="bitisTarihi">' +
    '<input type="checkbox" name="sorguTipiP" value="1">' +
    '<input name="donemBasAy"><input name="donemBasYil"><input name="donemBitAy"><input name="donemBitYil">' +
    '<input type="checkbox" name="sorguTipiD" value="1">' +
    '<input type="radio" name="durum" value="0">Hatalılar <input type="radio" name="durum" value="1">Onay Bekleyenler ' +
    '<input type="radio" name="durum" value="2">Onaylananlar <input type="radio" name="durum" value="3">İptal Edilenler' +
    '<input type="button" id="sorgulaButon" value="Sorgula" onclick="sorgula(this.form, 1)">' +
    '</form><div id="sonuclar"></div>';
}
function beyannameAraFormu() {
  document.getElementById('mainWindow').innerHTML = searchForm('taxReturnSearchForm', 'BEYANNAMELISTESI');
}
function istekGonder(servlet, waitDiv, params, caption, windowName, process) {
  if (params === 'cmd=ARSIVBEYANNAMESORGU')
    document.getElementById(windowName).innerHTML = searchForm('taxReturnSearchFormArchive', 'ARSIVBEYANNAMELISTESI');
}
function formBody(form, page) {
  var pairs = ['TOKEN=' + encodeURIComponent(TOKEN), 'pageNo=' + page];
  for (var i = 0; i < form.elements.length; i++) {
    var field = form.elements[i];
    if (!field.name || ((field.type === 'checkbox' || field.type === 'radio') && !field.checked)) continue;
    pairs.push(encodeURIComponent(field.name) + '=' + encodeURIComponent(field.value));
  }
  return pairs.join('&');
}
function sorgula(form, page) {
  var request = new XMLHttpRequest();
  request.open('POST', '/dispatch', true);
  request.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded; charset=UTF-8');
  request.onload = function () {
    document.getElementById('sonuclar').innerHTML = request.responseText;
    var next = document.getElementById('sonrakiSayfa');
    if (next) next.onclick = function () { sorgula(form, page + 1); };
  };
  request.send(formBody(form, page));
}
function createPackageUploadForm() {
  document.getElementById('mainWindow').innerHTML =
    '<iframe id="pgif1" name="pgif1" src="/paketSec.html?TOKEN=' + encodeURIComponent(TOKEN) + '"></iframe>';
}
function ajaxLogout(servlet) {
  var request = new XMLHttpRequest();
  request.open('POST', '/' + servlet, true);
  request.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded; charset=UTF-8');
  request.onload = function () { location.href = '/giris.html'; };
  request.send('eyekscommand=ajaxlogout&TOKEN=' + encodeURIComponent(TOKEN));
}
</script>
"""


def result_rows(documents, archive):
    rows = []
    for index, document in enumerate(documents):
        number = document.get("idNo") or document["taxNo"]
        kod_ver = document["code"] + "_14"
        start, end = document["period"].split("-")
        name = "%s_%s_%s_01%s-28%s.xml" % (document.get("office", "034251"), number, kod_ver,
                                           start.replace("/", ""), end.replace("/", ""))
        firm = html.escape(document["firm"])
        cells = [] if archive else ['<td>%d</td>' % (index + 1)]
        cells += ['<td>%s</td>' % html.escape(document["code"]),
                  '<td>%s</td>' % html.escape(number),
                  '<td title="%s">%s</td>' % (firm, firm[:12]),
                  '<td>KOZYATAĞI</td>',
                  '<td>%s</td>' % html.escape(document["period"]),
                  '<td>%s</td>' % ("Onaylandı" if document.get("status", "2") == "2" else "Hatalı"),
                  '<td><img src="/pdf.gif" onclick="beyannameGoruntule(\'%s\',\'%s\')">'
                  '<img src="/pdf.gif" onclick="tahakkukGoruntule(\'%s\',\'%s\')"></td>'
                  % (document["oid"], "0", document["oid"], document["oid2"])]
        rows.append('<tr id="bynList%d" title="%s %s">%s</tr>'
                    % (index, html.escape(name), html.escape(document["uploaded"]), "".join(cells)))
    return rows


def result_page(documents, page, size, archive):
    pages = max(1, (len(documents) + size - 1) // size)
    shown = documents[(page - 1) * size:page * size]
    header = '<tr><th>Sıra</th><th>Beyanname</th><th>Vergi No</th><th>Unvan</th></tr>'
    disabled = " disabled" if page >= pages else ""
    return ('<table id="sonucSayfasi%d">%s%s</table><span id="sayfa">%d / %d</span>'
            '<input type="button" id="sonrakiSayfa" title="Sonraki Sayfa" value="Sonraki Sayfa"%s>'
            % (page, header, "".join(result_rows(shown, archive)), page, pages, disabled))


def matches(document, query):
    if query.get("sorguTipiN") and document["taxNo"] != query.get("vergiNo", ""):
        return False
    if query.get("sorguTipiT") and document.get("idNo", "") != query.get("tcKimlikNo", ""):
        return False
    if query.get("sorguTipiB") and not document["code"].startswith(query.get("btbeyannameTanim", "")):
        return False
    if query.get("sorguTipiD") and document.get("status", "2") != query.get("durum", ""):
        return False
    return True


def pdf_bytes(kind, oid, oid2=""):
    text = "%PDF-1.4\n" + kind + " " + oid + (" " + oid2 if oid2 else "") + "\n"
    return (text + "%" + "x" * 2000 + "\n%%EOF\n").encode("ascii")


UPLOAD_FRAME = """
<p>Paketi Seçiniz</p>
<form name="paketForm" method="post" enctype="multipart/form-data"
 action="%(action)s"><input type="file" name="paket"><input type="submit" value="Gönder"></form>
"""


class Handler(RecordingHandler):
    log_path = log_path

    def page(self, title, body):
        self.send(200, PAGE.format(title=title, body=body))

    def do_GET(self):
        self.record()
        url = urlparse(self.path)
        query = {key: values[0] for key, values in parse_qs(url.query).items()}
        if url.path in ("/", "/index.html"):
            self.page("e-Beyanname", '<p id="giris"><a href="/giris.html">Giriş</a></p>')
        elif url.path == "/giris.html":
            self.page("e-Beyanname Giriş", LOGIN)
        elif url.path == "/main.html":
            self.page("e-Beyanname", MAIN % {"token": html.escape(query.get("TOKEN", ""))})
        elif url.path == "/paketSec.html":
            action = quote("dispatch?cmd=PAKETYUKLE&TOKEN=" + query.get("TOKEN", ""), safe="")
            self.page("Paket", UPLOAD_FRAME % {"action": action})
        elif url.path == "/dispatch" and query.get("cmd") == "IMAJ":
            self.document(query)
        elif url.path == "/captcha.html":
            self.page("Güvenlik Kodu", '<img id="captchaImage" src="/captcha.png">'
                                       '<form name="captchaForm"><input name="captchaCode"></form>')
        elif url.path == "/captcha.png":
            self.send(200, base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQ"
                                            "DwAEhQGAhKmMIQAAAABJRU5ErkJggg=="), "image/png")
        else:
            self.send(404, "Sayfa bulunamadı", "text/plain; charset=utf-8")

    def document(self, query):
        kind = {"BEYANNAMEGORUNTULE": "B", "TAHAKKUKGORUNTULE": "T"}.get(query.get("subcmd", ""))
        if kind is None or query.get("TOKEN") not in tokens:
            self.page("Hata", '<p>Oturum süresi doldu.</p>')
            return
        oid = query.get("beyannameOid", "")
        found = [d for d in config()["documents"] if d["oid"] == oid]
        if not found or (kind == "T" and found[0]["oid2"] != query.get("tahakkukOid")):
            self.page("Hata", '<p>Belge bulunamadı.</p>')
            return
        document = found[0]
        if document.get("delayMs"):
            time.sleep(document["delayMs"] / 1000.0)
        if document.get("body") == "html":
            self.page("Hata", '<p>Belge görüntülenemiyor.</p>')
        else:
            self.send(200, pdf_bytes(kind, oid, query.get("tahakkukOid", "") if kind == "T" else ""),
                      "application/pdf")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.record(body)
        url = urlparse(self.path)
        query = {key: values[0] for key, values in parse_qs(url.query).items()}
        if self.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded"):
            query.update({key: values[0] for key, values in parse_qs(body.decode("utf-8")).items()})
        settings = config()
        if url.path == "/eyeks" and query.get("eyekscommand") == "ajaxlogin":
            if (query.get("username"), query.get("password2"), query.get("password1")) == \
                    (settings["user"], settings["password2"], settings["password1"]):
                token = secrets.token_hex(16)
                with lock:
                    tokens.add(token)
                self.send(200, json.dumps({"token": token}), "application/json")
            else:
                self.send(200, json.dumps({"error": "Kullanıcı kodu veya parola hatalı."}), "application/json")
        elif url.path == "/eyeks" and query.get("eyekscommand") == "ajaxlogout":
            with lock:
                tokens.discard(query.get("TOKEN"))
            self.send(200, json.dumps({"ok": True}), "application/json")
        elif url.path == "/dispatch" and query.get("cmd") in ("BEYANNAMELISTESI", "ARSIVBEYANNAMELISTESI"):
            if query.get("TOKEN") not in tokens:
                self.send(200, "<p>Oturum süresi doldu.</p>")
                return
            documents = [d for d in settings["documents"] if matches(d, query)]
            self.send(200, result_page(documents, int(query.get("pageNo", "1")), settings["pageSize"],
                                       query["cmd"] == "ARSIVBEYANNAMELISTESI"))
        elif url.path == "/dispatch" and query.get("cmd") == "PAKETYUKLE":
            accepted = query.get("TOKEN") in tokens and b'name="paket"' in body
            self.page("Paket", ('<p>Paket alındı (%d bayt).</p><input type="button" value="Kontrol Et">' % length)
                      if accepted else '<p>Paket alınamadı.</p>')
        else:
            self.send(404, "Sayfa bulunamadı", "text/plain; charset=utf-8")


serve(Handler, options.port, options.cert)
