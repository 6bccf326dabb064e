#!/usr/bin/env python3
"""Checks every language binding against the export lists of both libraries.

Reads MoxPrinterDll.def and include/MoxPrinterDll.h, MoxReceipt.def and include/MoxReceipt.h, then
verifies that the C#, Python, Pascal and VB6 bindings of each declare exactly those functions, each with the header's number of arguments and
the same width and direction for each, exactly the header's named codes with its values, and the
status record with the header's fields in its order and widths.
With --stdcall-def and --receipt-stdcall-def (a DLL's decorated export list Name@N), also that
every binding passes N bytes of arguments to each function of that 32-bit DLL.

Usage: check_bindings.py [--root REPO] [--stdcall-def FILE] [--receipt-stdcall-def FILE]
"""

import argparse
import collections
import ctypes
import importlib
import os
import re
import sys

# Reading the Python binding imports it: leave no bytecode in the source tree.
sys.dont_write_bytecode = True

# What a parameter or result is, as far as the calling convention and the caller's data care.
INT32 = "32-bit integer"
ANSI = "ANSI text in"
UTF16 = "UTF-16 text in"
BYTES_IN = "bytes in"
BYTES_OUT = "bytes out"
POINTER = "pointer, either direction"  # C# IntPtr, VB6 ByRef Any: the caller chooses
OS_HANDLE = "pointer-sized OS handle"
STATUS_OUT = "MoxPrinterStatus out"
BUILDER = "receipt builder"
BUILDER_OUT = "receipt builder out"
U32_ARRAY = "32-bit unsigned array in"
I32_ARRAY = "32-bit signed array in"
ANSI_ARRAY = "array of ANSI text in"
UTF16_ARRAY = "array of UTF-16 text in"
U32_OUT = "32-bit integer out"
TEXT_RESULT = "text the library keeps"
POINTER_RESULT = "pointer-sized result"  # C# IntPtr: the caller reads it as it needs
REF32 = "32-bit by reference"  # VB6 ByRef Long: one value or an array's first element

HEADER_TYPES = {
    "uint32_t": INT32,
    "int32_t": INT32,
    "const char*": ANSI,
    "const MoxWideChar*": UTF16,
    "const void*": BYTES_IN,
    "void*": BYTES_OUT,
    "MoxPrinterStatus*": STATUS_OUT,
    "MoxReceipt*": BUILDER,
    "const MoxReceipt*": BUILDER,
    "MoxReceipt**": BUILDER_OUT,
    "const uint32_t*": U32_ARRAY,
    "const int32_t*": I32_ARRAY,
    "const char* const*": ANSI_ARRAY,
    "const MoxWideChar* const*": UTF16_ARRAY,
    "const uint8_t*": BYTES_IN,
    "uint32_t*": U32_OUT,
}
HEADER_RESULTS = {"int32_t": INT32, "MoxOsHandle": OS_HANDLE, "const char*": TEXT_RESULT}

# What each library's bindings are: its files, names, and the enums that carry its codes (each
# with the header prefix its members drop).
Library = collections.namedtuple("Library", [
    "title", "def_file", "header", "dll", "shared_object", "status",
    "csharp_file", "csharp_enums", "csharp_constants",
    "python_module", "python_codes", "python_enums", "python_constants",
    "pascal_file", "pascal_constant", "vb6_file", "label", "header_ahead",
])
PRINTER = Library(
    "MoxPrinterDll", "MoxPrinterDll.def", "include/MoxPrinterDll.h", "MoxPrinterDll.dll", "libMoxPrinterDll.so", True,
    "MoxPrinter.cs", (("PortKind", "MOX_KIND_"), ("PrinterCondition", "MOX_CONDITION_"),
                      ("ConfirmOutcome", "MOX_CONFIRM_")), "MoxResult",
    "moxprinter._library", "moxprinter.codes",
    (("PortKind", "MOX_KIND_"), ("Condition", "MOX_CONDITION_"), ("ConfirmOutcome", "MOX_CONFIRM_")), True,
    "MoxPrinterDll.pas", "MoxLibrary", "MoxPrinterDll.bas", "", False,
)
RECEIPT = Library(
    "MoxReceipt", "MoxReceipt.def", "include/MoxReceipt.h", "MoxReceipt.dll", "libMoxReceipt.so", False,
    "MoxReceiptNative.cs", (("ReceiptResult", "MOX_RECEIPT_"), ("ReceiptStyle", "MOX_RECEIPT_"),
                            ("ReceiptAlign", "MOX_RECEIPT_ALIGN_"), ("ReceiptRule", "MOX_RECEIPT_RULE_"),
                            ("ReceiptCut", "MOX_RECEIPT_CUT_"), ("ReceiptDither", "MOX_RECEIPT_DITHER_"),
                            ("QrLevel", "MOX_RECEIPT_QR_LEVEL_"), ("BarcodeType", "MOX_RECEIPT_BARCODE_"),
                            ("BarcodeDigits", "MOX_RECEIPT_DIGITS_")), None,
    "moxprinter._receipt_library", "moxprinter.receipt",
    (("ReceiptResult", "MOX_RECEIPT_"), ("Style", "MOX_RECEIPT_"), ("Align", "MOX_RECEIPT_ALIGN_"),
     ("Rule", "MOX_RECEIPT_RULE_"), ("Cut", "MOX_RECEIPT_CUT_"), ("Dither", "MOX_RECEIPT_DITHER_"),
     ("QrLevel", "MOX_RECEIPT_QR_LEVEL_"),
     ("Barcode", "MOX_RECEIPT_BARCODE_"), ("Digits", "MOX_RECEIPT_DIGITS_")), False,
    # Its header leads: a call declared there may be exported only once its code is in.
    "MoxReceipt.pas", "MoxReceiptLibrary", "MoxReceipt.bas", " (MoxReceipt)", True,
)
LIBRARIES = (PRINTER, RECEIPT)
# Codes are decimal or hex in every language: C 0x, Pascal $, VB6 &H (with & for a Long).
NUMBER = r"(-?(?:0x[0-9A-Fa-f]+|\$[0-9A-Fa-f]+|&H[0-9A-Fa-f]+&?|\d+))"


def number(text):
    text = text.rstrip("&")
    for prefix in ("$", "&H"):
        if text.startswith(prefix):
            return int(text[len(prefix):], 16)
    return int(text, 0)


def describe_fields(fields):
    """[(width in bytes, count)] as '32-bit, 8-bit x4'."""
    return ", ".join("%d-bit%s" % (8 * width, " x%d" % count if count != 1 else "") for width, count in fields)


def fits(declared, wanted):
    return (declared == wanted or (declared == POINTER and wanted in (BYTES_IN, BYTES_OUT, BUILDER))
            or (declared == POINTER_RESULT and wanted in (OS_HANDLE, TEXT_RESULT))
            or (declared == REF32 and wanted in (U32_OUT, BUILDER_OUT, U32_ARRAY, I32_ARRAY, ANSI_ARRAY, UTF16_ARRAY)))


def header_name(codes, prefix, member):
    """The header's code for an enum member (FontB, Ean13, UPC_A ...), else the name it would have."""
    wanted = member.replace("_", "").upper()
    for name in codes:
        if name.startswith(prefix) and name[len(prefix):].replace("_", "") == wanted:
            return name
    return prefix + "_".join(split_pascal(member) if not member.isupper() else [member]).upper()


class Api:
    """The functions of the header (name -> (result, [parameter kinds])) and its named codes."""

    def __init__(self, root, library=PRINTER):
        def_names = self._def_names(os.path.join(root, library.def_file))
        with open(os.path.join(root, library.header), encoding="utf-8") as header:
            text = strip_c_comments(header.read())
        self.functions = {}
        for result, name, parameters in re.findall(
            r"\b(int32_t|MoxOsHandle|const char\s*\*)\s*MOX_API\s+(\w+)\s*\(([^)]*)\)\s*;", text
        ):
            self.functions[name] = (HEADER_RESULTS[result.replace(" *", "*")], self._parameters(name, parameters))
        self.exports = def_names
        self.def_file = library.def_file
        header_only = set(self.functions) - set(def_names)
        if set(def_names) - set(self.functions) or (header_only and not library.header_ahead):
            raise SystemExit(
                "the header and %s disagree: only in the header %s, only in the .def %s"
                % (library.def_file, sorted(set(self.functions) - set(def_names)),
                   sorted(set(def_names) - set(self.functions)))
            )
        self.codes = {
            name: number(value) for name, value in re.findall(r"#define\s+(MOX_\w+)\s+\(?" + NUMBER + r"\)?\s", text)
        }
        self.status_fields = self._status_fields(text) if library.status else None

    @staticmethod
    def _status_fields(text):
        record = re.search(r"typedef\s+struct\s+MoxPrinterStatus\s*\{(.*?)\}\s*MoxPrinterStatus\s*;", text, re.S)
        if not record:
            raise SystemExit("the header has no MoxPrinterStatus")
        widths = {"uint32_t": 4, "int32_t": 4, "uint8_t": 1}
        return [(widths[type_name], int(count or 1))
                for type_name, count in re.findall(r"(\w+)\s+\w+\s*(?:\[(\d+)\])?\s*;", record.group(1))]

    @staticmethod
    def _def_names(path):
        names, in_exports = [], False
        with open(path, encoding="utf-8") as listing:
            for line in listing:
                line = line.strip()
                if line == "EXPORTS":
                    in_exports = True
                elif in_exports and re.match(r"[A-Za-z_]\w*", line):
                    names.append(re.match(r"[A-Za-z_]\w*", line).group(0))
        return names

    @staticmethod
    def _parameters(name, text):
        text = " ".join(text.split())
        if text == "void":
            return []
        kinds = []
        for parameter in text.split(","):
            declared = re.sub(r"\s*(\*+)\s*", r"\1 ", parameter.strip())
            declared = declared.rsplit(" ", 1)[0].strip()
            if declared not in HEADER_TYPES:
                raise SystemExit("%s: a parameter type this check does not know: %r" % (name, parameter))
            kinds.append(HEADER_TYPES[declared])
        return kinds


def strip_c_comments(text):
    return re.sub(r"//[^\n]*", "", re.sub(r"/\*.*?\*/", "", text, flags=re.S))


def pascal_case(header_name, drop):
    words = header_name[len(drop):].split("_")
    return "".join(word[:1].upper() + word[1:].lower() for word in words)


class Binding:
    """What one binding declares: name -> [(result, [kinds])] (overloads) and header name -> value."""

    def __init__(self, language):
        self.language = language
        self.functions = {}
        self.codes = {}
        # (header prefix, enum member) -> value, named as the header's codes once compared.
        self.enum_codes = {}
        self.status_fields = None
        self.problems = []

    def declare(self, name, result, kinds):
        self.functions.setdefault(name, []).append((result, kinds))

    def problem(self, text):
        self.problems.append("%s: %s" % (self.language, text))


def read(path):
    with open(path, encoding="utf-8-sig") as source:
        return source.read()


def split_top_level(text, separator):
    parts, depth, current = [], 0, ""
    for character in text:
        depth += character in "([" and 1 or 0
        depth -= character in ")]" and 1 or 0
        if character == separator and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += character
    if current.strip():
        parts.append(current)
    return [part.strip() for part in parts]


def csharp_binding(root, library=PRINTER):
    binding = Binding("C#" + library.label)
    folder = os.path.join(root, "bindings", "csharp")
    text = strip_c_comments(read(os.path.join(folder, library.csharp_file)))
    dll = re.search(r'const\s+string\s+Library\s*=\s*"([^"]*)"', text)
    if not dll or dll.group(1) != library.dll:
        binding.problem('the DllImport name is not "%s"' % library.dll)
    declarations = re.findall(
        r"\[DllImport\(([^)]*)\)\]\s*public\s+static\s+extern\s+(\w+)\s+(\w+)\s*\((.*?)\)\s*;", text, re.S
    )
    if len(declarations) != len(re.findall(r"\bextern\b", text)):
        binding.problem("an extern declaration without a [DllImport(...)] this check can read")
    for options, result, name, parameters in declarations:
        options = " ".join(options.split())
        if "CallingConvention = CallingConvention.StdCall" not in options:
            binding.problem("%s is not CallingConvention.StdCall" % name)
        if "ExactSpelling = true" not in options:
            binding.problem("%s lacks ExactSpelling = true" % name)
        kinds = [csharp_kind(binding, name, parameter) for parameter in split_top_level(parameters, ",")]
        results = {"int": INT32, "IntPtr": POINTER_RESULT}
        binding.declare(name, results.get(result, "C# " + result), kinds)
    declared = {}
    for enum_name, prefix in library.csharp_enums:
        members = re.search(r"enum\s+%s\s*(?::\s*\w+\s*)?\{(.*?)\}" % enum_name, text, re.S)
        if not members:
            binding.problem("there is no enum %s" % enum_name)
        for member, value in re.findall(r"(\w+)\s*=\s*" + NUMBER, members.group(1) if members else ""):
            declared[(prefix, member)] = number(value)
    binding.enum_codes = declared
    if library.csharp_constants:
        results_class = re.search(r"class\s+%s\s*\{(.*?)\}" % library.csharp_constants, text, re.S)
        constants = results_class.group(1) if results_class else ""
        for member, value in re.findall(r"const\s+int\s+(\w+)\s*=\s*" + NUMBER + r"\s*;", constants):
            binding.codes["MOX_" + "_".join(split_pascal(member)).upper()] = number(value)
    if library.status:
        binding.status_fields = csharp_status_fields(binding, text)
    return binding


def csharp_status_fields(binding, text):
    record = re.search(r"(\[StructLayout\([^\]]*\)\])?\s*public\s+struct\s+MoxPrinterStatus\s*\{(.*?)\}", text, re.S)
    if not record:
        return None
    if not record.group(1) or "LayoutKind.Sequential" not in record.group(1):
        binding.problem("MoxPrinterStatus is not [StructLayout(LayoutKind.Sequential)]")
    fields = []
    for attributes, type_name in re.findall(r"((?:\[[^\]]*\]\s*)*)public\s+([\w\[\]]+)\s+\w+\s*;", record.group(2)):
        if type_name == "byte[]":
            size = re.search(r"UnmanagedType\.ByValArray\s*,\s*SizeConst\s*=\s*(\d+)", attributes)
            fields.append((1, int(size.group(1))) if size else (0, 0))
        else:
            fields.append(({"uint": 4, "int": 4, "byte": 1}.get(type_name, 0), 1))
    return fields


def split_pascal(name):
    return re.findall(r"[A-Z][a-z]*|\d+", name)


# C# arrays the library reads: [In] T[] -> kind. Arrays of pointers to text say their encoding in
# the parameter's name (utf8Cells, utf16Cells), as UTF-8 byte[] text does (utf8Text).
CSHARP_ARRAYS = {"uint[]": U32_ARRAY, "int[]": I32_ARRAY}
CSHARP_NAMED = {("IntPtr[]", "utf8"): ANSI_ARRAY, ("IntPtr[]", "utf16"): UTF16_ARRAY, ("byte[]", "utf8"): ANSI}


def csharp_kind(binding, function, parameter):
    attributes = " ".join(re.findall(r"\[([^\]]*)\]", parameter))
    declared = re.sub(r"\[[^\]]+\]", "", parameter).split()
    type_name = declared[0] if declared else ""
    name = declared[-1] if declared else ""
    outs = {"MoxPrinterStatus": STATUS_OUT, "ReceiptHandle": BUILDER_OUT, "uint": U32_OUT}
    if type_name == "out" and len(declared) > 1 and declared[1] in outs:
        return outs[declared[1]]
    if type_name == "string":
        if "UnmanagedType.LPStr" in attributes:
            return ANSI
        if "UnmanagedType.LPWStr" in attributes:
            return UTF16
        binding.problem("%s: a string parameter without MarshalAs LPStr or LPWStr" % function)
        return "string of no set width"
    if type_name.endswith("[]"):
        incoming = bool(re.search(r"\bIn\b", attributes))
        for (array, prefix), kind in CSHARP_NAMED.items():
            if type_name == array and re.match(prefix + r"(?![0-9])", name) and incoming:
                return kind
        if type_name in CSHARP_ARRAYS and incoming:
            return CSHARP_ARRAYS[type_name]
        if type_name == "byte[]":
            if incoming:
                return BYTES_IN
            if re.search(r"\bOut\b", attributes):
                return BYTES_OUT
            binding.problem("%s: a byte[] parameter without [In] or [Out]" % function)
            return "byte[] of no direction"
        return "C# %s%s" % (type_name, "" if incoming else " without [In]")
    return {"uint": INT32, "int": INT32, "PortKind": INT32, "IntPtr": POINTER,
            "ReceiptHandle": BUILDER}.get(type_name, "C# " + type_name)


# The argument types each Python binding names, by their names in its module.
PYTHON_TYPES = {
    "AnsiText": ANSI, "Utf8Text": ANSI, "Utf16Text": UTF16, "InBytes": BYTES_IN, "OutBytes": BYTES_OUT,
    "Builder": BUILDER, "BuilderOut": BUILDER_OUT, "Utf8Cells": ANSI_ARRAY, "Utf16Cells": UTF16_ARRAY,
    "Widths": U32_ARRAY, "Alignments": I32_ARRAY, "SizeOut": U32_OUT,
}


def python_binding(root, library=PRINTER):
    binding = Binding("Python" + library.label)
    sys.path.insert(0, os.path.join(root, "bindings", "python"))
    try:
        for module in [m for m in sys.modules if m == "moxprinter" or m.startswith("moxprinter.")]:
            del sys.modules[module]
        declarations = importlib.import_module(library.python_module)
        codes = importlib.import_module(library.python_codes)
    finally:
        sys.path.pop(0)
    wanted_name = library.dll if os.name == "nt" else library.shared_object
    if declarations.LIBRARY_NAME != wanted_name:
        binding.problem("the library's name is %r" % declarations.LIBRARY_NAME)
    special = {getattr(declarations, name): kind for name, kind in PYTHON_TYPES.items() if hasattr(declarations, name)}
    record = getattr(declarations, "MoxPrinterStatus", None) if library.status else None
    if record is not None:
        special[ctypes.POINTER(record)] = STATUS_OUT
        binding.status_fields = [ctypes_field(ctype) for _, ctype in record._fields_]
        if ctypes.sizeof(record) != sum(width * count for width, count in binding.status_fields):
            binding.problem("MoxPrinterStatus takes %d bytes, with padding" % ctypes.sizeof(record))

    def kind(ctype):
        if ctype in special:
            return special[ctype]
        if ctype is ctypes.c_wchar_p:
            return "c_wchar_p (32 bits a character on Linux)"
        if ctype is ctypes.c_char_p:
            return TEXT_RESULT
        if ctype in (ctypes.c_int32, ctypes.c_uint32):
            return INT32
        if ctype in (ctypes.c_ssize_t, ctypes.c_void_p) and ctypes.sizeof(ctype) == ctypes.sizeof(ctypes.c_void_p):
            return OS_HANDLE
        return "ctypes " + getattr(ctype, "__name__", repr(ctype))

    for name, (result, arguments) in declarations.DECLARATIONS.items():
        binding.declare(name, kind(result), [kind(argument) for argument in arguments])
    for enum_name, prefix in library.python_enums:
        if not hasattr(codes, enum_name):
            binding.problem("there is no %s.%s" % (library.python_codes, enum_name))
        binding.enum_codes.update({(prefix, member.name): int(member) for member in getattr(codes, enum_name, ())})
    if library.python_constants:
        binding.codes.update(
            {"MOX_" + name: value for name, value in vars(codes).items() if name.isupper() and isinstance(value, int)}
        )
    return binding


def ctypes_field(ctype):
    if issubclass(ctype, ctypes.Array):
        return (ctypes.sizeof(ctype._type_), ctype._length_)
    return (ctypes.sizeof(ctype), 1)


PASCAL_TYPES = {"longword": INT32, "cardinal": INT32, "longint": INT32, "pansichar": ANSI, "pwidechar": UTF16,
                "pointer": POINTER, "pmoxreceipt": BUILDER, "plongword": U32_ARRAY, "plongint": I32_ARRAY,
                "ppansichar": ANSI_ARRAY, "ppwidechar": UTF16_ARRAY}
PASCAL_VAR_TYPES = {"tmoxprinterstatus": STATUS_OUT, "pmoxreceipt": BUILDER_OUT, "longword": U32_OUT}


def pascal_binding(root, library=PRINTER):
    binding = Binding("Pascal" + library.label)
    text = read(os.path.join(root, "bindings", "pascal", library.pascal_file))
    text = re.sub(r"//[^\n]*", "", re.sub(r"\{(?!\$).*?\}", "", text, flags=re.S))
    constant = library.pascal_constant
    windows_name = re.search(r"\{\$IFDEF MSWINDOWS\}\s*%s\s*=\s*'([^']*)'" % constant, text)
    if not windows_name or windows_name.group(1) != library.dll:
        binding.problem("%s is not '%s' on Windows" % (constant, library.dll))
    if library.status and not re.search(r"TMoxOsHandle\s*=\s*NativeInt\s*;", text, re.I):
        binding.problem("TMoxOsHandle is not NativeInt")
    pattern = r"function\s+(\w+)\s*(?:\((.*?)\))?\s*:\s*(\w+)\s*;\s*stdcall\s*;\s*external\s+%s\s*;" % constant
    declarations = re.findall(pattern, text, re.S | re.I)
    if len(declarations) != len(re.findall(r"\bexternal\b", text, re.I)):
        binding.problem("an external declaration that is not 'function ...; stdcall; external %s;'" % constant)
    for name, parameters, result in declarations:
        kinds = []
        for group in [g.strip() for g in parameters.split(";") if g.strip()]:
            names, _, type_name = group.partition(":")
            type_name = type_name.strip().lower()
            modifier = names.split()[0].lower() if names.split()[0].lower() in ("const", "var", "out") else ""
            count = len(names.replace(modifier, "", 1).split(","))
            if modifier == "var" and type_name in PASCAL_VAR_TYPES:
                kind = PASCAL_VAR_TYPES[type_name]
            elif type_name:
                kind = PASCAL_TYPES.get(type_name, "Pascal " + group.partition(":")[2].strip())
                if modifier:
                    kind = "%s %s" % (modifier, kind)
            else:
                kind = {"const": BYTES_IN, "var": BYTES_OUT}.get(modifier, "untyped " + modifier)
            kinds += [kind] * count
        results = {"longint": INT32, "tmoxoshandle": OS_HANDLE, "pansichar": TEXT_RESULT}
        binding.declare(name, results.get(result.lower(), "Pascal " + result), kinds)
    binding.codes = {name: number(value) for name, value in re.findall(r"\b(MOX_\w+)\s*=\s*" + NUMBER + r"\s*;", text)}
    record = re.search(r"\bTMoxPrinterStatus\s*=\s*(packed\s+)?record\b(.*?)\bend\s*;", text, re.S | re.I)
    if record:
        binding.status_fields = []
        for type_name in re.findall(r"\w+\s*:\s*([^;]+);", record.group(2)):
            array = re.match(r"array\s*\[\s*0\s*\.\.\s*(\d+)\s*\]\s*of\s+Byte$", type_name.strip(), re.I)
            width = {"longword": 4, "cardinal": 4, "longint": 4, "byte": 1}.get(type_name.strip().lower(), 0)
            binding.status_fields.append((1, int(array.group(1)) + 1) if array else (width, 1))
    return binding


def vb6_binding(root, library=PRINTER):
    binding = Binding("VB6" + library.label)
    lines = read(os.path.join(root, "bindings", "vb6", library.vb6_file)).splitlines()
    lines = [line for line in lines if not line.lstrip().startswith("'")]
    text = re.sub(r" _\s*\n\s*", " ", "\n".join(lines))
    declarations = re.findall(
        r'^(Public\s+|Private\s+)?Declare\s+(Function|Sub)\s+(\w+)\s+Lib\s+"([^"]*)"\s*'
        r'\((.*?)\)(?:\s+As\s+(\w+))?\s*$',
        text, re.M
    )
    if len(declarations) != len(re.findall(r"\bDeclare\b", text)):
        binding.problem("a Declare statement that is not 'Declare Function NAME Lib \"...\" (...) As TYPE'")
    # Helpers from Windows itself (Sleep, kernel32's text calls) may be declared beside the
    # library's functions: Subs, or Private.
    declarations = [(name, dll, parameters, result) for scope, what, name, dll, parameters, result in declarations
                    if dll == library.dll or (what == "Function" and scope.strip() != "Private")]
    for name, dll, parameters, result in declarations:
        if dll != library.dll:
            binding.problem('%s: Lib "%s", not "%s"' % (name, dll, library.dll))
        kinds = []
        for parameter in [p.strip() for p in parameters.split(",") if p.strip()]:
            form = re.match(r"(ByVal|ByRef)\s+(\w+)\s+As\s+(\w+)$", parameter)
            if not form:
                kinds.append("VB6 " + parameter)
                continue
            passing, parameter_name, type_name = form.groups()
            if (passing, type_name) == ("ByVal", "String"):
                kinds.append(ANSI)
            elif (passing, type_name) == ("ByVal", "Long"):
                # UTF-16 text goes as StrPtr(text): by the naming rule, such parameters end in Ptr.
                kinds.append(UTF16 if parameter_name.endswith("Ptr") else INT32)
            elif (passing, type_name) == ("ByRef", "Any"):
                kinds.append(POINTER)
            elif (passing, type_name) == ("ByRef", "Long"):
                kinds.append(REF32)
            elif (passing, type_name) == ("ByRef", "MoxPrinterStatus"):
                kinds.append(STATUS_OUT)
            else:
                kinds.append("VB6 %s %s" % (passing, type_name))
        binding.declare(name, {"Long": INT32}.get(result, "VB6 " + result), kinds)
    binding.codes = {name: number(value) for name, value in
                     re.findall(r"^Public\s+Const\s+(MOX_\w+)\s+As\s+Long\s*=\s*" + NUMBER + r"\s*$", text, re.M)}
    record = re.search(r"^Public\s+Type\s+MoxPrinterStatus\s*$(.*?)^End\s+Type", text, re.M | re.S)
    if record:
        binding.status_fields = []
        for bounds, type_name in re.findall(r"^\s*\w+\s*(?:\((\d+\s+To\s+\d+)\))?\s+As\s+(\w+)\s*$", record.group(1), re.M):
            width = {"Long": 4, "Integer": 2, "Byte": 1}.get(type_name, 0)
            low, _, high = bounds.partition(" To ")
            binding.status_fields.append((width, int(high) - int(low) + 1) if bounds else (width, 1))
    return binding


def widened(language, declared, wanted):
    """VB6 is 32-bit only: a Long is also the right width for a pointer or an OS handle."""
    return language.startswith("VB6") and declared == INT32 and wanted in (OS_HANDLE, BUILDER, TEXT_RESULT)


def compare(api, binding, stdcall_sizes):
    for name in binding.enum_codes:
        binding.codes[header_name(api.codes, *name)] = binding.enum_codes[name]
    for name in [export for export in api.exports if export not in binding.functions]:
        binding.problem("%s is not declared" % name)
    for name in sorted(set(binding.functions) - set(api.functions)):
        binding.problem("%s is not an export of %s" % (name, api.def_file))
    for name, overloads in binding.functions.items():
        if name not in api.functions:
            continue
        result, kinds = api.functions[name]
        # C# passes raw bytes as a byte[] overload and an IntPtr overload.
        if binding.language.startswith("C#") and (BYTES_IN in kinds or BYTES_OUT in kinds):
            places = [place for place, kind in enumerate(kinds) if kind in (BYTES_IN, BYTES_OUT)]
            shapes = sorted(tuple(declared[place] == POINTER for place in places) for _, declared in overloads
                            if len(declared) == len(kinds))
            if len(overloads) != 2 or shapes != [(False,) * len(places), (True,) * len(places)]:
                binding.problem("%s needs exactly a byte[] and an IntPtr overload" % name)
        for declared_result, declared_kinds in overloads:
            if not fits(declared_result, result) and not widened(binding.language, declared_result, result):
                binding.problem("%s returns %s, the header says %s" % (name, declared_result, result))
            if len(declared_kinds) != len(kinds):
                binding.problem("%s takes %d arguments, the header says %d" % (name, len(declared_kinds), len(kinds)))
                continue
            for place, (declared, wanted) in enumerate(zip(declared_kinds, kinds), 1):
                if not fits(declared, wanted) and not widened(binding.language, declared, wanted):
                    binding.problem("%s argument %d is %s, the header says %s" % (name, place, declared, wanted))
            if name in stdcall_sizes and 4 * len(declared_kinds) != stdcall_sizes[name]:
                binding.problem("%s passes %d bytes, the DLL's %s@%d takes %d"
                                % (name, 4 * len(declared_kinds), name, stdcall_sizes[name], stdcall_sizes[name]))
    if api.status_fields is not None:
        if binding.status_fields is None:
            binding.problem("MoxPrinterStatus is not declared")
        elif binding.status_fields != api.status_fields:
            binding.problem("MoxPrinterStatus holds %s, the header's %s"
                            % (describe_fields(binding.status_fields), describe_fields(api.status_fields)))
    for name in sorted(set(api.codes) - set(binding.codes)):
        binding.problem("the code %s is missing" % name)
    for name in sorted(set(binding.codes) - set(api.codes)):
        binding.problem("%s is not a code of the header" % name)
    for name in sorted(set(api.codes) & set(binding.codes)):
        if api.codes[name] != binding.codes[name]:
            binding.problem("%s is %d, the header says %d" % (name, binding.codes[name], api.codes[name]))
    return binding.problems


def stdcall_argument_sizes(path):
    with open(path, encoding="utf-8") as listing:
        return {name: int(size) for name, size in re.findall(r"^\s*(\w+)@(\d+)", listing.read(), re.M)}


BINDINGS = (csharp_binding, python_binding, pascal_binding, vb6_binding)

# The packaged bindings carry the library's version, which the project states once.
VERSIONED_BINDINGS = (
    ("bindings/csharp/MoxPrinter.csproj", r"<Version>([^<]*)</Version>"),
    ("bindings/python/pyproject.toml", r'^version = "([^"]*)"'),
)


def version_problems(root):
    project = re.search(r"project\(MoxPrinterDll VERSION (\S+)", read(os.path.join(root, "CMakeLists.txt")))
    problems = []
    for path, pattern in VERSIONED_BINDINGS:
        found = re.search(pattern, read(os.path.join(root, path)), re.MULTILINE)
        if not found or found.group(1) != project.group(1):
            problems.append("%s: version %s, the project's is %s" % (path, found.group(1) if found else "missing",
                                                                     project.group(1)))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--stdcall-def", help="the DLL's decorated export list (MoxPrinterDll.stdcall.def)")
    parser.add_argument("--receipt-stdcall-def", help="MoxReceipt.dll's decorated export list")
    arguments = parser.parse_args()
    versions = version_problems(arguments.root)
    for problem in versions:
        print("FAIL " + problem)
    failed = bool(versions)
    for library, listing in ((PRINTER, arguments.stdcall_def), (RECEIPT, arguments.receipt_stdcall_def)):
        api = Api(arguments.root, library)
        sizes = stdcall_argument_sizes(listing) if listing else {}
        if listing and sorted(sizes) != sorted(api.exports):
            raise SystemExit("%s does not list the %d exports" % (listing, len(api.exports)))
        for read_binding in BINDINGS:
            binding = read_binding(arguments.root, library)
            problems = compare(api, binding, sizes)
            failed = failed or bool(problems)
            for problem in problems:
                print("FAIL " + problem)
            if not problems:
                print("ok   %s: %d functions, %d codes%s" % (binding.language, len(binding.functions),
                                                           len(binding.codes),
                                                           ", argument sizes as the DLL's" if sizes else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
