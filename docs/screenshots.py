#!/usr/bin/env python3
"""Opens the generated reference in headless Chromium and saves two screenshots: the main
page and the page of one export with a UTF-8 name. Fails unless Chromium writes both and
each shows a rendered page (dark text on the light background over a fair part of it).

usage: screenshots.py HTML_DIR OUT_DIR EXPORT_NAME
"""
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def ink(png):
    """The share of pixels darker than mid-grey in an 8-bit RGB or RGBA PNG."""
    data = png.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{png} is not a PNG file")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"{png}: not an 8-bit RGB(A) picture")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    dark = 0
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):  # undo the row filter
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        dark += sum(1 for x in range(0, stride, channels) if line[x] + line[x + 1] + line[x + 2] < 384)
        previous = line
    return dark / (width * height)


def main(html_dir, out_dir, export):
    html_dir, out_dir = pathlib.Path(html_dir).resolve(), pathlib.Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    index = html_dir.joinpath("globals_func.html").read_text(encoding="utf-8")
    link = re.search(r'<li>%s\(\)&#160;:&#160;<a class="el" href="([^"#]+)' % re.escape(export), index)
    if link is None:
        print(f"{export} is not in the reference's function index", file=sys.stderr)
        return 1
    pages = {"index.png": html_dir / "index.html", "export.png": html_dir / link.group(1)}
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        print("no chromium on PATH (scripts/setup.sh installs it)", file=sys.stderr)
        return 1
    failed = False
    with tempfile.TemporaryDirectory(prefix="kovra-chromium-") as profile:
        for name, page in pages.items():
            picture = out_dir / name
            picture.unlink(missing_ok=True)
            command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                       "--disable-background-networking", "--disable-component-update", "--disable-sync",
                       f"--user-data-dir={profile}", "--window-size=1280,900", "--hide-scrollbars",
                       f"--screenshot={picture}"]
            if os.geteuid() == 0:
                command.append("--no-sandbox")  # Chromium refuses to run its sandbox as root
            command.append(page.as_uri())
            run = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
            share = ink(picture) if picture.exists() else 0.0
            print(f"{picture}: {page.name}, {share:.1%} of the pixels dark")
            if run.returncode != 0 or share < 0.01:
                print(run.stderr.decode(errors="replace"), file=sys.stderr)
                print(f"{page.name} did not render", file=sys.stderr)
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
