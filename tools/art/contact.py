#!/usr/bin/env python3
"""Contact sheets of every frame of every sheet, with its name, for looking the art over:

    python3 tools/art/contact.py        # writes out/contact-1x.png and out/contact-2x.png

Frames are cut from the committed PNGs by the same layout that wrote the descriptor tables, so a frame
that looks wrong here is wrong in the game. Needs ImageMagick (convert, montage)."""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sheets  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BACKGROUND = "#c9ced3"


def image_path(image, zoom):
    name = image if zoom == 1 else image[:-4] + "@2x.png"
    return os.path.join(ROOT, "resources", name)


def crop(src, name, x, y, w, h, zoom, work):
    out = os.path.join(work, name + ".png")
    subprocess.run(["convert", src, "-crop", f"{w * zoom}x{h * zoom}+{x * zoom}+{y * zoom}", "+repage", out],
                   check=True)
    return out


def section(title, files, columns, work, index):
    out = os.path.join(work, f"section{index:02d}.png")
    sizes = [subprocess.run(["identify", "-format", "%w %h", f], capture_output=True, text=True, check=True).stdout
             for f in files]
    width = max(int(s.split()[0]) for s in sizes)
    height = max(int(s.split()[1]) for s in sizes)
    # an explicit cell size (never enlarging a frame) leaves room for the labels under every row
    subprocess.run(["montage", "-font", FONT, "-pointsize", "11", "-background", BACKGROUND, "-tile", f"{columns}x",
                    "-geometry", f"{width}x{height}>+8+6"] + sum((["-label", os.path.basename(f)[:-4], f] for f in files), [])
                   + [out], check=True)
    subprocess.run(["convert", out, "-background", "#ffffff", "-gravity", "north", "-splice", "0x26", "-font", FONT,
                    "-pointsize", "16", "-fill", "#222222", "-annotate", "+0+4", title, out], check=True)
    return out


def contact(zoom, work):
    parts, boards = [], []
    all_sheets = sheets.all_sheets()
    for sheet in all_sheets:
        src = image_path(sheet.image, zoom)
        pack = sheet.module.startswith("images/gameTile")
        sub = os.path.join(work, sheet.module.replace("/", "_") + f"_{zoom}")
        os.makedirs(sub)
        small = []
        for name, x, y, w, h, _ in sheet.frames:
            if pack and w > 160:  # the board backgrounds go together in a section of their own
                label = f"{name} of {os.path.basename(sheet.module)}"
                boards.append(crop(src, label, x, y, w, h, zoom, sub))
            else:
                small.append(crop(src, name, x, y, w, h, zoom, sub))
        parts.append(section(sheet.module, small, 13 if pack else 10, work, len(parts)))
    parts.append(section("board backgrounds", boards, 4, work, len(parts)))
    singles = []
    sub = os.path.join(work, f"singles_{zoom}")
    os.makedirs(sub)
    for single in sheets.all_singles():
        f = os.path.join(sub, os.path.basename(single.image))
        subprocess.run(["cp", image_path(single.image, zoom), f], check=True)
        singles.append(f)
    parts.append(section("single images", singles, 3, work, len(parts)))
    out = os.path.join(ROOT, "out", f"contact-{zoom}x.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    subprocess.run(["convert", "-background", "#ffffff"] + parts + ["-append", "+repage", "-depth", "8", out], check=True)
    return out


def main():
    with tempfile.TemporaryDirectory(prefix="plinkora-contact-") as work:
        for zoom in (1, 2):
            print(contact(zoom, work))


if __name__ == "__main__":
    main()
