"""A printer that answers only part of what moxprint asks, for the outcomes the virtual printer
never gives. Prints its port, then serves one connection.

Usage: answering-printer.py silent|status-only|hang-up
  silent       reads everything and answers nothing
  status-only  answers each DLE EOT n with a healthy status byte, never the process ID
  hang-up      ends its side of the connection once the process ID request arrives
"""
import socket
import sys

mode = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
connection, _ = listener.accept()
connection.settimeout(30)
received = b""
while True:
    try:
        data = connection.recv(4096)
    except (ConnectionError, socket.timeout):
        break
    if not data:
        break
    received += data
    if mode == "status-only":
        while b"\x10\x04" in received:
            at = received.index(b"\x10\x04")
            if len(received) < at + 3:
                break
            connection.sendall(b"\x12")
            received = received[at + 3:]
    if mode == "hang-up" and b"\x1d(H" in received:
        # An orderly end, read to the last byte: closing with bytes unread would reset it.
        connection.shutdown(socket.SHUT_WR)
        mode = "silent"
connection.close()
