#!/usr/bin/env python3
"""check_bindings.py fails on a drifting binding: each case changes one line of a copy of the
sources and expects the check to fail, saying what drifted."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(SOURCE, "tests", "bindings", "check_bindings.py")

CSHARP = "bindings/csharp/MoxPrinter.cs"
PYTHON = "bindings/python/moxprinter/_library.py"
PYTHON_CODES = "bindings/python/moxprinter/codes.py"
PASCAL = "bindings/pascal/MoxPrinterDll.pas"
VB6 = "bindings/vb6/MoxPrinterDll.bas"
HEADER = "include/MoxPrinterDll.h"
DEF = "MoxPrinterDll.def"
RECEIPT_CSHARP = "bindings/csharp/MoxReceiptNative.cs"
RECEIPT_PYTHON = "bindings/python/moxprinter/_receipt_library.py"
RECEIPT_PYTHON_CODES = "bindings/python/moxprinter/receipt.py"
RECEIPT_PASCAL = "bindings/pascal/MoxReceipt.pas"
RECEIPT_VB6 = "bindings/vb6/MoxReceipt.bas"
RECEIPT_HEADER = "include/MoxReceipt.h"
RECEIPT_DEF = "MoxReceipt.def"

# (file, text, replacement, what the check must say)
DRIFTS = [
    (CSHARP, "ReadCom(uint handle, [Out] byte[] buffer, uint count)",
     "ReadCom(uint handle, [Out] byte[] buffer, ushort count)", "C#: ReadCom argument 3 is C# ushort"),
    (CSHARP, "public static extern int WriteCom(uint handle, [In] byte[] buffer, uint count);",
     "public static extern int WriteCom(uint handle, [Out] byte[] buffer, uint count);",
     "C#: WriteCom argument 2 is bytes out, the header says bytes in"),
    (CSHARP, "public static extern int CloseCom(uint handle);",
     "public static extern int CloseCom(uint handle, uint extra);", "C#: CloseCom takes 2 arguments"),
    (CSHARP, "[MarshalAs(UnmanagedType.LPWStr)] string text,\n                                             uint codePage",
     "[MarshalAs(UnmanagedType.LPStr)] string text,\n                                             uint codePage",
     "C#: SendStringW argument 3 is ANSI text in, the header says UTF-16 text in"),
    (CSHARP, "public const int ComBadParity = -13;", "public const int ComBadParity = -31;",
     "C#: MOX_COM_BAD_PARITY is -31, the header says -13"),
    (CSHARP, "        public static extern int CloseLpt(uint handle);",
     "        public static extern int CloseLpt(uint handle);\n\n"
     "        [DllImport(Library, ExactSpelling = true)]\n        public static extern int CloseLpt2(uint handle);",
     "C#: CloseLpt2 is not CallingConvention.StdCall"),
    (CSHARP, "public static extern int ReadUsb(uint handle, IntPtr buffer, uint count);",
     "public static extern int ReadUsbGone(uint handle, IntPtr buffer, uint count);",
     "C#: ReadUsb needs exactly a byte[] and an IntPtr overload"),
    (PYTHON, '"SendStringW": (i32, (i32, u32, Utf16Text, u32)),',
     '"SendStringW": (i32, (i32, u32, ctypes.c_wchar_p, u32)),',
     "Python: SendStringW argument 3 is c_wchar_p"),
    (PYTHON, '    "CloseUsb": (i32, (u32,)),\n', "", "Python: CloseUsb is not declared"),
    (PYTHON, '"OpenComA": (OsHandle, (AnsiText, u32)),', '"OpenComA": (i32, (AnsiText, u32)),',
     "Python: OpenComA returns 32-bit integer, the header says pointer-sized OS handle"),
    (PYTHON_CODES, "USB_WRITE_FAILED = -10", "USB_WRITE_FAILED = -11",
     "Python: MOX_USB_WRITE_FAILED is -11, the header says -10"),
    (PASCAL, "function ReadCom(Handle: LongWord; var Buffer;", "function ReadCom(Handle: LongWord; const Buffer;",
     "Pascal: ReadCom argument 2 is bytes in, the header says bytes out"),
    (PASCAL, "function CloseCom(Handle: LongWord): LongInt; stdcall; external MoxLibrary;",
     "function CloseCom(Handle: LongWord): LongInt; external MoxLibrary;",
     "Pascal: an external declaration that is not"),
    (PASCAL, "function OpenUsbEx(Vid, Pid: LongWord)", "function OpenUsbEx(Vid, Pid: Word)",
     "Pascal: OpenUsbEx argument 1 is Pascal Word"),
    (PASCAL, "  MOX_NET_SEND_FAILED = -3;\n", "", "Pascal: the code MOX_NET_SEND_FAILED is missing"),
    (VB6, "ByVal handle As Long, ByVal textPtr As Long, ByVal codePage As Long",
     "ByVal handle As Long, ByVal text As String, ByVal codePage As Long",
     "VB6: SendStringW argument 3 is ANSI text in, the header says UTF-16 text in"),
    (VB6, '(ByVal vid As Long, _\r\n    ByVal pid As Long)', '(ByVal vid As Integer, _\r\n    ByVal pid As Long)',
     "VB6: OpenUsbEx argument 1 is VB6 ByVal Integer"),
    (VB6, 'Public Declare Function CloseUsb Lib "MoxPrinterDll.dll"', 'Public Declare Function CloseUsb Lib "Other.dll"',
     'VB6: CloseUsb: Lib "Other.dll"'),
    (VB6, "Public Const MOX_KIND_LPT As Long = 4", "Public Const MOX_KIND_PRN As Long = 4",
     "VB6: MOX_KIND_PRN is not a code of the header"),
    # The header moves, the bindings stay: every binding drifts.
    (HEADER, "#define MOX_LPT_WRITE_FAILED (-2)", "#define MOX_LPT_WRITE_FAILED (-5)",
     "VB6: MOX_LPT_WRITE_FAILED is -2, the header says -5"),
    ("bindings/python/pyproject.toml", 'version = "', 'version = "0.',
     "bindings/python/pyproject.toml: version 0."),
    (HEADER, "int32_t MOX_API CloseUsb(uint32_t handle);", "int32_t MOX_API CloseUsb(uint32_t handle, int32_t how);",
     "Pascal: CloseUsb takes 1 arguments, the header says 2"),
    # The status record, its calls and its codes.
    (CSHARP, "SizeConst = 4", "SizeConst = 3",
     "C#: MoxPrinterStatus holds 32-bit, 8-bit x3, the header's 32-bit, 8-bit x4"),
    (CSHARP, "[StructLayout(LayoutKind.Sequential)]", "[StructLayout(LayoutKind.Auto)]",
     "C#: MoxPrinterStatus is not [StructLayout(LayoutKind.Sequential)]"),
    (CSHARP, "uint timeoutMs,\n                                                    out MoxPrinterStatus",
     "uint timeoutMs,\n                                                    ref MoxPrinterStatus",
     "C#: QueryPrinterStatus argument 4 is C# ref, the header says MoxPrinterStatus out"),
    (CSHARP, "PaperOut = 0x040,", "PaperOut = 0x400,", "C#: MOX_CONDITION_PAPER_OUT is 1024, the header says 64"),
    (CSHARP, "NoProcessId = 5,", "NoProcessId = 6,", "C#: MOX_CONFIRM_NO_PROCESS_ID is 6, the header says 5"),
    (CSHARP, "public const int ReplyBadHandle = -21;\n", "", "C#: the code MOX_REPLY_BAD_HANDLE is missing"),
    (PYTHON, '("conditions", c_uint32)', '("conditions", ctypes.c_uint16)',
     "Python: MoxPrinterStatus holds 16-bit, 8-bit x4, the header's 32-bit, 8-bit x4"),
    (PYTHON, '"ConfirmPrinted": (i32, (i32, u32, u32, StatusOut)),', '"ConfirmPrinted": (i32, (i32, u32, u32, OutBytes)),',
     "Python: ConfirmPrinted argument 4 is bytes out, the header says MoxPrinterStatus out"),
    (PYTHON, '    "ReadAutomaticStatus": (i32, (i32, u32, u32, StatusOut)),\n', "",
     "Python: ReadAutomaticStatus is not declared"),
    (PYTHON_CODES, "REPLY_NO_ANSWER = -23", "REPLY_NO_ANSWER = -25",
     "Python: MOX_REPLY_NO_ANSWER is -25, the header says -23"),
    (PYTHON_CODES, "    RECOVERABLE_ERROR = 0x200", "    RECOVERABLE = 0x200",
     "Python: the code MOX_CONDITION_RECOVERABLE_ERROR is missing"),
    (PASCAL, "Raw: array[0..3] of Byte;", "Raw: array[0..2] of Byte;",
     "Pascal: MoxPrinterStatus holds 32-bit, 8-bit x3, the header's 32-bit, 8-bit x4"),
    (PASCAL, "MOX_CONDITION_COVER_OPEN = $004;", "MOX_CONDITION_COVER_OPEN = $040;",
     "Pascal: MOX_CONDITION_COVER_OPEN is 64, the header says 4"),
    (PASCAL, "function ReadAutomaticStatus(Kind: LongInt; Handle, TimeoutMs: LongWord;\n  var Status",
     "function ReadAutomaticStatus(Kind: LongInt; Handle, TimeoutMs: LongWord;\n  const Status",
     "Pascal: ReadAutomaticStatus argument 4 is const Pascal TMoxPrinterStatus, the header says MoxPrinterStatus out"),
    (VB6, "    conditions As Long\r\n", "    conditions As Integer\r\n",
     "VB6: MoxPrinterStatus holds 16-bit, 8-bit x4, the header's 32-bit, 8-bit x4"),
    (VB6, "MOX_REPLY_PORT_FAILED As Long = -24", "MOX_REPLY_PORT_FAILED As Long = -42",
     "VB6: MOX_REPLY_PORT_FAILED is -42, the header says -24"),
    (VB6, "ByVal timeoutMs As Long, ByRef status As MoxPrinterStatus) As Long\r\nPublic Declare Function ReadAuto",
     "ByVal timeoutMs As Long, ByVal status As Long) As Long\r\nPublic Declare Function ReadAuto",
     "VB6: ConfirmPrinted argument 4 is 32-bit integer, the header says MoxPrinterStatus out"),
    (HEADER, "uint8_t raw[4];", "uint8_t raw[6];",
     "VB6: MoxPrinterStatus holds 32-bit, 8-bit x4, the header's 32-bit, 8-bit x6"),
    (HEADER, "#define MOX_CONDITION_ERROR 0x010", "#define MOX_CONDITION_ERROR 0x011",
     "C#: MOX_CONDITION_ERROR is 16, the header says 17"),
    (DEF, "    ConfirmPrinted\n", "", "the header and MoxPrinterDll.def disagree: only in the header ['ConfirmPrinted']"),
    # MoxReceipt: its builder handle, arrays, out values and kept text, in each language.
    (RECEIPT_CSHARP, "MoxReceiptCreate([MarshalAs(UnmanagedType.LPStr)] string profileName,\n"
     "                                                  out ReceiptHandle builder)",
     "MoxReceiptCreate([MarshalAs(UnmanagedType.LPStr)] string profileName,\n"
     "                                                  ReceiptHandle builder)",
     "C# (MoxReceipt): MoxReceiptCreate argument 2 is receipt builder, the header says receipt builder out"),
    (RECEIPT_CSHARP, "uint count, [In] uint[] widths,", "uint count, uint[] widths,",
     "C# (MoxReceipt): MoxReceiptSetColumns argument 3 is C# uint[] without [In]"),
    (RECEIPT_CSHARP, "MoxReceiptAddRow(ReceiptHandle builder, [In] IntPtr[] utf8Cells)",
     "MoxReceiptAddRow(ReceiptHandle builder, [In] IntPtr[] utf16Cells)",
     "C# (MoxReceipt): MoxReceiptAddRow argument 2 is array of UTF-16 text in, the header says array of ANSI text in"),
    (RECEIPT_CSHARP, "uint capacity,\n                                                    out uint size);",
     "uint capacity,\n                                                    uint size);",
     "C# (MoxReceipt): MoxReceiptGetBytes argument 4 is 32-bit integer, the header says 32-bit integer out"),
    (RECEIPT_CSHARP, "public static extern int MoxReceiptAddRaw(ReceiptHandle builder, IntPtr bytes, uint length);",
     "public static extern int MoxReceiptAddRawGone(ReceiptHandle builder, IntPtr bytes, uint length);",
     "C# (MoxReceipt): MoxReceiptAddRaw needs exactly a byte[] and an IntPtr overload"),
    (RECEIPT_CSHARP, "const string Library = \"MoxReceipt.dll\"", "const string Library = \"MoxPrinterDll.dll\"",
     'C# (MoxReceipt): the DllImport name is not "MoxReceipt.dll"'),
    (RECEIPT_CSHARP, "Ean13 = 2,", "Ean13 = 3,", "C# (MoxReceipt): MOX_RECEIPT_BARCODE_EAN13 is 3, the header says 2"),
    (RECEIPT_PYTHON, '"MoxReceiptLastError": (c_char_p, (Builder,)),', '"MoxReceiptLastError": (i32, (Builder,)),',
     "Python (MoxReceipt): MoxReceiptLastError returns 32-bit integer, the header says text the library keeps"),
    (RECEIPT_PYTHON, '"MoxReceiptSetColumns": (i32, (Builder, u32, Widths, Alignments)),',
     '"MoxReceiptSetColumns": (i32, (Builder, u32, Alignments, Alignments)),',
     "Python (MoxReceipt): MoxReceiptSetColumns argument 3 is 32-bit signed array in, the header says 32-bit unsigned"),
    (RECEIPT_PYTHON, '    "MoxReceiptPrint": (i32, (Builder, i32, u32)),\n', "",
     "Python (MoxReceipt): MoxReceiptPrint is not declared"),
    (RECEIPT_PYTHON_CODES, "    FONT_B = 0x10", "    FONT_B = 0x20", "Python (MoxReceipt): MOX_RECEIPT_FONT_B is 32"),
    (RECEIPT_PYTHON_CODES, "    TOO_LONG = -16\n", "", "Python (MoxReceipt): the code MOX_RECEIPT_TOO_LONG is missing"),
    (RECEIPT_PASCAL, "Widths: PLongWord;", "Widths: PLongInt;",
     "Pascal (MoxReceipt): MoxReceiptSetColumns argument 3 is 32-bit signed array in"),
    (RECEIPT_PASCAL, "var Builder: PMoxReceipt): LongInt;", "Builder: PMoxReceipt): LongInt;",
     "Pascal (MoxReceipt): MoxReceiptCreate argument 2 is receipt builder, the header says receipt builder out"),
    (RECEIPT_PASCAL, "Utf16Cells: PPWideChar", "Utf16Cells: PWideChar",
     "Pascal (MoxReceipt): MoxReceiptAddRowW argument 2 is UTF-16 text in, the header says array of UTF-16 text in"),
    (RECEIPT_PASCAL, "  MOX_RECEIPT_QR_LEVEL_Q = 2;\n", "", "Pascal (MoxReceipt): the code MOX_RECEIPT_QR_LEVEL_Q is missing"),
    (RECEIPT_VB6, "ByVal builder As Long, _\r\n    ByVal utf16TextPtr As Long", "ByVal builder As Long, _\r\n    ByVal utf16Text As String",
     "VB6 (MoxReceipt): MoxReceiptAddTextW argument 2 is ANSI text in, the header says UTF-16 text in"),
    (RECEIPT_VB6, "ByRef size As Long) As Long", "ByVal size As Long) As Long",
     "VB6 (MoxReceipt): MoxReceiptGetBytes argument 4 is 32-bit integer, the header says 32-bit integer out"),
    (RECEIPT_VB6, 'Public Declare Function MoxReceiptCut Lib "MoxReceipt.dll"',
     'Public Declare Function MoxReceiptCut Lib "MoxPrinterDll.dll"',
     'VB6 (MoxReceipt): MoxReceiptCut: Lib "MoxPrinterDll.dll", not "MoxReceipt.dll"'),
    (RECEIPT_HEADER, "int32_t MOX_API MoxReceiptFeed(MoxReceipt* builder, uint32_t lines);",
     "int32_t MOX_API MoxReceiptFeed(MoxReceipt* builder, uint32_t lines, uint32_t dots);",
     "VB6 (MoxReceipt): MoxReceiptFeed takes 2 arguments, the header says 3"),
    (RECEIPT_HEADER, "#define MOX_RECEIPT_ALIGN_RIGHT 2", "#define MOX_RECEIPT_ALIGN_RIGHT 3",
     "C# (MoxReceipt): MOX_RECEIPT_ALIGN_RIGHT is 2, the header says 3"),
    # An export the header lacks; the header may lead the .def, never the other way.
    (RECEIPT_DEF, "    MoxReceiptPrint\n", "    MoxReceiptPrint\n    MoxReceiptPrintTwice\n",
     "only in the .def ['MoxReceiptPrintTwice']"),
]


class CheckCatchesDrift(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-bindings.")
        self.addCleanup(shutil.rmtree, self.root)
        for part in ("CMakeLists.txt", "MoxPrinterDll.def", "MoxReceipt.def", "include", "bindings"):
            source = os.path.join(SOURCE, part)
            target = os.path.join(self.root, part)
            (shutil.copytree if os.path.isdir(source) else shutil.copy)(source, target)

    def check(self, *options):
        return subprocess.run([sys.executable, CHECK, "--root", self.root] + list(options),
                              capture_output=True, text=True)

    def test_the_bindings_as_they_are_pass(self):
        sys.path.insert(0, os.path.dirname(CHECK))
        import check_bindings

        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for library in check_bindings.LIBRARIES:
            api = check_bindings.Api(SOURCE, library)
            counts = "%s: %d functions, %d codes" % (library.label, len(api.functions), len(api.codes))
            self.assertEqual(sum(line.endswith(counts) for line in result.stdout.splitlines()), 4, result.stdout)

    def test_the_receipt_header_may_lead_its_exports(self):
        # A call only in MoxReceipt.h (its code not in yet) need not be bound; one exported must be.
        later = "int32_t MOX_API MoxReceiptAddLater(MoxReceipt* builder);\n"
        cases = (  # (file, text, replacement, exit status, what the check says)
            (RECEIPT_HEADER, "#ifdef __cplusplus\n}", later + "#ifdef __cplusplus\n}", 0, "ok   VB6 (MoxReceipt)"),
            (RECEIPT_PYTHON, '    "MoxReceiptAddText": (i32, (Builder, Utf8Text)),\n', "", 1,
             "Python (MoxReceipt): MoxReceiptAddText is not declared"),
        )
        for relative, text, replacement, status, said in cases:
            with self.subTest(said):
                path = os.path.join(self.root, relative)
                with open(path) as source:
                    original = source.read()
                self.assertIn(text, original, "the case no longer matches its file")
                with open(path, "w") as target:
                    target.write(original.replace(text, replacement, 1))
                try:
                    result = self.check()
                finally:
                    with open(path, "w") as target:
                        target.write(original)
                self.assertEqual(result.returncode, status, result.stdout)
                self.assertIn(said, result.stdout)

    def test_each_drift_fails(self):
        for relative, text, replacement, message in DRIFTS:
            with self.subTest(file=relative, message=message):
                path = os.path.join(self.root, relative)
                with open(path, newline="") as source:
                    original = source.read()
                self.assertIn(text, original, "the case no longer matches its file")
                with open(path, "w", newline="") as target:
                    target.write(original.replace(text, replacement, 1))
                try:
                    result = self.check()
                finally:
                    with open(path, "w", newline="") as target:
                        target.write(original)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(message, result.stdout + result.stderr)

    def test_argument_bytes_that_differ_from_the_dll_fail(self):
        sys.path.insert(0, os.path.dirname(CHECK))
        import check_bindings

        api = check_bindings.Api(SOURCE)
        listing = os.path.join(self.root, "MoxPrinterDll.stdcall.def")
        # (the function whose size the DLL states otherwise, the bytes it says, the bytes declared)
        for drifting, stated, declared in (("ReadCom", 16, 12), ("ConfirmPrinted", 20, 16)):
            with self.subTest(drifting):
                with open(listing, "w") as target:
                    target.write("EXPORTS\n")
                    for name, (_, kinds) in api.functions.items():
                        target.write("    %s@%d\n" % (name, stated if name == drifting else 4 * len(kinds)))
                result = self.check("--stdcall-def", listing)
                self.assertEqual(result.returncode, 1)
                failures = [line for line in result.stdout.splitlines() if line.startswith("FAIL")]
                said = "%s passes %d bytes, the DLL's %s@%d takes %d" % (drifting, declared, drifting, stated, stated)
                for language in ("C#", "Python", "Pascal", "VB6"):
                    self.assertIn("FAIL %s: %s" % (language, said), failures)
                self.assertTrue(all(said in line for line in failures), failures)

if __name__ == "__main__":
    unittest.main(verbosity=2)
