#!/usr/bin/python3
"""Runs script in the game page of a real window through WebKit's remote inspector, which the
web view offers when the game is started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT. Prints
each result as JSON, one line per expression.
    page_eval.py PORT EXPRESSION...
Exits 1 when the inspector cannot be reached or an expression throws."""
import base64
import json
import os
import socket
import struct
import sys


class Socket:
    """A minimal WebSocket client: text frames only, as the inspector speaks."""

    def __init__(self, port, path):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=10)
        key = base64.b64encode(os.urandom(16)).decode()
        self.s.sendall(
            (f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
             f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.s.recv(1)
            if not chunk:
                raise OSError("inspector closed the connection")
            head += chunk
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise OSError("no WebSocket: " + head.split(b"\r\n")[0].decode())

    def exact(self, n):
        out = b""
        while len(out) < n:
            chunk = self.s.recv(n - len(out))
            if not chunk:
                raise OSError("inspector closed the connection")
            out += chunk
        return out

    def send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        n = len(data)
        head = bytes([0x81])
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        self.s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def recv(self):
        message = b""
        while True:
            b0, b1 = self.exact(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self.exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self.exact(8))[0]
            payload = self.exact(n)
            if b0 & 0x0F == 8:
                raise OSError("inspector closed the connection")
            if b0 & 0x0F in (0, 1, 2):
                message += payload
                if b0 & 0x80:
                    return message.decode()


def main():
    port = int(sys.argv[1])
    ws = Socket(port, "/socket/1/1/WebPage")
    target = None
    while target is None:
        m = json.loads(ws.recv())
        if m.get("method") == "Target.targetCreated" and m["params"]["targetInfo"].get("type") == "page":
            target = m["params"]["targetInfo"]["targetId"]
    status = 0
    for i, expression in enumerate(sys.argv[2:], start=1):
        inner = {"id": i, "method": "Runtime.evaluate",
                 "params": {"expression": expression, "returnByValue": True}}
        ws.send(json.dumps({"id": 1000 + i, "method": "Target.sendMessageToTarget",
                            "params": {"targetId": target, "message": json.dumps(inner)}}))
        while True:
            m = json.loads(ws.recv())
            if m.get("method") != "Target.dispatchMessageFromTarget":
                continue
            reply = json.loads(m["params"]["message"])
            if reply.get("id") == i:
                break
        result = reply.get("result", {})
        if "error" in reply or result.get("wasThrown"):
            print(json.dumps({"error": reply.get("error") or result.get("result")}))
            status = 1
        else:
            print(json.dumps(result.get("result", {}).get("value")))
    sys.exit(status)


if __name__ == "__main__":
    try:
        main()
    except OSError as e:
        print(json.dumps({"error": str(e)}))
        sys.exit(1)
