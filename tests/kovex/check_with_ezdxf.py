"""Another reader of the console's DXF: Debian's ezdxf.

The test module fills a drawing and the console saves it; ezdxf reads it as
AC1015, its audit finds no error, and model space holds the ordinary
entities with their layers and colours and each custom entity as an entity
ezdxf does not know. The file ezdxf saves back opens in the console with the
test module, and the custom data is unchanged.

    python3 check_with_ezdxf.py <kovex console> <scratch folder>
"""
import os
import shutil
import subprocess
import sys

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def run(kovex, work, *args):
    done = subprocess.run([kovex, *args], cwd=work, capture_output=True, text=True)
    if done.returncode != 0 or "Sanitizer" in done.stderr or "runtime error" in done.stderr:
        fail("kovex %s ended with %d\n%s\n%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
    return done.stdout


def custom_groups(path, marker):
    """The (code, value) pairs of every subclass `marker`, in file order."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp1252").replace("\r\n", "\n").split("\n")
    pairs = [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    found, inside = [], False
    for code, value in pairs:
        if code == "0":
            inside = False
        elif code == "100":
            inside = value == marker
            if inside:
                found.append([])
        elif inside:
            found[-1].append((code, value.strip()))
    return found


def main():
    kovex, work = sys.argv[1], sys.argv[2]
    fill = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console", "fill.scr")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run(kovex, work, "-l", "kvtest", "-s", fill, "-o", "a.dxf")

    doc = ezdxf.readfile(os.path.join(work, "a.dxf"))
    if doc.dxfversion != "AC1015":
        fail("read as " + doc.dxfversion)
    auditor = doc.audit()
    if auditor.has_errors:
        fail("the audit reports errors: " + "; ".join(str(e.message) for e in auditor.errors))

    msp = doc.modelspace()
    kinds = {}
    for entity in msp:
        kinds.setdefault(entity.dxftype(), []).append(entity)
    for kind in ("LINE", "CIRCLE", "ARC", "POINT", "TEXT", "MTEXT", "SPLINE", "LWPOLYLINE", "POLYLINE", "3DFACE",
                 "HATCH", "INSERT", "KVTESTENTITY", "KOVEXGRIDSURFACE"):
        if kind not in kinds:
            fail("model space has no " + kind + ": " + ", ".join(sorted(kinds)))
    if len(kinds["POLYLINE"]) != 5:
        fail("%d polylines, not 5" % len(kinds["POLYLINE"]))
    red = [line for line in kinds["LINE"] if line.dxf.layer == "Red"]
    if len(red) != 1 or doc.layers.get("Red").color != 1:
        fail("the line on layer Red (colour 1) is missing")
    dashed = [line for line in kinds["LINE"] if line.dxf.get("linetype") == "DASHED"]
    if len(dashed) != 1 or dashed[0].dxf.color != 5 or dashed[0].dxf.lineweight != 35:
        fail("the dashed line of colour 5 and weight 0.35 mm is missing")
    if kinds["CIRCLE"][0].dxf.layer != "Green" or kinds["HATCH"][0].dxf.layer != "Green":
        fail("the circle and the hatch are not on layer Green")
    # Texts outside ASCII come as \U+XXXX, which ezdxf decodes on request.
    if decode_dxf_unicode(kinds["TEXT"][0].dxf.text) != "Swept path \u00b0 \u4e2d \\U+0041":
        fail("the text reads as " + repr(kinds["TEXT"][0].dxf.text))
    if kinds["TEXT"][0].dxf.layer != "Street":
        fail("the text's layer reads as " + repr(kinds["TEXT"][0].dxf.layer))
    if kinds["INSERT"][0].dxf.name != "SQUARE" or "SQUARE" not in doc.blocks:
        fail("the insert of block SQUARE is missing")
    for kind in ("KVTESTENTITY", "KOVEXGRIDSURFACE"):
        if type(kinds[kind][0]).__name__ != "DXFTagStorage":
            fail(kind + " was read as " + type(kinds[kind][0]).__name__)

    doc.saveas(os.path.join(work, "b.dxf"))
    with open(os.path.join(work, "b.dxf"), "rb") as f:
        if b"\r\n" in f.read():
            fail("ezdxf's file has CR LF line ends; the check needs LF")
    transcript = run(kovex, work, "-l", "kvtest", "-i", "b.dxf", "-o", "c.dxf")
    if "KvTest" in transcript or "KvDbGridSurface" in transcript:
        fail("custom objects of ezdxf's file became proxies:\n" + transcript)
    for marker in ("KvTestEntity", "KvTestObject", "KvDbGridSurface"):
        before = custom_groups(os.path.join(work, "a.dxf"), marker)
        after = custom_groups(os.path.join(work, "c.dxf"), marker)
        if not before or before != after:
            fail("the %s data changed:\n%s\n%s" % (marker, before, after))
    print("ezdxf %s read the drawing; the saved-back drawing keeps the custom data" % ezdxf.__version__)


main()
