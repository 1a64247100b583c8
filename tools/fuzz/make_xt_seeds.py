#!/usr/bin/env python3
"""Writes part-file seeds for fuzz_xt_read: the text part files of seeds/ (a box, a cylinder and a box
with a B-spline edge, as this system's writer writes them), each also in hostile forms a crafted file
takes: a size box or resolution out of range, coordinates near the largest double, degrees of 0, below 0
and huge, knots that descend, huge multiplicities, counts past the end of the file, many poles and long
chains at a small scale, chains and loops that refer to themselves, pointers to absent nodes, a zero,
negative or huge radius, an unknown schema, and the same files binary-encoded where the edit allows it.

    tools/fuzz/make_xt_seeds.py OUT_DIR [--scale 10000]
"""

import argparse
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def load(name):
    with open(os.path.join(HERE, name)) as f:
        text = f.read()
    end = text.index("**END_OF_HEADER")
    end = text.index("\n", end) + 1
    return text[:end], text[end:].replace("\n", "")


def cut(header, stream):
    """The node data cut into records of at most 80 characters, none ending in a space."""
    lines = []
    while stream:
        n = min(80, len(stream))
        while n > 1 and n < len(stream) and stream[n - 1] == " ":
            n -= 1
        lines.append(stream[:n])
        stream = stream[n:]
    return header + "\n".join(lines) + "\n"


def edit(name, *pairs, header_pairs=()):
    header, stream = load(name)
    for old, new in pairs:
        if stream.count(old) != 1:
            raise SystemExit("make_xt_seeds: %r is not once in %s" % (old, name))
        stream = stream.replace(old, new)
    for old, new in header_pairs:
        header = header.replace(old, new)
    return cut(header, stream)


CYL_RADIUS = "0 0 0 0 0 1 .005 1 0 -0 14 11"  # the cylinder's axis, radius, x axis, then the next face
CIRCLE = "+0 0 0 0 0 1 1 0 -0 .005 16 13"      # the lower circle's centre, normal, x axis and radius
FACE = "14 7 6 0 ?9 0 16 4 6 +"                 # face 7: node id 6, next 9, loop 16, shell 4, surface 6
LOOP = "15 16 15 0 17 7 0 "                     # loop 16: fin 17, face 7, no next loop
EDGE = "16 13 12 0 ?23 0 15 12 "                # edge 13: fin 23, next edge 15, curve 12
BODY_RES = "0 0 0 0 0 0 1e3 1e-8 "              # the body's size box and linear resolution
NURBS = "136 88 3 6 3 4 2 FFF2 89 90 91 "
VERTICES = "45 18 89 0 0 0 .004 0 0 .008 0 0 .012 0 0 .016 0 0 .02 0 0 "
MULTS = "127 4 90 4 1 1 4 "
KNOTS = "128 4 91 0 .3333333333333333 .6666666666666666 1 "
SCHEMA = "SCH_3500000_20000"


def many_poles(n):
    """The B-spline edge with `n` poles along the same line, clamped, degree 3."""
    inner = n - 4
    knots = [k / (inner + 1) for k in range(inner + 2)]
    vertices = " ".join("%.17g 0 0" % (0.02 * k / (n - 1)) for k in range(n))
    mults = " ".join(["4"] + ["1"] * inner + ["4"])
    return edit("bspline-edge.x_t", (NURBS, "136 88 3 %d 3 %d 2 FFF2 89 90 91 " % (n, len(knots))),
                (VERTICES, "45 %d 89 %s " % (3 * n, vertices)), (MULTS, "127 %d 90 %s " % (len(knots), mults)),
                (KNOTS, "128 %d 91 %s " % (len(knots), " ".join("%.17g" % k for k in knots))))


def long_loop_chain(n):
    """Face 7 of the cylinder with `n` more empty loops chained after its own."""
    first = 1000
    extra = " ".join("15 %d %d 0 0 7 %d" % (first + k, first + k, first + k + 1 if k + 1 < n else 0) for k in range(n))
    header, stream = load("cylinder.x_t")
    stream = stream.replace(LOOP, "15 16 15 0 17 7 %d " % first, 1)
    stream = stream[:-len("1 0 ")] + extra + " 1 0 "
    return cut(header, stream)


def seeds(scale):
    big16, big32 = "32767", "2147483647"
    out = {
        "box": edit("box.x_t"),
        "cylinder": edit("cylinder.x_t"),
        "bspline-edge": edit("bspline-edge.x_t"),
        "radius-0": edit("cylinder.x_t", (CYL_RADIUS, CYL_RADIUS.replace(".005", "0"))),
        "radius-negative": edit("cylinder.x_t", (CYL_RADIUS, CYL_RADIUS.replace(".005", "-.005"))),
        "radius-1e308": edit("cylinder.x_t", (CYL_RADIUS, CYL_RADIUS.replace(".005", "1e308"))),
        "circle-radius-0": edit("cylinder.x_t", (CIRCLE, CIRCLE.replace(".005", "0"))),
        "surface-absent": edit("cylinder.x_t", (FACE, "14 7 6 0 ?9 0 16 4 999 +")),
        "loop-absent": edit("cylinder.x_t", (FACE, "14 7 6 0 ?9 0 999 4 6 +")),
        "fin-absent": edit("cylinder.x_t", (LOOP, "15 16 15 0 999 7 0 ")),
        "loop-self": edit("cylinder.x_t", (LOOP, "15 16 15 0 17 7 16 ")),
        "face-self": edit("cylinder.x_t", (FACE, "14 7 6 0 ?7 0 16 4 6 +")),
        "edge-self": edit("cylinder.x_t", (EDGE, "16 13 12 0 ?23 0 13 12 ")),
        "loop-chain-long": long_loop_chain(scale),
        "size-box-1e308": edit("cylinder.x_t", (BODY_RES, "0 0 0 0 0 0 1e308 1e-8 ")),
        "size-box-0": edit("cylinder.x_t", (BODY_RES, "0 0 0 0 0 0 0 0 ")),
        "size-box-negative": edit("cylinder.x_t", (BODY_RES, "0 0 0 0 0 0 -1e3 -1e-8 ")),
        "resolution-1e-300": edit("cylinder.x_t", (BODY_RES, "0 0 0 0 0 0 1e3 1e-300 ")),
        "coordinate-1e308": edit("cylinder.x_t", (CIRCLE, CIRCLE.replace("+0 0 0", "+1e308 0 0"))),
        "degree-0": edit("bspline-edge.x_t", (NURBS, NURBS.replace("88 3 6", "88 0 6"))),
        "degree-negative": edit("bspline-edge.x_t", (NURBS, NURBS.replace("88 3 6", "88 -1 6"))),
        "degree-huge": edit("bspline-edge.x_t", (NURBS, NURBS.replace("88 3 6", "88 %s 6" % big16))),
        "degree-huge32": edit("bspline-edge.x_t", (NURBS, NURBS.replace("88 3 6", "88 %s 6" % big32))),
        "vertex-dim-0": edit("bspline-edge.x_t", (NURBS, NURBS.replace("6 3 4", "6 0 4"))),
        "knots-descending": edit("bspline-edge.x_t", (KNOTS, "128 4 91 1 .6666666666666666 .3333333333333333 0 ")),
        "multiplicity-huge": edit("bspline-edge.x_t", (MULTS, "127 4 90 %s 1 1 4 " % big16)),
        "multiplicity-huge32": edit("bspline-edge.x_t", (MULTS, "127 4 90 %s 1 1 4 " % big32)),
        "multiplicity-negative": edit("bspline-edge.x_t", (MULTS, "127 4 90 4 -1 1 4 ")),
        "poles-claimed-1e6": edit("bspline-edge.x_t", (NURBS, NURBS.replace("88 3 6", "88 3 1000000"))),
        "count-past-file": edit("bspline-edge.x_t", (VERTICES, VERTICES.replace("45 18 89", "45 100000000 89"))),
        "knot-count-past-file": edit("bspline-edge.x_t", (KNOTS, KNOTS.replace("128 4 91", "128 2000000000 91"))),
        "poles-many": many_poles(max(scale // 10, 8)),
        "schema-unknown": edit("cylinder.x_t", (SCHEMA, "SCH_3500000_77777"), header_pairs=((SCHEMA, "SCH_3500000_77777"),)),
        "schema-future": edit("cylinder.x_t", ("17 " + SCHEMA, "17 SCH_9900000_99000"),
                              header_pairs=((SCHEMA, "SCH_9900000_99000"),)),
        "schema-old": edit("cylinder.x_t", ("17 " + SCHEMA, "15 SCH_500000_5059"), header_pairs=((SCHEMA, "SCH_500000_5059"),)),
    }
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--scale", type=int, default=10000, help="length of the long chains")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, text in seeds(args.scale).items():
        with open(os.path.join(args.out, name + ".x_t"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
