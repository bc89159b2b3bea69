"""Tiny SVG writer: every drawing of the art tool is built from these helpers as plain text.

Numbers are written with at most three decimals so the same drawing always gives the same bytes.
"""

import colorsys

FONT = "DejaVu Sans"


def num(v):
    if isinstance(v, int):
        return str(v)
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def _attrs(kw):
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        if isinstance(value, float):
            value = num(value)
        out.append(f' {name}="{value}"')
    return "".join(out)


def el(tag, *children, **kw):
    body = "".join(children)
    if body:
        return f"<{tag}{_attrs(kw)}>{body}</{tag}>"
    return f"<{tag}{_attrs(kw)}/>"


def g(*children, **kw):
    return el("g", *children, **kw)


def rect(x, y, w, h, rx=0, **kw):
    return el("rect", x=num(x), y=num(y), width=num(w), height=num(h), rx=num(rx) if rx else None, **kw)


def circle(cx, cy, r, **kw):
    return el("circle", cx=num(cx), cy=num(cy), r=num(r), **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=num(cx), cy=num(cy), rx=num(rx), ry=num(ry), **kw)


def line(x1, y1, x2, y2, **kw):
    return el("line", x1=num(x1), y1=num(y1), x2=num(x2), y2=num(y2), **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def polygon(points, **kw):
    return el("polygon", points=" ".join(f"{num(x)},{num(y)}" for x, y in points), **kw)


def polyline(points, **kw):
    return el("polyline", points=" ".join(f"{num(x)},{num(y)}" for x, y in points), **kw)


def escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def text(x, y, s, size, fill="#ffffff", bold=True, anchor="middle", stroke=None, stroke_width=None, **kw):
    """Text whose capitals and digits are centred on y (DejaVu's cap height is 0.73 em)."""
    return el(
        "text",
        escape(s),
        x=num(x),
        y=num(y + 0.365 * size),
        font_family=FONT,
        font_weight="bold" if bold else "normal",
        font_size=num(size),
        text_anchor=anchor,
        fill=fill,
        stroke=stroke,
        stroke_width=num(stroke_width) if stroke_width else None,
        stroke_linejoin="round" if stroke else None,
        paint_order="stroke" if stroke else None,
        **kw,
    )


def translate(x, y, scale=None):
    t = f"translate({num(x)} {num(y)})"
    if scale is not None and scale != 1:
        t += f" scale({num(scale)})"
    return t


class Doc:
    """One SVG document: collects shared definitions (gradients, clip paths) under unique ids."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.defs = []
        self.count = 0

    def new_id(self, stem):
        self.count += 1
        return f"{stem}{self.count}"

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        gid = self.new_id("lg")
        body = "".join(el("stop", offset=num(o), stop_color=c) for o, c in stops)
        self.defs.append(el("linearGradient", body, id=gid, x1=num(x1), y1=num(y1), x2=num(x2), y2=num(y2)))
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        gid = self.new_id("rg")
        body = "".join(el("stop", offset=num(o), stop_color=c) for o, c in stops)
        self.defs.append(
            el("radialGradient", body, id=gid, cx=num(cx), cy=num(cy), r=num(r),
               fx=num(fx) if fx is not None else None, fy=num(fy) if fy is not None else None)
        )
        return f"url(#{gid})"

    def clip(self, shape):
        cid = self.new_id("clip")
        self.defs.append(el("clipPath", shape, id=cid))
        return f"url(#{cid})"

    def render(self, body):
        return (
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
            f'viewBox="0 0 {self.width} {self.height}">'
            + el("defs", *self.defs)
            + body
            + "</svg>\n"
        )


# Colours ----------------------------------------------------------------------------------------


def rgb(hexcolour):
    h = hexcolour.lstrip("#")
    return tuple(int(h[i : i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v))) for v in (r, g, b))


def mix(a, b, t):
    ra, rb = rgb(a), rgb(b)
    return hexc(*(x + (y - x) * t for x, y in zip(ra, rb)))


def darker(c, t=0.3):
    return mix(c, "#000000", t)


def lighter(c, t=0.3):
    return mix(c, "#ffffff", t)


def hsl(h, s, l):
    r, g_, b = colorsys.hls_to_rgb((h % 360) / 360.0, l, s)
    return hexc(r * 255, g_ * 255, b * 255)


def luminance(c):
    r, g_, b = (v / 255.0 for v in rgb(c))
    return 0.299 * r + 0.587 * g_ + 0.114 * b
