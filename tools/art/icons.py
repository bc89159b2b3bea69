"""The pictures of the tile sheet (buttons, icons, badges, logos), the avatar sheet's controls and the
level chooser's single images. Each function draws one frame in its own box, 0..w by 0..h."""

import math

import shapes
from svg import (circle, darker, el, ellipse, g, lighter, line, mix, num, path, polygon, rect, text,
                 translate)

TEAL = "#2a9d8f"
ORANGE = "#f7931e"
CORAL = "#ef5a45"
GOLD = "#ffc531"
MENU = "#fce898"  # the menu colour, red 252 green 232 blue 152
INK = "#27313b"
WHITE = "#ffffff"
FB_BLUE = "#3c6db5"
GREEN = "#34c15f"
PLAIN_RAMP = ["#ef4f4f", "#f7931e", "#f2c230", "#45c26b", "#2ab3c9", "#3b6fd6", "#8a5bd6", "#d455b0"]


def badge(doc, w, h, colour):
    """A round button face: a lit disc with a darker rim, for white glyphs on top."""
    r = min(w, h) / 2 - 1.5
    fill = doc.linear([(0, lighter(colour, 0.25)), (1, darker(colour, 0.08))])
    return g(
        circle(w / 2, h / 2 + 0.6, r, fill=darker(colour, 0.45), opacity="0.35"),
        circle(w / 2, h / 2, r, fill=fill, stroke=darker(colour, 0.3), stroke_width="1.2"),
        ellipse(w / 2, h / 2 - r * 0.45, r * 0.62, r * 0.32, fill=WHITE, opacity="0.18"),
    )


def help_icon(doc, w, h):
    return g(badge(doc, w, h, TEAL), text(w / 2, h / 2 + 0.3, "?", 21, fill=WHITE))


def info_icon(doc, w, h):
    c = w / 2
    return g(
        badge(doc, w, h, "#3b82c4"),
        circle(c, h * 0.29, 2.4, fill=WHITE),
        rect(c - 2.1, h * 0.41, 4.2, h * 0.36, rx=1.6, fill=WHITE),
        rect(c - 4.6, h * 0.41, 4.2, 2.6, rx=1, fill=WHITE),
        rect(c - 4.6, h * 0.74, 9.2, 2.6, rx=1, fill=WHITE),
    )


def padlock(cx, cy, s, body, shackle, hole):
    """A padlock centred on (cx, cy) whose body is s wide."""
    bw, bh = s, s * 0.8
    top = cy - bh * 0.2
    r = s * 0.3
    return g(
        path(f"M{num(cx - r)},{num(top + 0.5)} V{num(top - r * 0.6)} A{num(r)},{num(r)} 0 0,1 {num(cx + r)},"
             f"{num(top - r * 0.6)} V{num(top + 0.5)}", fill="none", stroke=shackle,
             stroke_width=num(s * 0.17), stroke_linecap="round"),
        rect(cx - bw / 2, top, bw, bh, rx=s * 0.14, fill=body),
        circle(cx, top + bh * 0.42, s * 0.1, fill=hole),
        rect(cx - s * 0.045, top + bh * 0.45, s * 0.09, bh * 0.3, fill=hole),
    )


def lock_icon(doc, w, h):
    return g(badge(doc, w, h, "#6c63c7"), padlock(w / 2, h / 2 + 1.5, 13, WHITE, WHITE, "#6c63c7"))


def setting_icon(doc, w, h):
    c = w / 2
    return g(
        badge(doc, w, h, "#5f7385"),
        path(shapes.gear(c, h / 2, 10.5, 7.6, teeth=8, hole=3.3), fill=WHITE, fill_rule="evenodd"),
    )


def reset_icon(doc, w, h):
    """A circular arrow: three quarters of a ring with its head turning back into the gap."""
    cx, cy, r = w / 2, h / 2, 7.2
    start = -40
    px, py = shapes.arc_point(cx, cy, r, start)
    a = math.radians(start)
    tx, ty = math.sin(a), -math.cos(a)  # direction of travel at the head, against the ring's sweep
    nx, ny = math.cos(a), math.sin(a)
    head = [(px + tx * 5.5, py + ty * 5.5), (px - nx * 5 - tx * 1.5, py - ny * 5 - ty * 1.5),
            (px + nx * 5 - tx * 1.5, py + ny * 5 - ty * 1.5)]
    return g(
        badge(doc, w, h, "#e07a2e"),
        path(shapes.ring_arc(cx, cy, r, start + 8, 235), fill="none", stroke=WHITE, stroke_width="3",
             stroke_linecap="round"),
        polygon(head, fill=WHITE, stroke=WHITE, stroke_width="0.8", stroke_linejoin="round"),
    )


def arrow_icon(direction, colour):
    def draw(doc, w, h):
        return g(
            badge(doc, w, h, colour),
            path(shapes.arrow(w / 2, h / 2, 17, direction), fill=WHITE, stroke=WHITE, stroke_width="1",
                 stroke_linejoin="round"),
        )

    return draw


def mail_icon(doc, w, h):
    x0, y0, ew, eh = 7.5, 10, 17, 12
    return g(
        badge(doc, w, h, "#d6604d"),
        rect(x0, y0, ew, eh, rx=1.5, fill=WHITE),
        path(f"M{x0 + 0.8},{y0 + 1} L{w / 2},{y0 + 7} L{x0 + ew - 0.8},{y0 + 1}", fill="none",
             stroke="#d6604d", stroke_width="1.5", stroke_linejoin="round"),
        path(f"M{x0 + 0.8},{y0 + eh - 1} L{w / 2 - 3},{y0 + 6} M{x0 + ew - 0.8},{y0 + eh - 1} L{w / 2 + 3},"
             f"{y0 + 6}", fill="none", stroke="#d6604d", stroke_width="1", opacity="0.7"),
    )


def plus_icon(doc, w, h):
    c = w / 2
    return g(
        badge(doc, w, h, GREEN),
        rect(c - 2.3, h / 2 - 8.5, 4.6, 17, rx=1.5, fill=WHITE),
        rect(c - 8.5, h / 2 - 2.3, 17, 4.6, rx=1.5, fill=WHITE),
    )


def shop_icon(doc, w, h):
    c = w / 2
    return g(
        badge(doc, w, h, "#c2417a"),
        path(shapes.ring_arc(c, 13, 3.8, 180, 360), fill="none", stroke=WHITE, stroke_width="1.8",
             stroke_linecap="round"),
        path(f"M{c - 8},{12.5} L{c + 8},{12.5} L{c + 9},{24} Q{c + 9},{25} {c + 8},{25} L{c - 8},{25} "
             f"Q{c - 9},{25} {c - 9},{24} Z", fill=WHITE),
        circle(c - 3.8, 15.5, 1.1, fill="#c2417a"),
        circle(c + 3.8, 15.5, 1.1, fill="#c2417a"),
    )


def facebook_icon(on):
    def draw(doc, w, h):
        colour = FB_BLUE if on else "#a9b0b8"
        return g(
            badge(doc, w, h, colour),
            text(w / 2 + 1.2, h / 2 + 2.2, "f", 24, fill=WHITE if on else "#eef0f2"),
        )

    return draw


def trophy(cx, top, s, colour):
    """A cup with two handles, s wide, its rim at y = top."""
    dark = darker(colour, 0.35)
    rim = s * 0.62
    bowl = (
        f"M{num(cx - rim / 2)},{num(top)} L{num(cx + rim / 2)},{num(top)} "
        f"C{num(cx + rim / 2)},{num(top + s * 0.42)} {num(cx + s * 0.12)},{num(top + s * 0.52)} "
        f"{num(cx)},{num(top + s * 0.52)} C{num(cx - s * 0.12)},{num(top + s * 0.52)} "
        f"{num(cx - rim / 2)},{num(top + s * 0.42)} {num(cx - rim / 2)},{num(top)} Z"
    )
    handle_r = s * 0.14
    return g(
        path(f"M{num(cx - rim / 2 + 0.5)},{num(top + s * 0.07)} C{num(cx - rim / 2 - handle_r * 2)},"
             f"{num(top + s * 0.03)} {num(cx - rim / 2 - handle_r * 1.6)},{num(top + s * 0.34)} "
             f"{num(cx - s * 0.14)},{num(top + s * 0.38)}", fill="none", stroke=colour,
             stroke_width=num(s * 0.075), stroke_linecap="round"),
        path(f"M{num(cx + rim / 2 - 0.5)},{num(top + s * 0.07)} C{num(cx + rim / 2 + handle_r * 2)},"
             f"{num(top + s * 0.03)} {num(cx + rim / 2 + handle_r * 1.6)},{num(top + s * 0.34)} "
             f"{num(cx + s * 0.14)},{num(top + s * 0.38)}", fill="none", stroke=colour,
             stroke_width=num(s * 0.075), stroke_linecap="round"),
        path(bowl, fill=colour, stroke=dark, stroke_width=num(s * 0.03)),
        rect(cx - s * 0.05, top + s * 0.5, s * 0.1, s * 0.18, fill=dark),
        rect(cx - s * 0.2, top + s * 0.66, s * 0.4, s * 0.08, rx=s * 0.02, fill=colour, stroke=dark,
             stroke_width=num(s * 0.025)),
        rect(cx - s * 0.27, top + s * 0.74, s * 0.54, s * 0.12, rx=s * 0.03, fill=dark),
        path(f"M{num(cx - rim * 0.3)},{num(top + s * 0.06)} C{num(cx - rim * 0.3)},{num(top + s * 0.26)} "
             f"{num(cx - rim * 0.15)},{num(top + s * 0.36)} {num(cx - rim * 0.06)},{num(top + s * 0.4)}",
             fill="none", stroke=WHITE, stroke_width=num(s * 0.05), stroke_linecap="round", opacity="0.6"),
        path(shapes.star(cx, top + s * 0.2, s * 0.09), fill=WHITE, opacity="0.85"),
    )


def cup_icon(doc, w, h):
    return trophy(w / 2, 3.5, 29, "#f4b400")


def gold_star(doc, w, h, colour=GOLD, edge="#d88a00"):
    c = w / 2
    fill = doc.linear([(0, lighter(colour, 0.35)), (1, colour)])
    return g(
        path(shapes.star(c, h / 2 + 1.2, w * 0.47, w * 0.22), fill=fill, stroke=edge, stroke_width=num(w / 20),
             stroke_linejoin="round"),
        path(shapes.star(c - w * 0.06, h / 2 - w * 0.04, w * 0.16, w * 0.07), fill=WHITE, opacity="0.55"),
    )


def star_icon(doc, w, h):
    return gold_star(doc, w, h)


def star_on(doc, w, h):
    return gold_star(doc, w, h)


def star_off(doc, w, h):
    return g(
        path(shapes.star(w / 2, h / 2 + 1.2, w * 0.47, w * 0.22), fill="#d5d9de", stroke="#9aa2ab",
             stroke_width=num(w / 20), stroke_linejoin="round"),
    )


def lock_image(doc, w, h):
    body = doc.linear([(0, "#ffd65c"), (1, "#e9a400")])
    return g(
        padlock(w / 2, h * 0.62, w - 4, body, "#8d99a6", "#7a4f00"),
    )


def play_icon(doc, w, h):
    c = w / 2
    return g(
        badge(doc, w, h, "#2fb35a"),
        path(f"M{c - 7},{h / 2 - 11} L{c + 12},{h / 2} L{c - 7},{h / 2 + 11} Z", fill=WHITE, stroke=WHITE,
             stroke_width="3", stroke_linejoin="round"),
    )


def switch(on):
    def draw(doc, w, h):
        track = GREEN if on else "#c5cad0"
        r = (h - 2) / 2
        knob_x = w - 1 - r if on else 1 + r
        fill = doc.linear([(0, darker(track, 0.12)), (1, lighter(track, 0.1))])
        parts = [
            rect(1, 1, w - 2, h - 2, rx=r, fill=fill, stroke=darker(track, 0.2), stroke_width="1"),
        ]
        if on:
            parts.append(rect(10, h / 2 - 5, 2.6, 10, rx=1.2, fill=WHITE))
        else:
            parts.append(circle(w - 14, h / 2, 4.2, fill="none", stroke="#8d949c", stroke_width="1.8"))
        parts += [
            circle(knob_x, h / 2 + 0.8, r - 1.6, fill="#000000", opacity="0.18"),
            circle(knob_x, h / 2, r - 1.8, fill=WHITE, stroke="#d9dde2", stroke_width="0.8"),
        ]
        return g(*parts)

    return draw


def button_face(doc, w, h):
    """A raised orange button: a lit top face over a darker lip, so labels sit a little above centre."""
    top = doc.linear([(0, "#ffb547"), (1, "#f7871a")])
    return g(
        rect(1, 3, w - 2, h - 4, rx=7, fill="#b95c06"),
        rect(1, 1, w - 2, h - 5, rx=7, fill=top, stroke="#d46f0a", stroke_width="0.8"),
        rect(5, 2.6, w - 10, 4.5, rx=2.2, fill=WHITE, opacity="0.28"),
    )


def banner(doc, w, h):
    """A ribbon: a red band across the top with folded tails below its ends."""
    band_top, band_bottom = 1.5, 25
    tail_top, tail_bottom = 9, 33
    tail = "#b3311f"
    band = doc.linear([(0, "#ff7a5c"), (1, "#e2432c")])
    left_tail = [(1, tail_top), (20, tail_top), (20, tail_bottom), (1, tail_bottom), (7, (tail_top + tail_bottom) / 2)]
    right_tail = [(w - x, y) for x, y in left_tail]
    fold_l = [(12, band_bottom), (20, band_bottom), (20, tail_bottom)]
    fold_r = [(w - x, y) for x, y in fold_l]
    return g(
        polygon(left_tail, fill=tail, stroke=darker(tail, 0.2), stroke_width="0.8", stroke_linejoin="round"),
        polygon(right_tail, fill=tail, stroke=darker(tail, 0.2), stroke_width="0.8", stroke_linejoin="round"),
        polygon(fold_l, fill="#7e1f12"),
        polygon(fold_r, fill="#7e1f12"),
        rect(12, band_top, w - 24, band_bottom - band_top, rx=2, fill=band, stroke="#b3311f", stroke_width="0.8"),
        rect(14, band_top + 2.2, w - 28, 1.4, fill=WHITE, opacity="0.35"),
        rect(14, band_bottom - 3.2, w - 28, 1.2, fill="#8c2415", opacity="0.35"),
    )


def alert_box(doc, w, h):
    tri = [(31, 14), (48, 46), (14, 46)]
    return g(
        rect(1.5, 1.5, w - 3, h - 3, rx=8, fill=WHITE, stroke="#e3a21a", stroke_width="2.2"),
        rect(1.5, 1.5, w - 3, 9, rx=4, fill="#e3a21a"),
        polygon(tri, fill="#ffcc33", stroke="#c47f00", stroke_width="2.2", stroke_linejoin="round"),
        rect(29.6, 22, 2.8, 14, rx=1.2, fill=INK),
        circle(31, 40.5, 1.8, fill=INK),
        rect(58, 22, 54, 4, rx=2, fill="#b9c0c8"),
        rect(58, 31, 46, 4, rx=2, fill="#b9c0c8"),
        rect(58, 40, 50, 4, rx=2, fill="#b9c0c8"),
        rect(78, 50, 34, 9, rx=3, fill=ORANGE),
    )


def score_area(doc, w, h):
    return g(
        rect(1.5, 1.5, w - 3, h - 3, rx=7, fill=MENU, stroke="#d9b84f", stroke_width="2"),
        rect(5, 4, w - 10, 5, rx=2.5, fill=WHITE, opacity="0.4"),
    )


def stagelight(doc, w, h):
    beam = doc.linear([(0, "#fff3b0"), (1, "#fff3b0")], 0, 0, 0, 1)
    glow = doc.radial([(0, "#fff6c4"), (0.6, "#ffe680"), (1, "#ffe680")])
    left = [(14, 10), (20, 6), (96, 44), (62, 49)]
    right = [(w - x, y) for x, y in left]
    return g(
        ellipse(w / 2, 44, 44, 6, fill=glow, opacity="0.85"),
        polygon(left, fill=beam, opacity="0.55"),
        polygon(right, fill=beam, opacity="0.55"),
        g(rect(-6, -5, 16, 10, rx=2.5, fill="#3d4651"), rect(8, -4, 3, 8, fill="#ffe680"),
          transform=f"translate(12 9) rotate(28)"),
        g(rect(-6, -5, 16, 10, rx=2.5, fill="#3d4651"), rect(8, -4, 3, 8, fill="#ffe680"),
          transform=f"translate({w - 12} 9) rotate(152)"),
        rect(40, 46, 70, 3, rx=1.5, fill="#8a5a2b"),
    )


def velmora_logo(doc, w, h):
    """The studio's mark: a V of two leaves over its name, on a night-to-teal tile."""
    tile = doc.linear([(0, "#3a2a8c"), (1, "#17a89a")], 0, 0, 1, 1)
    c = w / 2
    leaf_l = f"M{c},{46} C{c - 6},{38} {c - 17},{22} {c - 18},{10} C{c - 10},{14} {c - 3},{26} {c},{46} Z"
    leaf_r = f"M{c},{46} C{c + 6},{38} {c + 17},{22} {c + 18},{10} C{c + 10},{14} {c + 3},{26} {c},{46} Z"
    return g(
        rect(1, 1, w - 2, h - 2, rx=14, fill=tile),
        path(leaf_l, fill="#ffffff"),
        path(leaf_r, fill="#ffd166"),
        path(shapes.star(c, 16, 4.2, 1.8), fill="#ffd166"),
        text(c, 54.5, "VELMORA", 8.6, fill=WHITE, letter_spacing="0.6"),
    )


def game_spark(doc, w, h):
    """The game-backend badge: 'powered by' over the service's name, with its spark mark."""
    plate = doc.linear([(0, "#2c3744"), (1, "#1a222b")])
    bolt = [(25, 6), (14, 21), (20.5, 21), (16.5, 32), (28.5, 15.5), (21.5, 15.5), (25, 6)]
    return g(
        rect(1, 1, w - 2, h - 2, rx=9, fill=plate, stroke="#ff8a3d", stroke_width="1.4"),
        circle(21, 19, 14, fill="#ff8a3d"),
        polygon(bolt, fill="#fff4d6", stroke="#fff4d6", stroke_width="0.8", stroke_linejoin="round"),
        text(42, 11.5, "powered by", 7.5, fill="#b9c4cf", bold=False, anchor="start"),
        text(41.5, 25, "Sparkwell", 15.5, fill=WHITE, anchor="start"),
    )


def plinkora_logo(doc, w, h):
    word = "plinkora"
    size = 30
    colours = PLAIN_RAMP
    # lay the letters by DejaVu Sans Bold advance widths so each can take its own colour
    adv = {"p": 0.716, "l": 0.343, "i": 0.343, "n": 0.712, "k": 0.665, "o": 0.687, "r": 0.493, "a": 0.675}
    widths = [adv[ch] * size for ch in word]
    x = (w - sum(widths)) / 2
    outline, fills = [], []
    for ch, cw, colour in zip(word, widths, colours):
        cx = x + cw / 2
        outline.append(text(cx, 19, ch, size, fill=INK, stroke=INK, stroke_width=6.5))
        fills.append(text(cx, 19, ch, size, fill=colour, stroke=WHITE, stroke_width=2.6))
        x += cw
    tiles = []
    for i, colour in enumerate(colours):
        tx = w / 2 - 4 * 12.5 + i * 12.5 + 1
        tiles.append(rect(tx, 41, 10.5, 10.5, rx=2.5, fill=colour, stroke=darker(colour, 0.3), stroke_width="0.8"))
    return g(*outline, *fills, *tiles)


def profile_arrow(direction):
    """The profile page's arrow: a plump orange triangle pointing left or right."""

    def draw(doc, w, h):
        fill = doc.linear([(0, "#ffb547"), (1, "#f07d10")])
        if direction == "left":
            tri = [(w - 3, 3), (w - 3, h - 3), (3, h / 2)]
        else:
            tri = [(3, 3), (3, h - 3), (w - 3, h / 2)]
        return g(
            polygon(tri, fill=fill, stroke="#c2610a", stroke_width="2.4", stroke_linejoin="round"),
        )

    return draw


TILE_SHEET_ART = {
    "alert": alert_box,
    "background_score_area": score_area,
    "banner": banner,
    "button": button_face,
    "velmoraLogo512": velmora_logo,
    "stagelight": stagelight,
    "cup": cup_icon,
    "down": arrow_icon("down", "#3b82c4"),
    "facebook": facebook_icon(True),
    "facebook_off": facebook_icon(False),
    "gameSpark": game_spark,
    "help": help_icon,
    "info": info_icon,
    "left": arrow_icon("left", TEAL),
    "lock": lock_icon,
    "logo": plinkora_logo,
    "mail": mail_icon,
    "off": switch(False),
    "on": switch(True),
    "PlayIcon": play_icon,
    "plus": plus_icon,
    "reset": reset_icon,
    "right": arrow_icon("right", TEAL),
    "setting": setting_icon,
    "shop": shop_icon,
    "star": star_icon,
}
