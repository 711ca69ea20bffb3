"""Where the example roundabout's drawing puts its items, as another reader
(Debian's ezdxf) finds them in the proxy graphics of the drawing the console
saved. The junction's layers are its style's template ("JTN#", the object's
number for "#") followed by each element's text:
- the central island's kerb: a circle of the record's island radius about
  its centre on "JTN<n>KERBS";
- the roundabout's name: a text 2.3 m high on "JTN<n>ANNOTATION";
- road markings: polylines on "JTN<n>LINAGE";
all three with the same <n>.

    python3 check_roundabout_layers.py SAVED RADIUS CX,CY NAME

Exits 77 (skipped) when ezdxf is not installed.
"""
import math
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
from junction_graphics import fail, junction_graphics, on_layer, version


def main():
    if len(sys.argv) != 5:
        fail("usage: check_roundabout_layers.py SAVED RADIUS CX,CY NAME")
    saved, radius, name = sys.argv[1], float(sys.argv[2]), sys.argv[4]
    cx, cy = (float(v) for v in sys.argv[3].split(","))
    shown = junction_graphics(saved)
    numbers = set()

    def on(kind):
        return on_layer(shown, kind, numbers)

    islands = [e for e in on("KERBS") if e.dxftype() == "CIRCLE"
               and math.hypot(e.dxf.center.x - cx, e.dxf.center.y - cy) < 0.001
               and abs(e.dxf.radius - radius) < 0.001]
    if len(islands) != 1:
        fail("no island kerb circle of radius %g about %g,%g on the kerb layer" % (radius, cx, cy))
    names = [e for e in on("ANNOTATION") if e.dxftype() in ("TEXT", "MTEXT")
             and e.dxf.text == name and abs(e.dxf.height - 2.3) < 0.001]
    if len(names) != 1:
        fail("no name \"%s\" 2.3 m high on the annotation layer" % name)
    markings = [e for e in on("LINAGE") if e.dxftype() in ("POLYLINE", "LWPOLYLINE")]
    if not markings:
        fail("no marking polyline on the marking layer")
    if len(numbers) != 1:
        fail("the layers name %d junction numbers: %s" % (len(numbers), sorted(numbers)))
    print("ezdxf %s read %s: island r=%g on JTN%sKERBS, \"%s\" on JTN%sANNOTATION, %d markings on JTN%sLINAGE"
          % (version(), saved, radius, min(numbers), name, min(numbers), len(markings), min(numbers)))


if __name__ == "__main__":
    main()
