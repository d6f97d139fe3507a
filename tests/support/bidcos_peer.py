#!/usr/bin/env python3
"""A simulated BidCoS service for the tests of the communication library.

Serves the public XML-RPC methods of a BidCoS interface process (init, listDevices,
getValue, setValue, reportValueUsage) for a few devices, sends events to the registered
callbacks, and answers our own engine and bridge methods (domovia.runloop,
domovia.command). Methods named peer.* let a test drive and inspect it.

Binds 127.0.0.1 on the given port (0: a free one) and prints "PORT <n>" when ready.
Modes for the device import serve more devices: import (the normal ones plus one of each
type the import treats specially and one of a type nobody knows), many (--count devices of
everyday types), oversize (the import devices and enough others that the list needs more
than 256000 bytes), error (listDevices answers with a fault).
Other modes misbehave on purpose: garbage (HTTP 200 with a body that is no XML),
raw (bytes that are no HTTP), silent (takes the request, never answers), flood (an
answer that never ends).
Ends when its standard input closes (the test process is gone) or after --lifetime s.
"""

import argparse
import os
import re
import socket
import socketserver
import sys
import threading
import time
import xmlrpc.client
from xmlrpc.server import SimpleXMLRPCRequestHandler, SimpleXMLRPCServer

SWITCH = "ABC0000001"
BUTTON = "ABC0000002"
THERMO = "ABC0000003"
VIRTUAL = "BidCoS-RF"


def device(address, dtype, children):
    return {"ADDRESS": address, "TYPE": dtype, "PARENT": "", "CHILDREN": children,
            "FIRMWARE": "1.4", "VERSION": 12, "FLAGS": 1, "PARAMSETS": ["MASTER"]}


def channel(parent, parent_type, index, ctype, direction):
    return {"ADDRESS": "%s:%d" % (parent, index), "TYPE": ctype, "PARENT": parent,
            "PARENT_TYPE": parent_type, "INDEX": index, "DIRECTION": direction,
            "FLAGS": 1, "VERSION": 12, "CHILDREN": [], "PARAMSETS": ["MASTER", "VALUES"]}


MAINT = ("MAINTENANCE", 0)

BASIC_DEVICES = [
    (SWITCH, "HM-LC-Sw1-Pl", [MAINT, ("SWITCH", 2)]),
    (BUTTON, "HM-PB-2-WM55", [MAINT, ("KEY", 1), ("KEY", 1)]),
    (THERMO, "HM-CC-TC", [MAINT, ("WEATHER", 1), ("CLIMATECONTROL_REGULATOR", 2)]),
    (VIRTUAL, "HM-RCV-50", [MAINT, ("VIRTUAL_KEY", 1)]),
]

# Types the import treats specially, with the channels the real devices report.
SPECIAL_DEVICES = [
    ("MEQ0000001", "HM-TC-IT-WM-W-EU",
     [MAINT, ("WEATHER_TRANSMIT", 1), ("CLIMATE_TRANSMITTER", 1), ("WINDOW_SWITCH_RECEIVER", 2),
      ("SWITCH_TRANSMITTER", 1), ("REMOTECONTROL_RECEIVER", 2), ("CLIMATECONTROL_RECEIVER", 2),
      ("HEATING_RECEIVER", 2)]),
    ("IEQ0000002", "HM-WDC7000", [MAINT] + [("DISPLAY", 2)] * 9 + [("WEATHER", 1)]),
    ("*JEQ0000003", "HM-Sec-SD-Team", [MAINT, ("SMOKE_DETECTOR_TEAM", 1)]),
    ("KEQ0000004", "HM-Sec-SFA-SM", [MAINT, ("SWITCH", 2), ("SWITCH", 2)]),
    ("LEQ0000005", "HM-OU-LED16", [MAINT] + [("LED", 2)] * 16),
    ("NEQ0000006", "HM-WDS100-C6-O", [MAINT, ("WEATHER", 1)]),
    ("OEQ0000007", "HM-LC-Sw4-DR", [MAINT] + [("SWITCH", 2)] * 4),
    ("PEQ0000008", "HMW-IO-4-FM", [MAINT, ("INPUT_OUTPUT", 1), ("INPUT_OUTPUT", 2),
                                   ("INPUT_OUTPUT", 2), ("INPUT_OUTPUT", 1)]),
    ("QEQ0000009", "HMW-IO-12-Sw14-DR", [MAINT] + [("SWITCH", 2)] * 14 + [("KEY", 1)] * 12),
    ("REQ0000010", "HM-XYZ-UNBEKANNT", [MAINT, ("SWITCH", 2)]),
]

# Everyday types for lists of many devices.
EVERYDAY = [
    ("HM-LC-Sw1-FM", [MAINT, ("SWITCH", 2)]),
    ("HM-PB-2-WM55", [MAINT, ("KEY", 1), ("KEY", 1)]),
    ("HM-Sec-SC", [MAINT, ("SHUTTER_CONTACT", 1)]),
    ("HM-WDS10-TH-O", [MAINT, ("WEATHER", 1)]),
    ("HM-LC-Sw4-DR", [MAINT] + [("SWITCH", 2)] * 4),
    ("HM-LC-Dim1T-FM", [MAINT, ("DIMMER", 2)]),
]


def many_devices(count, prefix="XEQ"):
    return [("%s%07d" % (prefix, i + 1), EVERYDAY[i % len(EVERYDAY)][0],
             EVERYDAY[i % len(EVERYDAY)][1]) for i in range(count)]


DEVICES = list(BASIC_DEVICES)


def descriptions():
    out = []
    for address, dtype, chans in DEVICES:
        out.append(device(address, dtype, ["%s:%d" % (address, i) for i in range(len(chans))]))
        for i, (ctype, direction) in enumerate(chans):
            out.append(channel(address, dtype, i, ctype, direction))
    return out


# Parameter types of the values the peer keeps; only these can be set.
WRITABLE = {"STATE": bool, "SETPOINT": float, "MODE": str}


class Peer:
    def __init__(self):
        self.lock = threading.Lock()
        self.values = {
            SWITCH + ":0": {"UNREACH": False, "CONFIG_PENDING": False},
            SWITCH + ":1": {"STATE": False},
            BUTTON + ":0": {"UNREACH": False, "CONFIG_PENDING": False},
            BUTTON + ":1": {"PRESS_SHORT": False, "PRESS_LONG": False, "INSTALL_TEST": False},
            BUTTON + ":2": {"PRESS_SHORT": False, "PRESS_LONG": False, "INSTALL_TEST": False},
            THERMO + ":0": {"UNREACH": False, "CONFIG_PENDING": False},
            THERMO + ":1": {"TEMPERATURE": 21.3, "HUMIDITY": 45},
            THERMO + ":2": {"SETPOINT": 20.0, "MODE": "AUTO"},
            VIRTUAL + ":1": {"PRESS_SHORT": False},
        }
        self.failing = False  # listDevices answers with a fault
        self.registrations = {}  # callback url -> interface id
        self.usage = {}
        self.log = []

    # --- public methods of a BidCoS interface process -------------------------------------

    def init(self, url, interface_id=""):
        if not url.startswith("http://"):
            raise xmlrpc.client.Fault(-1, "unsupported callback url " + url)
        if interface_id == "":
            with self.lock:
                self.registrations.pop(url, None)
            return ""
        with self.lock:
            self.registrations[url] = interface_id
        # Like a real service: before init answers, ask the logic layer what it knows and
        # announce the rest. The caller is still waiting for init meanwhile.
        try:
            proxy = callback_proxy(url)
            self.log.append("listMethods:" + ",".join(proxy.system.listMethods()))
            known = proxy.listDevices(interface_id)
            self.log.append("listDevices:%d" % len(known))
            proxy.newDevices(interface_id, descriptions())
            self.log.append("newDevices:ok")
        except Exception as e:  # the registration stands; the log tells the test
            self.log.append("callback error:%s" % e)
        threading.Thread(target=self.greet, args=(url, interface_id), daemon=True).start()
        return ""

    def greet(self, url, interface_id):
        """Events a freshly registered logic layer sees: a key press, then a batch."""
        time.sleep(0.3)
        try:
            proxy = callback_proxy(url)
            proxy.event(interface_id, BUTTON + ":1", "PRESS_SHORT", True)
            batch = xmlrpc.client.MultiCall(proxy)
            batch.event(interface_id, BUTTON + ":0", "CONFIG_PENDING", True)
            batch.event(interface_id, BUTTON + ":2", "INSTALL_TEST", True)
            self.log.append("greet:" + ",".join(repr(r) for r in batch()))
        except Exception as e:
            self.log.append("greet error:%s" % e)

    def listDevices(self):
        if self.failing:
            raise xmlrpc.client.Fault(-1, "Interface not ready")
        return descriptions()

    def getValue(self, address, key):
        with self.lock:
            if address not in self.values:
                raise xmlrpc.client.Fault(-2, "Unknown instance")
            if key not in self.values[address]:
                raise xmlrpc.client.Fault(-5, "Unknown parameter value")
            return self.values[address][key]

    def setValue(self, address, key, value):
        # Like an FHZ bridge: "ISTATE" sends a learning address to an FS20 device
        # ("<interface>:<6 hex digits>"); the log tells the test what was sent.
        if key == "ISTATE" and re.fullmatch(r"[A-Z0-9]+:[0-9A-F]{6}", address):
            with self.lock:
                self.log.append("ISTATE %s=%s" % (address, value))
            return ""
        # The engine's values for FHZ devices ("<central>:<hex address>"); the bridge would
        # turn them into radio commands.
        if re.fullmatch(r"[A-Z0-9]+:[0-9A-F]{4,6}", address):
            with self.lock:
                self.log.append("setValue %s %s=%r" % (address, key, value))
            return ""
        with self.lock:
            if address not in self.values:
                raise xmlrpc.client.Fault(-2, "Unknown instance")
            if key not in self.values[address] or key not in WRITABLE:
                raise xmlrpc.client.Fault(-5, "Unknown parameter value")
            wanted = WRITABLE[key]
            if wanted is float and type(value) is int:
                value = float(value)
            if type(value) is not wanted:
                raise xmlrpc.client.Fault(-1, "wrong type for " + key)
            self.values[address][key] = value
            self.log.append("setValue %s %s=%r" % (address, key, value))
        return ""

    def reportValueUsage(self, address, key, count):
        with self.lock:
            if address not in self.values:
                raise xmlrpc.client.Fault(-2, "Unknown instance")
            if key not in ("PRESS", "PRESS_SHORT", "PRESS_LONG") or not address.startswith(BUTTON):
                return False
            self.usage[address + "/" + key] = count
            return True

    # --- our own engine and bridge methods ------------------------------------------------

    def runloop(self, command):
        if command == 10:
            return "Runloop 4.0 (Testpeer)"
        if command == 300:
            return "OK"
        raise xmlrpc.client.Fault(-32602, "unknown runloop command %d" % command)

    def command(self, command):
        if command == "IFCOUNT":
            return 2
        if command == "ENDPGM":
            # Answer first, then end like a bridge does.
            threading.Timer(0.2, lambda: os._exit(0)).start()
            return 1
        raise xmlrpc.client.Fault(-32602, "unknown command " + command)

    # --- test control ---------------------------------------------------------------------

    def trigger(self, address, key, value):
        """Sends one event to every registered callback; returns how many took it."""
        with self.lock:
            targets = list(self.registrations.items())
        delivered = 0
        for url, interface_id in targets:
            try:
                callback_proxy(url).event(interface_id, address, key, value)
                delivered += 1
            except Exception as e:
                self.log.append("trigger error:%s" % e)
        return delivered

    def get_registrations(self):
        with self.lock:
            return [[url, i] for url, i in self.registrations.items()]

    def get_log(self):
        return list(self.log)

    def get_usage(self):
        with self.lock:
            return dict(self.usage)


class TimeoutTransport(xmlrpc.client.Transport):
    def make_connection(self, host):
        conn = super().make_connection(host)
        conn.timeout = 5
        return conn


def callback_proxy(url):
    return xmlrpc.client.ServerProxy(url, transport=TimeoutTransport(), allow_none=False)


class Handler(SimpleXMLRPCRequestHandler):
    rpc_paths = ("/", "/RPC2")

    def log_message(self, *args):
        pass


class ThreadedServer(socketserver.ThreadingMixIn, SimpleXMLRPCServer):
    daemon_threads = True


def serve_normal(port, failing=False):
    server = ThreadedServer(("127.0.0.1", port), requestHandler=Handler, logRequests=False,
                            allow_none=False)
    peer = Peer()
    peer.failing = failing
    for name in ("init", "listDevices", "getValue", "setValue", "reportValueUsage"):
        server.register_function(getattr(peer, name), name)
    server.register_function(peer.runloop, "domovia.runloop")
    server.register_function(peer.command, "domovia.command")
    server.register_function(peer.trigger, "peer.trigger")
    server.register_function(peer.get_registrations, "peer.registrations")
    server.register_function(peer.get_log, "peer.log")
    server.register_function(peer.get_usage, "peer.usage")
    server.register_introspection_functions()
    server.register_multicall_functions()
    return server


class Misbehaving(socketserver.BaseRequestHandler):
    mode = "garbage"

    def handle(self):
        self.request.settimeout(30)
        try:
            self.request.recv(65536)
        except OSError:
            return
        if self.mode == "garbage":
            body = b"<methodResponse><params><param><value><int>1</int></value></params>\x00<<"
            self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                                 b"Content-Length: %d\r\n\r\n" % len(body) + body)
        elif self.mode == "raw":
            self.request.sendall(b"\x16\x03\x01\x00\xa5 this is not HTTP at all\r\n\r\n")
        elif self.mode == "silent":
            time.sleep(30)
        elif self.mode == "flood":
            try:
                self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n"
                                     b"<?xml version='1.0'?><methodResponse><params><param>"
                                     b"<value><string>")
                chunk = b"A" * 65536
                for _ in range(2048):  # 128 MiB at most
                    self.request.sendall(chunk)
            except OSError:
                pass


class ThreadedTcp(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mode", default="normal",
                        choices=("normal", "import", "many", "oversize", "error", "garbage",
                                 "raw", "silent", "flood"))
    parser.add_argument("--count", type=int, default=500)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()

    if args.mode == "import":
        DEVICES.extend(SPECIAL_DEVICES)
    elif args.mode == "many":
        DEVICES[:] = many_devices(args.count)
    elif args.mode == "oversize":
        DEVICES.extend(SPECIAL_DEVICES)
        DEVICES.extend(many_devices(900))
    if args.mode in ("normal", "import", "many", "oversize", "error"):
        server = serve_normal(args.port, failing=args.mode == "error")
    else:
        Misbehaving.mode = args.mode
        server = ThreadedTcp(("127.0.0.1", args.port), Misbehaving)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % port, flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
