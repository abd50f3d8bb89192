#!/usr/bin/env python3
# Gives the machine templates (assets/templates/vehicles, garage) their shaped parts: rounded bodies
# become chamfered boxes, paint panels unit chamfered boxes scaled to size (one instanced mesh for all),
# tyres, rims and beacon lenses lathed shapes, track belts closed tubes, the buckets' and the blade's
# plates one curved shell, and cabs without mirrors get a pair. Cab glass becomes panes in frames, the
# forklift's mast C-channel uprights with a carriage and chains, the crane's boom bevelled box sections and
# the excavator's stick a tapered one. It keeps each file's layout and every
# object code looks for by name, and it can be run again: what it has reshaped it leaves alone.
import json, glob, math, os, re, subprocess, sys
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
os.chdir(ROOT)

def r4(v): return round(v, 4)

UNIT_CHAMFER = {"primitive": "chamferBox", "size": [1, 1, 1], "chamfer": 0.07}
TYRE = {"primitive": "lathe", "segments": 32, "profile": [[0, -0.4], [0.62, -0.4], [0.66, -0.47], [0.8, -0.5], [0.9, -0.48], [0.96, -0.42], [0.99, -0.33], [1.0, -0.22], [0.965, -0.2], [0.965, -0.1], [1.0, -0.08], [1.0, 0.08], [0.965, 0.1], [0.965, 0.2], [1.0, 0.22], [0.99, 0.33], [0.96, 0.42], [0.9, 0.48], [0.8, 0.5], [0.66, 0.47], [0.62, 0.4], [0, 0.4]]}
RIM = {"primitive": "lathe", "segments": 24, "profile": [[0, -0.5], [0.42, -0.5], [0.5, -0.1], [0.86, -0.1], [0.92, -0.5], [1, -0.5], [1, 0.5], [0.92, 0.5], [0.86, 0.1], [0.5, 0.1], [0.42, 0.5], [0, 0.5]]}
DOME = {"primitive": "lathe", "segments": 20, "profile": [[0, -0.5], [1, -0.5], [1, 0.05], [0.93, 0.3], [0.75, 0.44], [0.45, 0.5], [0, 0.5]]}
DRUM = {"primitive": "lathe", "segments": 24, "profile": [[0, -0.5], [0.96, -0.5], [1, -0.46], [1, -0.2], [1.03, -0.18], [1.03, -0.14], [1, -0.12], [1, 0.12], [1.03, 0.14], [1.03, 0.18], [1, 0.2], [1, 0.46], [0.96, 0.5], [0.9, 0.5], [0.88, 0.46], [0, 0.46]]}
TANK = {"primitive": "lathe", "segments": 24, "profile": [[0, -0.5], [0.55, -0.495], [0.8, -0.48], [0.93, -0.455], [1, -0.42], [1, 0.42], [0.93, 0.455], [0.8, 0.48], [0.55, 0.495], [0, 0.5]]}
PIPE = {"primitive": "lathe", "segments": 24, "profile": [[0.8, -0.5], [1, -0.5], [1, 0.5], [0.8, 0.5], [0.8, -0.5]]}
STACK = {"primitive": "lathe", "segments": 16, "profile": [[0, -0.5], [1, -0.5], [1, 0.32], [1.2, 0.4], [1.2, 0.5], [0.9, 0.5], [0.9, 0.44], [0, 0.44]]}
BAG = {"primitive": "chamferBox", "size": [1, 1, 1], "chamfer": 0.18}
PAINT = {"machines/yellow", "machines/orange", "machines/white_paint"}

# Names the game's code, tests and scripts look for: such objects keep their transforms.
names_used = set()
src = ""
for f in subprocess.check_output("git ls-files '*.cpp' '*.hpp' 'assets/scripts/*.json' 'assets/scenes/*.json' 'assets/templates/levels/*.json' 'assets/templates/showcase/*.json'", shell=True, text=True).split():
    src += open(f).read()

def used(name): return re.search(r'["/]' + re.escape(name) + r'["/]', src) is not None

def comps(n, t): return [c for c in n.get("components", []) if c.get("type") == t]

def anim_paths(root):
    paths = set()
    def w(x):
        if isinstance(x, dict):
            for k, v in x.items():
                if k == "path" and isinstance(v, str): paths.update(v.split("/"))
                else: w(v)
        elif isinstance(x, list):
            for v in x: w(v)
    w(root)
    return paths

def stadium(w, h, L, t=0.07):
    r = h / 2 - t / 2
    a = max(L / 2 - h / 2, 0.01)
    pts = []
    for i in range(9):  # front: from the top round to the bottom
        ang = math.pi / 2 - math.pi * i / 8
        pts.append([0, r4(r * math.sin(ang)), r4(a + r * math.cos(ang))])
    for i in range(9):  # rear: from the bottom round to the top
        ang = -math.pi / 2 - math.pi * i / 8
        pts.append([0, r4(r * math.sin(ang)), r4(-a + r * math.cos(ang))])
    prof = [[-w / 2, -t / 2], [w / 2, -t / 2], [w / 2, t / 2], [-w / 2, t / 2]]
    return {"primitive": "tube", "closed": True, "path": pts, "profile": [[r4(x), r4(y)] for x, y in prof]}

def counterweight(s):
    w, h, d = s
    r = min(h, d) * 0.45
    pts = [[-d / 2, -h / 2], [d / 2 - r, -h / 2]]
    for i in range(1, 6):  # rear, bottom corner
        a = -math.pi / 2 + math.pi / 2 * i / 6
        pts.append([d / 2 - r + r * math.cos(a), -h / 2 + r + r * math.sin(a)])
    pts.append([d / 2, -h / 2 + r]); pts.append([d / 2, h / 2 - r])
    for i in range(1, 6):  # rear, top corner
        a = math.pi / 2 * i / 6
        pts.append([d / 2 - r + r * math.cos(a), h / 2 - r + r * math.sin(a)])
    pts += [[d / 2 - r, h / 2], [-d / 2, h / 2]]
    return {"primitive": "extrude", "profile": [[r4(x), r4(y)] for x, y in pts], "depth": r4(w),
            "chamfer": r4(min(0.04, 0.2 * min(s))), "rotation": [0, 90, 0]}

stats = {}
def bump(k): stats[k] = stats.get(k, 0) + 1

def set_scale(n, s):
    t = n.setdefault("transform", {})
    old = t.get("scale", [1, 1, 1])
    t["scale"] = [r4(old[i] * s[i]) for i in range(3)]

def reshape(n, animated, parent=""):
    mf = comps(n, "MeshFilter"); mr = comps(n, "MeshRenderer")
    if mf and mr and "template" not in n:
        f = mf[0]; mat = mr[0].get("material", "")
        prim = f.get("primitive")
        name = n.get("name", "")
        only_visual = len(n.get("components", [])) == 2 and not n.get("children")
        movable = only_visual and name not in animated and "scale" not in n.get("transform", {})
        keep = {k: v for k, v in f.items() if k in ("type",)}
        if prim == "roundedBox" and mat == "machines/track":
            s = f.get("size", [1, 1, 1])
            f.clear(); f.update({"type": "MeshFilter", **stadium(s[0], s[1], s[2])}); bump("track belt")
        elif prim in ("roundedBox", "chamferBox") and name == "Counterweight" and "parts" not in f:
            # A counterweight's back is rounded top and bottom: its side outline, extruded across the machine.
            s = f.get("size", [1, 1, 1])
            f.clear(); f.update({"type": "MeshFilter", "parts": [counterweight(s)]}); bump("counterweight")
        elif prim == "roundedBox" and not mat.startswith("work/") and mat != "machines/dirt" and name != "Dummydirt":
            s = f.get("size", [1, 1, 1]); rad = f.get("radius", 0.5)
            ch = min(max(rad * 0.8, 0.02), 0.5 * min(s) - 0.001)
            f.clear(); f.update({"type": "MeshFilter", "primitive": "chamferBox", "size": s, "chamfer": r4(ch)}); bump("chamfered body")
        elif prim == "box" and mat in PAINT and movable and not used(name):
            s = f.get("size", [1, 1, 1])
            if min(s) >= 0.12 and max(s) / min(s) < 30:
                f.clear(); f.update({"type": "MeshFilter", **UNIT_CHAMFER}); set_scale(n, s); bump("chamfered panel")
        elif prim == "box" and mat in PAINT and not any(c.get("name") == "Shape" for c in n.get("children", [])):
            # An object code moves or that carries children keeps its own transform: the shape is drawn by a
            # child sized to it, and the object's own box stays as it was, not drawn.
            s = f.get("size", [1, 1, 1])
            if min(s) >= 0.12 and max(s) / min(s) < 30 and mr[0].get("enabled", True):
                shape_mr = {k: v for k, v in mr[0].items()}
                n.setdefault("children", []).insert(0, {"name": "Shape", "transform": {"scale": s},
                    "components": [{"type": "MeshFilter", **UNIT_CHAMFER}, shape_mr]})
                mr[0]["enabled"] = False
                bump("chamfered part")
        elif prim == "cylinder" and only_visual and name.startswith(("Drum", "Tank", "Pipe")) and "scale" not in n.get("transform", {}) and (name != "Tank" or mat.startswith("site/")) and (not name.startswith("Pipe") or mat == "site/steel"):
            # Cargo: drums with their rolling hoops, a tank with domed ends, pipes open at their ends.
            r = f.get("radius", 0.5); h = f.get("height", 1)
            shape = DRUM if name.startswith("Drum") else TANK if name.startswith("Tank") else PIPE
            f.clear(); f.update({"type": "MeshFilter", **shape}); set_scale(n, [r, h, r]); bump("cargo")
        elif prim == "box" and only_visual and name.startswith("Bag") and f.get("size") == [1, 1, 1]:
            f.clear(); f.update({"type": "MeshFilter", **BAG}); bump("cargo")
        elif prim == "cylinder" and parent == "Exhaust" and name == "Pipe" and movable:
            # An exhaust stack flares at its mouth.
            r = f.get("radius", 0.5); h = f.get("height", 1)
            f.clear(); f.update({"type": "MeshFilter", **STACK}); set_scale(n, [r, h, r]); bump("exhaust")
        elif prim == "cylinder" and mat == "machines/tyre" and name == "Tyre" and movable:
            r = f.get("radius", 0.5); h = f.get("height", 1)
            f.clear(); f.update({"type": "MeshFilter", **TYRE}); set_scale(n, [r, h, r]); bump("tyre")
        elif prim == "cylinder" and mat == "machines/rim" and movable:
            r = f.get("radius", 0.5); h = f.get("height", 1)
            f.clear(); f.update({"type": "MeshFilter", **RIM}); set_scale(n, [r, h, r]); bump("rim")
        elif prim == "cylinder" and mat == "machines/beacon" and movable:
            r = f.get("radius", 0.5); h = f.get("height", 1)
            f.clear(); f.update({"type": "MeshFilter", **DOME}); set_scale(n, [r, h, r]); bump("beacon")
    for c in n.get("children", []): reshape(c, animated, n.get("name", ""))


# ---- buckets: the plates that approximate a bucket's back become one curved shell ----
def find(n, name):
    for c in n.get("children", []):
        if c.get("name") == name: return c
    return None

def plate_ends(n):
    t = n.get("transform", {}); p = t.get("position", [0, 0, 0]); rot = t.get("rotation", [0, 0, 0])
    s = comps(n, "MeshFilter")[0]["size"]
    th = math.radians(rot[0])
    if s[2] >= s[1]: d, half = (-math.sin(th), math.cos(th)), s[2] / 2  # local z, as (y, z)
    else: d, half = (math.cos(th), math.sin(th)), s[1] / 2
    c = (p[1], p[2])
    a = (c[1] - d[1] * half, c[0] - d[0] * half); b = (c[1] + d[1] * half, c[0] + d[0] * half)  # (z, y)
    return a, b

def chain(plates):
    ends = [plate_ends(p) for p in plates]
    # orient each plate so that it runs on to the next one
    seq = [list(ends[0])]
    if len(ends) > 1:
        d = lambda u, v: math.hypot(u[0] - v[0], u[1] - v[1])
        a, b = ends[0]
        if min(d(a, e) for e in ends[1]) < min(d(b, e) for e in ends[1]): seq[0] = [b, a]
        for e in ends[1:]:
            last = seq[-1][1]
            seq.append(list(e) if d(e[0], last) <= d(e[1], last) else [e[1], e[0]])
    pts = [seq[0][0]]
    for i in range(len(seq) - 1):
        pts.append(((seq[i][1][0] + seq[i + 1][0][0]) / 2, (seq[i][1][1] + seq[i + 1][0][1]) / 2))
    pts.append(seq[-1][1])
    return pts

def catmull(pts, sub=5):
    P = [pts[0]] + pts + [pts[-1]]
    out = []
    for i in range(1, len(P) - 2):
        p0, p1, p2, p3 = P[i - 1], P[i], P[i + 1], P[i + 2]
        for k in range(sub):
            t = k / sub
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t * t + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t ** 3) for j in range(2)))
    out.append(pts[-1])
    return out

def normals(curve):
    ns = []
    for i in range(len(curve)):
        a = curve[max(i - 1, 0)]; b = curve[min(i + 1, len(curve) - 1)]
        tx, ty = b[0] - a[0], b[1] - a[1]; l = math.hypot(tx, ty)
        ns.append((-ty / l, tx / l))
    # pointing away from the bucket's open face (the chord)
    mid = curve[len(curve) // 2]; cm = ((curve[0][0] + curve[-1][0]) / 2, (curve[0][1] + curve[-1][1]) / 2)
    if (mid[0] - cm[0]) * ns[len(curve) // 2][0] + (mid[1] - cm[1]) * ns[len(curve) // 2][1] < 0:
        ns = [(-x, -y) for x, y in ns]
    return ns

def crosses(poly):
    n = len(poly)
    def side(p, q, r): return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    for i in range(n):
        for j in range(i + 2, n):
            if i == 0 and j == n - 1: continue
            a, b, c, d = poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n]
            if side(c, d, a) * side(c, d, b) < 0 and side(a, b, c) * side(a, b, d) < 0: return True
    return False

def band(curve, ns, lo, hi):
    outer = [(p[0] + n[0] * hi, p[1] + n[1] * hi) for p, n in zip(curve, ns)]
    inner = [(p[0] + n[0] * lo, p[1] + n[1] * lo) for p, n in zip(curve, ns)]
    poly = outer + inner[::-1]
    return [[r4(-z), r4(y)] for z, y in poly]  # a part turned 90 degrees: its x runs along -z

def part(profile, depth, x=0.0, chamfer=0.0):
    p = {"primitive": "extrude", "profile": profile, "depth": r4(depth), "position": [r4(x), 0, 0], "rotation": [0, 90, 0]}
    if chamfer: p["chamfer"] = chamfer
    return p

def reshape_bucket(bucket, shell_names, inside_names, side_names, t, chamfer=0.01, kinds=("box",)):
    shell = [find(bucket, n) for n in shell_names]
    if any(s is None or not comps(s, "MeshFilter") or comps(s, "MeshFilter")[0].get("primitive") not in kinds for s in shell): return False
    width = comps(shell[0], "MeshFilter")[0]["size"][0]
    for sub in (5, 3, 1):
        curve = catmull(chain(shell), sub); ns = normals(curve)
        if not crosses(band(curve, ns, -t / 2 - 0.025, t / 2)): break
    parts = [part(band(curve, ns, -t / 2, t / 2), width, 0, chamfer)]
    sides = [find(bucket, n) for n in side_names]
    if sides and all(sides):
        xs = sorted({r4(s["transform"]["position"][0]) for s in sides})
        outline = [(p[0] + n[0] * t / 2, p[1] + n[1] * t / 2) for p, n in zip(curve, ns)]
        prof = [[r4(-z), r4(y)] for z, y in outline]
        for x in xs: parts.append({"primitive": "extrude", "profile": prof, "depth": 0.05, "position": [x, 0, 0], "rotation": [0, 90, 0]})
    keep = shell[0]
    keep["transform"] = {"position": [0, 0, 0], "rotation": [0, 0, 0]}
    kf = comps(keep, "MeshFilter")[0]; kf.clear(); kf.update({"type": "MeshFilter", "parts": parts})
    gone = [s["name"] for s in shell[1:]] + [s["name"] for s in sides if s]
    inside = [find(bucket, n) for n in inside_names]
    if inside and all(inside):
        iw = comps(inside[0], "MeshFilter")[0]["size"][0]
        liner = inside[0]
        liner["transform"] = {"position": [0, 0, 0], "rotation": [0, 0, 0]}
        lf = comps(liner, "MeshFilter")[0]; lf.clear()
        lf.update({"type": "MeshFilter", "parts": [part(band(curve, ns, -t / 2 - 0.025, -t / 2 - 0.005), iw)]})
        gone += [s["name"] for s in inside[1:]]
    for g in gone:
        node = find(bucket, g)
        if used(g):
            comps(node, "MeshRenderer")[0]["enabled"] = False
        else:
            bucket["children"].remove(node)
    return True

def walk_find(n, name):
    if n.get("name") == name: return n
    for c in n.get("children", []):
        r = walk_find(c, name)
        if r: return r
    return None

def buckets(path, j):
    if path.endswith("vehicles/excavator.json"):
        b = walk_find(j, "Bucket")
        if b and reshape_bucket(b, ["ShellBack", "ShellBottom", "ShellLip"], ["InsideBack", "InsideBottom"],
                                ["SideL0", "SideL1", "SideL2", "SideR0", "SideR1", "SideR2"], 0.06): bump("bucket")
    if path.endswith("vehicles/excavator.json"):
        # The boom's two beams are one bent box section.
        b = walk_find(j, "Boom")
        if b and reshape_bucket(b, ["BoomLower", "BoomUpper"], [], [], 0.58, 0.05, ("box", "chamferBox")): bump("boom")
    if path.endswith("vehicles/bulldozer.json"):
        b = walk_find(j, "Blade")
        if b and reshape_bucket(b, ["Lower", "Middle", "Upper"], [], [], 0.07): bump("blade")
    if path.endswith("vehicles/loader.json"):
        b = walk_find(j, "Bucket")
        if b and reshape_bucket(b, ["Spill", "Back", "Heel", "Bottom"], ["InsideBack", "InsideBottom"], [], 0.06): bump("bucket")

# ---- the mixer's drum: one smooth lathed body instead of stepped white sections, its orange bands kept ----
def mixer_drum(j):
    spin = walk_find(j, "Spin")
    if not spin: return
    main = find(spin, "Section3")
    if not main or comps(main, "MeshFilter")[0].get("primitive") != "cylinder": return
    z0 = main["transform"]["position"][2]
    zr = [(0, 0.72), (0.35, 0.93), (0.7, 1.06), (1.04, 1.13), (1.2, 1.15), (3.3, 1.15), (3.5, 1.08), (3.7, 0.99),
          (3.9, 0.9), (4.1, 0.83), (4.3, 0.72), (4.5, 0.6), (4.7, 0.48), (4.9, 0.38), (4.94, 0.36)]
    prof = [[0, r4(-z0)]] + [[r, r4(z - z0)] for z, r in zr] + [[0, r4(4.94 - z0)]]
    mf = comps(main, "MeshFilter")[0]; mf.clear(); mf.update({"type": "MeshFilter", "primitive": "lathe", "segments": 32, "profile": prof})
    for n in ("Section0", "Section2", "Section4", "Section6"):
        sec = find(spin, n)
        if sec: comps(sec, "MeshRenderer")[0]["enabled"] = False
    bump("mixer drum")

# ---- mirrors on the cabs that have none: both arms and glasses as one mesh ----
def mirrors(n):
    if n.get("name") == "Cab":
        kids = n.get("children", [])
        glass = [c for c in kids if c.get("name") == "Glass" and comps(c, "MeshFilter")]
        if glass and not any(c.get("name", "").startswith("Mirror") for c in kids):
            g = glass[0]; gs = comps(g, "MeshFilter")[0]["size"]; gp = g.get("transform", {}).get("position", [0, 0, 0])
            y = gp[1] + gs[1] * 0.25; z = gp[2] + gs[2] / 2; parts = []
            for sx in (-1, 1):
                x0 = gp[0] + sx * gs[0] / 2
                parts.append({"primitive": "tube", "radius": 0.016, "segments": 8,
                              "path": [[r4(x0), r4(y), r4(z - 0.06)], [r4(x0 + sx * 0.12), r4(y + 0.02), r4(z - 0.03)], [r4(x0 + sx * 0.22), r4(y + 0.1), r4(z - 0.02)]]})
                parts.append({"primitive": "chamferBox", "size": [0.03, 0.26, 0.15], "chamfer": 0.012,
                              "position": [r4(x0 + sx * 0.25), r4(y + 0.12), r4(z - 0.02)], "rotation": [0, -sx * 20, 0]})
            kids.append({"name": "Mirrors", "components": [{"type": "MeshFilter", "parts": parts}, {"type": "MeshRenderer", "material": "machines/tyre"}]})
            bump("mirrors")
    for c in n.get("children", []): mirrors(c)

# ---- cab glass: the one glass block becomes four panes, each in a rubber-sealed frame ----
def cab_glass(n):
    if n.get("name") == "Cab":
        kids = n.get("children", [])
        glass = [c for c in kids if c.get("name") == "Glass" and comps(c, "MeshFilter")]
        if glass and comps(glass[0], "MeshFilter")[0].get("primitive") == "box" and not any(c.get("name") == "GlassFrame" for c in kids):
            g = glass[0]; gf = comps(g, "MeshFilter")[0]; w, h, d = gf["size"]
            gp = g.get("transform", {}).get("position", [0, 0, 0])
            m, t = 0.05, 0.035  # how far a pane stands in from the cab's corners; the frame's width
            panes, frame = [], []
            faces = [((0, 0, d / 2 - 0.01), (w - 2 * m, h - 2 * m, 0.012)), ((0, 0, -(d / 2 - 0.01)), (w - 2 * m, h - 2 * m, 0.012)),
                     ((w / 2 - 0.01, 0, 0), (0.012, h - 2 * m, d - 2 * m)), ((-(w / 2 - 0.01), 0, 0), (0.012, h - 2 * m, d - 2 * m))]
            for at, size in faces:
                panes.append({"primitive": "box", "size": [r4(v) for v in size], "position": [r4(v) for v in at]})
                across = 0 if size[0] > size[2] else 2  # the pane's width runs along x or along z
                for sy in (-1, 1):  # top and bottom members
                    sz = [0.03, t, 0.03]; sz[across] = size[across] + t
                    pos = list(at); pos[1] = sy * (size[1] / 2 + t / 2 - 0.01)
                    frame.append({"primitive": "box", "size": [r4(v) for v in sz], "position": [r4(gp[i] + pos[i]) for i in range(3)]})
                for sa in (-1, 1):  # the sides
                    sz = [0.03, size[1] + t, 0.03]; sz[across] = t
                    pos = list(at); pos[across] += sa * (size[across] / 2 + t / 2 - 0.01)
                    frame.append({"primitive": "box", "size": [r4(v) for v in sz], "position": [r4(gp[i] + pos[i]) for i in range(3)]})
            gf.clear(); gf.update({"type": "MeshFilter", "parts": panes})
            kids.insert(kids.index(g) + 1, {"name": "GlassFrame", "components": [{"type": "MeshFilter", "parts": frame}, {"type": "MeshRenderer", "material": "machines/tyre"}]})
            bump("cab glass")
    for c in n.get("children", []): cab_glass(c)

def unit_extrude(node, profile, rotation=None):
    f = comps(node, "MeshFilter")[0]
    part = {"primitive": "extrude", "profile": profile, "depth": 1}
    if rotation: part["rotation"] = rotation
    f.clear(); f.update({"type": "MeshFilter", "parts": [part]})

def unit_box(node):
    f = comps(node, "MeshFilter")
    return f and f[0].get("primitive") == "box" and f[0].get("size") == [1, 1, 1] and "scale" in node.get("transform", {})

# ---- the forklift's mast: C-channel uprights, a carriage of two bars, lift chains over a sheave ----
def forklift_mast(j):
    mast = walk_find(j, "Mast"); inner = walk_find(j, "InnerMast"); forks = walk_find(j, "Forks")
    if not (mast and inner and forks): return
    def channel(open_x):  # a unit C section, its web on the far side from open_x, its depth along z
        c = [(-0.5, -0.5), (0.5, -0.5), (0.5, -0.32), (-0.14, -0.32), (-0.14, 0.32), (0.5, 0.32), (0.5, 0.5), (-0.5, 0.5)]
        return [[r4(x * open_x), r4(y)] for x, y in c]
    done = False
    for name in ("UprightL", "UprightR"):
        u = find(mast, name)
        if u and unit_box(u):
            # Both sides share one mesh: the right one is the left one turned round.
            unit_extrude(u, channel(1), [90, 0, 0]); done = True
            if u["transform"]["position"][0] > 0: u["transform"]["rotation"] = [0, 180, 0]
    car = find(forks, "Carriage")
    if car and unit_box(car):
        f = comps(car, "MeshFilter")[0]
        f.clear(); f.update({"type": "MeshFilter", "parts": [
            {"primitive": "chamferBox", "size": [1, 0.34, 1], "chamfer": 0.04, "position": [0, 0.33, 0]},
            {"primitive": "chamferBox", "size": [1, 0.34, 1], "chamfer": 0.04, "position": [0, -0.33, 0]},
            {"primitive": "box", "size": [0.86, 0.4, 0.4], "position": [0, 0, -0.3]}]})
        done = True
    # The inner mast's channels (opening outwards, into the outer ones), the chain sheave across their
    # tops and the lift chains: one mesh, drawn instead of the inner uprights' blocks, which stay.
    if done and not find(inner, "Chains"):
        parts, top = [], 0.0
        for name in ("InnerUprightL", "InnerUprightR"):
            u = find(inner, name); t = u["transform"]; p = t["position"]; sc = t["scale"]
            top = max(top, p[1] + sc[1] / 2)
            prof = [[r4(x * sc[0]), r4(y * sc[2])] for x, y in channel(-1 if p[0] < 0 else 1)]
            parts.append({"primitive": "extrude", "profile": prof, "depth": r4(sc[1]), "position": [r4(v) for v in p], "rotation": [90, 0, 0]})
            comps(u, "MeshRenderer")[0]["enabled"] = False
        parts.append({"primitive": "tube", "radius": 0.045, "segments": 12, "path": [[-0.16, r4(top - 0.08), 0.0], [0.16, r4(top - 0.08), 0.0]]})
        for x in (-0.12, 0.12):
            for z in (-0.045, 0.045):  # the strands either side of the sheave, as flat links
                parts.append({"primitive": "tube", "profile": [[-0.012, -0.02], [0.012, -0.02], [0.012, 0.02], [-0.012, 0.02]],
                              "path": [[x, r4(top - 0.08), z], [x, 0.3, z]]})
        inner["children"].append({"name": "Chains", "components": [{"type": "MeshFilter", "parts": parts}, {"type": "MeshRenderer", "material": "machines/steel"}]})
        bump("forklift mast")

# ---- the crane's boom: box sections with a bevelled underside, one inside the next ----
BOOM_SECTION = [[-0.5, 0.5], [0.5, 0.5], [0.5, -0.3], [0.3, -0.5], [-0.3, -0.5], [-0.5, -0.3]]
def crane_boom(j):
    boom = walk_find(j, "Boom")
    if not boom or not find(boom, "Tele1"): return
    def sectioned(node):
        f = comps(node, "MeshFilter")
        if f and f[0].get("primitive") in ("chamferBox", "box") and f[0].get("size") == [1, 1, 1] and "scale" in node.get("transform", {}):
            unit_extrude(node, BOOM_SECTION); return True
        return False
    base = find(boom, "Base"); t1 = find(boom, "Tele1"); t2 = find(t1, "Tele2") if t1 else None
    n = 0
    for node in (find(base, "Shape") if base else None, find(t1, "Section") if t1 else None, find(t2, "Section") if t2 else None):
        if node and sectioned(node): n += 1
    for holder in (boom, t1):  # the collars round each section's mouth, the same section a size up
        c = find(holder, "Collar") if holder else None
        f = comps(c, "MeshFilter") if c else None
        if f and f[0].get("primitive") == "box":
            w, h, d = f[0]["size"]
            f[0].clear(); f[0].update({"type": "MeshFilter", "parts": [{"primitive": "extrude", "depth": d, "chamfer": 0.02,
                "profile": [[r4(x * w), r4(y * h)] for x, y in BOOM_SECTION]}]}); n += 1
    if n: bump("crane boom")

# ---- the excavator's stick: a box section narrowing towards the bucket ----
def excavator_stick(j):
    beam = walk_find(j, "StickBeam")
    f = comps(beam, "MeshFilter") if beam else None
    if f and f[0].get("primitive") == "chamferBox":
        w, h, L = f[0]["size"]
        f[0].clear(); f[0].update({"type": "MeshFilter", "parts": [{"primitive": "taper", "size": [w, L, h],
            "topSize": [r4(w * 0.86), r4(h * 0.72)], "topOffset": [0, r4(h * 0.1)], "rotation": [90, 0, 0]}]})
        bump("stick")

def style(text, j):
    if json.dumps(j) == text.rstrip("\n"): return "line"
    if json.dumps(j, indent=1) == text.rstrip("\n"): return "indent1"
    return "rows"

files = sorted(glob.glob("assets/templates/vehicles/*.json") + glob.glob("assets/templates/garage/*.json"))
for path in files:
    text = open(path).read(); j = json.loads(text)
    st = style(text, j)
    if st == "rows":
        # One object a row: reshape each row that holds a whole object, leave the rest as written.
        animated = anim_paths(j)
        out = []
        for line in text.split("\n"):
            body = line.strip(); comma = body.endswith(",")
            if comma: body = body[:-1]
            try:
                node = json.loads(body)
            except Exception:
                out.append(line); continue
            if not isinstance(node, dict) or "name" not in node or "components" not in node:
                out.append(line); continue
            reshape(node, animated)
            out.append(line[: len(line) - len(line.lstrip())] + json.dumps(node) + ("," if comma else ""))
        new = "\n".join(out)
        json.loads(new)
    else:
        reshape(j, anim_paths(j)); buckets(path, j); mirrors(j)
        cab_glass(j)
        if path.endswith("vehicles/forklift.json"): forklift_mast(j)
        if path.endswith("vehicles/crane.json"): crane_boom(j)
        if path.endswith("vehicles/excavator.json"): excavator_stick(j)
        if path.endswith("vehicles/mixer_truck.json"): mixer_drum(j)
        new = (json.dumps(j) if st == "line" else json.dumps(j, indent=1)) + ("\n" if text.endswith("\n") else "")
    if new != text: open(path, "w").write(new)
print(stats)
