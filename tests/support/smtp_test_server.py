#!/usr/bin/env python3
"""A small SMTP server for the tests, standard library only.

Modes: starttls (plain connection, offers STARTTLS), implicit (TLS from the first byte),
plain (offers no STARTTLS, yet would take AUTH and mail if a client sent them), and hostile
ones: endless-line, endless-reply, silent, garbage, injection (a forged reply sent with the
answer to STARTTLS).
AUTH PLAIN and LOGIN are accepted for --user/--password only. Prints "PORT n" once it
listens; then for every connection one line "SESSION <json>" when it ends, holding every
line the client sent before encryption ("clear"), the authentication outcome and the
messages received (envelope and data with dot-stuffing undone). Ends when its standard
input closes.
"""

import argparse
import base64
import email
import email.policy
import json
import socket
import ssl
import sys
import threading


def endless_line(conn):
    conn.sendall(b"220 ")
    while True:
        conn.sendall(b"x" * 65536)


def endless_reply(conn):
    while True:
        conn.sendall(b"220-x\r\n" * 8192)


def silent(conn):
    while conn.recv(65536):
        pass


def garbage(conn):
    conn.sendall(b"\x00\xff\x16\x03 not smtp\r\n")
    while conn.recv(65536):
        pass


def injection(conn):
    # Answers STARTTLS together with a forged reply, hoping the client takes it as said
    # inside the encrypted connection.
    conn.sendall(b"220 test.local ESMTP\r\n")
    conn.recv(65536)
    conn.sendall(b"250-test.local\r\n250 STARTTLS\r\n")
    conn.recv(65536)
    conn.sendall(b"220 go ahead\r\n250-forged\r\n250 AUTH PLAIN\r\n")
    while conn.recv(65536):
        pass


HOSTILE = {"endless-line": endless_line, "endless-reply": endless_reply, "silent": silent,
           "garbage": garbage, "injection": injection}


def serve(conn, args, context):
    session = {"clear": [], "auth": None, "messages": []}
    stream = conn
    encrypted = args.mode == "implicit"
    buf = b""

    def send(line):
        stream.sendall(line.encode() + b"\r\n")

    def readline():
        nonlocal buf
        while b"\n" not in buf:
            chunk = stream.recv(65536)
            if not chunk:
                return None
            buf += chunk
        line, buf = buf.split(b"\n", 1)
        line = line.rstrip(b"\r")
        if not encrypted:
            session["clear"].append(line.decode("utf-8", "replace"))
        return line

    try:
        if args.mode in HOSTILE:
            HOSTILE[args.mode](conn)
            return
        if encrypted:
            stream = context.wrap_socket(conn, server_side=True)
        send("220 test.local ESMTP")
        authed = False
        envelope = None
        while True:
            line = readline()
            if line is None:
                break
            cmd = line.decode("utf-8", "replace")
            verb = cmd.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                caps = ["250-test.local"]
                if args.mode != "implicit" and not encrypted and args.mode == "starttls":
                    caps.append("250-STARTTLS")
                caps.append("250-AUTH " + args.auth)
                caps.append("250 8BITMIME")
                for c in caps:
                    send(c)
            elif verb == "STARTTLS" and args.mode == "starttls" and not encrypted:
                if buf:
                    send("501 pipelined after STARTTLS")
                    break
                send("220 go ahead")
                stream = context.wrap_socket(conn, server_side=True)
                encrypted = True
            elif verb == "AUTH":
                parts = cmd.split(" ")
                mech = parts[1].upper() if len(parts) > 1 else ""
                if mech == "PLAIN" and len(parts) > 2:
                    raw = base64.b64decode(parts[2])
                    _, user, password = raw.split(b"\0")
                elif mech == "LOGIN":
                    send("334 VXNlcm5hbWU6")
                    user = base64.b64decode(readline() or b"")
                    send("334 UGFzc3dvcmQ6")
                    password = base64.b64decode(readline() or b"")
                else:
                    send("504 unsupported")
                    continue
                authed = (user.decode() == args.user and password.decode() == args.password)
                session["auth"] = {"mech": mech, "user": user.decode(), "ok": authed,
                                   "encrypted": encrypted}
                send("235 ok" if authed else "535 5.7.8 Authentication credentials invalid")
            elif verb == "MAIL":
                if not authed and args.user:
                    send("530 authentication required")
                    continue
                envelope = {"from": cmd[10:].strip("<> "), "to": []}
                send("250 ok")
            elif verb == "RCPT" and envelope is not None:
                envelope["to"].append(cmd[8:].strip("<> "))
                send("250 ok")
            elif verb == "DATA" and envelope is not None:
                send("354 go")
                data = []
                while True:
                    l = readline()
                    if l is None or l == b".":
                        break
                    data.append(l[1:] if l.startswith(b".") else l)
                envelope["data"] = b"\r\n".join(data).decode("utf-8", "replace")
                parsed = email.message_from_string(envelope["data"], policy=email.policy.default)
                envelope["subject"] = str(parsed["subject"])
                envelope["header_to"] = str(parsed["to"])
                envelope["body"] = parsed.get_content().replace("\r\n", "\n")
                session["messages"].append(envelope)
                envelope = None
                send("250 queued")
            elif verb == "QUIT":
                send("221 bye")
                break
            else:
                send("500 what")
    except (OSError, ssl.SSLError, ValueError) as e:
        session["error"] = str(e)
    finally:
        try:
            stream.close()
        except OSError:
            pass
        print("SESSION " + json.dumps(session), flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", choices=["starttls", "implicit", "plain"] + list(HOSTILE), default="starttls")
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--user", default="")
    ap.add_argument("--password", default="")
    ap.add_argument("--auth", default="PLAIN LOGIN")
    args = ap.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(conn, args, context), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
