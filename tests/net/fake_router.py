#!/usr/bin/env python3
"""A home router for tests, on this machine only: it answers the UPnP search (SSDP M-SEARCH),
serves a small Internet gateway description and the WANIPConnection actions a game asks for
(AddPortMapping, GetExternalIPAddress, DeletePortMapping, GetStatusInfo), keeps the mappings it
made and logs every action. `refuse` (718 ConflictInMappingEntry or 725
OnlyPermanentLeasesSupported) makes it refuse every AddPortMapping with that error; its `mode`
makes it awkward otherwise:

  open            maps whatever is asked
  permanent-only  refuses leased mappings with 725, maps lease 0
  no-address      maps, but has no external address to give (GetExternalIPAddress fails)
  slow            as open, but its description comes `slow_seconds` late
  huge            its description says it is `huge_bytes` long and goes on that long
  trickle         its description comes one byte every `trickle_seconds`
  huge-answer     as open, but its answer to GetExternalIPAddress is `huge_bytes` long
  chunked         as open, but every answer comes in chunks (HTTP/1.1 chunked transfer coding)

usage: fake_router.py [--mode MODE] [--refuse 718|725] [--ssdp ADDRESS:PORT]
       (prints the description's URL, then logs each action as a line of JSON until interrupted)"""
import argparse
import http.server
import json
import socket
import struct
import threading
import time
import xml.etree.ElementTree as ET

# Kept for documentation, so a search takes it for the address of a router behind another.
EXTERNAL_ADDRESS = "203.0.113.7"
SERVICE = "urn:schemas-upnp-org:service:WANIPConnection:1"
SSDP_GROUP = "239.255.255.250"

DESCRIPTION = f"""<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
<specVersion><major>1</major><minor>0</minor></specVersion>
<device>
<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>
<friendlyName>Test router</friendlyName>
<manufacturer>Runepo tests</manufacturer>
<modelName>Test router</modelName>
<UDN>uuid:00000000-0000-0000-0000-000000000001</UDN>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>
<friendlyName>WAN</friendlyName>
<UDN>uuid:00000000-0000-0000-0000-000000000002</UDN>
<serviceList><service>
<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>
<SCPDURL>/WANCfg.xml</SCPDURL><controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL>
</service></serviceList>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>
<friendlyName>WAN connection</friendlyName>
<UDN>uuid:00000000-0000-0000-0000-000000000003</UDN>
<serviceList><service>
<serviceType>{SERVICE}</serviceType>
<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>
<SCPDURL>/WANIPCn.xml</SCPDURL><controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL>
</service></serviceList>
</device></deviceList>
</device></deviceList>
</device>
</root>
"""

ENVELOPE = ('<?xml version="1.0"?>\r\n<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
            's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>{}</s:Body></s:Envelope>\r\n')

ERRORS = {401: "Invalid Action", 402: "Invalid Args", 501: "Action Failed", 714: "NoSuchEntryInArray",
          718: "ConflictInMappingEntry", 725: "OnlyPermanentLeasesSupported"}

MODES = ("open", "permanent-only", "no-address", "slow", "huge", "trickle", "huge-answer", "chunked")
# What the huge modes send, at most.
HUGE_BYTES = 200 * 1024 * 1024


class UpnpError(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


class FakeRouter:
    """Serves on 127.0.0.1 (an ephemeral port) from threads of its own; `url` is its
    description's. `log` lists every action as a dict, `mappings` what stays mapped."""

    def __init__(self, mode="open", refuse=None, ssdp=None, external=EXTERNAL_ADDRESS, slow_seconds=1.0,
                 huge_bytes=HUGE_BYTES, trickle_seconds=0.5):
        if mode not in MODES or refuse not in (None, 718, 725):
            raise ValueError(f"unknown mode {mode} or refusal {refuse}")
        self.mode, self.refuse, self.external, self.slow_seconds = mode, refuse, external, slow_seconds
        self.huge_bytes, self.trickle_seconds = huge_bytes, trickle_seconds
        # Bytes of the huge and trickled answers the game read before it hung up.
        self.streamed = 0
        self.log = []
        self.mappings = {}  # (external port, protocol) -> the AddPortMapping arguments
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        router = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def reply(self, status, body, kind="text/xml; charset=\"utf-8\""):
                data = body.encode()
                chunked = router.mode == "chunked"
                if chunked:
                    self.protocol_version = "HTTP/1.1"
                self.send_response(status)
                self.send_header("Content-Type", kind)
                if chunked:
                    self.send_header("Transfer-Encoding", "chunked")
                else:
                    self.send_header("Content-Length", str(len(data)))
                self.send_header("Connection", "close")
                self.end_headers()
                if chunked:
                    pieces = [data[i:i + 100] for i in range(0, len(data), 100)]
                    data = b"".join(b"%x;piece\r\n%s\r\n" % (len(p), p) for p in pieces) + b"0\r\n\r\n"
                self.wfile.write(data)

            def stream(self, status, start, total, pause=0.0, piece=64 * 1024):
                """`start`, then spaces up to `total` bytes, in pieces of `piece` bytes `pause`
                seconds apart, until the game hangs up."""
                self.send_response(status)
                self.send_header("Content-Type", "text/xml; charset=\"utf-8\"")
                self.send_header("Content-Length", str(total))
                self.send_header("Connection", "close")
                self.end_headers()
                data = start.encode()
                try:
                    sent = 0
                    while sent < total:
                        chunk = data[sent:sent + piece] if sent < len(data) else b" " * piece
                        chunk = chunk[:total - sent]
                        self.wfile.write(chunk)
                        self.wfile.flush()
                        sent += len(chunk)
                        with router.lock:
                            router.streamed = sent
                        if pause:
                            time.sleep(pause)
                except OSError:
                    pass

            def do_GET(self):
                if self.path != "/rootDesc.xml":
                    return self.reply(404, "")
                router.record({"action": "description"})
                if router.mode == "slow":
                    time.sleep(router.slow_seconds)
                if router.mode == "huge":
                    return self.stream(200, DESCRIPTION, router.huge_bytes)
                if router.mode == "trickle":
                    return self.stream(200, DESCRIPTION, len(DESCRIPTION), router.trickle_seconds, 1)
                self.reply(200, DESCRIPTION)

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                soap_action = self.headers.get("SOAPAction", "").strip('"')
                action = soap_action.rpartition("#")[2]
                try:
                    if self.path != "/ctl/IPConn" or soap_action.rpartition("#")[0] != SERVICE:
                        raise UpnpError(401)
                    arguments = router.arguments(body, action)
                    answer = router.act(action, arguments)
                except UpnpError as e:
                    fault = (f"<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                             f"<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\">"
                             f"<errorCode>{e.code}</errorCode><errorDescription>{ERRORS[e.code]}"
                             f"</errorDescription></UPnPError></detail></s:Fault>")
                    return self.reply(500, ENVELOPE.format(fault))
                values = "".join(f"<{k}>{v}</{k}>" for k, v in answer.items())
                if router.mode == "huge-answer" and action == "GetExternalIPAddress":
                    return self.stream(200, ENVELOPE.format(f'<u:{action}Response xmlns:u="{SERVICE}">{values}'),
                                       router.huge_bytes)
                self.reply(200, ENVELOPE.format(f'<u:{action}Response xmlns:u="{SERVICE}">{values}'
                                                f"</u:{action}Response>"))

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.http.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.http.server_address[1]}/rootDesc.xml"
        self.threads = [threading.Thread(target=self.http.serve_forever, daemon=True)]
        self.ssdp = None
        if ssdp:
            self.ssdp = self.ssdp_socket(*ssdp)
            self.threads.append(threading.Thread(target=self.answer_searches, daemon=True))
        for t in self.threads:
            t.start()

    def close(self):
        self.http.shutdown()
        self.http.server_close()
        if self.ssdp:
            self.ssdp.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def record(self, entry):
        with self.lock:
            self.log.append(entry)
            self.changed.notify_all()

    def actions(self, name=None):
        with self.lock:
            return [e for e in self.log if name is None or e["action"] == name]

    def wait_for(self, name, timeout):
        """The first logged `name` action, waiting up to `timeout` seconds for one; else None."""
        with self.lock:
            self.changed.wait_for(lambda: any(e["action"] == name for e in self.log), timeout)
            return next((e for e in self.log if e["action"] == name), None)

    @staticmethod
    def arguments(body, action):
        try:
            root = ET.fromstring(body)
        except ET.ParseError:
            raise UpnpError(402)
        for element in root.iter():
            if element.tag.rpartition("}")[2] == action:
                return {child.tag.rpartition("}")[2]: (child.text or "") for child in element}
        raise UpnpError(402)

    def act(self, action, a):
        entry = {"action": action, **a}
        try:
            if action == "GetStatusInfo":
                return {"NewConnectionStatus": "Connected", "NewLastConnectionError": "ERROR_NONE",
                        "NewUptime": "1000"}
            if action == "GetExternalIPAddress":
                if self.mode == "no-address":
                    raise UpnpError(501)
                return {"NewExternalIPAddress": self.external}
            if action == "AddPortMapping":
                if self.refuse:
                    raise UpnpError(self.refuse)
                if self.mode == "permanent-only" and a.get("NewLeaseDuration", "0") != "0":
                    raise UpnpError(725)
                with self.lock:
                    self.mappings[(a.get("NewExternalPort"), a.get("NewProtocol"))] = a
                return {}
            if action == "DeletePortMapping":
                with self.lock:
                    if self.mappings.pop((a.get("NewExternalPort"), a.get("NewProtocol")), None) is None:
                        raise UpnpError(714)
                return {}
            raise UpnpError(401)
        except UpnpError as e:
            entry["error"] = e.code
            raise
        finally:
            self.record(entry)

    @staticmethod
    def ssdp_socket(address, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((address, port))
        if address == SSDP_GROUP:
            # Hears the search on the loopback interface (a test's own network namespace).
            s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                         struct.pack("4s4s", socket.inet_aton(SSDP_GROUP), socket.inet_aton("127.0.0.1")))
        return s

    def answer_searches(self):
        while True:
            try:
                data, sender = self.ssdp.recvfrom(2048)
            except OSError:
                return
            lines = data.decode(errors="replace").split("\r\n")
            if not lines[0].startswith("M-SEARCH"):
                continue
            headers = {k.strip().upper(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}
            wanted = headers.get("ST", "")
            if wanted not in ("ssdp:all", "upnp:rootdevice", SERVICE,
                              "urn:schemas-upnp-org:device:InternetGatewayDevice:1"):
                continue
            self.record({"action": "search", "ST": wanted})
            st = SERVICE if wanted == "ssdp:all" else wanted
            answer = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nEXT:\r\n"
                      f"LOCATION: {self.url}\r\nSERVER: Linux UPnP/1.1 TestRouter/1.0\r\nST: {st}\r\n"
                      f"USN: uuid:00000000-0000-0000-0000-000000000001::{st}\r\n\r\n")
            try:
                self.ssdp.sendto(answer.encode(), sender)
            except OSError:
                return


def main():
    parser = argparse.ArgumentParser(description="A home router for tests, on this machine only.")
    parser.add_argument("--mode", choices=MODES, default="open")
    parser.add_argument("--refuse", type=int, choices=(718, 725))
    parser.add_argument("--external", default=EXTERNAL_ADDRESS, help="the public address it gives")
    parser.add_argument("--ssdp", metavar="ADDRESS:PORT", help="also answer searches there")
    args = parser.parse_args()
    ssdp = None
    if args.ssdp:
        host, _, port = args.ssdp.rpartition(":")
        ssdp = (host, int(port))
    with FakeRouter(args.mode, args.refuse, ssdp, args.external) as router:
        print(router.url, flush=True)
        seen = 0
        try:
            while True:
                with router.lock:
                    router.changed.wait(1.0)
                    fresh, seen = router.log[seen:], len(router.log)
                for entry in fresh:
                    print(json.dumps(entry), flush=True)
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
