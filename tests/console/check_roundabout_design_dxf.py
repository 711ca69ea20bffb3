"""Another reader of the roundabout the example script designs, as the console
saved it: Debian's ezdxf.

The drawing reads with ezdxf's recover loader without audit errors and with
its strict loader. Its one junction object draws, through the proxy graphics
it is saved with (what a reader without the object's module shows):
- the central island's kerb: a circle of the given radius about the given
  centre on the junction's kerb layer ("JTN<n>KERBS");
- the zebra crossing: filled bands in colour 7 within 15 m of the given point;
- road markings: polylines on the junction's marking layer ("JTN<n>LINAGE");
- one head-up table per arm on "JTN<n>HUD", each with one "Deflection" line.

    python3 check_roundabout_design_dxf.py SAVED RADIUS CX,CY ZX,ZY ARMS

Exits 77 (skipped) when ezdxf is not installed.
"""
import math
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
from junction_graphics import fail, junction_graphics, on_layer, version


def point(text):
    x, y = text.split(",")
    return float(x), float(y)


def corners(entity):
    """The plan points of a shape the proxy graphics drew."""
    kind = entity.dxftype()
    if kind == "POLYLINE":
        return [(p.x, p.y) for p in entity.points()]
    if kind == "HATCH":
        found = []
        for path in entity.paths:
            found += [(v[0], v[1]) for v in getattr(path, "vertices", [])]
        return found
    return []


def main():
    if len(sys.argv) != 6:
        fail("usage: check_roundabout_design_dxf.py SAVED RADIUS CX,CY ZX,ZY ARMS")
    saved, radius, centre, zebra, arms = sys.argv[1], float(sys.argv[2]), point(sys.argv[3]), point(sys.argv[4]), int(sys.argv[5])
    shown = junction_graphics(saved, audit=True)

    def on(layer_kind):
        return on_layer(shown, layer_kind)

    islands = [e for e in on("KERBS") if e.dxftype() == "CIRCLE"
               and math.hypot(e.dxf.center.x - centre[0], e.dxf.center.y - centre[1]) < 0.001
               and abs(e.dxf.radius - radius) < 0.001]
    if len(islands) != 1:
        fail("no island kerb circle of radius %g about %s on the kerb layer" % (radius, sys.argv[3]))

    bands = [e for e in shown if e.dxftype() == "HATCH" and e.dxf.get("color") == 7
             and corners(e) and all(math.hypot(x - zebra[0], y - zebra[1]) < 15 for x, y in corners(e))]
    if not bands:
        fail("no filled colour-7 zebra band within 15 m of %s" % sys.argv[4])

    markings = [e for e in on("LINAGE") if e.dxftype() == "POLYLINE"]
    if not markings:
        fail("no marking polyline on the marking layer")

    deflections = [e for e in on("HUD") if e.dxftype() in ("TEXT", "MTEXT") and "Deflection" in e.dxf.text]
    if len(deflections) != arms:
        fail("%d \"Deflection\" lines on the head-up layer, not %d" % (len(deflections), arms))

    print("ezdxf %s read %s: island kerb r=%g, %d zebra bands, %d marking polylines, %d arm tables"
          % (version(), saved, radius, len(bands), len(markings), len(deflections)))


if __name__ == "__main__":
    main()
