#!/usr/bin/env python3
"""Write a text file for the Windows package: windows_text.py [--readme] INPUT OUTPUT

Notepad on older Windows reads a file without a byte order mark in the system's ANSI code page
(GBK on a Chinese system) and shows LF-only text as one long line, so the output has CRLF line
ends and is plain ASCII where the typography allows, with a UTF-8 mark when it cannot be.
With --readme, INPUT is the Markdown README: what a player needs (everything before the marker
line that ends the player's text, the developers' sections follow it) becomes plain text.
"""
import re
import sys

PLAYER_TEXT_ENDS = "<!-- The player's text ends here"
TYPOGRAPHY = {"\u2013": "-", "\u2014": "--", "\u2018": "'", "\u2019": "'", "\u201c": '"',
              "\u201d": '"', "\u2026": "...", "\u00a0": " "}


def inline(text):
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)           # pictures cannot be shown
    text = re.sub(r"\[([^\]]*)\]\(([^)]*)\)", r"\1 (\2)", text)
    text = re.sub(r"\*\*(.+?)\*\*", r"\1", text)
    return re.sub(r"`([^`]*)`", r"\1", text)


def table(rows):
    cells = [[inline(c.strip()) for c in row.strip().strip("|").split("|")] for row in rows
             if not re.fullmatch(r"\|?[\s|:-]+\|?", row.strip())]
    widths = [max(len(r[i]) if i < len(r) else 0 for r in cells)
              for i in range(max(map(len, cells)))]
    return ["  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip() for r in cells]


def player_sections(markdown):
    """The README up to its developers' sections, as plain text."""
    out, rows = [], []
    fenced = False
    for line in markdown.splitlines():
        # A fenced block (a settings file, say) is shown as it is, indented, without its fences.
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            out.append(("    " + line).rstrip())
            continue
        if line.startswith(PLAYER_TEXT_ENDS):
            break
        heading = re.match(r"(#+)\s+(.*)", line)
        if line.lstrip().startswith("|"):
            rows.append(line)
            continue
        if rows:
            out += table(rows)
            rows = []
        if heading:
            title = inline(heading.group(2).strip())
            out += [title, ("=" if len(heading.group(1)) == 1 else "-") * len(title)]
        elif not re.fullmatch(r"\s*!\[[^\]]*\]\([^)]*\)\s*", line):
            out.append(inline(line).rstrip())
    else:
        # Without the marker the whole README, build notes and all, would reach players.
        raise SystemExit(f"the README has no line starting '{PLAYER_TEXT_ENDS}'")
    if rows:
        out += table(rows)
    text = re.sub(r"\n{3,}", "\n\n", "\n".join(out)).strip("\n")
    return text + "\n"


def main():
    args = sys.argv[1:]
    readme = args[:1] == ["--readme"]
    if readme:
        args = args[1:]
    source, target = args
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if readme:
        text = player_sections(text)
    for fancy, plain in TYPOGRAPHY.items():
        text = text.replace(fancy, plain)
    lines = text.replace("\r\n", "\n").split("\n")
    data = "\r\n".join(lines).encode("utf-8")
    if not data.isascii():
        data = b"\xef\xbb\xbf" + data
    with open(target, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
