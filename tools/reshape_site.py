#!/usr/bin/env python3
# Builds the site props a player sees closest (assets/templates/site) from shaped parts: corrugated
# container walls and cabin trims from extruded profiles, jersey barriers from their profile, pallets
# from their boards and blocks, lathed lamp posts and cones, rack frames from C-channel uprights and
# step beams, fence posts and rails. Each prop draws one mesh per material (its parts merged), so a
# prop costs a few draws and static batching can merge the same look across a level. Root objects keep
# their colliders and the racks keep their pallets and crates. A new mesh is a new draw until the scenery
# batches settle (a level's first frames), so plain blocks (a cabin's shell, skid and step, a fence's
# feet) stay the shared unit box. Run it again after a change: it writes every file it owns.
import json, math, os
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SITE = os.path.join(ROOT, "assets", "templates", "site")


def r4(v): return round(v, 4)
def v3(v): return [r4(x) for x in v]
def pts(p): return [[r4(x), r4(y)] for x, y in p]


def box(size, at, rot=None):
    p = {"primitive": "box", "size": v3(size), "position": v3(at)}
    if rot: p["rotation"] = v3(rot)
    return p


def cbox(size, at, chamfer, rot=None):
    p = {"primitive": "chamferBox", "size": v3(size), "chamfer": r4(chamfer), "position": v3(at)}
    if rot: p["rotation"] = v3(rot)
    return p


def extrude(profile, depth, at, rot, chamfer=0):
    p = {"primitive": "extrude", "profile": pts(profile), "depth": r4(depth), "position": v3(at), "rotation": v3(rot)}
    if chamfer: p["chamfer"] = r4(chamfer)
    return p


def lathe(profile, at, segments):
    return {"primitive": "lathe", "profile": pts(profile), "segments": segments, "position": v3(at)}


def tube(path, radius, segments=8):
    return {"primitive": "tube", "path": [v3(q) for q in path], "radius": r4(radius), "segments": segments}


def mesh(name, material, parts, at=(0, 0, 0)):
    assert 0 < len(parts) <= 64, (name, len(parts))
    o = {"name": name}
    if any(at): o["transform"] = {"position": v3(at)}
    o["components"] = [{"type": "MeshFilter", "parts": parts}, {"type": "MeshRenderer", "material": material}]
    return o


def unit_box(name, material, size, at):
    # A plain block where the real part is one: the unit box every prop shares, scaled, so all of them
    # draw as one instanced draw before the scenery batches settle.
    return {"name": name, "transform": {"position": v3(at), "scale": v3(size)},
            "components": [{"type": "MeshFilter", "primitive": "box", "size": [1, 1, 1]}, {"type": "MeshRenderer", "material": material}]}


def write(file, root_name, root_components, children):
    head = {"name": root_name}
    if root_components: head["components"] = root_components
    text = json.dumps(head)[:-1] + ', "children": [\n'
    text += ",\n".join("  " + json.dumps(c) for c in children) + " ] }\n"
    with open(os.path.join(SITE, file), "w") as f: f.write(text)


def collider(size, center): return [{"type": "BoxCollider", "size": v3(size), "center": v3(center)}]


# Rotating an extruded profile by [90, 0, 0] stands its depth up: profile x stays x, profile y runs
# along z. By [0, 90, 0] the depth runs along x: profile x runs along -z, profile y stays up.
UP = [90, 0, 0]
ALONG_X = [0, 90, 0]


def corrugated(length, inner, depth, thickness, pitch, sign):
    """A corrugated sheet's cross-section: a flat inner face at `inner` (across), the trapezoid waves
    `depth` deep outside it (towards `sign`), running `length` along."""
    n = max(1, round(length / pitch))
    p = length / n
    a, b = inner + sign * thickness, inner + sign * (thickness + depth)
    out = [(inner, -length / 2), (inner, length / 2)]
    for i in range(n, 0, -1):  # back along the outer face
        y0 = -length / 2 + (i - 1) * p
        out += [(a, y0 + p), (a, y0 + 0.75 * p), (b, y0 + 0.62 * p), (b, y0 + 0.38 * p), (a, y0 + 0.25 * p)]
    out.append((a, -length / 2))
    return out


def container():
    W, H, L = 2.44, 2.59, 6.06
    wall_h = H - 0.24
    y = H / 2
    shell = []
    for sign in (-1, 1):  # side walls, waves outwards
        prof = corrugated(L - 0.24, sign * 1.165, 0.036, 0.012, 0.278, sign)
        shell.append(extrude(prof, wall_h, [0, y, 0], UP))
    back = [(y_, x) for x, y_ in corrugated(W - 0.24, -(L / 2 - 0.075), 0.03, 0.012, 0.26, -1)]
    shell.append(extrude(back, wall_h, [0, y, 0], UP))
    shell.append(box([W - 0.16, 0.03, L - 0.16], [0, H - 0.05, 0]))  # roof sheet
    for sx in (-1, 1):  # the two door leaves with their pressed panels
        x = sx * 0.555
        shell.append(cbox([1.09, wall_h, 0.04], [x, y, L / 2 - 0.05], 0.01))
        for py in (0.75, 1.75):
            shell.append(cbox([0.8, 0.55, 0.03], [x, py + 0.12, L / 2 - 0.025], 0.012))
    frame = []
    for sx in (-1, 1):
        for sz in (-1, 1):
            frame.append(cbox([0.13, H, 0.13], [sx * (W / 2 - 0.065), y, sz * (L / 2 - 0.065)], 0.015))
            for cy in (0.06, H - 0.06):  # corner castings
                frame.append(cbox([0.17, 0.12, 0.18], [sx * (W / 2 - 0.085), cy, sz * (L / 2 - 0.09)], 0.01))
        for ry in (0.07, H - 0.07):  # side rails
            frame.append(box([0.1, 0.14, L - 0.3], [sx * (W / 2 - 0.05), ry, 0]))
    for sz in (-1, 1):
        for ry in (0.08, H - 0.08):  # end rails and the door header
            frame.append(box([W - 0.3, 0.16 if sz > 0 else 0.12, 0.1], [0, ry, sz * (L / 2 - 0.05)]))
    bars = frame  # the locking gear in the frame's black: one draw less a container
    z = L / 2 - 0.01
    for x in (-0.85, -0.3, 0.3, 0.85):  # locking bars with their cams, brackets and handles
        bars.append(tube([[x, 0.18, z], [x, H - 0.18, z]], 0.022, 8))
        for by in (0.2, 0.9, 1.7, H - 0.2):
            bars.append(box([0.07, 0.05, 0.05], [x, by, z - 0.01]))
        hx = x + 0.13
        bars.append(tube([[x, 1.1, z + 0.01], [x, 1.1, z + 0.05], [hx, 1.1, z + 0.05]], 0.014, 6))
    for sx in (-1, 1):  # hinges along the outer edges
        for hy in (0.4, 1.3, 2.2):
            bars.append(tube([[sx * 1.115, hy - 0.07, z], [sx * 1.115, hy + 0.07, z]], 0.025, 8))
    write("container.json", "Container", collider([W, H, L], [0, H / 2, 0]),
          [mesh("Shell", "site/container_blue", shell), mesh("Frame", "site/stripe_black", frame)])


def cabin():
    L, H, D = 6.0, 2.6, 2.4
    base = 0.16
    top = base + H - 0.1
    body_h = top - base
    yc = base + body_h / 2
    frame = []
    # roof: a low pitch over the width, overhanging the walls all round
    roof = [(-(D / 2 + 0.12), 0), (D / 2 + 0.12, 0), (D / 2 + 0.12, 0.09), (0, 0.17), (-(D / 2 + 0.12), 0.09)]
    frame.append(extrude(roof, L + 0.24, [0, top, 0], ALONG_X, 0.015))
    for sx in (-1, 1):
        for sz in (-1, 1):  # corner posts
            frame.append(cbox([0.12, body_h + 0.02, 0.12], [sx * (L / 2 - 0.06), yc, sz * (D / 2 - 0.06)], 0.015))
        frame.append(box([L, 0.12, 0.1], [0, base + 0.06, sx * (D / 2 - 0.05)]))  # bottom rails
    panes = []
    front = D / 2 - 0.02

    def window(cx, cy, w, h, z, facing):
        dz = facing * 0.025
        panes.append(box([w - 0.06, h - 0.06, 0.02], [cx, cy, z]))
        frame.append(box([w + 0.08, 0.06, 0.05], [cx, cy + h / 2, z + dz]))
        frame.append(box([w + 0.12, 0.07, 0.09], [cx, cy - h / 2 - 0.01, z + dz * 1.5]))  # sill
        for sx in (-1, 1):
            frame.append(box([0.06, h, 0.05], [cx + sx * (w / 2 + 0.01), cy, z + dz]))
        frame.append(box([0.04, h - 0.04, 0.04], [cx, cy, z + dz]))  # mullion

    window(-2.0, 1.7, 1.1, 0.8, front, 1)
    window(-0.5, 1.7, 1.1, 0.8, front, 1)
    window(0, 1.7, 2.0, 0.8, -front, -1)
    for sx in (-1, 1):  # door frame
        frame.append(box([0.07, 2.1, 0.06], [1.8 + sx * 0.49, base + 1.05, front + 0.03]))
    frame.append(box([1.05, 0.07, 0.06], [1.8, base + 2.1, front + 0.03]))
    door = frame  # the door in the trim's grey, its light with the windows
    door += [cbox([0.9, 2.0, 0.05], [1.8, base + 1.0, front + 0.01], 0.012),
            tube([[1.45, base + 1.0, front + 0.04], [1.45, base + 1.0, front + 0.08], [1.58, base + 1.0, front + 0.08]], 0.015, 6),
            box([0.12, 0.2, 0.03], [1.45, base + 1.0, front + 0.045])]
    panes.append(box([0.5, 0.5, 0.02], [1.8, base + 1.55, front + 0.04]))  # the door's light
    write("cabin.json", "SiteCabin", collider([L, 2.8, D], [0, 1.4, 0]),
          [unit_box("Shell", "site/cabin_white", [L - 0.1, body_h, D - 0.08], [0, yc, 0]), mesh("Roof", "site/roof_grey", frame),
           mesh("Windows", "site/window", panes), unit_box("Skid", "site/stripe_black", [L + 0.1, base, D - 0.1], [0, base / 2, 0]),
           unit_box("Step", "site/concrete", [1.1, 0.2, 0.6], [1.8, 0.1, D / 2 + 0.3])])


def barrier():
    # the jersey profile: a short upright toe, a shallow slope, then the steep upper face
    prof = [(-0.3, 0), (0.3, 0), (0.3, 0.075), (0.2, 0.33), (0.085, 0.8), (-0.085, 0.8), (-0.2, 0.33), (-0.3, 0.075)]
    parts = [extrude(prof, 3.8, [0, 0, 0], ALONG_X, 0.015)]
    write("barrier.json", "Barrier", collider([3.8, 0.8, 0.6], [0, 0.4, 0]), [mesh("Body", "site/concrete", parts)])


def pallet():
    parts = []
    top_z = [(-0.3275, 0.145), (-0.16, 0.1), (0, 0.145), (0.16, 0.1), (0.3275, 0.145)]
    for z, w in top_z:  # top deck boards
        parts.append(cbox([1.2, 0.022, w], [0, 0.133, z], 0.004))
    for x in (-0.5275, 0, 0.5275):  # cross boards under the deck
        parts.append(cbox([0.145, 0.022, 0.8], [x, 0.111, 0], 0.004))
        for z in (-0.35, 0, 0.35):  # blocks
            parts.append(cbox([0.145, 0.078, 0.1 if z else 0.145], [x, 0.061, z], 0.006))
    for z in (-0.35, 0, 0.35):  # bottom boards
        parts.append(cbox([1.2, 0.022, 0.1 if z else 0.145], [0, 0.011, z], 0.004))
    write("pallet.json", "Pallet", collider([1.2, 0.144, 0.8], [0, 0.072, 0]), [mesh("Deck", "site/pallet_wood", parts)])


def lamp_post():
    pole = [lathe([(0, 0), (0.13, 0), (0.13, 0.025), (0.1, 0.04), (0.085, 0.06), (0.085, 0.5), (0.075, 0.56),
                   (0.06, 0.62), (0.045, 5.9), (0.04, 5.95), (0, 5.95)], [0, 0.3, 0], 14)]
    pole.append(tube([[0, 5.7, 0], [0.12, 5.98, 0], [0.35, 6.1, 0], [0.7, 6.12, 0], [1.0, 6.08, 0]], 0.035, 8))
    pole.append(tube([[0.02, 5.3, 0], [0.3, 5.75, 0], [0.55, 6.08, 0]], 0.018, 6))  # stay
    head = pole  # the lamp's head with the pole: one draw
    head += [{"primitive": "taper", "size": [0.6, 0.14, 0.3], "topSize": [0.42, 0.2], "topOffset": [-0.04, 0],
             "position": [1.2, 6.05, 0]},
            cbox([0.62, 0.03, 0.31], [1.2, 5.975, 0], 0.01)]
    write("lamp_post.json", "LampPost", collider([0.4, 6.0, 0.4], [0, 3.0, 0]),
          [mesh("Pole", "machines/steel_worn", pole), unit_box("Lens", "machines/headlight", [0.5, 0.02, 0.24], [1.2, 5.955, 0]),
           unit_box("Base", "site/concrete", [0.42, 0.3, 0.42], [0, 0.15, 0])])


def cone():
    # the body narrows from 0.16 at its foot to 0.025 at the tip; bands sit proud of it
    y0, y1, r0, r1 = 0.04, 0.70, 0.16, 0.025
    def r(y): return r0 + (r1 - r0) * (y - y0) / (y1 - y0)
    body = [lathe([(0, y0), (r0 + 0.01, y0), (r0, y0 + 0.015), (r(y1 - 0.02), y1 - 0.02), (0.018, y1), (0, y1)], [0, 0, 0], 20)]
    bands = []
    for lo, hi in ((0.265, 0.335), (0.44, 0.50)):
        bands.append(lathe([(r(lo) + 0.003, lo), (r(hi) + 0.003, hi), (r(hi) - 0.004, hi), (r(lo) - 0.004, lo), (r(lo) + 0.003, lo)], [0, 0, 0], 20))
    write("cone.json", "Cone", None,
          [unit_box("Base", "site/stripe_black", [0.38, 0.04, 0.38], [0, 0.02, 0]), mesh("Body", "site/cone_orange", body),
           mesh("Bands", "site/line_white", bands)])


def pallet_rack():
    src = json.load(open(os.path.join(SITE, "pallet_rack.json")))
    keep = [c for c in src["children"] if c["name"].startswith(("Load", "Crate"))]
    for c in keep:  # crates stay the unit box every box-shaped prop shares (one instanced draw)
        for comp in c.get("components", []):
            if comp.get("type") == "MeshFilter" and comp.get("primitive") in ("box", "chamferBox"):
                comp.clear(); comp.update({"type": "MeshFilter", "primitive": "box", "size": [1, 1, 1]})
    H, depth = 4.5, 1.1
    channel = [(-0.045, -0.04), (0.045, -0.04), (0.045, -0.028), (-0.033, -0.028), (-0.033, 0.028), (0.045, 0.028),
               (0.045, 0.04), (-0.045, 0.04)]
    frames = []
    for x in (-2.75, 0, 2.75):
        for sz in (-1, 1):  # the C-channel uprights open towards the frame's inside, on footplates
            prof = [(cy, -sz * cx) for cx, cy in channel]  # web outside, profile y along z
            frames.append(extrude(prof, H - 0.02, [x, H / 2 + 0.01, sz * depth / 2], UP))
            frames.append(cbox([0.14, 0.01, 0.14], [x, 0.005, sz * depth / 2], 0.003))
        zs = -depth / 2 + 0.045, depth / 2 - 0.045
        for y in (0.15, H - 0.15):  # horizontals at foot and head
            frames.append(tube([[x, y, zs[0]], [x, y, zs[1]]], 0.018, 6))
        levels = [0.15 + i * (H - 0.3) / 6 for i in range(7)]
        for i in range(6):  # the zig-zag bracing between the uprights
            a, b = (zs[0], zs[1]) if i % 2 == 0 else (zs[1], zs[0])
            frames.append(tube([[x, levels[i], a], [x, levels[i + 1], b]], 0.016, 6))
    step = [(-0.025, -0.06), (0.025, -0.06), (0.025, 0.045), (0.008, 0.045), (0.008, 0.06), (-0.025, 0.06)]
    beams = []
    for y in (0.15, 1.6, 3.05):
        for bx in (-1.375, 1.375):
            for sz in (-1, 1):
                prof = [(-sz * px, py) for px, py in step]  # the step on the inside, for the deck
                beams.append(extrude(prof, 2.66, [bx, y, sz * 0.55], ALONG_X, 0.004))
                for ex in (-1, 1):  # end connectors
                    beams.append(box([0.02, 0.2, 0.05], [bx + ex * 1.335, y, sz * 0.55]))
    write("pallet_rack.json", src["name"], src.get("components"),
          [mesh("Frames", "site/rack_blue", frames), mesh("Beams", "site/rack_orange", beams)] + keep)


def fence_run():
    src = json.load(open(os.path.join(SITE, "fence_run.json")))
    keep = [c for c in src["children"] if c["name"] in ("Mesh", "Screen")]
    zs = [-14 + 3.5 * i for i in range(9)]
    posts = [tube([[0, 0.2, z], [0, 2.0, z]], 0.025, 8) for z in zs]
    posts.append(tube([[0, 2.0, -14], [0, 2.0, 14]], 0.021, 8))  # top rail
    posts.append(tube([[0, 0.12, -14], [0, 0.12, 14]], 0.016, 6))  # bottom rail
    posts += [box([0.1, 0.08, 0.05], [0, 0.6, z]) for z in zs[1:-1]]  # couplers
    write("fence_run.json", src["name"], src.get("components"),
          keep + [mesh("Posts", "machines/steel_worn", posts)] +
          [unit_box("Foot%d" % i, "site/concrete", [0.25, 0.16, 0.6], [0, 0.08, z]) for i, z in enumerate(zs)])


for build in (container, cabin, barrier, pallet, lamp_post, cone, pallet_rack, fence_run):
    build()
