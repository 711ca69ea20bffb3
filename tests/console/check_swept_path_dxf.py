"""Another reader of the main job's drawing of swept paths: Debian's ezdxf.

The saved drawing reads with ezdxf's recover and its strict loader as AC1015
without audit errors; model space holds the road line (an LWPOLYLINE of four
vertices on layer "ROAD") and the paths of the drawing that was opened, on
their layers, each with its path data (subclass swpaSweptonPath) as long as
the original's. With --unchanged (a drawing saved while its paths were
proxies) their data must be the original's, group for group.

    python3 check_swept_path_dxf.py ORIGINAL SAVED [--unchanged]

Exits 77 (skipped) when ezdxf is not installed.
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


def main():
    if len(sys.argv) < 3:
        fail("usage: check_swept_path_dxf.py ORIGINAL SAVED [--unchanged]")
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
    print("ezdxf %s read %s: the road line on ROAD and paths on %s kept%s" %
          (ezdxf.__version__, saved, ", ".join(p[0] for p in after), " unchanged" if unchanged else ""))


if __name__ == "__main__":
    main()
