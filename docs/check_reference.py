#!/usr/bin/env python3
"""Checks the generated HTML reference against the public headers.

For every export of exports.txt: the reference's function index links the export's own
page; the summary row of its header's page shows the declaration as the header spells it
(result, UTF-8 name, every parameter's type and name); its contract is on its page and
names every parameter.

usage: check_reference.py EXPORTS_TXT INCLUDE_DIR HTML_DIR
"""
import html
import pathlib
import re
import sys


def normalised(text):
    """A declaration with one spelling of spaces: none around punctuation, one elsewhere."""
    text = re.sub(r"\s+", " ", text).strip()
    return re.sub(r" ?([*&,()<>\[\]]) ?", r"\1", text)


def plain(fragment):
    """The text a reader sees in an HTML fragment."""
    return html.unescape(re.sub(r"<[^>]+>", "", fragment)).replace("\xa0", " ")


def split_parameters(params):
    """The parameters of a list, split at the commas outside <> and ()."""
    parts, depth, current = [], 0, ""
    for c in params:
        if c in "<(":
            depth += 1
        elif c in ">)":
            depth -= 1
        if c == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    if current.strip():
        parts.append(current)
    return [p.strip() for p in parts]


def declarations(include_dir):
    """name -> [(header, declaration as a consumer's compiler reads it on Linux), ...]."""
    found = {}
    pattern = re.compile(r"KOVRA_API\s+([^;{]*?)\s*KOVRA_NOEXCEPT\s*;", re.S)
    for header in sorted(pathlib.Path(include_dir).glob("*.h")):
        for match in pattern.finditer(header.read_text(encoding="utf-8")):
            declaration = match.group(1)
            name = re.search(r"([^\s*&:()]+)\s*\(", declaration).group(1)
            found.setdefault(name, []).append((header.name, declaration + " noexcept"))
    return found


def main(exports_txt, include_dir, html_dir):
    html_dir = pathlib.Path(html_dir)
    names = [line.split("\t")[0] for line in pathlib.Path(exports_txt).read_text(encoding="utf-8").splitlines()
             if line and not line.startswith("#")]
    headers = declarations(include_dir)
    index = html_dir.joinpath("globals_func.html").read_text(encoding="utf-8")
    # name -> the pages the index links for it (one per header that declares the name).
    linked = {}
    for entry, links in re.findall(r'<li>([^<]*?)\(\)&#160;:&#160;(.*?)</li>', index):
        linked.setdefault(entry, []).extend(re.findall(r'<a class="el" href="([^"]+)">', links))
    pages = {}
    faults = []
    for name in names:
        if name not in headers:
            faults.append(f"{name}: no declaration in the headers")
            continue
        if name not in linked:
            faults.append(f"{name}: not in the reference's function index")
            continue
        # The export's page under (one of) the header(s) declaring it.
        found = [(header, declaration, page, anchor) for header, declaration in headers[name]
                 for page, _, anchor in (href.partition("#") for href in linked[name])
                 if page == header.replace(".", "_8") + "_" + anchor + ".html"]
        if not found:
            faults.append(f"{name}: the index links {linked[name]}, no page of {[h for h, _ in headers[name]]}")
            continue
        header, declaration, page, anchor = found[0]
        file_page = header.replace(".", "_8") + ".html"
        summary = pages.setdefault(file_page, html_dir.joinpath(file_page).read_text(encoding="utf-8"))
        row = re.search(r'<tr class="memitem:%s[^"]*">(.*?)</tr>' % anchor, summary, re.S)
        if row is None or normalised(plain(row.group(1))) != normalised(declaration):
            shown = normalised(plain(row.group(1))) if row else "no summary row"
            faults.append(f"{name}: the reference shows\n    {shown}\n  the header declares\n    {normalised(declaration)}")
            continue
        own = html_dir.joinpath(page).read_text(encoding="utf-8")
        doc = re.search(r'<a id="%s"[^>]*></a>.*?<div class="memdoc">(.*?)</div>' % anchor, own, re.S)
        contract = plain(doc.group(1)).strip() if doc else ""
        if not contract:
            faults.append(f"{name}: no contract on its page {page}")
            continue
        params = declaration[declaration.index("(") + 1:declaration.rindex(")")]
        for parameter in split_parameters(params):
            if parameter == "void":
                continue
            words = re.findall(r"[^\s*&:<>,()\[\]]+", parameter)
            unnamed = len(words) < 2 or ("::" + words[-1]) in parameter or words[-1] in (
                "const", "int", "int32_t", "uint8_t", "float", "bool", "double", "char", "wchar_t")
            if unnamed:
                faults.append(f"{name}: the parameter '{parameter}' has no name")
                continue
            if not re.search(r"(?<![\w])%s(?![\w])" % re.escape(words[-1]), contract):
                faults.append(f"{name}: the contract does not name the parameter '{words[-1]}'")
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{len(names) - len({f.split(':')[0] for f in faults})} of {len(names)} exports in the reference "
          "with their declarations and contracts")
    return 1 if faults or len(names) != 128 else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
