"""The seven icon packs: each pack's motif (drawn in a 100 by 100 box), its colours, its ten avatars
and its tile faces. A tile face is the motif with the tile's value written across it; an avatar is the
motif alone on a round badge."""

import math

import shapes
from svg import (circle, darker, el, ellipse, g, lighter, line, luminance, mix, num, path, polygon,
                 polyline, rect, text, translate)

WHITE = "#ffffff"
INK = "#2a2530"
PINK = "#f59ab5"
TILE_VALUES = [2, 4, 8, 16, 32, 64, 128, 256, 512, 1024]
OTHER_LABEL = "4096+"


def label(s, cy, size, fill=WHITE, stroke=INK, width=None):
    return text(50, cy, s, size, fill=fill, stroke=stroke, stroke_width=width or size * 0.17)


def label_size(s, big):
    """Font size in box units for a tile's value: as large as fits beside the motif."""
    return {1: big, 2: big * 0.95, 3: big * 0.78, 4: big * 0.62, 5: big * 0.5}[len(s)]


def eye(cx, cy, r, look=(0.25, 0.2), pupil=INK):
    return g(
        circle(cx, cy, r, fill=WHITE, stroke=INK, stroke_width=num(max(1.2, r * 0.18))),
        circle(cx + r * look[0], cy + r * look[1], r * 0.5, fill=pupil),
        circle(cx + r * look[0] - r * 0.18, cy + r * look[1] - r * 0.2, r * 0.17, fill=WHITE),
    )


def crown(cx, cy, w, colour="#ffd23f"):
    h = w * 0.55
    p = [(cx - w / 2, cy + h / 2), (cx - w / 2, cy - h / 2), (cx - w / 4, cy), (cx, cy - h / 2 - 2),
         (cx + w / 4, cy), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h / 2)]
    return g(
        polygon(p, fill=colour, stroke="#b7791f", stroke_width="2", stroke_linejoin="round"),
        circle(cx, cy + h * 0.18, w * 0.07, fill="#e0245e"),
    )


def sparkle(cx, cy, r, colour=WHITE):
    return path(shapes.star(cx, cy, r, r * 0.28, points=4, rotation=0), fill=colour)


# Pack 1: plain numbered tiles, avatars of plain faces -------------------------------------------

SKIN = ["#f5d0b0", "#e8b48a", "#c98e62", "#8d5a3b", "#f0c8a0", "#d9a074", "#6b432b", "#f7dcc4", "#b57b52",
        "#e2b995"]
HAIR = ["#3b2a20", "#e0b040", "#7a3b1e", "#1d1d24", "#c0572a", "#5a4030", "#2b2b33", "#9a9a9a", "#4a2c1a",
        "#d8d2c8"]
SHIRT = ["#3b6fd6", "#ef4f4f", "#45c26b", "#8a5bd6", "#f7931e", "#2ab3c9", "#d455b0", "#f2c230", "#5f7385",
         "#ef6d8a"]


def person(v, with_label=None):
    skin, hair, shirt = SKIN[v], HAIR[v], SHIRT[v]
    parts = [path("M14,100 C14,74 30,66 50,66 C70,66 86,74 86,100 Z", fill=shirt),
             rect(43, 56, 14, 14, fill=darker(skin, 0.08))]
    head = ellipse(50, 44, 20, 23, fill=skin)
    style = v
    back, front = [], []
    if style == 0:  # short hair
        front.append(path("M29,42 C28,22 40,17 50,17 C62,17 73,23 71,42 C66,32 58,28 50,29 C42,28 34,32 29,42 Z",
                          fill=hair))
    elif style == 1:  # long hair
        back.append(path("M27,44 C26,18 40,14 50,14 C62,14 75,20 73,44 L76,76 L24,76 Z", fill=hair))
        front.append(path("M30,38 C32,24 42,19 52,20 C62,21 70,28 70,38 C62,32 56,27 48,26 C42,30 36,34 30,38 Z",
                          fill=hair))
    elif style == 2:  # bun
        back.append(circle(50, 15, 10, fill=hair))
        front.append(path("M29,41 C28,23 40,19 50,19 C61,19 72,24 71,41 C64,31 36,31 29,41 Z", fill=hair))
    elif style == 3:  # curly
        for i, (x, y) in enumerate([(32, 30), (40, 22), (50, 19), (60, 22), (68, 30), (30, 40), (70, 40)]):
            front.append(circle(x, y, 8.5, fill=hair))
    elif style == 4:  # spiky
        front.append(polygon([(28, 40), (30, 22), (36, 28), (40, 14), (46, 24), (52, 12), (56, 24), (63, 15),
                              (65, 28), (72, 22), (72, 40), (62, 30), (40, 30)], fill=hair))
    elif style == 5:  # cap
        front.append(path("M28,36 C28,20 40,15 50,15 C62,15 72,20 72,36 Z", fill="#e84a3a"))
        front.append(rect(50, 31, 32, 6, rx=3, fill="#b8352a"))
    elif style == 6:  # bald with beard
        front.append(path("M31,50 C33,68 42,70 50,70 C58,70 67,68 69,50 C64,58 36,58 31,50 Z", fill=hair))
        front.append(path("M30,34 C30,30 31,28 33,27 L32,38 Z", fill=hair))
        front.append(path("M70,34 C70,30 69,28 67,27 L68,38 Z", fill=hair))
    elif style == 7:  # ponytail
        back.append(path("M66,30 C84,32 82,56 74,64 C76,50 72,42 64,38 Z", fill=hair))
        front.append(path("M29,41 C28,22 40,18 50,18 C61,18 72,24 71,41 C64,30 40,26 29,41 Z", fill=hair))
    elif style == 8:  # glasses and side parting
        front.append(path("M29,40 C28,22 40,17 52,17 C63,17 72,23 71,40 C66,28 50,24 38,30 C34,33 31,36 29,40 Z",
                          fill=hair))
    elif style == 9:  # white hair, round
        front.append(path("M27,46 C22,24 38,14 50,14 C64,14 78,24 73,46 C70,34 62,27 50,27 C38,27 30,34 27,46 Z",
                          fill=hair))
    face = [
        circle(42, 45, 2.6, fill=INK),
        circle(58, 45, 2.6, fill=INK),
        path("M42,54 Q50,61 58,54", fill="none", stroke=INK, stroke_width="2.6", stroke_linecap="round"),
        circle(37, 52, 3.5, fill="#ff8a8a", opacity="0.45"),
        circle(63, 52, 3.5, fill="#ff8a8a", opacity="0.45"),
    ]
    if style == 8:
        face.append(g(circle(42, 45, 6.5, fill="none", stroke=INK, stroke_width="2"),
                      circle(58, 45, 6.5, fill="none", stroke=INK, stroke_width="2"),
                      line(48.5, 45, 51.5, 45, stroke=INK, stroke_width="2")))
    return g(*back, *parts, head, *face, *front)


PLAIN = dict(
    name="plain",
    ramp=["#f1f5f6", "#cfe9f1", "#97dfcb", "#4cc9a6", "#36a9e1", "#3b6fd6", "#7b5bd6", "#b455cf", "#e0509a",
          "#f0663c", "#f5b82e"],
    board="#a9bac4",
    cell="#cbd7de",
    badge="#dfe9ee",
)


def plain_tile(doc, i, value_text):
    colour = PLAIN["ramp"][i]
    dark_text = luminance(colour) > 0.72
    fill = INK if dark_text else WHITE
    stroke = None if dark_text else darker(colour, 0.45)
    size = label_size(value_text, 44)
    parts = []
    if i == 10:
        parts.append(crown(50, 24, 34))
        return g(*parts, text(50, 64, value_text, size, fill=WHITE, stroke=darker(colour, 0.5),
                              stroke_width=size * 0.14))
    return g(text(50, 51, value_text, size, fill=fill, stroke=stroke,
                  stroke_width=size * 0.12 if stroke else None))


# Pack 100: monsters -------------------------------------------------------------------------------

MONSTER_COLOURS = ["#9bd43a", "#46b94f", "#26b3a0", "#3aa0e8", "#4a6de0", "#8a55e0", "#cc4fc0", "#f0508a",
                   "#f57c2a", "#e23b3b"]


def monster(v, colour, with_label=None):
    dark = darker(colour, 0.4)
    kind = v % 3
    if kind == 0:
        body = path(shapes.blob(50, 58, 38, 34, 5, 0.04, phase=0.6), fill=colour, stroke=dark, stroke_width="3")
        top = 26
    elif kind == 1:
        body = path("M16,92 L16,44 C16,20 84,20 84,44 L84,92 L74,84 L64,92 L54,84 L46,92 L36,84 L26,92 Z",
                    fill=colour, stroke=dark, stroke_width="3", stroke_linejoin="round")
        top = 26
    else:
        body = path(shapes.blob(50, 60, 42, 30, 9, 0.05, phase=1.0), fill=colour, stroke=dark, stroke_width="3")
        top = 31
    extras = []
    if v in (1, 4, 6, 9):  # horns
        extras.append(path(f"M30,{top + 8} C22,{top - 2} 22,{top - 14} 26,{top - 20} C30,{top - 10} 36,{top - 2} "
                           f"40,{top + 2} Z", fill="#fff1c9", stroke=dark, stroke_width="2"))
        extras.append(path(f"M70,{top + 8} C78,{top - 2} 78,{top - 14} 74,{top - 20} C70,{top - 10} 64,{top - 2} "
                           f"60,{top + 2} Z", fill="#fff1c9", stroke=dark, stroke_width="2"))
    elif v in (2, 7):  # antenna
        extras.append(line(50, top + 2, 50, top - 14, stroke=dark, stroke_width="3"))
        extras.append(circle(50, top - 16, 5, fill=lighter(colour, 0.4), stroke=dark, stroke_width="2"))
    elif v in (3, 8):  # spikes
        extras.append(polygon([(30, top + 6), (36, top - 10), (42, top + 2), (50, top - 14), (58, top + 2),
                               (64, top - 10), (70, top + 6)], fill=darker(colour, 0.15), stroke=dark,
                              stroke_width="2", stroke_linejoin="round"))
    eyes_n = [2, 1, 3, 2, 1, 2, 3, 1, 2, 2][v % 10]
    ey = top + 16 if with_label else top + 20
    er = {1: 11, 2: 8.5, 3: 7}[eyes_n]
    if with_label:
        er *= 0.8
    xs = {1: [50], 2: [38, 62], 3: [32, 50, 68]}[eyes_n]
    eyes = [eye(x, ey - (4 if eyes_n == 3 and x == 50 else 0), er) for x in xs]
    spots = []
    if v in (0, 5, 9):
        for x, y, r in ((24, 70, 4), (76, 66, 5), (70, 82, 3)):
            spots.append(circle(x, y, r, fill=lighter(colour, 0.3)))
    mouth = []
    if with_label is None:
        my = ey + 24
        if v % 2 == 0:
            mouth.append(path(f"M32,{my - 4} Q50,{my + 14} 68,{my - 4} Z", fill="#5a1430", stroke=dark,
                              stroke_width="2"))
            mouth.append(polygon([(38, my - 2), (42, my + 5), (46, my + 0)], fill=WHITE))
            mouth.append(polygon([(54, my + 0), (58, my + 5), (62, my - 2)], fill=WHITE))
        else:
            mouth.append(path(f"M34,{my} Q50,{my + 10} 66,{my}", fill="none", stroke=INK, stroke_width="3",
                              stroke_linecap="round"))
            mouth.append(polygon([(40, my + 2), (44, my + 9), (47, my + 4)], fill=WHITE, stroke=INK,
                                 stroke_width="1"))
    feet = [ellipse(34, 92, 9, 5, fill=dark), ellipse(66, 92, 9, 5, fill=dark)] if kind != 1 else []
    return g(*feet, *extras, body, *spots, *eyes, *mouth)


def monster_tile(doc, i, value_text):
    colour = (MONSTER_COLOURS + ["#ffc531"])[i]
    size = label_size(value_text, 36)
    parts = [monster(i % 10, colour, with_label=True)]
    if i == 10:
        parts.append(crown(50, 12, 26))
    parts.append(label(value_text, 66, size, stroke=darker(colour, 0.55)))
    return g(*parts)


MONSTERS = dict(
    name="monsters",
    ramp=["#e9f7d5", "#d2f0d4", "#cdeee9", "#d3e9fa", "#d7defa", "#e4d8fa", "#f3d6f0", "#fbd6e3", "#fde0cc",
          "#f9d0d0", "#fff0bf"],
    board="#4b2a6b",
    cell="#6b4a8c",
    badge="#ede4f6",
)


# Pack 200: hearts ---------------------------------------------------------------------------------

HEART_COLOURS = ["#ffb3c7", "#ff8fab", "#ff6b8f", "#f74a74", "#e8325f", "#d11f4d", "#b3184a", "#94206a",
                 "#73308a", "#4d3aa0"]


def heart_shape(doc, colour, cx=50, cy=54, w=86, h=80):
    fill = doc.linear([(0, lighter(colour, 0.25)), (1, colour)])
    return g(
        path(shapes.heart(cx, cy, w, h), fill=fill, stroke=darker(colour, 0.35), stroke_width="3",
             stroke_linejoin="round"),
        ellipse(cx - w * 0.24, cy - h * 0.22, w * 0.1, h * 0.07, fill=WHITE, opacity="0.6",
                transform=f"rotate(-35 {num(cx - w * 0.24)} {num(cy - h * 0.22)})"),
    )


def hearts(doc, v, colour, with_label=None):
    dark = darker(colour, 0.4)
    behind, front = [], []
    main = dict(cx=50, cy=54, w=86, h=80)
    if v == 2:  # two hearts
        behind.append(heart_shape(doc, lighter(colour, 0.35), 70, 30, 46, 42))
        main = dict(cx=44, cy=60, w=74, h=68)
    if v == 6:  # wings
        for side in (-1, 1):
            wx = 50 + side * 38
            behind.append(path(f"M{50 + side * 20},40 C{wx + side * 16},18 {wx + side * 14},40 {wx + side * 10},46 "
                               f"C{wx + side * 14},50 {wx + side * 6},60 {50 + side * 24},56 Z", fill=WHITE,
                               stroke="#9aa8b8", stroke_width="2"))
        main = dict(cx=50, cy=56, w=68, h=62)
    if v == 3:  # arrow through
        behind.append(line(10, 78, 90, 26, stroke="#8a5a2b", stroke_width="4", stroke_linecap="round"))
        behind.append(polygon([(10, 78), (8, 68), (18, 74)], fill="#cfd8dc"))
    body = heart_shape(doc, colour, **main)
    if v == 3:
        front.append(line(70, 39, 90, 26, stroke="#8a5a2b", stroke_width="4", stroke_linecap="round"))
        front.append(polygon([(94, 23), (82, 24), (88, 33)], fill="#8a5a2b"))
    if with_label is None:
        if v == 1:  # a face
            front += [circle(38, 50, 4.5, fill=INK), circle(62, 50, 4.5, fill=INK),
                      path("M40,62 Q50,72 60,62", fill="none", stroke=INK, stroke_width="3", stroke_linecap="round"),
                      circle(30, 60, 4.5, fill=WHITE, opacity="0.45"), circle(70, 60, 4.5, fill=WHITE, opacity="0.45")]
        if v == 5:  # stripes
            clip = doc.clip(path(shapes.heart(50, 54, 86, 80)))
            front.append(g(*[rect(0, y, 100, 5, fill=WHITE, opacity="0.45") for y in range(20, 100, 13)],
                           clip_path=clip))
        if v == 7:  # bandage
            front.append(g(rect(-20, -6, 40, 12, rx=4, fill="#f7e3c4", stroke="#c9a97a", stroke_width="1.5"),
                           rect(-6, -6, 12, 12, fill="#efd3a8"), transform="translate(56 48) rotate(-30)"))
        if v == 9:  # dots
            clip = doc.clip(path(shapes.heart(50, 54, 86, 80)))
            front.append(g(*[circle(x, y, 4, fill=WHITE, opacity="0.55") for x in range(14, 100, 16)
                             for y in range(24 + (x // 16 % 2) * 8, 100, 16)], clip_path=clip))
    if v == 4:
        front += [sparkle(14, 18, 8, "#ffd23f"), sparkle(86, 20, 6, "#ffd23f"), sparkle(88, 80, 5, "#ffd23f")]
    if v == 8:
        front.append(crown(50, 10, 30))
    if v == 0 and with_label is None:
        front.append(sparkle(76, 30, 7))
    return g(*behind, body, *front)


def hearts_tile(doc, i, value_text):
    colour = (HEART_COLOURS + ["#ffb020"])[i]
    variant = [0, 4, 2, 3, 0, 6, 4, 2, 8, 6, 8][i]
    size = label_size(value_text, 36)
    cy = 56 if variant not in (2,) else 60
    cx_shift = -6 if variant == 2 else 0
    body = hearts(doc, variant, colour, with_label=True)
    return g(body, text(50 + cx_shift, cy, value_text, size, fill=WHITE, stroke=darker(colour, 0.55),
                        stroke_width=size * 0.17))


HEARTS = dict(
    name="hearts",
    ramp=["#fff2f5", "#ffe6ec", "#ffdbe4", "#ffd0dc", "#ffc4d3", "#ffb8ca", "#ffadc1", "#f7c3e0", "#e9c8f2",
          "#d9ccf7", "#fff0bf"],
    board="#f08fae",
    cell="#f9c8d7",
    badge="#fde3eb",
)


# Pack 300: eggs -----------------------------------------------------------------------------------

EGG_COLOURS = ["#fff3d6", "#ffe59a", "#ffcf6b", "#ffb36b", "#ff9580", "#ff7fa8", "#e58ad6", "#b58cf0", "#7fa4f0",
               "#5ec4e0"]
EGG_ACCENTS = ["#f28c28", "#3aa0e8", "#e84a5f", "#2fb35a", "#6c4ac8", "#ffffff", "#3b6fd6", "#ffd23f", "#ff6fa8",
               "#ffffff"]


def egg_decor(v, accent, area):
    """Decoration of egg v; area 'all' or 'ends' (top and bottom only, leaving the middle for a number)."""
    out = []
    bands = [22, 80] if area == "ends" else [50]
    if v == 0:
        for y in bands:
            out.append(path(shapes.zigzag(8, 92, y, 5, 10), fill="none", stroke=accent, stroke_width="5",
                            stroke_linejoin="round"))
    elif v == 1:
        spots = [(36, 24), (60, 18), (70, 36), (28, 44), (52, 40), (40, 66), (66, 62), (54, 84), (32, 80), (74, 80)]
        for x, y in spots:
            if area == "ends" and 30 < y < 74:
                continue
            out.append(circle(x, y, 5, fill=accent))
    elif v == 2:
        for y in ([18, 28, 78, 86] if area == "ends" else [26, 40, 54, 68, 82]):
            out.append(rect(0, y - 2.5, 100, 5, fill=accent))
    elif v == 3:
        for y in ([22, 82] if area == "ends" else [34, 52, 70]):
            out.append(path(shapes.wave(6, 94, y, 4, 3), fill="none", stroke=accent, stroke_width="4.5"))
    elif v == 4:
        pos = [(38, 26), (62, 22), (50, 48), (30, 62), (70, 64), (50, 82)]
        for x, y in pos:
            if area == "ends" and 32 < y < 74:
                continue
            out.append(path(shapes.star(x, y, 8), fill=accent))
    elif v == 6:
        pos = [(36, 28), (62, 24), (50, 48), (32, 66), (68, 66), (50, 84)]
        for x, y in pos:
            if area == "ends" and 32 < y < 74:
                continue
            out.append(path(shapes.heart(x, y, 13, 12), fill=accent))
    elif v == 7:
        out.append(rect(0, 0, 100, 44, fill=accent, opacity="0.9"))
        out.append(path(shapes.zigzag(0, 100, 44, 4, 12), fill="none", stroke=WHITE, stroke_width="3"))
    elif v == 8:
        for y in bands:
            for k, x in enumerate(range(0, 100, 10)):
                out.append(rect(x, y - 6 + (k % 2) * 6, 10, 6, fill=accent))
    elif v == 9:
        for x, y in [(30, 30), (46, 22), (64, 28), (72, 44), (26, 56), (38, 80), (62, 82), (74, 66)]:
            if area == "ends" and 34 < y < 74:
                continue
            out.append(circle(x, y, 2.2, fill="#9a7b4f"))
    return out


def eggs(doc, v, colour, with_label=None):
    accent = EGG_ACCENTS[v % 10]
    outline = shapes.egg(50, 52, 70, 90)
    fill = doc.radial([(0, lighter(colour, 0.5)), (1, colour)], cx=0.4, cy=0.35, r=0.7)
    clip = doc.clip(path(outline))
    parts = [ellipse(50, 95, 28, 4, fill="#000000", opacity="0.15"), path(outline, fill=fill)]
    parts.append(g(*egg_decor(v % 10, accent, "ends" if with_label else "all"), clip_path=clip))
    parts.append(path(outline, fill="none", stroke=darker(colour, 0.4), stroke_width="2.5"))
    if v == 5 and with_label is None:  # hatching: a chick peeks out of the broken top
        parts = [ellipse(50, 95, 28, 4, fill="#000000", opacity="0.15")]
        parts.append(circle(50, 36, 22, fill="#ffd93b", stroke="#c99a00", stroke_width="2"))
        parts += [circle(42, 32, 3.5, fill=INK), circle(58, 32, 3.5, fill=INK),
                  polygon([(45, 40), (55, 40), (50, 47)], fill="#ff8a2a")]
        shell = ("M15,56 L24,48 L32,58 L42,48 L50,58 L58,48 L68,58 L76,48 L85,56 "
                 "C86,84 72,97 50,97 C28,97 14,84 15,56 Z")
        parts.append(path(shell, fill=fill, stroke=darker(colour, 0.4), stroke_width="2.5", stroke_linejoin="round"))
    if v == 9 and with_label is None:
        parts.append(path(shapes.star(50, 52, 12), fill="#fff6c4", stroke="#c99a00", stroke_width="1.5"))
    parts.append(ellipse(36, 30, 6, 10, fill=WHITE, opacity="0.5", transform="rotate(25 36 30)"))
    return g(*parts)


def eggs_tile(doc, i, value_text):
    colour = (EGG_COLOURS + ["#ffd23f"])[i]
    size = label_size(value_text, 34)
    return g(eggs(doc, i % 10, colour, with_label=True), label(value_text, 53, size, stroke=darker(colour, 0.6)))


EGGS = dict(
    name="eggs",
    ramp=["#eef8e4", "#e2f3d1", "#d5eebd", "#c8e8aa", "#bce397", "#a9dbb0", "#99d3c3", "#8fc9d6", "#8fb8e3",
          "#9ba6e8", "#ffe9a6"],
    board="#8cc265",
    cell="#b7dc97",
    badge="#eef7e3",
)


# Pack 400: cats -----------------------------------------------------------------------------------

CAT_FURS = ["#f29b4b", "#a6acb5", "#3b3b45", "#f6f2ec", "#f1d6a8", "#b0784a", "#f6f2ec", "#efe2cc", "#7d8aa3",
            "#2f2f38"]


def cat(doc, v, fur, with_label=None):
    dark = darker(fur, 0.45) if luminance(fur) > 0.3 else "#121218"
    line_col = INK if luminance(fur) > 0.35 else "#e8e8ee"
    head = ellipse(50, 58, 40, 34, fill=fur, stroke=dark, stroke_width="2.6")
    ears = []
    for side in (-1, 1):
        outer = [(50 + side * 38, 46), (50 + side * 32, 10), (50 + side * 10, 28)]
        inner = [(50 + side * 32, 40), (50 + side * 30, 18), (50 + side * 16, 30)]
        ear_fill = fur
        if v == 7:  # siamese points
            ear_fill = "#5a4033"
        ears.append(polygon(outer, fill=ear_fill, stroke=dark, stroke_width="2.6", stroke_linejoin="round"))
        ears.append(polygon(inner, fill=PINK))
    marks = []
    clip = doc.clip(ellipse(50, 58, 40, 34))
    if v in (0, 5):  # tabby stripes
        col = darker(fur, 0.3)
        marks.append(g(path("M50,24 L50,38 M40,25 L42,36 M60,25 L58,36", stroke=col, stroke_width="4",
                            stroke_linecap="round", fill="none"),
                       path("M10,52 L24,55 M10,64 L22,64 M90,52 L76,55 M90,64 L78,64", stroke=col,
                            stroke_width="4", stroke_linecap="round", fill="none"), clip_path=clip))
    if v == 6:  # calico patches
        marks.append(g(circle(24, 40, 16, fill="#f29b4b"), circle(80, 44, 14, fill="#3b3b45"), clip_path=clip))
    if v == 7:  # siamese mask
        marks.append(g(ellipse(50, 66, 20, 18, fill="#7a5a48", opacity="0.8"), clip_path=clip))
    if v == 9:  # tuxedo muzzle
        marks.append(g(path("M50,50 C36,50 26,64 28,92 L72,92 C74,64 64,50 50,50 Z", fill="#f6f2ec"),
                       clip_path=clip))
    eyes = []
    ey = 50 if with_label else 54
    iris = ["#7bc043", "#ffc531", "#8bd3e6", "#3aa0e8", "#7bc043", "#ffc531", "#7bc043", "#3aa0e8", "#ffc531",
            "#7bc043"][v % 10]
    ex = 16 if not with_label else 18
    for side in (-1, 1):
        x = 50 + side * ex
        if v in (3, 8) and with_label is None:  # content, eyes shut
            eyes.append(path(f"M{x - 7},{ey} Q{x},{ey - 7} {x + 7},{ey}", fill="none", stroke=line_col,
                             stroke_width="3", stroke_linecap="round"))
        else:
            r = 7 if not with_label else 5.5
            eyes.append(ellipse(x, ey, r, r * 1.1, fill=iris, stroke=INK, stroke_width="1.6"))
            eyes.append(ellipse(x, ey, r * 0.28, r * 0.9, fill=INK))
            eyes.append(circle(x - r * 0.35, ey - r * 0.4, r * 0.22, fill=WHITE))
    nose_y = 66 if with_label is None else 62
    face = []
    whisk = "#ffffff" if luminance(fur) < 0.35 else "#5a5560"
    wy, wx = (70, 22) if with_label is None else (60, 30)
    for side in (-1, 1):
        face.append(path(f"M{50 + side * wx},{wy - 3} L{50 + side * 46},{wy - 7} M{50 + side * wx},{wy + 2} "
                         f"L{50 + side * 46},{wy + 4}", stroke=whisk, stroke_width="1.6", fill="none",
                         stroke_linecap="round"))
    if with_label is not None:
        face.append(polygon([(46.5, 57), (53.5, 57), (50, 60.5)], fill=PINK, stroke=dark, stroke_width="0.8"))
    if with_label is None:
        face.append(polygon([(45, nose_y - 2), (55, nose_y - 2), (50, nose_y + 3)], fill=PINK, stroke=dark,
                            stroke_width="1"))
        face.append(path(f"M42,{nose_y + 7} Q46,{nose_y + 11} 50,{nose_y + 4} Q54,{nose_y + 11} 58,{nose_y + 7}",
                         fill="none", stroke=line_col, stroke_width="2.2", stroke_linecap="round"))
    extra = []
    if v == 4:  # a bow
        extra.append(g(polygon([(0, 0), (-11, -7), (-11, 7)], fill="#e84a7a"), polygon([(0, 0), (11, -7), (11, 7)],
                       fill="#e84a7a"), circle(0, 0, 3.5, fill="#c2305e"), transform="translate(72 26) rotate(20)"))
    if v == 2 and with_label is None:
        extra.append(ellipse(50, 82, 8, 3, fill="#f59ab5", opacity="0.0"))
    return g(*ears, head, *marks, *eyes, *face, *extra)


def cats_tile(doc, i, value_text):
    fur = (CAT_FURS + ["#ffc531"])[i]
    size = label_size(value_text, 30)
    parts = [cat(doc, i % 10, fur, with_label=True)]
    if i == 10:
        parts.append(crown(50, 14, 24))
    stroke = mix(darker(fur, 0.6), INK, 0.6) if luminance(fur) > 0.3 else "#000000"
    parts.append(label(value_text, 74, size, stroke=stroke))
    return g(*parts)


CATS = dict(
    name="cats",
    ramp=["#fdf1e4", "#fbe5cc", "#f9d8b4", "#f7c99b", "#f2b98a", "#e9c7c2", "#dcc3d9", "#cdbbe6", "#bcc8ea",
          "#b5d6e0", "#fff0bf"],
    board="#b98b62",
    cell="#dcbf9f",
    badge="#f8ead9",
)


# Pack 500: animals --------------------------------------------------------------------------------

ANIMAL_NAMES = ["bear", "pig", "frog", "panda", "rabbit", "mouse", "lion", "owl", "fox", "koala"]


def animal(doc, v, with_label=None):
    lab = with_label is not None
    eye_y = 48 if lab else 50
    parts = []

    def eyes(dx, y=eye_y, r=4.6):
        return [circle(50 - dx, y, r, fill=INK), circle(50 + dx, y, r, fill=INK),
                circle(50 - dx - r * 0.3, y - r * 0.35, r * 0.3, fill=WHITE),
                circle(50 + dx - r * 0.3, y - r * 0.35, r * 0.3, fill=WHITE)]

    name = ANIMAL_NAMES[v]
    if name == "bear":
        fur, dark = "#a0683c", "#5e3a1e"
        parts += [circle(22, 26, 13, fill=fur, stroke=dark, stroke_width="2.5"), circle(22, 26, 6, fill="#e0b48a"),
                  circle(78, 26, 13, fill=fur, stroke=dark, stroke_width="2.5"), circle(78, 26, 6, fill="#e0b48a"),
                  circle(50, 56, 38, fill=fur, stroke=dark, stroke_width="2.5")]
        parts += eyes(15)
        if not lab:
            parts += [ellipse(50, 70, 16, 12, fill="#e8c49c"), ellipse(50, 64, 7, 5, fill=INK),
                      path("M44,74 Q50,79 56,74", fill="none", stroke=INK, stroke_width="2.2")]
    elif name == "pig":
        fur, dark = "#f7a8c0", "#c25a7a"
        parts += [polygon([(16, 40), (18, 10), (40, 24)], fill=fur, stroke=dark, stroke_width="2.5",
                          stroke_linejoin="round"),
                  polygon([(84, 40), (82, 10), (60, 24)], fill=fur, stroke=dark, stroke_width="2.5",
                          stroke_linejoin="round"),
                  circle(50, 56, 38, fill=fur, stroke=dark, stroke_width="2.5")]
        parts += eyes(15)
        if lab:
            parts += [ellipse(50, 90, 9, 5, fill="#f27ea3")]
        else:
            parts += [ellipse(50, 68, 15, 11, fill="#f27ea3", stroke=dark, stroke_width="2"),
                      ellipse(45, 68, 2.8, 4, fill=dark), ellipse(55, 68, 2.8, 4, fill=dark)]
    elif name == "frog":
        fur, dark = "#6cc24a", "#2f7a22"
        parts += [ellipse(50, 60, 42, 32, fill=fur, stroke=dark, stroke_width="2.5"),
                  circle(30, 30, 14, fill=fur, stroke=dark, stroke_width="2.5"),
                  circle(70, 30, 14, fill=fur, stroke=dark, stroke_width="2.5"),
                  circle(30, 30, 9, fill=WHITE), circle(70, 30, 9, fill=WHITE),
                  circle(31, 31, 5, fill=INK), circle(71, 31, 5, fill=INK)]
        if lab:
            parts += [circle(22, 72, 4, fill="#ff8aa0", opacity="0.6"), circle(78, 72, 4, fill="#ff8aa0", opacity="0.6")]
        else:
            parts += [path("M24,62 Q50,84 76,62", fill="none", stroke=dark, stroke_width="3", stroke_linecap="round"),
                      circle(22, 70, 4, fill="#ff8aa0", opacity="0.6"), circle(78, 70, 4, fill="#ff8aa0", opacity="0.6")]
    elif name == "panda":
        fur, dark = "#ffffff", "#22222a"
        parts += [circle(22, 24, 12, fill=dark), circle(78, 24, 12, fill=dark),
                  circle(50, 56, 38, fill=fur, stroke="#8a8a94", stroke_width="2.5"),
                  ellipse(34, eye_y + 2, 10, 12, fill=dark, transform=f"rotate(-30 34 {eye_y + 2})"),
                  ellipse(66, eye_y + 2, 10, 12, fill=dark, transform=f"rotate(30 66 {eye_y + 2})"),
                  circle(35, eye_y, 3.6, fill=WHITE), circle(65, eye_y, 3.6, fill=WHITE)]
        if not lab:
            parts += [ellipse(50, 66, 6, 4.5, fill=dark),
                      path("M44,74 Q50,79 56,74", fill="none", stroke=dark, stroke_width="2.2")]
    elif name == "rabbit":
        fur, dark = "#eceff3", "#8a93a0"
        parts += [ellipse(36, 22, 8, 22, fill=fur, stroke=dark, stroke_width="2.5"), ellipse(36, 22, 4, 16, fill=PINK),
                  ellipse(64, 22, 8, 22, fill=fur, stroke=dark, stroke_width="2.5"), ellipse(64, 22, 4, 16, fill=PINK),
                  circle(50, 62, 34, fill=fur, stroke=dark, stroke_width="2.5")]
        parts += eyes(14, y=eye_y + 6 if not lab else eye_y + 4)
        if not lab:
            parts += [ellipse(50, 68, 4, 3, fill=PINK),
                      rect(45.5, 73, 9, 8, rx=1.5, fill=WHITE, stroke=dark, stroke_width="1.4"),
                      line(50, 73, 50, 81, stroke=dark, stroke_width="1.2")]
    elif name == "mouse":
        fur, dark = "#9aa3ad", "#5b636d"
        parts += [circle(22, 30, 18, fill=fur, stroke=dark, stroke_width="2.5"), circle(22, 30, 11, fill=PINK),
                  circle(78, 30, 18, fill=fur, stroke=dark, stroke_width="2.5"), circle(78, 30, 11, fill=PINK),
                  ellipse(50, 60, 32, 30, fill=fur, stroke=dark, stroke_width="2.5")]
        parts += eyes(12)
        if lab:
            parts += [circle(50, 57, 3.5, fill="#f27ea3")]
        else:
            parts += [circle(50, 66, 4.5, fill="#f27ea3"),
                      path("M40,68 L20,64 M40,72 L20,74 M60,68 L80,64 M60,72 L80,74", stroke=dark,
                           stroke_width="1.5", fill="none")]
    elif name == "lion":
        mane, fur, dark = "#d9751e", "#f5c34a", "#8a4a10"
        parts += [path(shapes.blob(50, 54, 44, 42, 12, 0.08), fill=mane, stroke=dark, stroke_width="2"),
                  circle(50, 56, 29, fill=fur, stroke=dark, stroke_width="2"),
                  circle(30, 34, 7, fill=fur, stroke=dark, stroke_width="2"),
                  circle(70, 34, 7, fill=fur, stroke=dark, stroke_width="2")]
        parts += eyes(12, r=4)
        if not lab:
            parts += [polygon([(44, 60), (56, 60), (50, 67)], fill="#6b3a1a"),
                      path("M42,72 Q50,78 58,72", fill="none", stroke="#6b3a1a", stroke_width="2.2")]
    elif name == "owl":
        fur, dark = "#8c6a4a", "#4a3420"
        parts += [polygon([(18, 30), (22, 6), (38, 22)], fill=fur, stroke=dark, stroke_width="2.5",
                          stroke_linejoin="round"),
                  polygon([(82, 30), (78, 6), (62, 22)], fill=fur, stroke=dark, stroke_width="2.5",
                          stroke_linejoin="round"),
                  ellipse(50, 56, 38, 38, fill=fur, stroke=dark, stroke_width="2.5"),
                  ellipse(50, 72, 24, 18, fill="#d8bc94")]
        r = 12 if not lab else 10
        ey = 44 if not lab else 40
        parts += [circle(34, ey, r, fill="#ffd23f", stroke=dark, stroke_width="2"),
                  circle(66, ey, r, fill="#ffd23f", stroke=dark, stroke_width="2"),
                  circle(34, ey, r * 0.5, fill=INK), circle(66, ey, r * 0.5, fill=INK),
                  polygon([(45, ey + 6), (55, ey + 6), (50, ey + 15)], fill="#f28c28")]
    elif name == "fox":
        fur, dark = "#f07a2a", "#8a3a0a"
        parts += [polygon([(14, 44), (18, 8), (42, 28)], fill=fur, stroke=dark, stroke_width="2.5",
                          stroke_linejoin="round"),
                  polygon([(86, 44), (82, 8), (58, 28)], fill=fur, stroke=dark, stroke_width="2.5",
                          stroke_linejoin="round"),
                  polygon([(20, 38), (21, 16), (34, 28)], fill=INK),
                  polygon([(80, 38), (79, 16), (66, 28)], fill=INK),
                  path("M12,44 C14,28 30,24 50,24 C70,24 86,28 88,44 C86,66 64,92 50,92 C36,92 14,66 12,44 Z",
                       fill=fur, stroke=dark, stroke_width="2.5"),
                  path("M12,46 C24,54 38,56 50,66 C62,56 76,54 88,46 C86,66 64,92 50,92 C36,92 14,66 12,46 Z",
                       fill=WHITE)]
        parts += eyes(16, y=eye_y - 2, r=4.4)
        if not lab:
            parts += [ellipse(50, 80, 6, 4.5, fill=INK)]
    elif name == "koala":
        fur, dark = "#a7aeb7", "#5d646e"
        for x in (18, 82):
            parts += [path(shapes.blob(x, 36, 17, 17, 9, 0.09), fill=fur, stroke=dark, stroke_width="2.5"),
                      path(shapes.blob(x, 36, 10, 10, 7, 0.1), fill="#f4eef0")]
        parts += [circle(50, 58, 34, fill=fur, stroke=dark, stroke_width="2.5")]
        parts += eyes(15, r=4)
        if lab:
            parts += [ellipse(50, 56, 6, 7, fill="#3a3f47")]
        else:
            parts += [ellipse(50, 66, 8, 11, fill="#3a3f47"),
                      path("M43,80 Q50,84 57,80", fill="none", stroke=INK, stroke_width="2")]
    return g(*parts)


ANIMAL_BADGES = ["#f3e2cf", "#fde3ec", "#e2f5d9", "#e6ecef", "#f1eaf8", "#e5eef8", "#fff0c9", "#efe3d2",
                 "#ffe6d2", "#e6f2ec"]


def animals_tile(doc, i, value_text):
    v = i % 10
    size = label_size(value_text, 32)
    y = {"rabbit": 74, "owl": 70, "fox": 72, "lion": 70, "frog": 68, "koala": 74, "mouse": 74}.get(
        ANIMAL_NAMES[v], 70)
    parts = [animal(doc, v, with_label=True)]
    if i == 10:
        parts = [animal(doc, 6, with_label=True), crown(50, 12, 24)]
        y = 70
    parts.append(label(value_text, y, size))
    return g(*parts)


ANIMALS = dict(
    name="animals",
    ramp=["#fff8d6", "#f5f0c0", "#e6f2b5", "#d2edb0", "#bde6b5", "#a8deb8", "#98d4c4", "#8fc6d6", "#98b5e0",
          "#b0a5e0", "#ffe29a"],
    board="#3f9a52",
    cell="#79c27f",
    badge="#e4f3e2",
)


# Pack 600: robots ---------------------------------------------------------------------------------

ROBOT_METALS = ["#cfd8dc", "#9ccbe6", "#7fc7b5", "#b0c4de", "#f0c36a", "#e89f8a", "#b5a3e0", "#8fa8c0", "#d1a3c8",
                "#a6d07a"]


def robot(doc, v, metal, with_label=None):
    dark = darker(metal, 0.5)
    lab = with_label is not None
    fill = doc.linear([(0, lighter(metal, 0.35)), (1, metal)])
    head_top = 26
    parts = []
    antenna = v % 5
    if antenna == 0:
        parts += [line(50, head_top, 50, 10, stroke=dark, stroke_width="3"), circle(50, 9, 5.5, fill="#ff5a5a",
                                                                                   stroke=dark, stroke_width="2")]
    elif antenna == 1:
        parts += [line(38, head_top, 30, 10, stroke=dark, stroke_width="3"), circle(30, 9, 4.5, fill="#ffd23f"),
                  line(62, head_top, 70, 10, stroke=dark, stroke_width="3"), circle(70, 9, 4.5, fill="#ffd23f")]
    elif antenna == 2:
        parts += [polyline([(50, head_top), (44, 20), (56, 14), (50, 6)], fill="none", stroke=dark,
                           stroke_width="3", stroke_linejoin="round")]
    elif antenna == 3:
        parts += [line(50, head_top, 50, 16, stroke=dark, stroke_width="3"),
                  path("M36,16 Q50,4 64,16 Z", fill=lighter(metal, 0.2), stroke=dark, stroke_width="2")]
    else:
        parts += [rect(40, 14, 20, 12, rx=3, fill="#4fd1ff", stroke=dark, stroke_width="2")]
    parts += [rect(6, 44, 12, 22, rx=3, fill=darker(metal, 0.25), stroke=dark, stroke_width="2"),
              rect(82, 44, 12, 22, rx=3, fill=darker(metal, 0.25), stroke=dark, stroke_width="2"),
              rect(16, head_top, 68, 64, rx=12, fill=fill, stroke=dark, stroke_width="3")]
    for x, y in ((22, head_top + 6), (78, head_top + 6), (22, head_top + 58), (78, head_top + 58)):
        parts.append(circle(x, y, 2, fill=dark))
    eye_kind = v % 4 if v < 8 else (v - 8) + 1
    ey = head_top + 18 if lab else head_top + 22
    er = 6 if lab else 8
    glow = "#4fd1ff"
    if eye_kind == 0:
        for x in (36, 64):
            parts += [circle(x, ey, er, fill="#1b2630"), circle(x, ey, er * 0.55, fill=glow)]
    elif eye_kind == 1:
        for x in (36, 64):
            parts += [rect(x - er, ey - er * 0.8, er * 2, er * 1.6, rx=2, fill="#1b2630"),
                      rect(x - er * 0.5, ey - er * 0.4, er, er * 0.8, fill="#ffd23f")]
    elif eye_kind == 2:
        parts += [rect(26, ey - er * 0.75, 48, er * 1.5, rx=er * 0.75, fill="#1b2630"),
                  rect(32, ey - er * 0.3, 36, er * 0.6, rx=er * 0.3, fill="#ff5a5a")]
    else:
        parts += [circle(50, ey, er * 1.4, fill="#1b2630", stroke=dark, stroke_width="2"),
                  circle(50, ey, er * 0.8, fill="#7dff9a")]
    if lab:
        parts.append(rect(22, 55, 56, 30, rx=5, fill="#16212b", stroke=dark, stroke_width="2"))
    else:
        mouth = v % 3
        if mouth == 0:
            parts += [rect(30, 68, 40, 12, rx=3, fill="#1b2630")] + [
                line(x, 69, x, 79, stroke=lighter(metal, 0.2), stroke_width="2") for x in range(36, 66, 6)]
        elif mouth == 1:
            parts += [path("M32,70 Q50,84 68,70", fill="none", stroke="#1b2630", stroke_width="4",
                           stroke_linecap="round")]
        else:
            parts += [rect(30, 70, 40, 8, rx=4, fill="#1b2630"), rect(34, 72, 10, 4, fill="#7dff9a"),
                      rect(46, 72, 10, 4, fill="#7dff9a")]
    return g(*parts)


def robots_tile(doc, i, value_text):
    metal = (ROBOT_METALS + ["#ffc531"])[i]
    size = label_size(value_text, 30)
    return g(robot(doc, i % 10, metal, with_label=True),
             text(50, 70, value_text, size, fill="#7dff9a", stroke=None))


ROBOTS = dict(
    name="robots",
    ramp=["#eef2f4", "#e0e8ec", "#d0e1ea", "#c3dbe8", "#b5d3e6", "#a9c6e4", "#b0b6e6", "#c0acdf", "#d3a8d0",
          "#e0a8b5", "#ffe29a"],
    board="#4f6172",
    cell="#7a8c9c",
    badge="#e4eaef",
)


# The packs, by id ---------------------------------------------------------------------------------

PACKS = {
    1: dict(PLAIN, tile=plain_tile, avatar=lambda doc, v: person(v)),
    100: dict(MONSTERS, tile=monster_tile, avatar=lambda doc, v: monster(v, MONSTER_COLOURS[v])),
    200: dict(HEARTS, tile=hearts_tile, avatar=lambda doc, v: hearts(doc, v, HEART_COLOURS[[4, 2, 5, 3, 1, 6, 0, 7, 8, 9][v]])),
    300: dict(EGGS, tile=eggs_tile, avatar=lambda doc, v: eggs(doc, v, EGG_COLOURS[v])),
    400: dict(CATS, tile=cats_tile, avatar=lambda doc, v: cat(doc, v, CAT_FURS[v])),
    500: dict(ANIMALS, tile=animals_tile, avatar=lambda doc, v: animal(doc, v)),
    600: dict(ROBOTS, tile=robots_tile, avatar=lambda doc, v: robot(doc, v, ROBOT_METALS[v])),
}


def board_motif(pack_id, doc, x, y, s, colour):
    """A small silhouette of the pack's motif, for the board's background pattern and the empty cells."""
    box = translate(x - s / 2, y - s / 2, s / 100)
    if pack_id == 1:
        return rect(x - s * 0.3, y - s * 0.3, s * 0.6, s * 0.6, rx=s * 0.12, fill=colour)
    if pack_id == 100:
        return g(path(shapes.blob(50, 58, 38, 34, 5, 0.04, phase=0.6), fill=colour),
                 circle(38, 48, 9, fill=WHITE, opacity="0.5"), circle(62, 48, 9, fill=WHITE, opacity="0.5"),
                 transform=box)
    if pack_id == 200:
        return g(path(shapes.heart(50, 54, 86, 80), fill=colour), transform=box)
    if pack_id == 300:
        return g(path(shapes.egg(50, 52, 70, 90), fill=colour), transform=box)
    if pack_id == 400:
        return g(polygon([(12, 46), (18, 10), (40, 28)], fill=colour), polygon([(88, 46), (82, 10), (60, 28)], fill=colour),
                 ellipse(50, 58, 40, 34, fill=colour), transform=box)
    if pack_id == 500:
        return g(circle(30, 24, 10, fill=colour), circle(70, 24, 10, fill=colour), circle(56, 62, 14, fill=colour),
                 circle(26, 52, 9, fill=colour), circle(46, 34, 9, fill=colour), circle(74, 46, 9, fill=colour),
                 transform=translate(x - s / 2, y - s / 2, s / 100))
    return g(rect(16, 26, 68, 60, rx=12, fill=colour), line(50, 26, 50, 10, stroke=colour, stroke_width="5"),
             circle(50, 9, 6, fill=colour), transform=box)
