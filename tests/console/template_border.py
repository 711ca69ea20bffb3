"""The border of an inserted turning-template page, read from the saved
drawing's DXF text: the block the one INSERT of the drawing's model space
refers to, its largest closed polyline (the page border) moved to the
insertion point. Prints the insert's block name and point, then the middle
of the border's top edge and of its left edge as "x,y" probe points.

    python3 template_border.py DRAWING
"""
import sys


def groups(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.strip() for line in f]
    return [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def entities(pairs):
    """Each entity as (kind, [(code, value)...]) in file order, with the
    block it belongs to (None in model space)."""
    out, block, current, section = [], None, None, None
    for code, value in pairs:
        if code == "0":
            if current:
                out.append(current)
            current = None
            if value == "SECTION":
                section = "?"
            elif value == "BLOCK":
                block = ""
            elif value == "ENDBLK":
                block = None
            elif section in ("BLOCKS", "ENTITIES"):
                current = (value, [], block)
            continue
        if code == "2" and section == "?":
            section = value
        elif code == "2" and block == "" and current is None:
            block = value
        elif current:
            current[1].append((code, value))
    return out


def main(path):
    found = entities(groups(path))
    inserts = [e for e in found if e[0] == "INSERT" and e[2] is None]
    if len(inserts) != 1:
        print("FAILED: %d inserts in model space" % len(inserts))
        sys.exit(1)
    values = dict(inserts[0][1])
    name, x0, y0 = values["2"], float(values["10"]), float(values["20"])
    best = None
    for kind, codes, block in found:
        if block != name or kind != "LWPOLYLINE" or not (int(dict(codes).get("70", "0")) & 1):
            continue
        xs = [float(v) for c, v in codes if c == "10"]
        ys = [float(v) for c, v in codes if c == "20"]
        area = (max(xs) - min(xs)) * (max(ys) - min(ys))
        if best is None or area > best[0]:
            best = (area, min(xs), min(ys), max(xs), max(ys))
    if best is None:
        print("FAILED: block %s holds no closed polyline" % name)
        sys.exit(1)
    _, a, b, c, d = best
    print("insert %s %g,%g" % (name, x0, y0))
    print("%g,%g" % (x0 + (a + c) / 2, y0 + d))
    print("%g,%g" % (x0 + a, y0 + (b + d) / 2))


if __name__ == "__main__":
    main(sys.argv[1])
