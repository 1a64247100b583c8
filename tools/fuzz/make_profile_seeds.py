#!/usr/bin/env python3
"""Writes seed files for fuzz_profile_read into the folder given: turn profile definition files
holding the shapes of the built-in groove templates (square, stepped, V, radius, tangent radius,
contour and dovetail grooves) as chains of LINE and ARC segments in the profile plane (x along the
axis, y the radius), one file per family and one with all of them."""
import os
import sys

# name: segments; a line is (x0, y0, x1, y1, trim, fixed), an arc (x0, y0, x1, y1, r, convexity).
SHAPES = {
    "SquareGroove": [("L", 0, 10, 0, 8, "TRIM_POINT_LOCATION_START", 1), ("L", 0, 8, 3, 8, "NONE", 0),
                     ("L", 3, 8, 3, 10, "TRIM_POINT_LOCATION_END", 1)],
    "SteppedGroove": [("L", 0, 10, 0, 8, "NONE", 1), ("L", 0, 8, 2, 8, "NONE", 0), ("L", 2, 8, 2, 7, "NONE", 1),
                      ("L", 2, 7, 4, 7, "NONE", 0), ("L", 4, 7, 4, 10, "TRIM_POINT_LOCATION_END", 1)],
    "VGroove": [("L", 0, 10, 1.5, 7.4, "TRIM_POINT_LOCATION_START", 1), ("L", 1.5, 7.4, 3, 10, "NONE", 1)],
    "RadiusGroove": [("A", 0, 10, 4, 10, 2, "CONCAVE")],
    "TangentRadiusGroove": [("L", 0, 10, 0, 8, "NONE", 0), ("A", 0, 8, 4, 8, 2, "CONCAVE"),
                            ("L", 4, 8, 4, 10, "NONE", 0)],
    "ContourGroove": [("A", 0, 10, 0.5, 9.5, 0.5, "CONVEX"), ("L", 0.5, 9.5, 0.5, 8, "NONE", 0),
                      ("A", 0.5, 8, 2.5, 8, 1, "CONCAVE"), ("L", 2.5, 8, 2.5, 9.5, "NONE", 0),
                      ("A", 2.5, 9.5, 3, 10, 0.5, "CONVEX")],
    "DovetailGroove": [("L", 0, 10, -0.8, 8, "TRIM_POINT_LOCATION_START", 1), ("L", -0.8, 8, 3.8, 8, "NONE", 0),
                       ("L", 3.8, 8, 3, 10, "TRIM_POINT_LOCATION_END", 1)],
}


def number(v):
    return repr(float(v)).rstrip("0").rstrip(".") if float(v) != int(v) else str(int(v))


def block(name, segments, aliases=0):
    out = ["START_PRF_DEF"]
    if aliases:
        names = [name] + [f"{name}{k}" for k in range(2, aliases + 2)]
        out.append(f"  NAMES {len(names)} " + " ".join(names))
    else:
        out.append(f"  NAME {name}")
    for s in segments:
        if s[0] == "L":
            out.append("  LINE " + " ".join(number(v) for v in s[1:5]) + f" {s[5]} {s[6]}")
        else:
            out.append("  ARC " + " ".join(number(v) for v in s[1:6]) + f" {s[6]}")
    out.append("END_PRF_DEF")
    return "\n".join(out) + "\n"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for k, (name, segments) in enumerate(SHAPES.items()):
        with open(os.path.join(folder, name + ".prf"), "w") as f:
            f.write("START_PRF_DEFS\n" + block(name, segments, k % 3))
    with open(os.path.join(folder, "all.prf"), "w") as f:
        f.write("turn profile definitions\nSTART_PRF_DEFS\n")
        for name, segments in SHAPES.items():
            f.write(block(name, segments, 1))


if __name__ == "__main__":
    main()
