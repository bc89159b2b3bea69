#!/usr/bin/env python3
"""Draws every image the game ships and writes the frame tables of the image-sheet descriptors.

    python3 tools/art/draw.py           # writes resources/images/*.png and game/images/{tileSheet,avatars,gameTile}.cpp
    python3 tools/art/draw.py --check   # renders into a scratch folder and reports any file that would change
    python3 tools/art/draw.py --svg DIR # also keeps the SVG drawings in DIR

Each sheet is one SVG drawing rendered twice by rsvg-convert (Debian's librsvg2-bin), at zoom 1 for the
1x image and zoom 2 for its "@2x" twin, so the twin is the same picture at exactly double size. The
text uses only DejaVu Sans and DejaVu Sans Bold from fonts-dejavu-core, reached through a fontconfig
setup of our own, so the fonts installed on a machine do not change the output. With the same
rsvg-convert the output is the same byte for byte.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the work tree free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sheets  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RSVG_VERSION = "2.54.7"
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]

TABLES = {
    "images/tileSheet": ("game/images/tileSheet.cpp", "tileSheetTable", "the tile sheet",
                         "Buttons, icons, badges and logos."),
    "images/avatars": ("game/images/avatars.cpp", "avatarsTable", "the avatar sheet",
                       "Ten avatars per icon pack, then the profile page's button and arrows."),
    "images/gameTile": ("game/images/gameTile.cpp", "packSheetTable", "the icon-pack sheets",
                        "The board's background and the tile faces; every pack shares this layout."),
}


def font_environment(scratch):
    fonts = os.path.join(scratch, "fonts")
    os.makedirs(fonts)
    for name in FONTS:
        shutil.copyfile(os.path.join(FONT_DIR, name), os.path.join(fonts, name))
    conf = os.path.join(scratch, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                f"  <dir>{fonts}</dir>\n  <cachedir>{os.path.join(scratch, 'cache')}</cachedir>\n</fontconfig>\n")
    env = dict(os.environ)
    env.update(FONTCONFIG_FILE=conf, LC_ALL="C.UTF-8")
    env.pop("FONTCONFIG_PATH", None)
    return env


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def render(svg_text, zoom, scratch, env, stem):
    src = os.path.join(scratch, stem + ".svg")
    out = os.path.join(scratch, f"{stem}@{zoom}.png")
    with open(src, "w") as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "--zoom", str(zoom), "--format", "png", "--output", out, src],
                   check=True, env=env)
    with open(out, "rb") as f:
        return f.read()


def cpp_table(sheet, path, var, what, detail):
    image = "images/gameTile*.png" if var == "packSheetTable" else sheet.image
    lines = [
        f"// Frame table of {what}: the 1x rectangle of every frame, in frame-number order.",
        f"// {detail}",
        f"// Written by tools/art/draw.py from the layout that also draws {image}",
        "// and the \"@2x\" twins; change the drawing tool and run it again rather than editing this file.",
        '#include "game/images/sheetTables.hpp"',
        "",
        "namespace game::images {",
        "",
        "namespace {",
        "",
        "// clang-format off",
        "constexpr NamedFrame kFrames[] = {",
    ]
    for name, x, y, w, h, _ in sheet.frames:
        lines.append(f'    {{"{name}", {{{x}, {y}, {w}, {h}}}}},')
    lines += [
        "};",
        "// clang-format on",
        "",
        "} // namespace",
        "",
        f"const SheetTable {var}{{{sheet.width}, {sheet.height}, kFrames}};",
        "",
        "} // namespace game::images",
        "",
    ]
    return path, "\n".join(lines)


def outputs(scratch, env, svg_dir):
    """Every file the tool makes, as (repo-relative path, bytes)."""
    files = []
    all_sheets = sheets.all_sheets()
    for sheet in all_sheets:
        sheet.check()
    packs = [s for s in all_sheets if s.module.startswith("images/gameTile")]
    layout = lambda s: [(n, x, y, w, h) for n, x, y, w, h, _ in s.frames]
    assert all(layout(p) == layout(packs[0]) and (p.width, p.height) == (packs[0].width, packs[0].height)
               for p in packs), "the pack sheets must share one layout"

    drawings = [(s.image, s.svg(), s.width, s.height) for s in all_sheets]
    drawings += [(s.image, s.svg(), s.width, s.height) for s in sheets.all_singles()]
    for image, svg_text, width, height in drawings:
        stem = os.path.basename(image)[:-4]
        if svg_dir:
            with open(os.path.join(svg_dir, stem + ".svg"), "w") as f:
                f.write(svg_text)
        for zoom in (1, 2):
            data = render(svg_text, zoom, scratch, env, stem)
            if png_size(data) != (width * zoom, height * zoom):
                raise SystemExit(f"{image} at zoom {zoom} came out {png_size(data)}")
            name = image if zoom == 1 else image[:-4] + "@2x.png"
            files.append(("resources/" + name, data))

    by_module = {s.module: s for s in all_sheets}
    for module, (path, var, what, detail) in TABLES.items():
        sheet = by_module.get(module) or packs[0]
        p, text = cpp_table(sheet, path, var, what, detail)
        files.append((p, text.encode()))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="report files that differ, write nothing")
    parser.add_argument("--svg", metavar="DIR", help="keep the SVG drawings in DIR")
    args = parser.parse_args()

    version = subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True, check=True).stdout
    if RSVG_VERSION not in version:
        print(f"warning: expected rsvg-convert {RSVG_VERSION}, found {version.strip()}; "
              "the PNGs may differ in their bytes", file=sys.stderr)
    if args.svg:
        os.makedirs(args.svg, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="plinkora-art-") as scratch:
        env = font_environment(scratch)
        files = outputs(scratch, env, args.svg)

    changed = []
    for rel, data in files:
        full = os.path.join(ROOT, rel)
        old = open(full, "rb").read() if os.path.exists(full) else None
        if old == data:
            continue
        changed.append(rel)
        if not args.check:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
    verb = "differ" if args.check else "written"
    print(f"{len(files)} files, {len(changed)} {verb}" + "".join(f"\n  {c}" for c in changed))
    return 1 if args.check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
