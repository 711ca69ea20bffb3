"""An independent reader of the internal drawing's DXF: Debian's ezdxf.

The test program writes one drawing at format levels 0, 1 and 2; ezdxf's
recovering reader opens each and its auditor finds no error (at levels 1 and
2 it fixes only the owners that the fixed OBJECTS section gives its three
dictionaries and its line style); the strict reader loads levels 1 and 2; in
the level-2 file the text, the layer name, the bulges and the elliptical arc
are those of the drawing. Then ezdxf writes R12 and R2000 files and the test
program reads them back.

    python3 check_dxf.py <test_dwg program> <scratch folder>

Exits 77 (skipped) when ezdxf is not installed.
"""
import json
import math
import os
import shutil
import subprocess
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


def run_test(program, work, name):
    env = dict(os.environ, PATHORA_DXF_CHECK_FOLDER=work)
    done = subprocess.run([program, "--gtest_filter=DxfIndependentReader." + name], env=env,
                          capture_output=True, text=True)
    if done.returncode != 0 or "[  PASSED  ] 1 test" not in done.stdout:
        fail("%s failed\n%s\n%s" % (name, done.stdout, done.stderr))


# The only fixes the auditor may make: the owner handles of the OBJECTS
# section's two dictionaries and its line style, kept as the file gives them.
EXPECTED_FIXES = 3


def audit(path, level):
    doc, auditor = recover.readfile(path)
    if auditor.has_errors:
        fail("level %d: the audit reports errors: %s" % (level, "; ".join(str(e.message) for e in auditor.errors)))
    fixes = [str(f.message) for f in auditor.fixes]
    if level >= 1 and len(fixes) != EXPECTED_FIXES:
        fail("level %d: %d fixes, not %d: %s" % (level, len(fixes), EXPECTED_FIXES, "; ".join(fixes)))
    if level >= 1 and not all(("owner" in f.lower()) for f in fixes):
        fail("level %d: fixes other than owners: %s" % (level, "; ".join(fixes)))
    if level == 0 and fixes:
        fail("level 0: fixes: %s" % "; ".join(fixes))
    return doc


def close(a, b, tolerance=1e-9):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def check_level2(doc, expected):
    msp = doc.modelspace()
    texts = msp.query("TEXT")
    if len(texts) != 1 or texts[0].dxf.text != "Caf\u00e9 \u4e2d":
        fail("the text reads as %r" % [t.dxf.text for t in texts])
    if "\u4e2d" not in texts[0].dxf.layer or texts[0].dxf.layer not in doc.layers:
        fail("the text's layer reads as %r" % texts[0].dxf.layer)
    polylines = msp.query("LWPOLYLINE")
    if len(polylines) != 1:
        fail("%d polylines" % len(polylines))
    bulges = [p[4] for p in polylines[0].get_points("xyseb")]
    if not close(bulges, expected["bulges"]):
        fail("the bulges read as %r" % bulges)
    inserts = msp.query("INSERT")
    if len(inserts) != 1 or inserts[0].dxf.name not in doc.blocks:
        fail("the insert of the block is missing")
    ellipses = [e for e in msp.query("ELLIPSE") if e.dxf.center[0] > 0]
    if len(ellipses) != 1:
        fail("the elliptical arc is missing")
    e = ellipses[0]
    start, end = e.dxf.start_param, e.dxf.end_param
    sweep = (end - start) % (2 * math.pi)
    points = list(e.vertices([start, start + sweep / 2, start + sweep]))
    for got, want in zip(points, expected["ellipse"]):
        if not close((got.x, got.y), want):
            fail("the ellipse passes %r, not %r" % ((got.x, got.y), want))


def write_other_files(work):
    for version, name in (("R12", "r12.dxf"), ("R2000", "r2000.dxf")):
        doc = ezdxf.new(version)
        block = doc.blocks.new(name="Mark")
        block.add_circle((0, 0), 1)
        msp = doc.modelspace()
        msp.add_line((0, 0), (5, 5))
        if version == "R12":
            msp.add_polyline2d([(0, 0, 1.0), (10, 0, 0), (10, 10, 0)], format="xyb")
        else:
            msp.add_lwpolyline([(0, 0, 1.0), (10, 0, 0), (10, 10, 0)], format="xyb")
        msp.add_text("Caf\u00e9")
        msp.add_blockref("Mark", (3, 3))
        doc.saveas(os.path.join(work, name))


def main():
    program, work = sys.argv[1], os.path.abspath(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run_test(program, work, "WritesEveryLevel")
    with open(os.path.join(work, "expected.json")) as f:
        expected = json.load(f)
    for level in (0, 1, 2):
        path = os.path.join(work, "level%d.dxf" % level)
        doc = audit(path, level)
        if level >= 1:
            ezdxf.readfile(path)
        if level == 2:
            check_level2(doc, expected)
    write_other_files(work)
    run_test(program, work, "ReadsAnotherWritersFiles")
    print("ezdxf %s read levels 0, 1 and 2; its R12 and R2000 files read back" % ezdxf.__version__)


main()
