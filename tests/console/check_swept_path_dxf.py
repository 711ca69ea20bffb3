"""Another reader of the main job's drawing of swept paths: Debian's ezdxf.

The saved drawing reads with ezdxf's recover and its strict loader as AC1015
without audit errors; model space holds the road line (an LWPOLYLINE of four
vertices on layer "ROAD") and the paths of the drawing that was opened, on
their layers, each with its path data (subclass swpaSweptonPath) as long as
the original's. With --unchanged (a drawing saved while its paths were
proxies) their data must be the original's, group for group.

    python3 check_swept_path_dxf.py ORIGINAL SAVED [--unchanged]
        [--picture PNG --window MINX MINY MAXX MAXY --probe X Y RRGGBB]

With --picture, ezdxf's drawing add-on draws the saved drawing's model
space in the window (2,000 pixels along its longer side, on a white page)
into PNG: the paths draw through their proxy graphics, and within 6 pixels
of the probe point some pixel has the colour RRGGBB (the console's picture
has it there). Exits 77 (skipped) when ezdxf is not installed.
"""
import sys

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("ezdxf is not installed (Debian package python3-ezdxf): skipped")
    sys.exit(77)

PATH_CLASS = "swpaSweptonPath"


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def paths_of(doc):
    """(layer, path data tags) of each path of model space, in drawing order."""
    found = []
    for entity in doc.modelspace():
        if entity.dxftype() != "PathoraPath":
            continue
        layer = [tag.value for tag in entity.xtags.get_subclass("AcDbEntity") if tag.code == 8]
        data = [(tag.code, tag.value) for tag in entity.xtags.get_subclass(PATH_CLASS)]
        found.append((layer[0] if layer else "", data))
    return found


def option(name, count):
    """The values after --name, or None."""
    if name not in sys.argv:
        return None
    at = sys.argv.index(name)
    return sys.argv[at + 1:at + 1 + count]


def probe_picture(doc, picture, window, probe):
    """Draws model space as ezdxf's drawing add-on does; whether the colour
    is near the probe point."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

    min_x, min_y, max_x, max_y = (float(v) for v in window)
    x, y, colour = float(probe[0]), float(probe[1]), int(probe[2], 16)
    longer = max(max_x - min_x, max_y - min_y)
    width, height = round(2000 * (max_x - min_x) / longer), round(2000 * (max_y - min_y) / longer)
    msp = doc.modelspace()
    context = RenderContext(doc)
    context.set_current_layout(msp)
    context.current_layout_properties.set_colors("#ffffff")
    figure = plt.figure(figsize=(width / 100, height / 100), dpi=100)
    axes = figure.add_axes([0, 0, 1, 1])
    axes.set_axis_off()
    Frontend(context, MatplotlibBackend(axes)).draw_layout(msp, finalize=False)
    axes.set_xlim(min_x, max_x)
    axes.set_ylim(min_y, max_y)
    figure.savefig(picture, dpi=100, facecolor="white")
    pixels = plt.imread(picture)
    rows, columns = pixels.shape[0], pixels.shape[1]
    cx = int((x - min_x) / (max_x - min_x) * columns)
    cy = int((max_y - y) / (max_y - min_y) * rows)
    want = ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)
    for row in range(max(0, cy - 6), min(rows, cy + 7)):
        for column in range(max(0, cx - 6), min(columns, cx + 7)):
            got = [round(float(c) * 255) for c in pixels[row][column][:3]]
            if sum((a - b) ** 2 for a, b in zip(got, want)) < 60 ** 2:
                return True
    return False


def main():
    if len(sys.argv) < 3:
        fail("usage: check_swept_path_dxf.py ORIGINAL SAVED [--unchanged] [--picture PNG --window ... --probe ...]")
    original, saved, unchanged = sys.argv[1], sys.argv[2], "--unchanged" in sys.argv[3:]

    doc, auditor = recover.readfile(saved)
    if auditor.has_errors:
        fail("the audit reports errors: " + "; ".join(str(e.message) for e in auditor.errors))
    strict = ezdxf.readfile(saved)
    if strict.dxfversion != "AC1015":
        fail("read as " + strict.dxfversion)

    roads = [e for e in strict.modelspace() if e.dxftype() == "LWPOLYLINE" and e.dxf.layer == "ROAD"]
    if len(roads) != 1 or len(roads[0]) != 4 or "ROAD" not in strict.layers:
        fail("no road line of four vertices on layer ROAD")

    before, after = paths_of(ezdxf.readfile(original)), paths_of(strict)
    if len(before) != 2 or [p[0] for p in after] != [p[0] for p in before]:
        fail("paths on layers %s, the original's on %s" % ([p[0] for p in after], [p[0] for p in before]))
    for (layer, data), (_, kept) in zip(before, after):
        if not kept or len(kept) != len(data):
            fail("the path on %s has %d groups of data, the original's %d" % (layer, len(kept), len(data)))
        if unchanged and kept != data:
            fail("the path on %s changed" % layer)
    picture = option("--picture", 1)
    if picture:
        window, probe = option("--window", 4), option("--probe", 3)
        if not probe_picture(strict, picture[0], window, probe):
            fail("ezdxf's picture %s has no %s near the envelope's edge at %s, %s" % (picture[0], probe[2], probe[0], probe[1]))
    print("ezdxf %s read %s: the road line on ROAD and paths on %s kept%s%s" %
          (ezdxf.__version__, saved, ", ".join(p[0] for p in after), " unchanged" if unchanged else "",
           "; its picture shows the envelope" if picture else ""))


if __name__ == "__main__":
    main()
