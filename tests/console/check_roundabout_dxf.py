"""Another reader of the example roundabout drawing as the console saved it:
Debian's ezdxf.

The drawing reads with ezdxf's recover loader without audit errors and with
its strict loader as AC1015; its model space holds one junction object
(PathoraJunction) whose junction data (subclass swpaSweptonJunction) is
there.

    python3 check_roundabout_dxf.py SAVED

Exits 77 (skipped) when ezdxf is not installed.
"""
import sys

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("ezdxf is not installed (Debian package python3-ezdxf): skipped")
    sys.exit(77)


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        fail("usage: check_roundabout_dxf.py SAVED")
    saved = sys.argv[1]
    doc, auditor = recover.readfile(saved)
    if auditor.has_errors:
        fail("the audit reports errors: " + "; ".join(str(e.message) for e in auditor.errors))
    strict = ezdxf.readfile(saved)
    if strict.dxfversion != "AC1015":
        fail("read as " + strict.dxfversion)
    junctions = [e for e in strict.modelspace() if e.dxftype() == "PathoraJunction"]
    if len(junctions) != 1:
        fail("%d junction objects in model space" % len(junctions))
    data = [tag for tag in junctions[0].xtags.get_subclass("swpaSweptonJunction")]
    if not data:
        fail("the junction has no data")
    print("ezdxf %s read %s: one junction with %d groups of data" % (ezdxf.__version__, saved, len(data)))


if __name__ == "__main__":
    main()
