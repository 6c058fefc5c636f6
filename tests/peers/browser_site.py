"""Stand-in government site for the browser tests, on 127.0.0.1.

Usage: browser_site.py <log.jsonl>

Pages:
  /login.html          form "loginForm" (username, password, donem pre-filled "2026/11"),
                       site function girisYap() that submits it; a second form "araForm"
  /login               POST: sets the cookie "sid" and answers 303 to /results?page=1
  /results?page=N      three result pages, each with a "Sonraki Sayfa" input (disabled on the last);
                       &last=M makes M the last page, &delay=D leaves D ms after the click
  /frames.html         frameset: "menu" (/menu.html) and "main" (/main.html); main holds an
                       iframe (/deep.html) whose input has id "deepTarget" and title "Vergi No"
  /opener.html         a link that opens /popup.html?ref=123&t=now in a second window
  /popup.html          the window opened
  /token.html          input id "Token"
  /late.html?ms=N      the element with id "late" appears N ms after the load
  /inplace.html        a button whose click (after ?delay= ms) adds id "yeni" and re-creates id
                       "durum" in place
  /echo                any POST: answered with a page whose element "echoed" holds the body
  /slow?ms=N           answers after N ms
Every request is logged as one JSON line: method, path (with query), content type, cookie and
the raw body in base64 (uploads are checked byte for byte from it).
The peer prints "READY <port>" and ends when its standard input closes.
"""
import html
import sys
import time

from peer_server import RecordingHandler, serve
from urllib.parse import parse_qs, urlparse

log_path = sys.argv[1]

PAGE = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title></head><body>{body}</body></html>"

LOGIN = """
<script>function girisYap() { document.forms['loginForm'].submit(); }</script>
<form name="loginForm" method="POST" action="/login" accept-charset="utf-8">
<input name="username" value="">
<input name="password" type="password" value="">
<input name="donem" value="2026/11">
<input type="button" title="Giris" id="girisButton" value="Giriş" onclick="girisYap()">
</form>
<form name="araForm" action="/results"><input name="page" value="1"></form>
"""

FRAMES = """<!DOCTYPE html><html><head><title>Cerceveler</title></head>
<frameset cols="30%,70%"><frame name="menu" src="/menu.html"><frame name="main" src="/main.html"></frameset></html>"""

INPLACE = """
<div id="durum">eski</div>
<input type="button" id="degistir" value="Değiştir" onclick="setTimeout(function () {
  var old = document.getElementById('durum'); old.parentNode.removeChild(old);
  var fresh = document.createElement('div'); fresh.id = 'durum'; fresh.textContent = 'yeni';
  document.body.appendChild(fresh);
  var added = document.createElement('span'); added.id = 'yeni'; document.body.appendChild(added);
}, %d);">
"""


def results(page, last, delay):
    rows = "".join('<tr title="satir-%d-%d"><td>%d</td><td>Mükellef %d/%d</td></tr>' % (page, i, i, page, i)
                   for i in range(1, 4))
    disabled = " disabled" if page >= last else ""
    return ('<table id="sayfa-%d">%s</table>'
            '<input type="button" title="Sonraki Sayfa" value="Sonraki Sayfa"%s '
            'onclick="setTimeout(function () { location.href=\'/results?page=%d&last=%d\'; }, %d)">'
            % (page, rows, disabled, page + 1, last, delay))


class Handler(RecordingHandler):
    log_path = log_path

    def page(self, title, body):
        self.send(200, PAGE.format(title=title, body=body))

    def do_GET(self):
        self.record()
        url = urlparse(self.path)
        query = parse_qs(url.query)
        number = lambda name, default: int(query.get(name, [default])[0])
        if url.path == "/login.html":
            self.page("Giriş", LOGIN)
        elif url.path == "/results":
            self.page("Sonuçlar", results(number("page", 1), number("last", 3), number("delay", 0)))
        elif url.path == "/frames.html":
            self.send(200, FRAMES)
        elif url.path == "/menu.html":
            self.page("Menü", '<a title="Beyanname Listesi" href="#">Beyanname Listesi</a>')
        elif url.path == "/main.html":
            self.page("Ana", '<p id="mainText">ana</p><iframe name="inner" src="/deep.html"></iframe>')
        elif url.path == "/deep.html":
            self.page("Derin", '<input id="deepTarget" title="Vergi No" value="1234567890">')
        elif url.path == "/opener.html":
            self.page("Açan", '<a id="ac" href="#" onclick="window.open(\'/popup.html?ref=123&t=now\', \'_blank\', '
                              '\'width=400,height=300\'); return false;">Aç</a>')
        elif url.path == "/popup.html":
            self.page("Açılan", '<p id="popupText">açılan pencere</p>')
        elif url.path == "/token.html":
            self.page("Anahtar", '<input id="Token" type="hidden" value="t0k-3n%2B">')
        elif url.path == "/late.html":
            self.page("Geç", '<script>setTimeout(function () { var e = document.createElement("b"); e.id = "late"; '
                             'document.body.appendChild(e); }, %d);</script>' % number("ms", 500))
        elif url.path == "/inplace.html":
            self.page("Yerinde", INPLACE % number("delay", 0))
        elif url.path == "/slow":
            time.sleep(number("ms", 500) / 1000.0)
            self.page("Yavaş", '<p id="slow">yavaş</p>')
        else:
            self.send(404, "yok", "text/plain; charset=utf-8")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.record(body)
        url = urlparse(self.path)
        if url.path == "/login":
            self.send(303, "", headers=(("Location", "/results?page=1"), ("Set-Cookie", "sid=oturum42; HttpOnly; Path=/")))
        else:
            self.page("Yanıt", '<pre id="echoed">%s</pre>' % html.escape(body.decode("utf-8", "replace")))


if __name__ == "__main__":
    serve(Handler)
