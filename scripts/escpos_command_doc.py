#!/usr/bin/env python3
"""Writes docs/escpos-commands.md: the command reference's commands by family, and which of them
the virtual printer decodes, draws and answers.

escpos_command_doc.py [OUTPUT_MD]   (default: docs/escpos-commands.md beside this script)

What is decoded comes from the command table (tools/escpos/CommandTable.cpp): its rules, and the
functions of the ESC (, FS ( and GS ( families it knows by name. What is drawn is a command the
text view, the picture or the print settings act on (a `case CommandId::...` there); what is
answered is one the status replies, the process ID reply or the automatic status act on. Run it
again after changing those files.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ESCPOS = os.path.join(ROOT, "tools", "escpos")
PREFIXES = {"Dle": "DLE", "Esc": "ESC", "Fs": "FS", "Gs": "GS"}
COUNTED_FAMILIES = {"ExtendedFunction", "EscExtendedFunction", "KanjiExtendedFunction"}

# The reference's commands, by family: the common ESC/POS command set, kept by hand from a
# command manual's function list (only its first entries could be read) and the families' usual
# members.
REFERENCE = {
    "Control bytes": ["HT", "LF", "CR", "FF", "CAN"],
    "Real-time (DLE)": ["DLE EOT", "DLE ENQ", "DLE DC4"],
    "ESC": ["ESC FF", "ESC SP", "ESC !", "ESC $", "ESC %", "ESC &", "ESC *", "ESC -", "ESC 2",
            "ESC 3", "ESC =", "ESC ?", "ESC @", "ESC D", "ESC E", "ESC G", "ESC J", "ESC L",
            "ESC M", "ESC R", "ESC S", "ESC T", "ESC V", "ESC W", "ESC \\", "ESC a", "ESC c 3",
            "ESC c 4", "ESC c 5", "ESC d", "ESC p", "ESC t", "ESC {", "ESC ( A"],
    "Kanji (FS)": ["FS !", "FS &", "FS -", "FS .", "FS 2", "FS C", "FS S", "FS W", "FS ( A",
                   "FS ( C", "FS ( E", "FS ( L"],
    "NV images (FS)": ["FS p", "FS q"],
    "GS": ["GS !", "GS $", "GS ( A", "GS ( C", "GS ( D", "GS ( E", "GS ( H", "GS ( K", "GS ( L",
           "GS ( M", "GS ( N", "GS ( P", "GS ( Q", "GS ( k", "GS *", "GS /", "GS :", "GS B",
           "GS H", "GS I", "GS L", "GS P", "GS T", "GS V", "GS W", "GS \\", "GS ^", "GS a",
           "GS b", "GS f", "GS g 0", "GS g 2", "GS h", "GS k", "GS r", "GS v 0", "GS w",
           "GS 8 L"],
}
SINGLE_BYTES = {"HT": "HorizontalTab", "LF": "LineFeed", "CR": "CarriageReturn",
                "FF": "FormFeed", "CAN": "Cancel"}


def read(*parts):
    with open(os.path.join(ROOT, *parts), encoding="utf-8") as f:
        return f.read()


def command_table():
    text = read("tools", "escpos", "CommandTable.cpp")
    rules = {m.group(3): m.group(2) for m in re.finditer(
        r'CommandRule\{(\w+), "(?:[^"\\]|\\.)*", (\w+), R::\w+, \d+, "((?:[^"\\]|\\.)*)"\}',
        text)}
    rules = {name.replace("\\\\", "\\"): rule_id for name, rule_id in rules.items()}
    functions = {(PREFIXES[m.group(1)], m.group(2)) for m in re.finditer(
        r"CountedFunction\{(\w+), '(.)', \"[^\"]*\"\}", text)}
    return rules, functions


def cases(*files, function=None):
    """The commands of `case CommandId::...` labels, only those in `function`'s body if given."""
    found = set()
    for path in files:
        text = read(*path)
        if function:
            start = text.index(f"::{function}(const")
            text = text[start:text.index("\n}\n", start)]
        found |= set(re.findall(r"case CommandId::(\w+):", text))
    return found


def main(output_path):
    rules, functions = command_table()
    drawn = cases(("tools", "escpos", "ReceiptRenderer.cpp"), ("tools", "picture",
                                                              "PictureRenderer.cpp"),
                  ("tools", "escpos", "PrintSettings.cpp"), function="Apply") - COUNTED_FAMILIES
    answered = cases(("tools", "escpos", "StatusReplies.cpp"))
    replies = read("tools", "escpos", "StatusReplies.cpp")
    answered_functions = {("GS", letter) for letter in
                          re.findall(r"ExtendedFunction && command.At\(2\) == '(.)'", replies)}
    if re.search(r"command.id == CommandId::AutomaticStatusBack",
                 read("tools", "moxprint", "PrintEngine.cpp")):
        answered.add("AutomaticStatusBack")

    used = set()

    def status(name):
        """(decoded, drawn, answered) of one reference command."""
        if name in SINGLE_BYTES:
            rule_id = SINGLE_BYTES[name]
            return True, rule_id in drawn, False
        words = name.split()
        for length in range(len(words), 0, -1):
            rule_id = rules.get(" ".join(words[:length]))
            if rule_id is None:
                continue
            used.add(" ".join(words[:length]))
            if rule_id in COUNTED_FAMILIES:
                letter = (words[0], words[2])
                return True, False, letter in answered_functions if letter in functions else False
            return True, rule_id in drawn, rule_id in answered
        return False, False, False

    mark = {True: "yes", False: ""}
    lines = ["# ESC/POS commands and the virtual printer", "",
             "Written by `scripts/escpos_command_doc.py` from the command table "
             "(`tools/escpos/CommandTable.cpp`) and the code that draws and answers: run it again "
             "after changing them. The commands listed are the common ESC/POS command set, by "
             "family (the script's `REFERENCE`, kept by hand from a command manual's function "
             "list, only part of which could be read: check it against the reference you rely "
             "on).", "",
             "*Decoded*: the decoder knows where the command ends (a function of `ESC (`, `FS (` "
             "or `GS (` always is, by its pL pH; one the table does not name is noted on the "
             "receipt as unknown). *Drawn*: the text view, the picture or the print settings act "
             "on it. *Answered*: the virtual printer sends bytes back for it.", ""]
    totals = [0, 0, 0, 0]
    for family, names in REFERENCE.items():
        lines += [f"## {family}", "", "| Command | Decoded | Drawn | Answered |",
                  "| --- | --- | --- | --- |"]
        for name in names:
            decoded, was_drawn, was_answered = status(name)
            shown = name.replace("\\", "\\\\").replace("|", "\\|")
            lines.append(f"| `{shown}` | {mark[decoded]} | {mark[was_drawn]} | "
                         f"{mark[was_answered]} |")
            totals = [t + v for t, v in zip(totals, (1, decoded, was_drawn, was_answered))]
        lines.append("")
    extra = sorted(n for n in rules if n not in used)
    lines += ["## Counts", "",
              f"Of the reference's {totals[0]} commands: {totals[1]} decoded, {totals[2]} drawn, "
              f"{totals[3]} answered. The command table has {len(rules)} rules; those beyond "
              f"the list above: {', '.join(f'`{n}`' for n in extra)}.", ""]
    with open(output_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    main(sys.argv[1] if len(sys.argv) == 2 else os.path.join(ROOT, "docs", "escpos-commands.md"))
