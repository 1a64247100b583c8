#!/usr/bin/env python3
"""Writes STEP seeds for fuzz_step_read and fuzz_step_parse: a valid box, a cylinder and a box with a
B-spline edge, each also in hostile forms a crafted file takes (units out of range, degrees of 0, below
0 and huge, knots that descend, huge multiplicities, very long lists at a small scale, deep assembly
nesting, an edge that refers to itself, absent references, a zero or negative radius, an unknown
schema, faces without bounds). Every file is made here; none is copied from elsewhere.

    tools/fuzz/make_step_seeds.py OUT_DIR [--scale 10000]
"""

import argparse
import os

HEADER = """ISO-10303-21;
HEADER;
FILE_DESCRIPTION(('fuzz seed'),'2;1');
FILE_NAME('seed.stp','2024-01-01T00:00:00',(''),(''),'','','');
FILE_SCHEMA(('{schema}'));
ENDSEC;
DATA;
"""
FOOTER = "ENDSEC;\nEND-ISO-10303-21;\n"
AP214 = "AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }"


class Writer:
    """Numbers entities as they are added and joins them into a file."""

    def __init__(self):
        self.lines = []

    def add(self, text):
        self.lines.append(text)
        return "#%d" % len(self.lines)

    def reserve(self):
        self.lines.append(None)
        return len(self.lines)

    def put(self, number, text):
        self.lines[number - 1] = text
        return "#%d" % number

    def text(self, schema=AP214):
        body = "".join("#%d=%s;\n" % (i + 1, t) for i, t in enumerate(self.lines))
        return HEADER.format(schema=schema) + body + FOOTER


def num(x):
    """A STEP real: a point in the mantissa always."""
    mantissa, _, exponent = repr(float(x)).upper().partition("E")
    if "." not in mantissa:
        mantissa += "."
    return mantissa + ("E" + exponent if exponent else "")


def point(w, p):
    return w.add("CARTESIAN_POINT('',(%s))" % ",".join(num(c) for c in p))


def direction(w, d):
    return w.add("DIRECTION('',(%s))" % ",".join(num(c) for c in d))


def axis(w, origin, z, x):
    return w.add("AXIS2_PLACEMENT_3D('',%s,%s,%s)" % (point(w, origin), direction(w, z), direction(w, x)))


def context(w, unit):
    """The representation context; `unit` is the length unit's entity text or a ready reference."""
    length = unit if unit.startswith("#") else w.add(unit)
    angle = w.add("(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.))")
    solid = w.add("(NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT())")
    unc = w.add("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),%s,'distance_accuracy_value','')" % length)
    return w.add("(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((%s)) "
                 "GLOBAL_UNIT_ASSIGNED_CONTEXT((%s,%s,%s)) REPRESENTATION_CONTEXT('',''))"
                 % (unc, length, angle, solid))


MM = "(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.))"


def product(w, name, rep, with_sdr=True):
    """A product with its definition and shape; returns (definition, definition shape)."""
    app = w.add("APPLICATION_CONTEXT('core data for automotive mechanical design processes')")
    w.add("APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,%s)" % app)
    pc = w.add("PRODUCT_CONTEXT('',%s,'mechanical')" % app)
    prod = w.add("PRODUCT('%s','%s','',(%s))" % (name, name, pc))
    pdf = w.add("PRODUCT_DEFINITION_FORMATION('','',%s)" % prod)
    pdc = w.add("PRODUCT_DEFINITION_CONTEXT('part definition',%s,'design')" % app)
    pd = w.add("PRODUCT_DEFINITION('design','',%s,%s)" % (pdf, pdc))
    pds = w.add("PRODUCT_DEFINITION_SHAPE('','',%s)" % pd)
    if with_sdr:
        w.add("SHAPE_DEFINITION_REPRESENTATION(%s,%s)" % (pds, rep))
    return pd, pds


class Solid:
    """Edges shared between faces; faces of planes bounded by loops of vertices."""

    def __init__(self, w, vertices, curve_of=None):
        self.w = w
        self.points = vertices
        self.vertex = [w.add("VERTEX_POINT('',%s)" % point(w, p)) for p in vertices]
        self.edges = {}
        self.curve_of = curve_of or {}

    def line(self, a, b):
        w, pa, pb = self.w, self.points[a], self.points[b]
        d = [pb[i] - pa[i] for i in range(3)]
        n = sum(c * c for c in d) ** 0.5
        vec = w.add("VECTOR('',%s,%s)" % (direction(w, [c / n for c in d]), num(n)))
        return w.add("LINE('',%s,%s)" % (point(w, pa), vec))

    def edge(self, a, b):
        key = (min(a, b), max(a, b))
        if key not in self.edges:
            make = self.curve_of.get(key, self.line)
            curve = make(*key)
            self.edges[key] = self.w.add("EDGE_CURVE('',%s,%s,%s,.T.)" % (self.vertex[key[0]], self.vertex[key[1]], curve))
        return "ORIENTED_EDGE('',*,*,%s,%s)" % (self.edges[key], ".T." if a < b else ".F.")

    def face(self, loop, normal, xdir, bound="FACE_OUTER_BOUND"):
        w = self.w
        oes = [w.add(self.edge(loop[i], loop[(i + 1) % len(loop)])) for i in range(len(loop))]
        el = w.add("EDGE_LOOP('',(%s))" % ",".join(oes))
        fb = w.add("%s('',%s,.T.)" % (bound, el))
        plane = w.add("PLANE('',%s)" % axis(w, self.points[loop[0]], normal, xdir))
        return w.add("ADVANCED_FACE('',(%s),%s,.T.)" % (fb, plane))


BOX_FACES = [  # vertex index = x + 2y + 4z; loops anticlockwise about the outward normal
    ([0, 2, 3, 1], (0, 0, -1), (1, 0, 0)), ([4, 5, 7, 6], (0, 0, 1), (1, 0, 0)),
    ([0, 1, 5, 4], (0, -1, 0), (1, 0, 0)), ([2, 6, 7, 3], (0, 1, 0), (1, 0, 0)),
    ([0, 4, 6, 2], (-1, 0, 0), (0, 1, 0)), ([1, 3, 7, 5], (1, 0, 0), (0, 1, 0)),
]


def box_corners(size):
    sx, sy, sz = size
    return [(sx * (i & 1), sy * ((i >> 1) & 1), sz * ((i >> 2) & 1)) for i in range(8)]


def finish(w, faces, unit=MM, shell_faces=None, name="box"):
    shell = w.add("CLOSED_SHELL('',(%s))" % ",".join(shell_faces or faces))
    brep = w.add("MANIFOLD_SOLID_BREP('',%s)" % shell)
    origin = axis(w, (0, 0, 0), (0, 0, 1), (1, 0, 0))
    rep = w.add("ADVANCED_BREP_SHAPE_REPRESENTATION('',(%s,%s),%s)" % (brep, origin, context(w, unit)))
    product(w, name, rep)
    return rep


def box(unit=MM, size=(20, 10, 5), curve_of=None, face_hook=None, repeat_face=0):
    w = Writer()
    s = Solid(w, box_corners(size), curve_of=lambda_w(w, curve_of))
    faces = [s.face(*f) for f in BOX_FACES]
    if face_hook:
        faces = face_hook(w, s, faces)
    shell_faces = faces + [faces[0]] * repeat_face if repeat_face else None
    finish(w, faces, unit, shell_faces)
    return w


def lambda_w(w, curve_of):
    # curve_of maps an edge to a function of (writer, start point, end point) giving a curve.
    if not curve_of:
        return None
    return {key: (lambda a, b, f=f, pts=box_corners((20, 10, 5)): f(w, pts[a], pts[b])) for key, f in curve_of.items()}


def bspline(degree, poles, mults, knots):
    def make(w, pa, pb):
        n = poles
        pts = [point(w, [pa[i] + (pb[i] - pa[i]) * k / (n - 1) for i in range(3)]) for k in range(n)]
        return w.add("B_SPLINE_CURVE_WITH_KNOTS('',%s,(%s),.UNSPECIFIED.,.F.,.F.,(%s),(%s),.UNSPECIFIED.)"
                     % (degree, ",".join(pts), ",".join(str(m) for m in mults), ",".join(num(k) for k in knots)))
    return make


def clamped(degree, poles):
    inner = poles - degree - 1
    mults = [degree + 1] + [1] * inner + [degree + 1]
    knots = [k / (inner + 1) for k in range(inner + 2)]
    return mults, knots


def bspline_box(degree=3, poles=6, mults=None, knots=None):
    m, k = clamped(max(degree, 1) if isinstance(degree, int) and 0 < degree < 30 else 3, poles)
    return box(curve_of={(0, 1): bspline(degree, poles, mults or m, knots or k)})


def cylinder(radius=5.0, height=8.0, unit=MM, seam_radius=None):
    w = Writer()
    r = radius
    sr = r if seam_radius is None else seam_radius
    v0 = w.add("VERTEX_POINT('',%s)" % point(w, (sr, 0, 0)))
    v1 = w.add("VERTEX_POINT('',%s)" % point(w, (sr, 0, height)))
    c0 = w.add("CIRCLE('',%s,%s)" % (axis(w, (0, 0, 0), (0, 0, 1), (1, 0, 0)), num(r)))
    c1 = w.add("CIRCLE('',%s,%s)" % (axis(w, (0, 0, height), (0, 0, 1), (1, 0, 0)), num(r)))
    vec = w.add("VECTOR('',%s,%s)" % (direction(w, (0, 0, 1)), num(height)))
    ln = w.add("LINE('',%s,%s)" % (point(w, (sr, 0, 0)), vec))
    e0 = w.add("EDGE_CURVE('',%s,%s,%s,.T.)" % (v0, v0, c0))
    e1 = w.add("EDGE_CURVE('',%s,%s,%s,.T.)" % (v1, v1, c1))
    es = w.add("EDGE_CURVE('',%s,%s,%s,.T.)" % (v0, v1, ln))

    def oe(e, s):
        return w.add("ORIENTED_EDGE('',*,*,%s,%s)" % (e, s))

    def face(edges, surface):
        el = w.add("EDGE_LOOP('',(%s))" % ",".join(edges))
        fb = w.add("FACE_OUTER_BOUND('',%s,.T.)" % el)
        return w.add("ADVANCED_FACE('',(%s),%s,.T.)" % (fb, surface))

    bottom = face([oe(e0, ".F.")], w.add("PLANE('',%s)" % axis(w, (0, 0, 0), (0, 0, -1), (1, 0, 0))))
    top = face([oe(e1, ".T.")], w.add("PLANE('',%s)" % axis(w, (0, 0, height), (0, 0, 1), (1, 0, 0))))
    cyl = w.add("CYLINDRICAL_SURFACE('',%s,%s)" % (axis(w, (0, 0, 0), (0, 0, 1), (1, 0, 0)), num(r)))
    side = face([oe(e0, ".T."), oe(es, ".T."), oe(e1, ".F."), oe(es, ".F.")], cyl)
    finish(w, [bottom, top, side], unit, name="cylinder")
    return w


def conversion_unit(factor):
    """A length unit of `factor` metres, as a conversion-based unit over the metre."""
    def make(w):
        metre = w.add("(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT($,.METRE.))")
        dims = w.add("DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.)")
        measure = w.add("LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(%s),%s)" % (num(factor), metre))
        return w.add("(CONVERSION_BASED_UNIT('UNIT',%s) LENGTH_UNIT() NAMED_UNIT(%s))" % (measure, dims))
    return make


def box_in_unit(factor):
    w = Writer()
    unit = conversion_unit(factor)(w)
    s = Solid(w, box_corners((20, 10, 5)))
    faces = [s.face(*f) for f in BOX_FACES]
    finish(w, faces, unit)
    return w


def unbounded_faces():
    def hook(w, s, faces):
        plane = w.add("PLANE('',%s)" % axis(w, (0, 0, 0), (0, 0, -1), (1, 0, 0)))
        faces[0] = w.add("ADVANCED_FACE('',(),%s,.T.)" % plane)
        return faces
    return box(face_hook=hook)


def self_edge():
    """An oriented edge whose edge element is itself."""
    def hook(w, s, faces):
        n = w.reserve()
        me = w.put(n, "ORIENTED_EDGE('',*,*,#%d,.T.)" % n)
        el = w.add("EDGE_LOOP('',(%s))" % me)
        fb = w.add("FACE_OUTER_BOUND('',%s,.T.)" % el)
        plane = w.add("PLANE('',%s)" % axis(w, (0, 0, 0), (0, 0, -1), (1, 0, 0)))
        faces[0] = w.add("ADVANCED_FACE('',(%s),%s,.T.)" % (fb, plane))
        return faces
    return box(face_hook=hook)


def cyclic_edges():
    """Two oriented edges that name each other as their edge element."""
    def hook(w, s, faces):
        a, b = w.reserve(), w.reserve()
        w.put(a, "ORIENTED_EDGE('',*,*,#%d,.T.)" % b)
        w.put(b, "ORIENTED_EDGE('',*,*,#%d,.F.)" % a)
        el = w.add("EDGE_LOOP('',(#%d,#%d))" % (a, b))
        fb = w.add("FACE_OUTER_BOUND('',%s,.T.)" % el)
        plane = w.add("PLANE('',%s)" % axis(w, (0, 0, 0), (0, 0, -1), (1, 0, 0)))
        faces[0] = w.add("ADVANCED_FACE('',(%s),%s,.T.)" % (fb, plane))
        return faces
    return box(face_hook=hook)


def bspline_surface_face(u_degree):
    """The bottom face on a B-spline surface patch of the given degree."""
    def hook(w, s, faces):
        rows = []
        for i in range(4):
            rows.append("(%s)" % ",".join(point(w, (20 * i / 3, 10 * j / 3, 0)) for j in range(4)))
        surf = w.add("B_SPLINE_SURFACE_WITH_KNOTS('',%s,3,(%s),.UNSPECIFIED.,.F.,.F.,.F.,(4,4),(4,4),(0.,1.),(0.,1.),"
                     ".UNSPECIFIED.)" % (u_degree, ",".join(rows)))
        loop = BOX_FACES[0][0]
        oes = [w.add(s.edge(loop[i], loop[(i + 1) % 4])) for i in range(4)]
        el = w.add("EDGE_LOOP('',(%s))" % ",".join(oes))
        fb = w.add("FACE_OUTER_BOUND('',%s,.T.)" % el)
        faces[0] = w.add("ADVANCED_FACE('',(%s),%s,.F.)" % (fb, surf))
        return faces
    return box(face_hook=hook)


def assembly(depth):
    """`depth` assemblies, each holding the next, the last holding a box."""
    w = Writer()
    s = Solid(w, box_corners((20, 10, 5)))
    faces = [s.face(*f) for f in BOX_FACES]
    shell = w.add("CLOSED_SHELL('',(%s))" % ",".join(faces))
    brep = w.add("MANIFOLD_SOLID_BREP('',%s)" % shell)
    ctx = context(w, MM)
    reps, pds = [], []
    for level in range(depth + 1):
        origin = axis(w, (0, 0, 0), (0, 0, 1), (1, 0, 0))
        if level == depth:
            rep = w.add("ADVANCED_BREP_SHAPE_REPRESENTATION('',(%s,%s),%s)" % (brep, origin, ctx))
        else:
            rep = w.add("SHAPE_REPRESENTATION('',(%s),%s)" % (origin, ctx))
        pd, _ = product(w, "level%d" % level, rep)
        reps.append((rep, origin))
        pds.append(pd)
    for level in range(depth):
        parent, child = pds[level], pds[level + 1]
        nauo = w.add("NEXT_ASSEMBLY_USAGE_OCCURRENCE('%d','','',%s,%s,$)" % (level, parent, child))
        npds = w.add("PRODUCT_DEFINITION_SHAPE('','',%s)" % nauo)
        shift = axis(w, (1, 0, 0), (0, 0, 1), (1, 0, 0))
        idt = w.add("ITEM_DEFINED_TRANSFORMATION('','',%s,%s)" % (reps[level + 1][1], shift))
        rel = w.add("(REPRESENTATION_RELATIONSHIP('','',%s,%s) REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(%s) "
                    "SHAPE_REPRESENTATION_RELATIONSHIP())" % (reps[level + 1][0], reps[level][0], idt))
        w.add("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(%s,%s)" % (rel, npds))
    return w


def long_point(n):
    def hook(w, s, faces):
        w.add("CARTESIAN_POINT('',(%s))" % ",".join(["1."] * n))
        return faces
    return box(face_hook=hook)


def nested_parentheses(n):
    def hook(w, s, faces):
        w.add("CARTESIAN_POINT('',%s0.%s)" % ("(" * n, ")" * n))
        return faces
    return box(face_hook=hook)


def absent_reference():
    def hook(w, s, faces):
        faces[0] = w.add("ADVANCED_FACE('',(#999999),#999998,.T.)")
        return faces
    return box(face_hook=hook)


def redefined(text, lines):
    """The text with `lines` put at the head of its data section: definitions of ids it defines already,
    the same to OCCT's reader as its 32-bit integers, or a scope that would let them repeat."""
    at = text.index("DATA;\n") + len("DATA;\n")
    return text[:at] + "".join(line + "\n" for line in lines) + text[at:]


def seeds(scale):
    big = 2 ** 31 - 1
    out = {
        "box": box(),
        "cylinder": cylinder(),
        "bspline-edge": bspline_box(),
        "unit-1e308": box_in_unit(1e308),
        "unit-0": box_in_unit(0.0),
        "unit-1e-30": box_in_unit(1e-30),
        "unit-negative": box_in_unit(-0.001),
        "unit-huge-prefix": box(unit="(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.EXA.,.METRE.))"),
        "coordinates-1e150": box(size=(1e150, 1e150, 1e150)),
        "degree-0": bspline_box(degree=0, poles=6),
        "degree-negative": bspline_box(degree=-1, poles=6),
        "degree-huge": bspline_box(degree=big, poles=6),
        "knots-descending": bspline_box(mults=[4, 1, 1, 4], knots=[1.0, 0.6, 0.3, 0.0]),
        "multiplicity-huge": bspline_box(mults=[big, 1, 1, 4], knots=[0.0, 0.3, 0.6, 1.0]),
        "multiplicity-negative": bspline_box(mults=[4, -1, 1, 4], knots=[0.0, 0.3, 0.6, 1.0]),
        "mults-knots-mismatch": bspline_box(mults=[4, 1, 4], knots=[0.0, 0.3, 0.6, 1.0]),
        "poles-many": bspline_box(poles=scale),
        "surface-degree-0": bspline_surface_face(0),
        "surface-degree-huge": bspline_surface_face(big),
        "shell-repeated-face": box(repeat_face=scale),
        "point-many-coordinates": long_point(scale),
        "parentheses-deep": nested_parentheses(min(scale, 5000)),
        "assembly-deep": assembly(300),
        "edge-self": self_edge(),
        "edges-cyclic": cyclic_edges(),
        "reference-absent": absent_reference(),
        "face-unbounded": unbounded_faces(),
        "radius-0": cylinder(radius=0.0, seam_radius=0.0),
        "radius-negative": cylinder(radius=-5.0),
        "radius-1e308": cylinder(radius=1e308),
    }
    texts = {name: w.text() for name, w in out.items()}
    texts["schema-unknown"] = box().text(schema="NO_SUCH_SCHEMA { 1 2 3 }")
    texts["schema-empty"] = box().text(schema="")
    # Ids defined twice send OCCT's reader into a second pass that reads what it never wrote.
    boxed = box().text()
    texts["id-zero-twice"] = redefined(boxed, ["#0=CARTESIAN_POINT('',(0.,0.,0.));", "#0=CARTESIAN_POINT('',(1.,0.,0.));"])
    texts["id-twice-as-32-bits"] = redefined(boxed, ["#%d=CARTESIAN_POINT('',(0.,0.,1.));" % (2 ** 32 + 1)])
    texts["id-twice-in-scope"] = redefined(boxed, ["&SCOPE", "#1=CARTESIAN_POINT('',(0.,0.,1.));", "ENDSCOPE"])
    return texts


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--scale", type=int, default=10000, help="length of the very long lists")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, text in seeds(args.scale).items():
        with open(os.path.join(args.out, name + ".stp"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
