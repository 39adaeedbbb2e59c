#!/usr/bin/env python3
"""HTTP and SMTP servers on loopback for the error-report tests.

Usage: loopback_servers.py OUTDIR. Prints "HTTP <port>" and "SMTP <port>",
then serves until standard input closes. Every request is written to OUTDIR:
http-N.headers and http-N-<file name> for each uploaded file; smtp-N.envelope,
smtp-N.eml and smtp-N-<file name> for each attachment. POST /fail answers 500.
"""
import email
import email.policy
import http.server
import itertools
import os
import socketserver
import sys
import threading

OUT = sys.argv[1]
counter = itertools.count(1)
lock = threading.Lock()


def next_number():
    with lock:
        return next(counter)


def save(name, data):
    path = os.path.join(OUT, name)
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def save_attachments(prefix, message):
    for part in message.walk():
        filename = part.get_filename() or part.get_param("filename", header="content-disposition")
        if filename:
            save(f"{prefix}-{os.path.basename(filename)}", part.get_payload(decode=True))


class HttpHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        number = next_number()
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        head = f"Content-Type: {self.headers.get('Content-Type')}\r\n\r\n".encode()
        message = email.message_from_bytes(head + body, policy=email.policy.compat32)
        save_attachments(f"http-{number}", message)
        save(f"http-{number}.headers", f"{self.command} {self.path}\n{self.headers}".encode())
        status = 500 if self.path.startswith("/fail") else 200
        self.send_response(status)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"OK")

    def log_message(self, *args):
        pass


class SmtpHandler(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write((text + "\r\n").encode())
        self.wfile.flush()

    def handle(self):
        number = next_number()
        envelope = []
        self.reply("220 loopback ESMTP")
        while True:
            line = self.rfile.readline()
            if not line:
                return
            command = line.decode(errors="replace").rstrip("\r\n")
            verb = command.split(" ")[0].upper()
            if verb == "EHLO":
                self.reply("250-loopback")
                self.reply("250-AUTH PLAIN LOGIN")
                self.reply("250 8BITMIME")
            elif verb == "HELO":
                self.reply("250 loopback")
            elif verb == "AUTH":
                parts = command.split(" ")
                if len(parts) < 3:
                    self.reply("334 ")
                    parts.append(self.rfile.readline().decode().strip())
                envelope.append("AUTH " + parts[2])
                self.reply("235 accepted")
            elif verb in ("MAIL", "RCPT"):
                envelope.append(command)
                self.reply("250 OK")
            elif verb == "DATA":
                self.reply("354 go on")
                data = []
                for raw in self.rfile:
                    if raw in (b".\r\n", b".\n"):
                        break
                    data.append(raw[1:] if raw.startswith(b"..") else raw)
                body = b"".join(data)
                save_attachments(f"smtp-{number}", email.message_from_bytes(body))
                save(f"smtp-{number}.eml", body)
                save(f"smtp-{number}.envelope", "\n".join(envelope).encode())
                self.reply("250 queued")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("250 OK")


class ThreadingTcpServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), HttpHandler)
    mail = ThreadingTcpServer(("127.0.0.1", 0), SmtpHandler)
    for server in (web, mail):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"HTTP {web.server_address[1]}", flush=True)
    print(f"SMTP {mail.server_address[1]}", flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
