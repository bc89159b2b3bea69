"""Where every frame lies in its sheet, and the drawing of each sheet and single image.

The layouts here are the one source of the frame tables: draw.py renders the images from them and
writes the same rectangles into the C++ descriptor tables."""

import icons
import motifs
from svg import Doc, darker, el, g, lighter, mix, rect, circle, translate

GUTTER = 2  # transparent pixels kept between frames so linear filtering never mixes neighbours


class Sheet:
    def __init__(self, module, width, height, frames):
        self.module = module  # e.g. "images/tileSheet"
        self.width = width
        self.height = height
        self.frames = frames  # [(name, x, y, w, h, draw)] in frame-number order

    @property
    def image(self):
        return self.module + ".png"

    def check(self):
        names = [f[0] for f in self.frames]
        assert len(set(names)) == len(names), f"{self.module}: a frame name repeats"
        boxes = [(x, y, w, h) for _, x, y, w, h, _ in self.frames]
        for i, (x, y, w, h) in enumerate(boxes):
            assert x >= GUTTER // 2 and y >= GUTTER // 2 and x + w <= self.width and y + h <= self.height, \
                f"{self.module}: {names[i]} leaves the image"
            for j in range(i):
                x2, y2, w2, h2 = boxes[j]
                apart = (x + w + GUTTER <= x2 or x2 + w2 + GUTTER <= x or y + h + GUTTER <= y2 or
                         y2 + h2 + GUTTER <= y)
                assert apart, f"{self.module}: {names[i]} and {names[j]} are closer than the gutter"

    def svg(self):
        doc = Doc(self.width, self.height)
        parts = []
        for name, x, y, w, h, draw in self.frames:
            clip = doc.clip(rect(0, 0, w, h))
            parts.append(g(draw(doc, w, h), transform=translate(x, y), clip_path=clip))
        return doc.render("".join(parts))


class Single:
    def __init__(self, image, width, height, draw):
        self.image = image
        self.width = width
        self.height = height
        self.draw = draw

    def svg(self):
        doc = Doc(self.width, self.height)
        return doc.render(self.draw(doc, self.width, self.height))


# Tile sheet ---------------------------------------------------------------------------------------

TILE_SHEET_LAYOUT = [
    ("alert", 2, 2, 125, 65),
    ("background_score_area", 2, 69, 103, 39),
    ("banner", 129, 206, 125, 43),
    ("button", 2, 233, 63, 25),
    ("velmoraLogo512", 154, 2, 64, 64),
    ("stagelight", 104, 251, 150, 51),
    ("cup", 222, 2, 32, 32),
    ("down", 222, 36, 32, 32),
    ("facebook", 222, 70, 32, 32),
    ("facebook_off", 222, 104, 32, 32),
    ("gameSpark", 2, 110, 150, 38),
    ("help", 222, 138, 32, 32),
    ("info", 222, 172, 32, 32),
    ("left", 154, 68, 32, 32),
    ("lock", 188, 68, 32, 32),
    ("logo", 2, 150, 150, 53),
    ("mail", 154, 102, 32, 32),
    ("off", 2, 206, 50, 25),
    ("on", 54, 206, 50, 25),
    ("PlayIcon", 36, 292, 50, 50),
    ("plus", 188, 102, 32, 32),
    ("reset", 154, 136, 32, 32),
    ("right", 188, 136, 32, 32),
    ("setting", 154, 170, 32, 32),
    ("shop", 188, 170, 32, 32),
    ("star", 2, 292, 32, 32),
]


def tile_sheet():
    frames = [(n, x, y, w, h, icons.TILE_SHEET_ART[n]) for n, x, y, w, h in TILE_SHEET_LAYOUT]
    return Sheet("images/tileSheet", 256, 512, frames)


# Avatar sheet -------------------------------------------------------------------------------------

PACK_IDS = [1, 100, 200, 300, 400, 500, 600]


def avatar_slots():
    """The 70 avatar places: around the controls at the top left, then rows of six."""
    slots = [(67 + 37 * i, 2) for i in range(5)]
    slots += [(2, 29), (2, 66)]
    slots += [(67 + 37 * i, 39) for i in range(5)]
    slots += [(67 + 37 * i, 76) for i in range(5)]
    y = 113
    while len(slots) < 70:
        slots += [(2 + 37 * i, y) for i in range(6)]
        y += 37
    return slots[:70]


def avatar_frame(pack_id, v):
    pack = motifs.PACKS[pack_id]

    def draw(doc, w, h):
        bg = motifs.ANIMAL_BADGES[v] if pack_id == 500 else pack["badge"]
        disc = circle(w / 2, h / 2, w / 2 - 1, fill=bg, stroke=darker(bg, 0.25), stroke_width="1")
        art = g(pack["avatar"](doc, v), transform=translate(2.5, 2.5, (w - 5) / 100))
        if pack_id == 1:
            art = g(art, clip_path=doc.clip(circle(w / 2, h / 2, w / 2 - 1.5)))
        return g(disc, art)

    return draw


def avatars_sheet():
    frames = []
    slots = avatar_slots()
    for p, pack_id in enumerate(PACK_IDS):
        for v in range(10):
            ident = v + 1 if pack_id == 1 else pack_id + v + 1
            x, y = slots[p * 10 + v]
            frames.append((f"a{ident}", x, y, 35, 35, avatar_frame(pack_id, v)))
    frames.append(("button", 2, 2, 63, 25, icons.button_face))
    frames.append(("left", 39, 29, 21, 32, icons.profile_arrow("left")))
    frames.append(("right", 39, 63, 21, 32, icons.profile_arrow("right")))
    return Sheet("images/avatars", 256, 512, frames)


# Pack sheets --------------------------------------------------------------------------------------

TILE_NAMES = ["tile_0"] + [f"tile_{v}" for v in motifs.TILE_VALUES] + ["tile_other"]


# The game draws every cell and tile 64 units square on centres 70.4 apart, four to a row: 275.2 units
# from edge to edge, while the board under them is 265 units wide on a 2:3 screen and 261 on a 3:4 one
# (where the bar's larger buttons push it down; 288 on 9:16). So a face keeps a transparent margin
# inside its 66-pixel frame, and what is seen of the outer cells ends inside the board and under the
# veil, which has the board's size, on every screen from 3:4 to 9:16.
FACE_FRAME = 66  # pixels of a cell or tile frame at 1x
FACE_UNITS = 64  # the size the game draws that frame at
FACE_SPACING = 70.4  # from one cell centre to the next
BOARD_MIN_SIDE = 261  # the board's side on a 3:4 screen, the widest shape the art is made to fit
FACE_INSET = 9  # transparent pixels on each side of a face at 1x


def face_clearance():
    """Units between the outermost seen pixel of an edge face and the edge of the smallest board."""
    half_face = (FACE_FRAME / 2 - FACE_INSET) * FACE_UNITS / FACE_FRAME
    return BOARD_MIN_SIDE / 2 - 1.5 * FACE_SPACING - half_face


# Enough clearance that linear filtering, whatever the scale, never carries a face over the edge.
assert face_clearance() >= 1.5, face_clearance()

BOARD_RIM = 1.5  # the board's darker rim, in pixels of its 300-pixel frame: 1.3 units on a 261 board


def face_box(w, h):
    """The part of a cell or tile frame that is drawn: (x, y, width, height)."""
    return FACE_INSET, FACE_INSET, w - 2 * FACE_INSET, h - 2 * FACE_INSET


def pack_board(pack_id):
    pack = motifs.PACKS[pack_id]

    def draw(doc, w, h):
        # Opaque to its square corners, so the veil over it, a plain rectangle of the board's size,
        # shows nowhere but on the board; plain inside, so the gaps between cells show only the
        # pack's colour.
        base = pack["board"]
        fill = doc.linear([(0, lighter(base, 0.12)), (1, darker(base, 0.08))])
        return g(
            rect(0, 0, w, h, fill=darker(base, 0.3)),
            rect(BOARD_RIM, BOARD_RIM, w - 2 * BOARD_RIM, h - 2 * BOARD_RIM, rx=6, fill=fill),
        )

    return draw


def pack_empty_cell(pack_id):
    pack = motifs.PACKS[pack_id]

    def draw(doc, w, h):
        cell = pack["cell"]
        x, y, fw, fh = face_box(w, h)
        return g(
            rect(x + 0.75, y + 0.75, fw - 1.5, fh - 1.5, rx=8, fill=cell, stroke=darker(cell, 0.12),
                 stroke_width="1.5"),
            g(motifs.board_motif(pack_id, doc, w / 2, h / 2, fw * 0.625, darker(cell, 0.1)), opacity="0.8"),
            clip_path=doc.clip(rect(x, y, fw, fh)),
        )

    return draw


def pack_tile(pack_id, i):
    pack = motifs.PACKS[pack_id]
    value_text = motifs.OTHER_LABEL if i == 10 else str(motifs.TILE_VALUES[i])

    def draw(doc, w, h):
        colour = pack["ramp"][i]
        fill = doc.linear([(0, lighter(colour, 0.18)), (1, colour)])
        x, y, fw, fh = face_box(w, h)
        return g(
            rect(x + 0.75, y + 0.75, fw - 1.5, fh - 1.5, rx=8, fill=fill, stroke=darker(colour, 0.18),
                 stroke_width="1.5"),
            g(pack["tile"](doc, i, value_text), transform=translate(x + 2, y + 2, (fw - 4) / 100)),
            clip_path=doc.clip(rect(x, y, fw, fh)),
        )

    return draw


def pack_sheet(pack_id):
    frames = [("background_tile_area", 2, 2, 300, 300, pack_board(pack_id))]
    for k, name in enumerate(TILE_NAMES):
        x, y = 2 + 68 * (k % 4), 304 + 68 * (k // 4)
        draw = pack_empty_cell(pack_id) if k == 0 else pack_tile(pack_id, k - 1)
        frames.append((name, x, y, 66, 66, draw))
    return Sheet(f"images/gameTile{pack_id}", 512, 512, frames)


def all_sheets():
    return [tile_sheet(), avatars_sheet()] + [pack_sheet(p) for p in PACK_IDS]


def all_singles():
    return [
        Single("images/lock.png", 24, 28, icons.lock_image),
        Single("images/star_off.png", 32, 32, icons.star_off),
        Single("images/star_on.png", 32, 32, icons.star_on),
    ]
