#!/usr/bin/python3
"""Serves a bench corpus on 127.0.0.1, with the slow and long-lived answers real sites give.

    page_server.py ROOT PORTFILE
Binds a free loopback port, writes it to PORTFILE and serves the files under ROOT, many
requests at once. In HTML files "__PORT__" reads as that port, so a page can name its own
server under another host name (an iframe from http://localhost:__PORT__ is cross-site).
Besides the files:
  /_slow/PATH?ms=N      the file PATH, answered after N ms
  /_json?ms=N           a small JSON object after N ms
  /_hold?ms=N           a long poll: "{}" after N ms (at most 30 s)
  /_events?first=N      an EventSource stream: an event after N ms, then one a second, 30 s
  /_ws?first=N          a WebSocket: a text message after N ms, then one a second, 30 s
Every answer ends by itself within 30 s, so a bench run cannot leave a connection behind.
"""
import base64
import hashlib
import http.server
import os
import sys
import time
from urllib.parse import parse_qs, urlsplit

LONGEST_SECONDS = 30.0


def millis(query, name, default):
    try:
        return min(float(query.get(name, [default])[0]) / 1000.0, LONGEST_SECONDS)
    except ValueError:
        return default / 1000.0


class Handler(http.server.SimpleHTTPRequestHandler):
    port = 0

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = urlsplit(self.path)
        query = parse_qs(parts.query)
        try:
            if parts.path.startswith("/_slow/"):
                time.sleep(millis(query, "ms", 0))
                self.path = parts.path[len("/_slow"):]
                self.serve_file()
            elif parts.path == "/_json":
                time.sleep(millis(query, "ms", 0))
                self.send_body(b'{"ready": true}', "application/json")
            elif parts.path == "/_hold":
                time.sleep(millis(query, "ms", 25000))
                self.send_body(b"{}", "application/json")
            elif parts.path == "/_events":
                self.event_stream(millis(query, "first", 300))
            elif parts.path == "/_ws":
                self.web_socket(millis(query, "first", 300))
            else:
                self.serve_file()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_body(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def serve_file(self):
        path = self.translate_path(self.path)
        if path.endswith(".html") and os.path.isfile(path):
            with open(path, "rb") as page:
                body = page.read().replace(b"__PORT__", str(self.port).encode())
            self.send_body(body, "text/html; charset=utf-8")
        else:
            super().do_GET()

    def event_stream(self, first):
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        time.sleep(first)
        end = time.monotonic() + LONGEST_SECONDS
        count = 0
        while time.monotonic() < end:
            count += 1
            self.wfile.write(b"data: %d\n\n" % count)
            self.wfile.flush()
            time.sleep(1)

    def web_socket(self, first):
        key = self.headers.get("Sec-WebSocket-Key", "")
        accept = base64.b64encode(
            hashlib.sha1((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest())
        self.wfile.write(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                         b"Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        self.wfile.flush()
        time.sleep(first)
        end = time.monotonic() + LONGEST_SECONDS
        count = 0
        while time.monotonic() < end:
            count += 1
            text = str(count).encode()
            self.wfile.write(bytes([0x81, len(text)]) + text)
            self.wfile.flush()
            time.sleep(1)
        self.close_connection = True


def main():
    root, port_file = sys.argv[1], os.path.abspath(sys.argv[2])
    os.chdir(root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    Handler.port = server.server_address[1]
    with open(port_file + ".tmp", "w") as out:
        out.write(str(Handler.port))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


main()
