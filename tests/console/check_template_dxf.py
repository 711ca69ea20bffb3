"""Another reader of a turning-template page: Debian's ezdxf.

The page reads with ezdxf's recover loader without audit errors and with
its strict loader; model space holds the insert of the page's block and the
title block's frame and captions; the block holds the page's lines and
texts, among them a turn's angle label.

    python3 check_template_dxf.py PAGE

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


def main(page):
    _, auditor = recover.readfile(page)
    if auditor.has_errors:
        fail("the audit reports errors: " + "; ".join(str(e.message) for e in auditor.errors))
    doc = ezdxf.readfile(page)
    msp = doc.modelspace()
    inserts = msp.query("INSERT")
    if len(inserts) != 1:
        fail("model space holds %d inserts, not the page's one" % len(inserts))
    captions = [t.dxf.text for t in msp.query("TEXT")]
    for caption in ("Title:", "Notes:"):
        if caption not in captions:
            fail("the title block lacks " + caption)
    block = doc.blocks.get(inserts[0].dxf.name)
    if block is None:
        fail("the insert's block is missing")
    lines = len(block.query("LWPOLYLINE POLYLINE LINE"))
    labels = [t.dxf.text for t in block.query("TEXT") if t.dxf.text.endswith("\u00b0")]
    if lines == 0 or not labels:
        fail("the page's block holds %d lines and the angle labels %s" % (lines, labels))
    print("template page: %d lines, angle labels %s" % (lines, ", ".join(labels)))


if __name__ == "__main__":
    main(sys.argv[1])
