"""What the console checks that read a saved roundabout with another reader
(Debian's ezdxf) share: the reader, or exit 77 (skipped) without it; a
failure; the one junction object's proxy graphics as ezdxf draws them, after
the drawing read with ezdxf's strict loader (and, asked, its recover loader
without audit errors); and the shapes on one of the junction's layers
("JTN<n>" followed by the element's text).
"""
import re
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


def junction_graphics(saved, audit=False):
    """The shapes the drawing's one junction draws from its proxy graphics."""
    if audit:
        _, auditor = recover.readfile(saved)
        if auditor.has_errors:
            fail("the audit reports errors: " + "; ".join(str(e.message) for e in auditor.errors))
    doc = ezdxf.readfile(saved)
    junctions = [e for e in doc.modelspace() if e.dxftype() == "PathoraJunction"]
    if len(junctions) != 1:
        fail("%d junction objects in model space" % len(junctions))
    try:
        return list(junctions[0].virtual_entities())
    except Exception as error:  # the graphics do not decode
        fail("the junction's proxy graphics do not draw: %s" % error)


def on_layer(shown, kind, numbers=None):
    """The shapes on the junction's layer of the kind; the junction numbers
    the layers name are added to `numbers` when given."""
    pattern = re.compile(r"^JTN(\d+)" + kind + "$")
    found = []
    for e in shown:
        match = pattern.match(e.dxf.layer)
        if match:
            if numbers is not None:
                numbers.add(match.group(1))
            found.append(e)
    return found


def version():
    return ezdxf.__version__
