#!/usr/bin/python3
"""A tiny scriptable HTTPS server for the sign-in client tests.

Usage: https_server.py CERT_DIR RULE_JSON LOG_FILE
Prints the chosen port on standard output, then serves until killed. Every request is
appended to LOG_FILE as one JSON line {method, path, headers, body}; then the reply follows
the rule: {"status": 200, "body": "...", "headers": {...}} with the optional flags
"hang" (never answer), "stall_body" (send the head and half the body, then stall) and
"pad" (that many spaces before the body), "extra_length" (announce that many more bytes than are sent, then close).
"""
import json
import socket
import ssl
import sys
import threading
import time


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    method, path, _ = lines[0].split(" ", 2)
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0"))
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return {"method": method, "path": path, "headers": headers,
            "body": rest[:length].decode("utf-8", "replace")}


def serve(conn, rule, log_path, lock):
    try:
        request = read_request(conn)
        if request is None:
            return
        with lock, open(log_path, "a") as log:
            log.write(json.dumps(request) + "\n")
        if rule.get("hang"):
            time.sleep(3600)
            return
        body = (" " * rule.get("pad", 0) + rule.get("body", "")).encode("utf-8")
        status = rule.get("status", 200)
        headers = {"Content-Type": "application/json", "Connection": "close"}
        headers.update(rule.get("headers", {}))
        length = len(body) + rule.get("extra_length", 0)
        head = "HTTP/1.1 %d X\r\n" % status
        head += "".join("%s: %s\r\n" % kv for kv in headers.items())
        head += "Content-Length: %d\r\n\r\n" % length
        if rule.get("stall_body"):
            conn.sendall(head.encode("latin-1") + body[: len(body) // 2])
            time.sleep(3600)
            return
        conn.sendall(head.encode("latin-1") + body)
        time.sleep(0.2)
    except (OSError, ssl.SSLError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    cert_dir, rule_text, log_path = sys.argv[1:4]
    rule = json.loads(rule_text)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_dir + "/host.pem", cert_dir + "/host.key")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    lock = threading.Lock()
    while True:
        raw, _ = listener.accept()
        try:
            conn = context.wrap_socket(raw, server_side=True)
        except (OSError, ssl.SSLError):
            raw.close()
            continue
        threading.Thread(target=serve, args=(conn, rule, log_path, lock), daemon=True).start()


if __name__ == "__main__":
    main()
