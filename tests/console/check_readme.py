"""The README's console examples, run as a user runs them.

    /usr/bin/python3 check_readme.py README SOURCE_DIR BIN_DIR EXAMPLE_ROOT WORK

Every indented block of README that runs build/bin/kovex (or a program of
the test build, build-test/bin/) is run, in the README's order, from one
folder laid out as the repository's top in WORK: build/bin and
build-test/bin are BIN_DIR, the programs and modules under test,
build/example-root a fresh copy of EXAMPLE_ROOT (one root for every block),
tests/ and examples/ those of SOURCE_DIR. A block's lines run through /bin/sh, so its
printf lines write the scripts its kovex lines take. A block that gives a script's lines (an indented block right after a
text ending in "`name.scr` is") is written to that file in WORK before any
block runs, as a user writes it first (a file of that name a user left in
the checkout is not looked at); when the name lies in tests/ or examples/,
the block must equal the file shipped there instead.

Each kovex run must end with exit code 0, and every transcript line the
README quotes for the block must be a line of its transcript. The quoted
lines of a block are the texts in double quotes in the README's prose after
it (up to the next block that runs kovex or the next heading) that begin as
the console's transcript lines do (TRANSCRIPT_STARTS below: "Command: ",
"[", "> ", "Status:", "Opened ", "Saved ", ...; "... " for a quote of a
line's end) or end with ":" as its prompts do. A quoted line is a whole line
of the transcript (its closing "." may be left out), "..." in it standing
for any text; a prompt is the start of its line, where the answer follows. A
quote holding a placeholder such as "<label>" describes a form of line, not
a line, and is not compared.

Besides, the README must say what a user can run: the program it names under
build/bin/ is one the main job builds (not a program of the tests, the
benchmarks or the fuzzing, which only their builds make); its usage line of
the console is the one `kovex --help` prints; and before its first command it
points to the section of what the system does not do.
"""
import os
import re
import shutil
import subprocess
import sys

# Blocks that fail today for faults mended elsewhere, by a text of their
# kovex line: each is run and reported, and does not fail the check.
KNOWN_FAILING = {
}

# Blocks that are not run here, by a text of their kovex line, and why.
NOT_RUN = {
    "-l testhost": "the engine's self-tests take tens of seconds; console_self_tests runs them",
    "bin/FuzzJson -max_total_time": "ten minutes of fuzzing by hand; scripts/fuzz.sh runs every target in CI",
}

TRANSCRIPT_STARTS = ("Command: ", "[", "> ", "Status:", "Opened ", "Saved ", "Plotted ", "Host variables set ",
                     "Brindel Pathora ", "Calculating ", "Generating ", "Exporting ", "Progress: ", "orvInterOp_",
                     "arm ", "... ", "Grip ", "Number of Steps ", "Path Length: ", "Path Status: ", "Area of ",
                     "Length of ")
# The prefixes of the lines that run a program: the console, or a program of
# the test build.
RUN_PREFIXES = ("build/bin/kovex", "build-test/bin/")
NOT_DONE_SECTION = "## What the system does not do here"
# The folders of the checkout that the check's own folder shares (links to):
# a script the README names in them is the file shipped there.
SHARED_FOLDERS = ("tests", "examples")
PLACEHOLDER = re.compile(r"<[a-z][a-z ]*>")
KOVEX_TIMEOUT = 60


class Block:
    def __init__(self, first_line, lines):
        self.first_line = first_line  # 1-based line of README
        self.lines = lines            # without their indentation
        self.commands = []            # continued lines joined
        text = ""
        for line in lines:
            if line.endswith("\\"):
                text += line[:-1] + " "
                continue
            text += line
            if text.strip():
                self.commands.append(text.strip())
            text = ""
        if text.strip():
            self.commands.append(text.strip())
        self.runs_kovex = any(runs_program(c) for c in self.commands)
        self.script_name = None   # the script file whose lines the block gives
        self.quotes = []          # transcript lines quoted after the block

    def kovex_line(self):
        return next(c for c in self.commands if runs_program(c))


def runs_program(command):
    """Whether a command line runs the console or a program of the test
    build, alone or at the end of a pipe."""
    return any(part.strip().startswith(RUN_PREFIXES) for part in command.split("|"))


def parse(readme):
    """The indented blocks of the README, with the prose before and after
    each: a list of (prose lines, block) pairs and the prose at the end."""
    lines = readme.split("\n")
    items = []  # ("prose", line) or ("block", Block) or ("heading", line)
    i = 0
    previous_blank = True
    while i < len(lines):
        line = lines[i]
        indent = len(line) - len(line.lstrip(" "))
        if previous_blank and line.strip() and indent >= 4 and not line.lstrip().startswith(("|", "-", "*")):
            body = []
            start = i
            while i < len(lines):
                current = lines[i]
                current_indent = len(current) - len(current.lstrip(" "))
                if current.strip() and current_indent >= indent:
                    body.append(current[indent:])
                    i += 1
                    continue
                # A blank line inside the block when the block goes on after it.
                if not current.strip() and i + 1 < len(lines) and lines[i + 1].strip() and \
                        len(lines[i + 1]) - len(lines[i + 1].lstrip(" ")) >= indent:
                    body.append("")
                    i += 1
                    continue
                break
            items.append(("block", Block(start + 1, body)))
            previous_blank = False
            continue
        if line.startswith("#"):
            items.append(("heading", line))
        else:
            items.append(("prose", line))
        previous_blank = not line.strip()
        i += 1
    return items


def normalise(text):
    return " ".join(text.split())


def quoted_transcript_lines(prose):
    text = normalise(re.sub(r"`[^`]*`", " ", prose))
    found = []
    for quote in re.findall(r'"([^"]+)"', text):
        quote = quote.strip()
        if PLACEHOLDER.search(quote):
            continue
        if quote.startswith(TRANSCRIPT_STARTS) or (quote.endswith(":") and " " in quote):
            found.append(quote)
    return found


def attach(items):
    """The blocks in order, each with the script it names or the transcript
    lines quoted after it."""
    blocks = []
    prose = []          # the prose since the last block
    current = None      # the last block that runs kovex
    described = []      # the prose after it

    def close():
        if current is not None:
            current.quotes = quoted_transcript_lines("\n".join(described))

    for kind, item in items:
        if kind == "heading":
            close()
            current, described, prose = None, [], []
            continue
        if kind == "prose":
            prose.append(item)
            described.append(item)
            continue
        block = item
        before = normalise("\n".join(prose))
        names = re.findall(r"`([^`]*\.scr)`", before)
        if not block.runs_kovex and names and before.endswith(" is"):
            block.script_name = names[-1]
            blocks.append(block)
            prose = []
            continue
        if block.runs_kovex:
            close()
            current, described = block, []
            blocks.append(block)
        prose = []
    close()
    return blocks


def lay_out(source, bin_dir, example_root, work):
    top = os.path.join(work, "top")
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(os.path.join(top, "build"))
    os.makedirs(os.path.join(top, "build-test"))
    os.symlink(bin_dir, os.path.join(top, "build", "bin"))
    os.symlink(bin_dir, os.path.join(top, "build-test", "bin"))
    shutil.copytree(example_root, os.path.join(top, "build", "example-root"), symlinks=True)
    for folder in SHARED_FOLDERS:
        os.symlink(os.path.join(source, folder), os.path.join(top, folder))
    return top


def matches(quote, lines):
    """Whether a line of the transcript is the quoted line: the whole line,
    "..." standing for any text; a line's closing "." may be left out, and a
    prompt (a quote ending with ":") is the start of its line, which goes on
    with what answered it."""
    pattern = ".*".join(re.escape(normalise(piece)) for piece in quote.split("..."))
    pattern += ".*" if quote.endswith(":") else r"\.?"
    return any(re.fullmatch(pattern, line) for line in lines)


def run_block(block, top):
    """Runs the block's lines; the failures found, empty when it ran as the
    README says."""
    failures = []
    transcript = []
    for command in block.commands:
        try:
            ran = subprocess.run(["/bin/sh", "-c", command], cwd=top, capture_output=True, text=True,
                                 errors="replace", timeout=KOVEX_TIMEOUT)
        except subprocess.TimeoutExpired:
            failures.append(f"{command}\n  did not end within {KOVEX_TIMEOUT} s")
            break
        if "Sanitizer" in ran.stderr or "runtime error" in ran.stderr:
            failures.append(f"{command}\n  the sanitizers reported:\n{ran.stderr}")
        if ran.returncode != 0:
            failures.append(f"{command}\n  ended with exit code {ran.returncode}:\n{ran.stdout}{ran.stderr}")
            break
        transcript += [normalise(line) for line in ran.stdout.split("\n")]
    if not failures:
        missing = [quote for quote in block.quotes if not matches(quote, transcript)]
        if missing:
            failures.append("the transcript lacks the lines the README quotes:\n" +
                            "".join(f'  "{quote}"\n' for quote in missing) +
                            "its transcript:\n" + "\n".join(transcript))
    return failures


def test_only_programs(source):
    """The programs that only the builds of the tests, the benchmarks and the
    fuzzing make: their add_executable names (the test programs test_<module>
    by their prefix)."""
    names = set()
    for folder in ("tests", "bench", "fuzz"):
        for where, _, files in os.walk(os.path.join(source, folder)):
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(where, "CMakeLists.txt"), encoding="utf-8") as file:
                names.update(re.findall(r"add_executable\(\s*([A-Za-z0-9_]+)", file.read()))
    return names


def write_scripts(blocks, source, top):
    """The scripts whose lines the README gives, there before any block runs,
    as a user writes them first: each is written into the check's own folder
    TOP, where the commands run, whatever a file of that name in the
    checkout holds (a user who followed the README has written it there).
    Only a script of the folders the checkout ships and TOP shares (tests/,
    examples/) is compared with that file instead: it must be the same. The
    faults found, one line each."""
    faults = []
    for block in blocks:
        if not block.script_name:
            continue
        text = "\n".join(block.lines) + "\n"
        name = os.path.normpath(block.script_name)
        if os.path.isabs(name) or name.startswith(".."):
            faults.append(f"README line {block.first_line}: the script {block.script_name} lies outside the checkout")
            continue
        if name.split(os.sep)[0] in SHARED_FOLDERS:
            shipped = os.path.join(source, name)
            held = None
            if os.path.isfile(shipped):
                with open(shipped, encoding="utf-8") as file:
                    held = file.read()
            if held != text:
                faults.append(f"README line {block.first_line}: the README's {block.script_name} is not the file "
                              "of the sources")
            continue
        target = os.path.join(top, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as file:
            file.write(text)
    return faults


def readme_faults(readme, source, bin_dir):
    """What the README says that a user cannot run as it says: one line each."""
    faults = []
    test_only = test_only_programs(source)
    for name in sorted(set(re.findall(r"build/bin/([A-Za-z0-9_]+)", readme))):
        if name in test_only or name.startswith("test_"):
            faults.append(f"the README runs build/bin/{name}, which the main job does not build")
    usage = subprocess.run([os.path.join(bin_dir, "kovex"), "--help"], capture_output=True, text=True)
    printed = usage.stdout.split("\n")[0]
    shown = [line.strip() for line in readme.split("\n") if line.strip().startswith("kovex [")]
    if not printed.startswith("usage: ") or printed[len("usage: "):] not in shown:
        faults.append(f"the README's usage line {shown[:1]} is not the console's \"{printed}\"")
    first_command = readme.find("\n## Commands")
    link = "(#" + NOT_DONE_SECTION.lstrip("# ").lower().replace(" ", "-") + ")"
    if NOT_DONE_SECTION not in readme or link not in readme[:max(first_command, 0)]:
        faults.append(f"the README does not point to \"{NOT_DONE_SECTION[3:]}\" before its commands")
    return faults


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    readme_path, source, bin_dir, example_root, work = (os.path.abspath(a) for a in sys.argv[1:])
    with open(readme_path, encoding="utf-8") as file:
        readme = file.read()
    blocks = attach(parse(readme))
    top = lay_out(source, bin_dir, example_root, work)
    unexpected = 0
    for fault in readme_faults(readme, source, bin_dir):
        print(f"FAIL: {fault}")
        unexpected += 1
    runs = 0
    for fault in write_scripts(blocks, source, top):
        print(f"FAIL {fault}")
        unexpected += 1
    for block in blocks:
        if block.script_name:
            continue
        where = f"README line {block.first_line}"
        line = normalise(block.kovex_line())
        skipped = next((why for key, why in NOT_RUN.items() if key in line), None)
        if skipped:
            print(f"skip {where}: {line}\n  ({skipped})")
            continue
        runs += 1
        failures = run_block(block, top)
        known = next((why for key, why in KNOWN_FAILING.items() if key in line), None)
        if failures and known:
            print(f"known failure {where}: {line}\n  ({known})\n  " + "\n  ".join(failures))
        elif failures:
            unexpected += 1
            print(f"FAIL {where}: {line}\n  " + "\n  ".join(failures))
        elif known:
            print(f"passes {where}, though listed as failing ({known}): take it off the list\n  {line}")
        else:
            print(f"ok {where}: {line}" + "".join(f'\n  has "{quote}"' for quote in block.quotes))
    if runs == 0:
        print("FAIL: the README shows no block that runs build/bin/kovex")
        return 1
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
