"""Path builders for the shapes several drawings share (hearts, stars, gears, arrows, ...)."""

import math

from svg import num


def pts(points):
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)


def heart(cx, cy, w, h=None):
    """A heart whose bounding box is w wide and h high, centred on (cx, cy)."""
    h = h if h is not None else w * 0.9
    x0, y0 = cx - w / 2, cy - h / 2
    X = lambda u: num(x0 + u * w)
    Y = lambda v: num(y0 + v * h)
    return (
        f"M{X(0.5)},{Y(1)} "
        f"C{X(0.38)},{Y(0.88)} {X(0)},{Y(0.62)} {X(0)},{Y(0.3)} "
        f"C{X(0)},{Y(0.1)} {X(0.14)},{Y(0)} {X(0.28)},{Y(0)} "
        f"C{X(0.39)},{Y(0)} {X(0.47)},{Y(0.07)} {X(0.5)},{Y(0.16)} "
        f"C{X(0.53)},{Y(0.07)} {X(0.61)},{Y(0)} {X(0.72)},{Y(0)} "
        f"C{X(0.86)},{Y(0)} {X(1)},{Y(0.1)} {X(1)},{Y(0.3)} "
        f"C{X(1)},{Y(0.62)} {X(0.62)},{Y(0.88)} {X(0.5)},{Y(1)} Z"
    )


def star(cx, cy, outer, inner=None, points=5, rotation=-90):
    inner = inner if inner is not None else outer * 0.45
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180 / points)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(f"{num(x)},{num(y)}" for x, y in out) + " Z"


def gear(cx, cy, outer, inner, teeth=8, hole=None):
    """A gear outline with square-ish teeth, and a round hole punched out (even-odd fill)."""
    out = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step - math.pi / 2
        for da, r in ((-0.30, inner), (-0.18, outer), (0.18, outer), (0.30, inner)):
            out.append((cx + r * math.cos(a + da * step * 1.6), cy + r * math.sin(a + da * step * 1.6)))
    d = "M" + " L".join(f"{num(x)},{num(y)}" for x, y in out) + " Z"
    if hole:
        d += (
            f" M{num(cx + hole)},{num(cy)} A{num(hole)},{num(hole)} 0 1,0 {num(cx - hole)},{num(cy)}"
            f" A{num(hole)},{num(hole)} 0 1,0 {num(cx + hole)},{num(cy)} Z"
        )
    return d


def arrow(cx, cy, size, direction):
    """A fat arrow (shaft and head) pointing 'left', 'right', 'up' or 'down', size across."""
    s = size / 2
    base = [(-s, -0.28 * s), (0.05 * s, -0.28 * s), (0.05 * s, -0.8 * s), (s, 0), (0.05 * s, 0.8 * s),
            (0.05 * s, 0.28 * s), (-s, 0.28 * s)]
    rot = {"right": 0, "down": 90, "left": 180, "up": 270}[direction]
    a = math.radians(rot)
    ca, sa = math.cos(a), math.sin(a)
    out = [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in base]
    return "M" + " L".join(f"{num(x)},{num(y)}" for x, y in out) + " Z"


def chevron(cx, cy, w, h, direction, thickness):
    """A chevron '<' or '>' of the given box, as a filled outline."""
    t = thickness
    if direction == "left":
        p = [(cx + w / 2, cy - h / 2), (cx + w / 2 - t, cy - h / 2), (cx - w / 2, cy), (cx + w / 2 - t, cy + h / 2),
             (cx + w / 2, cy + h / 2), (cx - w / 2 + t, cy)]
    else:
        p = [(cx - w / 2, cy - h / 2), (cx - w / 2 + t, cy - h / 2), (cx + w / 2, cy), (cx - w / 2 + t, cy + h / 2),
             (cx - w / 2, cy + h / 2), (cx + w / 2 - t, cy)]
    return "M" + " L".join(f"{num(x)},{num(y)}" for x, y in p) + " Z"


def arc_point(cx, cy, r, degrees):
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def ring_arc(cx, cy, r, start, end):
    """An open arc path from angle start to end (degrees, clockwise on screen)."""
    x1, y1 = arc_point(cx, cy, r, start)
    x2, y2 = arc_point(cx, cy, r, end)
    large = 1 if (end - start) % 360 > 180 else 0
    return f"M{num(x1)},{num(y1)} A{num(r)},{num(r)} 0 {large},1 {num(x2)},{num(y2)}"


def blob(cx, cy, rx, ry, bumps, amp, phase=0.0, n=72):
    """A wobbly closed outline around an ellipse: bumps waves of relative amplitude amp."""
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        k = 1 + amp * math.sin(bumps * a + phase)
        out.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    return "M" + " L".join(f"{num(x)},{num(y)}" for x, y in out) + " Z"


def egg(cx, cy, w, h):
    """An egg, narrower at the top, w wide and h high, centred on (cx, cy)."""
    top, bottom = cy - h / 2, cy + h / 2
    mid = cy + h * 0.12
    l, r = cx - w / 2, cx + w / 2
    return (
        f"M{num(cx)},{num(top)} "
        f"C{num(cx + w * 0.36)},{num(top)} {num(r)},{num(mid - h * 0.32)} {num(r)},{num(mid)} "
        f"C{num(r)},{num(bottom - h * 0.05)} {num(cx + w * 0.3)},{num(bottom)} {num(cx)},{num(bottom)} "
        f"C{num(cx - w * 0.3)},{num(bottom)} {num(l)},{num(bottom - h * 0.05)} {num(l)},{num(mid)} "
        f"C{num(l)},{num(mid - h * 0.32)} {num(cx - w * 0.36)},{num(top)} {num(cx)},{num(top)} Z"
    )


def zigzag(x0, x1, y, amp, teeth):
    step = (x1 - x0) / teeth
    p = [(x0 + i * step, y + (amp if i % 2 else -amp)) for i in range(teeth + 1)]
    return "M" + " L".join(f"{num(x)},{num(y)}" for x, y in p)


def wave(x0, x1, y, amp, waves, n=48):
    p = [(x0 + (x1 - x0) * i / n, y + amp * math.sin(2 * math.pi * waves * i / n)) for i in range(n + 1)]
    return "M" + " L".join(f"{num(x)},{num(y)}" for x, y in p)
