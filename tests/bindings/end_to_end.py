#!/usr/bin/env python3
"""Each binding's example receipt, sent through the real library to `moxprint serve` on loopback.

The virtual printer keeps every byte it receives (--raw); the test compares them, byte for byte,
with the job the example must send (UTF-16 text converted to Windows-1252 by Python's own codec),
checks that the example read the status byte of its DLE EOT 1 back, and that its confirmation
asked the printer for one process ID (and status meanwhile, if it liked) and reported the receipt
printed.

The receipt builder's examples (LANGUAGE-receipt) print a logo, a heading, a table, a total, a QR
code, a barcode and a cut through MoxReceipt: the virtual printer's text view of what it received
must hold the heading and the total, and zbarimg must read the QR code and the barcode from its
picture. With MOX_BINDING_PICTURES set to a folder, the picture is kept there.
Exit status 77 (skipped) when the built MoxReceipt lacks a call the examples make.

Usage: end_to_end.py LANGUAGE BUILD_DIR [TOOL...]
  csharp BUILD_DIR MCS MONO      the C# binding compiled with mcs, run with mono (Linux)
  csharp-connection BUILD_DIR MCS MONO   PrinterConnection's own tests, the same way
  csharp-receipt-class BUILD_DIR MCS MONO   Receipt's own tests, the same way
  python BUILD_DIR PYTHON        the package installed with pip, run with that python (Linux)
  pascal BUILD_DIR FPC           the unit compiled with fpc in Delphi mode (Linux)
  pascal-wine BUILD_DIR          the unit cross-compiled for i386-win32, run under Wine on the DLL
  pascal-readme BUILD_DIR FPC    bindings/README.md's Free Pascal program, compiled and run as shown
  csharp-readme BUILD_DIR MCS MONO   its C# program, built and run by its commands; its fragments
                                 compiled, the receipt one run
  python-receipt BUILD_DIR PYTHON, csharp-receipt BUILD_DIR MCS MONO, pascal-receipt BUILD_DIR FPC
"""

import ctypes

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BINDINGS = os.path.join(SOURCE, "bindings")
CODE_PAGE = "cp1252"


def expected_job():
    def text(line):
        return line.encode(CODE_PAGE)

    return b"".join([
        b"\x1b@\x1bt\x10",  # initialise, code table 16 (WPC1252)
        b"\x1ba\x01\x1bE\x01",
        text("MOX CAFÉ\n"),
        b"\x1bE\x00\x1ba\x00",
        text("Crème brûlée  4,50 €\n"),
        text("Café crème    3,20 €\n"),
        text("TOTAL         7,70 €\n"),
        b"\n\n\n",  # SendCmd_LineFeed 3
        b"\x1dV\x01",  # partial cut
        b"\x10\x04\x01",  # DLE EOT 1, the status request
    ])


# What a confirmation may send after the job: one process ID request with its four ID bytes, and
# any number of status requests.
PROCESS_ID_REQUEST = re.compile(rb"\x1d\x28\x48\x06\x00\x30\x30[\x20-\x7e]{4}")
STATUS_REQUEST = re.compile(rb"\x10\x04[\x01-\x04]")


def confirmation_problem(sent):
    """Why the bytes a confirmation sent are not one process ID request among status requests;
    None when they are."""
    requests, place = [], 0
    while place < len(sent):
        found = PROCESS_ID_REQUEST.match(sent, place) or STATUS_REQUEST.match(sent, place)
        if not found:
            return "a byte that begins no request at %d" % place
        requests.append(found.group(0))
        place = found.end()
    ids = [request for request in requests if PROCESS_ID_REQUEST.match(request)]
    return None if len(ids) == 1 else "%d process ID requests, not one" % len(ids)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def require_printed(example_output):
    if not re.search(r"^receipt printed\b", example_output, re.M):
        fail("the example did not report the receipt printed: " + example_output)


def run(command, **options):
    completed = subprocess.run(command, capture_output=True, text=True, timeout=300, **options)
    if completed.returncode != 0:
        fail("%s exited %d:\n%s%s" % (" ".join(command), completed.returncode, completed.stdout, completed.stderr))
    return completed


class VirtualPrinter:
    """moxprint serve on a free loopback port, keeping what it receives in raw."""

    def __init__(self, command, raw, log):
        self.raw = raw
        self.log = log
        self.process = subprocess.Popen(command, stdout=open(log, "wb"), stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            found = re.search(rb"ready on net:127\.0\.0\.1:(\d+)", open(log, "rb").read())
            if found:
                self.port = int(found.group(1))
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        self.stop()
        fail("moxprint serve did not start:\n" + open(log, errors="replace").read())

    def received(self, count):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            data = open(self.raw, "rb").read() if os.path.exists(self.raw) else b""
            if len(data) >= count:
                time.sleep(0.2)  # anything beyond the job would show now
                return open(self.raw, "rb").read()
            time.sleep(0.05)
        return open(self.raw, "rb").read() if os.path.exists(self.raw) else b""

    def settled(self):
        """Waits until something arrived and nothing more has for a moment: for a program that
        does not wait for the printer's answer before it closes."""
        deadline, size, since = time.monotonic() + 10, -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.raw) if os.path.exists(self.raw) else 0
            if now != size:
                size, since = now, time.monotonic()
            elif size > 0 and time.monotonic() - since > 0.3:
                return
            time.sleep(0.05)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def require_job_then_confirmation(received, expected, example_output):
    """The job byte for byte, then only what a confirmation sends."""
    if received[: len(expected)] != expected:
        fail("the virtual printer received\n  %s\nnot the expected job\n  %s\nexample said: %s"
             % (received.hex(" "), expected.hex(" "), example_output))
    problem = confirmation_problem(received[len(expected):])
    if problem:
        fail("after the job the example sent %s: %s" % (received[len(expected):].hex(" "), problem))


def check_job(printer, example_output):
    expected = expected_job()
    require_job_then_confirmation(printer.received(len(expected)), expected, example_output)
    if "status 0x12 online" not in example_output:
        fail("the example did not report the status byte 0x12: " + example_output)
    require_printed(example_output)
    print("passed: %d bytes as expected, %s" % (len(expected), " / ".join(example_output.split("\n")).strip()))


def with_printer(build_dir, work, serve_command, run_example):
    raw = os.path.join(work, "raw.bin")
    printer = VirtualPrinter(serve_command(raw), raw, os.path.join(work, "serve.log"))
    try:
        output = run_example(printer.port)
    finally:
        printer.stop()
    check_job(printer, output)


def linux_serve(build_dir):
    moxprint = os.path.join(build_dir, "moxprint")
    return lambda raw: [moxprint, "serve", "--listen", "127.0.0.1:0", "--raw", raw]


def library_env(build_dir):
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = build_dir + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
    return env


# What every receipt builder example prints, and the calls it needs the library to have.
LOGO = os.path.join(SOURCE, "tools", "tests", "fixtures", "logo.png")
HEADING = "MOX CAFÉ"
TOTAL = "TOTAL 7.70"
SYMBOLS = ["QR-Code:https://mox.example/r/1042", "CODE-128:R1042"]
BUILDER_CALLS = ("MoxReceiptAddImageFile", "MoxReceiptAddQrCode", "MoxReceiptAddBarcode")
SKIPPED = 77


def require_builder_calls(build_dir):
    library = ctypes.CDLL(os.path.join(build_dir, "libMoxReceipt.so"))
    missing = [name for name in BUILDER_CALLS if not hasattr(library, name)]
    if missing:
        print("skipped: the built MoxReceipt has no %s yet" % ", ".join(missing))
        sys.exit(SKIPPED)


def check_receipt(build_dir, work, language, raw):
    """The heading and the total in the text view, the symbols read back from the picture."""
    moxprint = os.path.join(build_dir, "moxprint")
    # The view spaces out double-width letters: compare without spaces.
    view = run([moxprint, "render", raw]).stdout
    for wanted in (HEADING, TOTAL):
        if wanted.replace(" ", "") not in view.replace(" ", ""):
            fail("the printer's view lacks %r:\n%s" % (wanted, view))
    # The logo, 256 dots across, keeps its 720 x 150 proportions (placed in a wider band).
    if not re.search(r"\b(raster|bit) image \d+ x 53 dots", view):
        fail("the printer's view shows no logo 53 dots high:\n" + view)
    picture = os.path.join(work, "%s-receipt.png" % language)
    run([moxprint, "render", raw, "--png", picture])
    decoded = subprocess.run(["zbarimg", "--quiet", picture], capture_output=True, text=True).stdout.split("\n")
    missing = [symbol for symbol in SYMBOLS if symbol not in decoded]
    if missing:
        fail("zbarimg did not read %s from the picture; it read %s" % (missing, decoded))
    kept = os.environ.get("MOX_BINDING_PICTURES")
    if kept:
        shutil.copy(picture, kept)
    print("passed: %s and %s in the view, %s read back" % (HEADING, TOTAL, ", ".join(SYMBOLS)))


def with_receipt_printer(build_dir, work, language, run_example):
    require_builder_calls(build_dir)
    raw = os.path.join(work, "raw.bin")
    printer = VirtualPrinter(linux_serve(build_dir)(raw), raw, os.path.join(work, "serve.log"))
    try:
        output = run_example(printer.port)
    finally:
        printer.stop()
    require_printed(output)
    check_receipt(build_dir, work, language, raw)


def csharp_library(work, mcs):
    folder = os.path.join(BINDINGS, "csharp")
    sources = [os.path.join(folder, name) for name in sorted(os.listdir(folder)) if name.endswith(".cs")]
    library = os.path.join(work, "MoxPrinter.dll")
    run([mcs, "-warnaserror+", "-target:library", "-out:" + library] + sources)
    shutil.copy(os.path.join(folder, "MoxPrinter.dll.config"), work)
    return library


def csharp(build_dir, work, mcs, mono):
    folder = os.path.join(BINDINGS, "csharp")
    library = csharp_library(work, mcs)
    example = os.path.join(work, "ReceiptExample.exe")
    run([mcs, "-warnaserror+", "-r:" + library, "-out:" + example,
         os.path.join(folder, "Example", "ReceiptExample.cs")])
    with_printer(build_dir, work, linux_serve(build_dir),
                 lambda port: run([mono, example, "127.0.0.1", str(port)], env=library_env(build_dir)).stdout)


def csharp_receipt(build_dir, work, mcs, mono):
    library = csharp_library(work, mcs)
    example = os.path.join(work, "ReceiptBuilderExample.exe")
    run([mcs, "-warnaserror+", "-r:" + library, "-out:" + example,
         os.path.join(BINDINGS, "csharp", "Example", "ReceiptBuilderExample.cs")])
    with_receipt_printer(build_dir, work, "csharp", lambda port: run(
        [mono, example, LOGO, "127.0.0.1", str(port)], env=library_env(build_dir)).stdout)


def csharp_test(name):
    """Runs tests/bindings/csharp/NAME.cs, compiled against the binding."""

    def run_test(build_dir, work, mcs, mono):
        library = csharp_library(work, mcs)
        test = os.path.join(work, name + ".exe")
        folder = os.path.join(SOURCE, "tests", "bindings", "csharp")
        run([mcs, "-warnaserror+", "-r:" + library, "-out:" + test, os.path.join(folder, name + ".cs"),
             os.path.join(folder, "Expectations.cs")])
        print(run([mono, test], env=library_env(build_dir)).stdout, end="")

    return run_test


def python_package(build_dir, work, interpreter):
    """The package installed with pip into a folder of its own, the libraries beside it; the
    environment that finds it."""
    # pip builds in the source folder: build from a copy, so that the tree stays clean.
    source = shutil.copytree(os.path.join(BINDINGS, "python"), os.path.join(work, "source"))
    site = os.path.join(work, "site")
    run([interpreter, "-m", "pip", "install", "--quiet", "--no-index", "--no-deps", "--no-build-isolation",
         "--target", site, source])
    # Found beside the package, as an application ships them.
    for library in ("libMoxPrinterDll.so", "libMoxReceipt.so"):
        shutil.copy(os.path.join(build_dir, library), os.path.join(site, "moxprinter"))
    if not os.path.exists(os.path.join(site, "moxprinter", "py.typed")):
        fail("the installed package lacks py.typed")
    env = dict(os.environ, PYTHONPATH=site)
    env.pop("MOXPRINTER_LIBRARY", None)
    env.pop("MOXRECEIPT_LIBRARY", None)
    return env


def python_receipt(build_dir, work, interpreter):
    env = python_package(build_dir, work, interpreter)
    example = os.path.join(BINDINGS, "python", "examples", "receipt_builder.py")
    with_receipt_printer(build_dir, work, "python", lambda port: run(
        [interpreter, example, LOGO, "127.0.0.1", str(port)], env=env, cwd=work).stdout)


def python(build_dir, work, interpreter):
    env = python_package(build_dir, work, interpreter)
    example = os.path.join(BINDINGS, "python", "examples", "receipt.py")
    with_printer(build_dir, work, linux_serve(build_dir),
                 lambda port: run([interpreter, example, "127.0.0.1", str(port)], env=env, cwd=work).stdout)


def pascal_program(build_dir, work, fpc, name):
    folder = os.path.join(BINDINGS, "pascal")
    run([fpc, "-Mdelphi", "-Sew", "-vw", "-Fu" + folder, "-Fl" + build_dir, "-FE" + work, "-FU" + work,
         os.path.join(folder, name + ".dpr")])
    return os.path.join(work, name)


def pascal_receipt(build_dir, work, fpc):
    require_builder_calls(build_dir)  # the unit links every call: an older library does not link
    example = pascal_program(build_dir, work, fpc, "ReceiptBuilderExample")
    with_receipt_printer(build_dir, work, "pascal", lambda port: run(
        [example, LOGO, "127.0.0.1", str(port)], env=library_env(build_dir)).stdout)


def pascal(build_dir, work, fpc):
    example = pascal_program(build_dir, work, fpc, "ReceiptExample")
    with_printer(build_dir, work, linux_serve(build_dir),
                 lambda port: run([example, "127.0.0.1", str(port)], env=library_env(build_dir)).stdout)


def readme_blocks(heading, language):
    """The LANGUAGE blocks of bindings/README.md's section HEADING, as the reader sees them."""
    with open(os.path.join(BINDINGS, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    section = text[text.index("\n## %s\n" % heading) + 1:]
    following = section.find("\n## ")
    section = section if following < 0 else section[:following]
    return re.findall(r"```%s\n(.*?)```" % language, section, re.S)


def readme_block(heading, language):
    """The first LANGUAGE block of bindings/README.md's section HEADING."""
    blocks = readme_blocks(heading, language)
    if not blocks:
        fail("bindings/README.md's section %r has no %s block" % (heading, language))
    return blocks[0]


def pascal_readme(build_dir, work, fpc):
    """The README's Free Pascal program, compiled and run as the README says: its accented total
    arrives in code page 1252."""
    source = os.path.join(work, "total.dpr")
    with open(source, "w", encoding="utf-8") as program:
        program.write(readme_block("Delphi and Free Pascal", "pascal"))
    run([fpc, "-Mdelphi", "-Sew", "-vw", "-Fu" + os.path.join(BINDINGS, "pascal"), "-Fl" + build_dir,
         "-FE" + work, source])
    raw = os.path.join(work, "raw.bin")
    printer = VirtualPrinter(linux_serve(build_dir)(raw), raw, os.path.join(work, "serve.log"))
    expected = b"\x1b@\x1bt\x10" + "TOTAL 7,70 €\n".encode(CODE_PAGE) + b"\x10\x04\x01"
    try:
        run([os.path.join(work, "total"), str(printer.port)], env=library_env(build_dir))
        received = printer.received(len(expected))
    finally:
        printer.stop()
    if received != expected:
        fail("the README's program sent\n  %s\nnot\n  %s" % (received.hex(" "), expected.hex(" ")))
    print("passed: the README's program sent its total in code page 1252")


def readme_project(build_dir, work):
    """A folder laid out as the README's reader has the project: its bindings, and the set-up
    command's build at build/linux-release."""
    root = os.path.join(work, "project")
    os.makedirs(os.path.join(root, "build"))
    os.symlink(BINDINGS, os.path.join(root, "bindings"))
    os.symlink(build_dir, os.path.join(root, "build", "linux-release"))
    return root


def readme_commands(heading, port):
    """The README's shell block of section HEADING, with its own virtual printer left out (the
    test starts one on a free port) and that port given to the last command, the program."""
    lines = [line for line in readme_block(heading, "sh").splitlines() if line.strip()]
    serving = [line for line in lines if " serve " in line]
    if len(serving) != 1 or "--listen 127.0.0.1:9100 &" not in serving[0]:
        fail("the README's commands start no printer on 127.0.0.1:9100: %s" % lines)
    lines.remove(serving[0])
    program = lines[-1].split("#")[0].rstrip() if lines else ""
    if not program.endswith(".exe"):
        fail("the README's commands do not end by running the program: %s" % lines)
    return "\n".join(lines[:-1] + ["%s %d" % (program, port)])


def mono_tools_environment(mcs, mono):
    """mcs and mono found by name as the README calls them; the loader's path only what the
    README's own commands set."""
    env = dict(os.environ)
    env.pop("LD_LIBRARY_PATH", None)
    env.pop("MONO_PATH", None)
    env["PATH"] = os.pathsep.join([os.path.dirname(mcs), os.path.dirname(mono), env.get("PATH", "")])
    return env


# What Total.cs sends before it asks for status and confirmation.
CSHARP_README_LINES = ["Crème brûlée  4,50 €", "TOTAL         4,50 €"]

# The README's other C# blocks, by section: fragments, each compiled in a method that declares
# what it uses without declaring; one that opens its own printer also runs, its address the only
# change, and must print what it builds.
CSHARP_PRINTER_ADDRESS = '"192.168.1.100", 9100'
CSHARP_FRAGMENTS = [
    ("Printed, not just sent", "PrinterConnection printer"),
    ("Receipts", None),
]
CSHARP_FRAGMENT_PROGRAM = """using System;
using MoxPrinterDll;

static class Fragment
{
    static void Run(%s)
    {
%s
    }

    static void Main(string[] args)
    {
        %s
    }
}
"""


def csharp_readme_program(build_dir, root, mcs, mono):
    with open(os.path.join(root, "Total.cs"), "w", encoding="utf-8") as program:
        program.write(readme_block("C#", "csharp"))
    raw = os.path.join(root, "raw.bin")
    printer = VirtualPrinter(linux_serve(build_dir)(raw), raw, os.path.join(root, "serve.log"))
    expected = b"".join([b"\x1b@\x1bt\x10"] + [(line + "\n").encode(CODE_PAGE) for line in CSHARP_README_LINES]
                        + [b"\x1dV\x01", b"\x10\x04\x01"])
    try:
        output = run(["bash", "-euo", "pipefail", "-c", readme_commands("C#", printer.port)], cwd=root,
                     env=mono_tools_environment(mcs, mono)).stdout
        received = printer.received(len(expected))
    finally:
        printer.stop()
    require_job_then_confirmation(received, expected, output)
    if not re.search(r"^status 12$", output, re.M):
        fail("the README's program did not report the status byte 12: " + output)
    require_printed(output)
    view = run([os.path.join(build_dir, "moxprint"), "render", raw]).stdout
    missing = [line for line in CSHARP_README_LINES if line not in view]
    if missing:
        fail("the printer's view lacks %s:\n%s" % (missing, view))
    print("passed: the README's C# program, built and run by its commands, printed and confirmed")


def csharp_readme_fragments(build_dir, root, mcs, mono):
    env = mono_tools_environment(mcs, mono)
    built = os.path.join(root, "build", "csharp")  # beside MoxPrinter.dll and its .config
    library = os.path.join(built, "MoxPrinter.dll")
    fragments = [(heading, parameters, block) for heading, parameters in CSHARP_FRAGMENTS
                 for block in readme_blocks(heading, "csharp")]
    with open(os.path.join(BINDINGS, "README.md"), encoding="utf-8") as readme:
        everywhere = readme.read().count("```csharp\n")
    if everywhere != len(fragments) + 1:  # and the whole program
        fail("bindings/README.md has %d C# blocks; the test knows %d" % (everywhere, len(fragments) + 1))
    for number, (heading, parameters, fragment) in enumerate(fragments):
        runs = parameters is None
        if runs and CSHARP_PRINTER_ADDRESS not in fragment:
            fail("the %s fragment opens no printer at %s:\n%s" % (heading, CSHARP_PRINTER_ADDRESS, fragment))
        source = os.path.join(root, "Fragment%d.cs" % number)
        with open(source, "w", encoding="utf-8") as program:
            program.write(CSHARP_FRAGMENT_PROGRAM % (
                "string[] args" if runs else parameters,
                fragment.replace(CSHARP_PRINTER_ADDRESS, '"127.0.0.1", int.Parse(args[0])'),
                "Run(args);" if runs else ""))
        example = os.path.join(built, "Fragment%d.exe" % number)
        run(["mcs", "-r:" + library, "-out:" + example, source], env=env)
        if runs:
            require_builder_calls(build_dir)
            shutil.copy(LOGO, os.path.join(root, "logo.png"))  # the name the fragment opens
            raw = os.path.join(root, "fragment.bin")
            printer = VirtualPrinter(linux_serve(build_dir)(raw), raw, os.path.join(root, "fragment.log"))
            try:
                run(["mono", example, str(printer.port)], cwd=root, env=dict(env, LD_LIBRARY_PATH=build_dir))
                printer.settled()
            finally:
                printer.stop()
            check_receipt(build_dir, root, "csharp-readme", raw)
    print("passed: the README's %d C# fragments compiled, those that print printed" % len(fragments))


def csharp_readme(build_dir, work, mcs, mono):
    """The README's C# program built and run by the README's own commands, in a folder laid out as
    the project; then its fragments compiled against the binding those commands built."""
    root = readme_project(build_dir, work)
    csharp_readme_program(build_dir, root, mcs, mono)
    csharp_readme_fragments(build_dir, root, mcs, mono)


def pascal_wine(build_dir, work):
    toolchain = os.path.join(build_dir, "fpc-i386-win32")
    run(["bash", os.path.join(SOURCE, "tests", "bindings", "fpc-win32-toolchain.sh"), toolchain])
    folder = os.path.join(BINDINGS, "pascal")
    run([os.path.join(toolchain, "ppcross386"), "-Twin32", "-Pi386", "-n", "-Fu" + os.path.join(toolchain, "units"),
         "-Mdelphi", "-Sew", "-vw", "-Fu" + folder, "-FE" + work, "-FU" + work,
         os.path.join(folder, "ReceiptExample.dpr")])
    # Beside the program, as Windows finds a DLL.
    shutil.copy(os.path.join(build_dir, "MoxPrinterDll.dll"), work)
    env = dict(os.environ, WINEPREFIX=os.path.join(build_dir, "wineprefix-bindings"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    ready = os.path.join(env["WINEPREFIX"], ".mox-prefix-ready")
    if not os.path.exists(ready):
        shutil.rmtree(env["WINEPREFIX"], ignore_errors=True)
        run(["wineboot", "--init"], env=env)
        run(["wineserver", "-w"], env=env)
        open(ready, "w").close()
    moxprint = os.path.join(build_dir, "moxprint.exe")
    try:
        with_printer(build_dir, work,
                     lambda raw: ["wine", moxprint, "serve", "--listen", "127.0.0.1:0", "--raw",
                                  run(["winepath", "-w", raw], env=env).stdout.strip()],
                     lambda port: run(["wine", os.path.join(work, "ReceiptExample.exe"), "127.0.0.1", str(port)],
                                      env=env).stdout)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)


LANGUAGES = {
    "csharp": csharp,
    "csharp-connection": csharp_test("PrinterConnectionTest"),
    "csharp-receipt-class": csharp_test("ReceiptTest"),
    "python": python,
    "pascal": pascal,
    "pascal-wine": pascal_wine,
    "pascal-readme": pascal_readme,
    "csharp-readme": csharp_readme,
    "python-receipt": python_receipt,
    "csharp-receipt": csharp_receipt,
    "pascal-receipt": pascal_receipt,
}


def main(arguments):
    if len(arguments) < 2 or arguments[0] not in LANGUAGES:
        fail(__doc__)
    build_dir = os.path.abspath(arguments[1])
    work = tempfile.mkdtemp(prefix="bindings-%s." % arguments[0], dir=build_dir)
    try:
        LANGUAGES[arguments[0]](build_dir, work, *arguments[2:])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
