"""Stand-in for the notary union's SOAP 1.2 services on 127.0.0.1.

Usage: notary_peer.py <scenario.json> <log.jsonl> [<server.pem>]

Every request is checked (SOAP 1.2 content type and action, envelope shape, the operation's
service, the headers with the ticket) and logged as one JSON line:
  {"service": "DBS", "op": "DefterTakimBildir", "fields": [["path/of/element", "text"], ...]}
or {"invalid": "<reason>"} for a request that failed a check (answered with 400).
The scenario (JSON) may set:
  namespace    the services' namespace (required; the client's one place of them)
  password     the only accepted password (default "secret")
  ticket       the ticket issued (default 4242)
  serverTime   what BaglantiTesti answers (default "2026-12-17T10:00:00")
  authFault    true: authentication answers with a ServisHataHeader
  accountant   SonucKod of MaliMusavirSorgula (default 501)
  listStart    the first ledger-list number (default 7000)
  listFault    true: DefterListeOlustur answers with a fault
  unknown      taxpayer numbers the information service does not know
  refuse       taxpayer numbers whose set the ledger service refuses
  drop         an operation whose requests get the connection closed without an answer
  taxpayers    {"number": {element: text or {child: text}}} answers replacing the made-up ones
The peer prints "READY <port>" and ends when its standard input closes.
"""
import json
import sys
import threading
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler

from peer_server import serve
from xml.sax.saxutils import escape

SOAP12 = "http://www.w3.org/2003/05/soap-envelope"
SERVICES = {
    "/NPSKimlikDogrulamaServisi/Service.asmx": ("KDS", {"BaglantiTesti", "DisKullaniciKimlikDogrula"}),
    "/GIBBilgiServisi/GBS.asmx": ("GBS", {"BaglantiTesti", "TuzelSahisMukellefMerkezBilgiSorgu",
                                          "GercekSahisMukellefMerkezBilgiSorgu"}),
    "/DefterBelgeBilgiServisiMM/DBBSMM.asmx": ("DBS", {"BaglantiTesti", "MaliMusavirSorgula",
                                                       "DefterListeOlustur", "DefterTakimBildir"}),
}
ACCOUNTANT = "Örnek Mali Müşavirlik & Ortakları"

scenario_path, log_path = sys.argv[1], sys.argv[2]
certificate = sys.argv[3] if len(sys.argv) > 3 else ""
with open(scenario_path, encoding="utf-8") as f:
    scenario = json.load(f)
NS = scenario["namespace"]
PASSWORD = scenario.get("password", "secret")
TICKET = str(scenario.get("ticket", 4242))
SERVER_TIME = scenario.get("serverTime", "2026-12-17T10:00:00")
lock = threading.Lock()
state = {"user": None, "nextList": int(scenario.get("listStart", 7000))}


class Invalid(Exception):
    pass


def local(tag):
    return tag.rsplit("}", 1)[-1]


def flatten(element, prefix=""):
    fields = []
    for child in element:
        path = prefix + local(child.tag)
        if len(child):
            fields.extend(flatten(child, path + "/"))
        else:
            fields.append([path, child.text or ""])
    return fields


def text_of(element, path):
    found = element.find("/".join("{%s}%s" % (NS, part) for part in path.split("/")))
    if found is None:
        raise Invalid("missing " + path)
    return found.text or ""


def xml_of(value):
    if isinstance(value, dict):
        return "".join("<%s>%s</%s>" % (k, xml_of(v), k) for k, v in value.items())
    if isinstance(value, list):
        return "".join(xml_of(v) for v in value)
    return escape(str(value))


def envelope(body, header=""):
    head = "<soap:Header>%s</soap:Header>" % header if header else ""
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s">%s<soap:Body>%s'
            "</soap:Body></soap:Envelope>" % (SOAP12, head, body))


def response(op, result):
    return envelope('<%sResponse xmlns="%s"><%sResult>%s</%sResult></%sResponse>'
                    % (op, NS, op, xml_of(result), op, op))


def fault(op, code, message):
    header = ('<ServisHataHeader xmlns="%s"><ServisHata><Kod>%s</Kod><Mesaj>%s</Mesaj></ServisHata>'
              "</ServisHataHeader>" % (NS, code, escape(message)))
    return envelope('<%sResponse xmlns="%s"/>' % (op, NS), header)


def taxpayer(number):
    if number in scenario.get("taxpayers", {}):
        return scenario["taxpayers"][number]
    legal = len(number) == 10
    result = {
        "SonucKod": 201,
        "VergiDairesiAdi": "Kadıköy", "VergiDairesiKodu": "034250",
        "IsAdresi": {"MahalleSemt": "Moda", "CaddeSokak": "Bahariye Cd.", "KapiNO": "5", "DaireNO": "3",
                     "IlceAdi": "Kadıköy", "IlKodu": "34", "IlAdi": "İstanbul"},
        "MeslekListesi": [{"Meslek": {"MeslekAdi": "Muhasebe"}}],
        "SirketTuru": "LTD" if legal else "Gercek",
        "SorguKimlikNOTipi": "VKN" if legal else "TCKN",
        "SorguKimlikNO": number,
    }
    if legal:
        result["Unvan"] = "Firma " + number
    else:
        result.update({"Adi": "Ad" + number, "Soyadi": "Soyad"})
    return result


def check_ticket_headers(service, header):
    if service == "GBS":
        h = header.find("{%s}BilgiServisHeader" % NS)
        if h is None:
            raise Invalid("no BilgiServisHeader")
        if text_of(h, "NPSBelgeNO") != TICKET or text_of(h, "IslemTipi") != "DefterOnayi":
            raise Invalid("BilgiServisHeader without the ticket")
    elif service == "DBS":
        h = header.find("{%s}DisBiletHeader" % NS)
        if h is None:
            raise Invalid("no DisBiletHeader")
        expected = {"IstemciZamani": SERVER_TIME, "DisBilet/VerilisTarihi": "0001-01-01T00:00:00",
                    "DisBilet/Islemtipi": "DefterOnayi", "DisBilet/NPSBelgeNO": TICKET,
                    "DisBilet/KimlikNO": state["user"][0], "DisBilet/KimlikNOTipi": state["user"][1]}
        for path, value in expected.items():
            if text_of(h, path) != value:
                raise Invalid("DisBiletHeader " + path)


def answer(service, op, request):
    if op == "BaglantiTesti":
        return response(op, SERVER_TIME)
    if op == "DisKullaniciKimlikDogrula":
        code = text_of(request, "disKullaniciKimlik/KimlikNO")
        kind = text_of(request, "disKullaniciKimlik/KimlikNOTipi")
        if kind != {10: "VKN", 11: "TCKN"}.get(len(code)):
            raise Invalid("identity type does not match the user code")
        if (text_of(request, "disKullaniciKimlik/DisKullaniciTipi") != "MaliMusavir"
                or text_of(request, "islemTipi") != "DefterOnayi"
                or text_of(request, "istemciTarihi") != SERVER_TIME):
            raise Invalid("authentication fields")
        if scenario.get("authFault") or text_of(request, "disKullaniciKimlik/Sifre") != PASSWORD:
            return fault(op, 1001, "Kullanıcı adı veya şifre hatalı")
        state["user"] = (code, kind)
        return response(op, TICKET)
    if state["user"] is None:
        raise Invalid(op + " before authentication")
    if op == "MaliMusavirSorgula":
        if (text_of(request, "musavirKimlikNO"), text_of(request, "musavirKimlikNOTipi")) != state["user"]:
            raise Invalid("accountant query for someone else")
        return response(op, {"SonucKod": scenario.get("accountant", 501), "MaliMusavir": {"Unvan": ACCOUNTANT}})
    if op == "DefterListeOlustur":
        if text_of(request, "defterlisteBilgi/Ad") != ACCOUNTANT:
            raise Invalid("ledger list without the accountant's title")
        if scenario.get("listFault"):
            return fault(op, 2001, "Liste oluşturulamadı")
        number = state["nextList"]
        state["nextList"] += 1
        return response(op, {"SonucKod": 0, "DefterListeNO": number})
    if op in ("TuzelSahisMukellefMerkezBilgiSorgu", "GercekSahisMukellefMerkezBilgiSorgu"):
        number = text_of(request, "vkn" if op.startswith("Tuzel") else "tckn")
        if number in scenario.get("unknown", []):
            return response(op, {"SonucKod": 202})
        return response(op, taxpayer(number))
    if op == "DefterTakimBildir":
        number = text_of(request, "defterTakimBilgi/Mukellef/KimlikNO")
        if number in scenario.get("refuse", []):
            return fault(op, 3001, "Defter takımı reddedildi")
        return response(op, {"SonucKod": 0})
    raise Invalid("unexpected operation " + op)


def inspect(path, content_type, body):
    if path not in SERVICES:
        raise Invalid("unknown path " + path)
    service, operations = SERVICES[path]
    parts = [p.strip() for p in content_type.split(";")]
    if parts[0] != "application/soap+xml" or "charset=utf-8" not in [p.lower() for p in parts[1:]]:
        raise Invalid("content type " + content_type)
    if b"<!DOCTYPE" in body:
        raise Invalid("document type declaration")
    root = ET.fromstring(body)
    if root.tag != "{%s}Envelope" % SOAP12:
        raise Invalid("not a SOAP 1.2 envelope")
    bodies = root.findall("{%s}Body" % SOAP12)
    if len(bodies) != 1 or len(bodies[0]) != 1:
        raise Invalid("body must hold one operation")
    request = bodies[0][0]
    if not request.tag.startswith("{%s}" % NS):
        raise Invalid("operation outside the service namespace")
    op = local(request.tag)
    if op not in operations:
        raise Invalid("%s is not an operation of %s" % (op, service))
    if 'action="%s%s"' % (NS, op) not in parts:
        raise Invalid("action of " + op)
    header = root.find("{%s}Header" % SOAP12)
    if op != "BaglantiTesti" and op != "DisKullaniciKimlikDogrula":
        if header is None:
            raise Invalid("no SOAP header")
        check_ticket_headers(service, header)
    return service, op, request


def log(entry):
    with open(log_path, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in one write, so delayed acknowledgements do not slow each answer.
    wbufsize = 65536
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with lock:
            try:
                service, op, request = inspect(self.path, self.headers.get("Content-Type", ""), body)
                log({"service": service, "op": op, "fields": flatten(request)})
                if op == scenario.get("drop"):
                    self.close_connection = True
                    self.connection.shutdown(2)
                    return
                reply = answer(service, op, request).encode("utf-8")
                status = 200
            except (Invalid, ET.ParseError) as error:
                log({"invalid": str(error)})
                reply, status = str(error).encode("utf-8"), 400
        self.send_response(status)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


serve(Handler, certificate=certificate)
