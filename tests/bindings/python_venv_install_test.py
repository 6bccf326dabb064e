#!/usr/bin/env python3
"""The Python package installed as bindings/README.md says, offline, with Debian's packages only
(python3-venv, python3-setuptools, python3-wheel): into a new venv that sees the system's
packages, without an index and without build isolation. Then the installed package, not the
source tree, prints through the built library.

Usage: python_venv_install_test.py LIBRARY   (the path of libMoxPrinterDll.so)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LIBRARY = None

# What the installed package does, run by the venv's own python from a folder without the source.
USE_INSTALLED = r"""
import os, sys
import moxprinter
assert os.path.realpath(moxprinter.__file__).startswith(os.path.realpath(sys.prefix)), moxprinter.__file__
path = sys.argv[1]
with moxprinter.ParallelPort(path) as port:
    port.send_hex("1B 40")
    port.send_text("caf\u00e9\n", 1252)
print(moxprinter.__file__)
"""


def offline_environment():
    """No index, no extra wheel folders, no pip configuration of this machine's."""
    environment = {key: value for key, value in os.environ.items() if not key.startswith("PIP_")}
    environment["PIP_CONFIG_FILE"] = os.devnull
    environment["PIP_NO_INDEX"] = "1"
    return environment


class VenvInstall(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="python-venv.")
        self.addCleanup(shutil.rmtree, self.work)
        # pip builds in the folder it is given: a copy keeps the source tree clean.
        self.package = os.path.join(self.work, "python")
        shutil.copytree(os.path.join(SOURCE, "bindings", "python"), self.package)

    def run_here(self, *command, **options):
        result = subprocess.run(command, cwd=self.work, env=offline_environment(), capture_output=True,
                                text=True, timeout=240, **options)
        self.assertEqual(result.returncode, 0, "%s\n%s%s" % (" ".join(command), result.stdout, result.stderr))
        return result.stdout

    def test_the_readme_command_installs_and_the_package_prints(self):
        venv = os.path.join(self.work, "venv")
        self.run_here(sys.executable, "-m", "venv", "--system-site-packages", venv)
        python = os.path.join(venv, "bin", "python")
        self.run_here(python, "-m", "pip", "install", "--no-index", "--no-build-isolation", self.package)
        printed = os.path.join(self.work, "printed.bin")
        open(printed, "wb").close()
        environment = dict(offline_environment(), MOXPRINTER_LIBRARY=LIBRARY)
        result = subprocess.run([python, "-c", USE_INSTALLED, printed], cwd=self.work, env=environment,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(os.path.join(venv, "lib"), result.stdout)
        with open(printed, "rb") as written:
            self.assertEqual(written.read(), b"\x1b@caf\xe9\n")


if __name__ == "__main__":
    LIBRARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
