#!/usr/bin/env python3
"""Writes the compiled-in printer profile table from the capability database and our own facts.

generate_profiles.py CAPABILITIES_JSON MOXPRINT_JSON OUTPUT_CPP

A listed model whose print width stays unknown after our facts is left out, and named on the
standard error, so that every profile in the table can lay out a line.
"""

import json
import sys

MM_PER_INCH = 25.4
# Of GS I: below this n the reply is one byte, from it on "_" text NUL.
FIRST_TEXT_ID = 65
COMMAND_FEATURES = {
    "qr": "qrCode", "pdf417": "pdf417Code", "rasterImage": "bitImageRaster",
    "graphics": "graphics", "bitImage": "bitImageColumn", "fullCut": "paperFullCut",
    "partialCut": "paperPartCut",
}
ASSUMED_COMMANDS = ["requestResponse", "autoStatus", "realTimeStatus"]
COMMAND_ORDER = list(COMMAND_FEATURES) + ASSUMED_COMMANDS


def known_number(value):
    return value if isinstance(value, (int, float)) and not isinstance(value, bool) else None


def database_media(media):
    width = media.get("width", {})
    return {"paperMm": known_number(width.get("mm")), "dots": known_number(width.get("pixels")),
            "dpi": known_number(media.get("dpi"))}


def merge(name, listed, ours, assumed_facts):
    """One profile as plain values: the database's facts, ours over them, then the defaults."""
    assumed = []

    def fact(key, fallback_label, fallback):
        if key in ours:
            return ours[key]
        assumed.append(fallback_label)
        return fallback

    media = dict(database_media(listed.get("media", {})))
    media.update({k: v for k, v in ours.get("media", {}).items() if v is not None})
    features = listed.get("features", {})
    commands = {ours_name: bool(features.get(theirs)) for ours_name, theirs in COMMAND_FEATURES.items()}
    commands.update({c: assumed_facts[c] for c in ASSUMED_COMMANDS})
    if "commands" in ours:
        commands.update(ours["commands"])
    else:
        assumed.append("GS ( H, GS a, DLE EOT")
    pulse = bool(features.get("pulseStandard"))
    fonts = ours.get("fonts") or [[f["columns"], f["name"]] for _, f in
                                  sorted(listed.get("fonts", {}).items(), key=lambda i: int(i[0]))]
    pages = ours.get("codePages") or listed.get("codePages", {})
    return {
        "name": name,
        "model": ours.get("model", listed.get("name", name)),
        "maker": ours.get("maker", listed.get("vendor", "")),
        "media": media,
        "fonts": fonts,
        "codePages": sorted((int(n), e) for n, e in pages.items()),
        "commands": commands,
        "cutterDistanceMm": fact("cutterDistanceMm", "cutter distance", assumed_facts["cutterDistanceMm"]),
        "drawerPins": fact("drawerPins", "drawer pins",
                           assumed_facts["drawerPinsWhenPulse"] if pulse else []),
        "kanjiEncodings": fact("kanjiEncodings", "Kanji encodings", assumed_facts["kanjiEncodings"]),
        "gsI": fact("gsI", "GS I answers", assumed_facts["gsI"]),
        "assumed": ", ".join(assumed),
    }


def cpp_string(data):
    """A C++ string_view literal of any bytes, NULs included."""
    out = []
    for byte in data:
        if 0x20 <= byte < 0x7F and chr(byte) not in '"\\?':
            out.append(chr(byte))
        else:
            out.append('\\%03o' % byte)
    return 'std::string_view{"%s", %d}' % ("".join(out), len(data))


def id_reply(n, answer):
    if n < FIRST_TEXT_ID:
        return bytes([answer])
    return b"_" + answer.encode("ascii") + b"\0"


def cpp_number(value):
    return repr(float(value))


def write_profile(out, index, p, code_pages, default_name):
    media = p["media"]
    dots_per_mm = media["dpi"] / MM_PER_INCH if media["dpi"] else media["dots"] / media["paperMm"]
    out.append("constexpr FontColumns Fonts%d[] = {%s};" % (index, ", ".join(
        "{%s, %d}" % (cpp_string(n.encode()), c) for c, n in p["fonts"])))
    out.append("constexpr CodeTable Tables%d[] = {%s};" % (index, ", ".join(
        "{%d, %s, %d}" % (n, cpp_string(e.encode()), code_pages.get(e, 0))
        for n, e in p["codePages"])))
    kanji = p["kanjiEncodings"]
    answers = sorted((int(n), a) for n, a in p["gsI"].items())
    if kanji:
        out.append("constexpr std::string_view Kanji%d[] = {%s};" % (index, ", ".join(
            cpp_string(k.encode()) for k in kanji)))
    if answers:
        out.append("constexpr IdAnswer Answers%d[] = {%s};" % (index, ", ".join(
            "{%d, %s}" % (n, cpp_string(id_reply(n, a))) for n, a in answers)))
    commands = ", ".join("true" if p["commands"][c] else "false" for c in COMMAND_ORDER)
    cutter = p["cutterDistanceMm"]
    return ("    {%s, %s, %s, %s, %d, %s, Fonts%d, Tables%d, %s, Commands{%s}, %s, %s, %s, %s, %s, %s},"
            % (cpp_string(p["name"].encode()), cpp_string(p["model"].encode()),
               cpp_string(p["maker"].encode()), cpp_number(media["paperMm"]), media["dots"],
               cpp_number(dots_per_mm), index, index,
               ("Kanji%d" % index) if kanji else "{}", commands,
               "std::nullopt" if cutter is None else cpp_number(cutter),
               "true" if 2 in p["drawerPins"] else "false",
               "true" if 5 in p["drawerPins"] else "false",
               ("Answers%d" % index) if answers else "{}",
               cpp_string(p["assumed"].encode()),
               "true" if p["name"] == default_name else "false"))


def write_if_changed(output_path, text):
    """Leaves a file that already says this alone, so that what is built from it is not again."""
    try:
        with open(output_path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output_path, "w", encoding="utf-8") as f:
        f.write(text)


def main(capabilities_path, ours_path, output_path):
    with open(capabilities_path, encoding="utf-8") as f:
        listed = json.load(f)["profiles"]
    with open(ours_path, encoding="utf-8") as f:
        ours = json.load(f)
    models = ours["models"]
    profiles = []
    for name in sorted(set(listed) | set(models), key=str.lower):
        p = merge(name, listed.get(name, {}), models.get(name, {}), ours["assumed"])
        media = p["media"]
        if not media["dots"] or not media["paperMm"]:
            print("generate_profiles: %s left out: its print width is unknown" % name,
                  file=sys.stderr)
            continue
        profiles.append(p)
    default_name = ours["defaultProfile"]
    if sum(p["name"] == default_name for p in profiles) != 1:
        sys.exit("generate_profiles: the default profile %r is not in the table" % default_name)

    out = ["// Written by scripts/generate_profiles.py from data/profiles: edit those, not this.",
           '#include "ProfileTable.h"', "", "namespace mox::profiles {", "namespace {", ""]
    rows = [write_profile(out, i, p, ours["windowsCodePages"], default_name)
            for i, p in enumerate(profiles)]
    out += ["", "constexpr PrinterProfile Profiles[] = {"] + rows + ["};", "",
            "}  // namespace", "",
            "std::span<const PrinterProfile> GeneratedProfiles() { return Profiles; }", "",
            "}  // namespace mox::profiles", ""]
    write_if_changed(output_path, "\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
