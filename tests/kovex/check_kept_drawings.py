"""Drawings from other programs through the console, checked by Debian's ezdxf.

For drawings that ezdxf writes (R12 to R2018, a sample of every kind of
entity) and the files of tests/kovex/data: `kovex -i in.dxf -o out.dxf`
gives a file that ezdxf reads strictly, whose audit finds no error, and
whose model space and blocks hold as many entities of each type as ezdxf's
recover mode finds in the original; saved again, and saved as KVXD and that
as DXF, it is the same bytes. What
each fixture of data/ shows is checked beside. Drawings the console cannot
keep exit 4 and name the file and the line; nothing is written then.

    python3 check_kept_drawings.py <kovex console> <scratch folder>

Exits 77 (skipped) when ezdxf is not installed.
"""
import os
import shutil
import subprocess
import sys
from collections import Counter

try:
    import ezdxf
    from ezdxf import recover
    from ezdxf.math import Vec2
except ImportError:
    print("ezdxf is not installed (Debian package python3-ezdxf): skipped")
    sys.exit(77)

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message)


def run(kovex, work, *args):
    done = subprocess.run([kovex, *args], cwd=work, capture_output=True, text=True)
    if "Sanitizer" in done.stderr or "runtime error" in done.stderr:
        fail("kovex %s:\n%s" % (" ".join(args), done.stderr))
    return done


def sample(version, path):
    """A drawing of every kind of entity ezdxf makes for the version."""
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_point((1, 2))
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "L1", "color": 3})
    msp.add_circle((5, 5), 2)
    msp.add_arc((5, 5), 3, 0, 90)
    msp.add_text("Hello", dxfattribs={"height": 1.0}).set_placement((1, 1))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    msp.add_polyline2d([(0, 0), (3, 0), (3, 3)])
    msp.add_polyline3d([(0, 0, 0), (3, 0, 1), (3, 3, 2)])
    msp.add_polyface().append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    mesh = msp.add_polymesh((3, 3))
    for i in range(3):
        for j in range(3):
            mesh.set_mesh_vertex((i, j), (i, j, 0))
    block = doc.blocks.new("B1")
    block.add_line((0, 0), (1, 1))
    block.add_attdef("TAG1", (0, 0), dxfattribs={"height": 0.5})
    msp.add_blockref("B1", (20, 20)).add_attrib("TAG1", "value", (20, 20))
    if version == "R12":
        return doc.saveas(path)
    msp.add_ellipse((0, 0), (5, 0), 0.5)
    msp.add_xline((0, 0), (1, 1))
    msp.add_ray((0, 0), (1, 0))
    msp.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
    msp.add_spline([(0, 0), (1, 1), (2, 0), (3, 1)])
    msp.add_mtext("Line1\\PLine2", dxfattribs={"rotation": 30, "char_height": 0.5, "width": 10})
    msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0)).render()
    edges = msp.add_hatch(color=2).paths.add_edge_path()
    edges.add_line((0, 0), (10, 0))
    edges.add_arc((10, 5), 5, -90, 90)
    edges.add_line((10, 10), (0, 10))
    edges.add_line((0, 10), (0, 0))
    msp.add_hatch(color=4).paths.add_polyline_path([(0, 0), (5, 0), (5, 5)], is_closed=True)
    with msp.add_mesh().edit_data() as data:
        data.vertices = [(0, 0, 0), (1, 0, 0), (1, 1, 0)]
        data.faces = [(0, 1, 2)]
    msp.add_image(doc.add_image_def("img.png", (100, 100)), (0, 0), (10, 10))
    msp.add_wipeout([(0, 0), (1, 0), (1, 1)])
    leader = msp.add_multileader_mtext()
    leader.set_content("ML")
    leader.add_leader_line(ezdxf.render.ConnectionSide.left, [Vec2(0, 0)])
    leader.build(Vec2(5, 5))
    line = msp.add_line((0, 0), (1, 1))
    doc.appids.new("MYAPP")
    line.set_xdata("MYAPP", [(1000, "hello"), (1040, 3.5)])
    line.new_extension_dict()
    doc.layout("Layout1").add_viewport((100, 100), (200, 100), (0, 0), 50)
    for add in (msp.add_3dsolid, msp.add_region, msp.add_body):
        add().sat = ["acis data"]
    doc.saveas(path)


def counts(doc):
    found = {"*Model_Space": Counter(e.dxftype() for e in doc.modelspace())}
    for block in doc.blocks:
        if block.name.lower() != "*model_space":
            found[block.name] = Counter(e.dxftype() for e in block)
    return found


def kept(kovex, work, source, more=None, recoverable=True):
    """Runs the console over the drawing; the saved drawing read strictly.
    `more`: entities the console keeps that ezdxf's recover mode drops;
    `recoverable`: False for a drawing even ezdxf's recover mode does not
    read (its entities are not counted)."""
    name = os.path.basename(source)
    original = recover.readfile(source)[0] if recoverable else None
    out = os.path.join(work, "out-" + name)
    done = run(kovex, work, "-i", source, "-o", out)
    if done.returncode != 0:
        fail("%s: kovex ended with %d\n%s" % (name, done.returncode, done.stdout))
        return None, None
    try:
        saved = ezdxf.readfile(out)
    except Exception as error:  # noqa: BLE001 - any failure to read fails the check
        fail("%s: ezdxf does not read the saved drawing: %s" % (name, error))
        return None, done.stdout
    auditor = saved.audit()
    if auditor.has_errors:
        fail("%s: the audit reports %s" % (name, "; ".join(str(e.message) for e in auditor.errors)))
    before, after = counts(original) if original else counts(saved), counts(saved)
    for space, extra in (more or {}).items():
        before.setdefault(space, Counter()).update(extra)
    for space in sorted(set(before) | set(after)):
        if before.get(space, Counter()) != after.get(space, Counter()):
            fail("%s: %s holds %s, the original %s" % (name, space, dict(after.get(space, {})), dict(before.get(space, {}))))
    # Saved again, as DXF and through the binary drawing, it is the same.
    again = os.path.join(work, "again-" + name)
    binary = os.path.join(work, "binary-" + name + ".kvxd")
    through = os.path.join(work, "through-" + name)
    run(kovex, work, "-i", out, "-o", again)
    run(kovex, work, "-i", source, "-o", binary)
    run(kovex, work, "-i", binary, "-o", through)
    for copy, how in ((again, "saved again"), (through, "saved through KVXD")):
        with open(out, "rb") as a, open(copy, "rb") as b:
            if a.read() != b.read():
                fail("%s: %s, the drawing changes" % (name, how))
    return saved, done.stdout


def near(a, b):
    return abs(a - b) < 1e-9


def main():
    kovex, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for version in ("R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"):
        path = os.path.join(work, "sample-%s.dxf" % version)
        sample(version, path)
        saved, _ = kept(kovex, work, path)
        if saved is None or version == "R12":
            continue
        lines = [e for e in saved.modelspace().query("LINE") if e.has_xdata("MYAPP")]
        if len(lines) != 1 or lines[0].get_xdata("MYAPP") != [(1000, "hello"), (1040, 3.5)] or not lines[0].has_extension_dict:
            fail("%s: the extended data or extension dictionary of a line is lost" % version)
        if len(saved.layout("Layout1").query("VIEWPORT")) != 1:
            fail("%s: the paper-space viewport is not in paper space" % version)

    saved, transcript = kept(kovex, work, os.path.join(DATA, "headerless-point.dxf"))
    if saved:
        points = saved.modelspace().query("POINT")
        if len(points) != 1 or points[0].dxf.layer != "P" or "P" not in saved.layers or points[0].dxf.location != (1, 2, 0):
            fail("headerless-point.dxf: the point on layer P at 1,2 is lost")
    saved, transcript = kept(kovex, work, os.path.join(DATA, "headerless-layers-linetype.dxf"))
    if saved:
        line = saved.modelspace().query("LINE")[0]
        if line.dxf.linetype != "DASHDOT" or "DASHDOT" not in saved.linetypes or "WALLS" not in saved.layers:
            fail("headerless-layers-linetype.dxf: the line's layer or line type is not made")
        if "follows no POLYLINE or INSERT; it is kept where it stands" not in transcript:
            fail("headerless-layers-linetype.dxf: the stray vertex is not named:\n" + transcript)
    saved, _ = kept(kovex, work, os.path.join(DATA, "mtext-rotation.dxf"))
    if saved and not near(saved.modelspace().query("MTEXT")[0].get_rotation(), 30):
        fail("mtext-rotation.dxf: the text turned to %s" % saved.modelspace().query("MTEXT")[0].get_rotation())
    saved, _ = kept(kovex, work, os.path.join(DATA, "mtext-embedded-object.dxf"))
    if saved and not near(saved.modelspace().query("MTEXT")[0].get_rotation(), 45):
        fail("mtext-embedded-object.dxf: the text turned to %s" % saved.modelspace().query("MTEXT")[0].get_rotation())
    saved, _ = kept(kovex, work, os.path.join(DATA, "dimstyle-empty-block-name.dxf"))
    # Block records without handles, found by their layouts through their
    # pointers to them; a dimension style naming its text style by name.
    saved, _ = kept(kovex, work, os.path.join(DATA, "block-records-without-handles.dxf"), recoverable=False)
    if saved:
        records = {layout.name: layout.block_record_handle for layout in saved.layouts}
        spaces = {saved.block_records.get(name).dxf.handle for name in ("*Model_Space", "*Paper_Space")}
        if set(records.values()) != spaces:
            fail("block-records-without-handles.dxf: the layouts name %s, the spaces are %s" % (records, spaces))
        # (ezdxf names the style its handle points to.)
        style = saved.dimstyles.get("Standard").dxf.get("dimtxsty")
        if style != "Standard":
            fail("block-records-without-handles.dxf: the dimension style's text style is %s" % style)
    saved, _ = kept(kovex, work, os.path.join(DATA, "insert-without-block-record.dxf"))
    if saved and ("MARK" not in saved.blocks or len(saved.blocks.get("MARK")) != 1):
        fail("insert-without-block-record.dxf: the inserted block is lost")
    # ezdxf's recover mode drops the second line of a repeated handle.
    saved, transcript = kept(kovex, work, os.path.join(DATA, "repeated-handle-xdata-unknown-codes.dxf"),
                             {"*Model_Space": {"LINE": 1}})
    if saved:
        if "repeats handle" not in transcript:
            fail("repeated-handle-xdata-unknown-codes.dxf: the repeated handle is not named:\n" + transcript)
        if "NOAPP_XDATA" not in saved.appids:
            fail("repeated-handle-xdata-unknown-codes.dxf: the extended data's application has no entry")
        other = saved.modelspace().query("OTHERTHING")
        if len(other) != 1 or (85, "range 80-89") not in [(t.code, t.value) for t in other[0].xtags.get_subclass("AcDbOtherThing")]:
            fail("repeated-handle-xdata-unknown-codes.dxf: the foreign entity's groups are not kept")

    for name, why in (("self-insert.dxf", 'line 38: the block "LOOP" inserts itself'),
                      ("block-record-in-entities.dxf", "a BLOCK outside the BLOCKS section")):
        out = os.path.join(work, "never-" + name)
        done = run(kovex, work, "-i", os.path.join(DATA, name), "-o", out)
        if done.returncode != 4 or name + ": " not in done.stdout or why not in done.stdout or os.path.exists(out):
            fail("%s: not refused (exit %d) with the file, the line and why:\n%s" % (name, done.returncode, done.stdout))

    if failures:
        sys.exit(1)
    print("ezdxf %s: the console keeps every drawing of the check" % ezdxf.__version__)


main()
