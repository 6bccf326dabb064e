"""One job's picture, as moxprint render --png and serve --png draw it, held to a reference PNG
drawn by the Linux build: so the Linux and the Windows moxprint draw the same receipt. The job
has Font A and Font B text, regular and bold (the monospaced font), a Kanji line (the CJK font),
a QR code and an EAN-13; zbarimg must read both codes in each picture.

Usage: picture-reference.py check|draw REFERENCE WORK_DIR -- MOXPRINT...
  check  both pictures must match REFERENCE dot for dot
  draw   writes REFERENCE anew from render (after a change that is meant to move dots)
MOXPRINT is the command that runs moxprint, such as: wine build/win32/moxprint.exe
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import time

from png_rows import read_png

QR_DATA = "https://example.com/r/0042"
EAN13 = "590123412345"
SCANNED = ["QR-Code:" + QR_DATA, "EAN-13:" + EAN13 + "7"]
# Both builds run FreeType 2.12.1 with the same options on the same font files, and zlib and
# libpng only carry the dots: nothing may differ.
TOLERATED_DOTS = 0


def job():
    qr_store = b"1P0" + QR_DATA.encode()
    return b"".join([
        b"\x1b@",
        b"Font A regular 0123456789\n",
        b"\x1bE\x01Font A bold TOTAL 42.50\x1bE\x00\n",
        b"\x1bM\x01Font B regular small print\n\x1bE\x01Font B bold\x1bE\x00\x1bM\x00\n",
        b"\x1c&" + "日本語のレシート".encode("shift_jis") + b"\x1c.\n",
        b"\x1d(k\x04\x001A2\x00\x1d(k\x03\x001C\x04\x1d(k\x03\x001E1",
        b"\x1d(k" + bytes([len(qr_store) & 0xFF, len(qr_store) >> 8]) + qr_store,
        b"\x1d(k\x03\x001Q0\n",
        b"\x1dh\x50\x1dH\x02\x1dkC\x0c" + EAN13.encode() + b"\n",
        b"\x1bd\x06\x1dV\x00",
    ])


passes, failures = [], []


def check(ok, message):
    print(("ok   " if ok else "FAIL ") + message)
    (passes if ok else failures).append(message)


def run(moxprint, work, *arguments):
    # Paths relative to the work folder, which both builds take alike.
    done = subprocess.run(moxprint + list(arguments), cwd=work, capture_output=True, text=True,
                          timeout=120)
    return done.returncode, done.stdout + done.stderr


def render(moxprint, work, png):
    code, out = run(moxprint, work, "render", "job.bin", "--png", png)
    check(code == 0 and "drawn in " + png + ", 640 x" in out, "render --png drew " + png + ": " +
          out.strip())
    return os.path.join(work, png)


def serve(moxprint, work):
    log_path = os.path.join(work, "serve.out")
    with open(log_path, "w") as log:
        server = subprocess.Popen(moxprint + ["serve", "--listen", "127.0.0.1:0", "--png",
                                              "pictures"], cwd=work, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT)
    try:
        port = wait_for(log_path, r"ready on net:127\.0\.0\.1:(\d+)", server)
        if port is None:
            return None
        with socket.create_connection(("127.0.0.1", int(port)), timeout=30) as client:
            client.sendall(job())
        drawn = wait_for(log_path, r"== job 1 drawn in (\S+?\.png)", server)
        check(drawn is not None, "serve --png drew job 1")
        return os.path.join(work, "pictures", "job-1.png") if drawn else None
    finally:
        server.terminate()
        server.wait(timeout=30)


def wait_for(log_path, pattern, server):
    for _ in range(1200):
        with open(log_path, errors="replace") as log:
            found = re.search(pattern, log.read())
        if found:
            return found.group(1)
        if server.poll() is not None:
            break
        time.sleep(0.05)
    with open(log_path, errors="replace") as log:
        check(False, "serve printed no /" + pattern + "/: " + log.read()[-2000:])
    return None


def scanned(png):
    done = subprocess.run(["zbarimg", "-q", png], capture_output=True, text=True)
    for text in SCANNED:
        check(text in done.stdout.split("\n"), "zbarimg reads " + text + " in " + png)


def compare(png, reference):
    drawn, wanted = read_png(png), read_png(reference)
    if (len(drawn[0]), len(drawn)) != (len(wanted[0]), len(wanted)):
        check(False, "%s is %d x %d dots, the reference %d x %d" %
              (png, len(drawn[0]), len(drawn), len(wanted[0]), len(wanted)))
        return
    differing = [(x, y) for y, (row, other) in enumerate(zip(drawn, wanted))
                 for x, (a, b) in enumerate(zip(row, other)) if a != b]
    check(len(differing) <= TOLERATED_DOTS, "%s has the reference's dots (%d differ%s)" % (
        png, len(differing), ", first at %d,%d" % differing[0] if differing else ""))


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in ("check", "draw") or sys.argv[4] != "--":
        sys.exit(__doc__)
    mode, reference, work, moxprint = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3], \
        sys.argv[5:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "job.bin"), "wb") as f:
        f.write(job())
    rendered = render(moxprint, work, "render.png")
    if mode == "draw":
        if not failures:
            shutil.copyfile(rendered, reference)
            print("wrote " + reference)
        return 1 if failures else 0
    pictures = [rendered, serve(moxprint, work)]
    for png in pictures:
        if png and os.path.exists(png):
            scanned(png)
            compare(png, reference)
    print("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
