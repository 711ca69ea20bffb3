"""How the README check lays out the scripts a README gives, before it runs
anything: a user who followed the README has written those scripts into the
checkout, and the check must neither read them nor lean on them.

    /usr/bin/python3 test_check_readme.py
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_readme  # noqa: E402

README = """# Example

A row (`row.scr`):

    build/bin/kovex -s row.scr -o row.dxf

where `row.scr` is

    NewParkingRow
    Default Standard

and the drive of the tests (`tests/console/drive.scr`) is

    DriveAuto
    Car

"""


class ScriptsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.source = os.path.join(self.folder.name, "source")
        self.top = os.path.join(self.folder.name, "top")
        os.makedirs(os.path.join(self.source, "tests", "console"))
        os.makedirs(self.top)
        # The check's folder shares tests/ with the checkout, as lay_out makes it.
        os.symlink(os.path.join(self.source, "tests"), os.path.join(self.top, "tests"))
        self.blocks = check_readme.attach(check_readme.parse(README))

    def tearDown(self):
        self.folder.cleanup()

    def write(self, relative, text):
        with open(os.path.join(self.source, relative), "w", encoding="utf-8") as file:
            file.write(text)

    def read_top(self, relative):
        with open(os.path.join(self.top, relative), encoding="utf-8") as file:
            return file.read()

    def test_the_readme_names_its_two_scripts(self):
        self.assertEqual([b.script_name for b in self.blocks if b.script_name], ["row.scr", "tests/console/drive.scr"])

    def test_a_script_is_written_where_the_commands_run_whatever_the_checkout_holds(self):
        self.write("tests/console/drive.scr", "DriveAuto\nCar\n")
        cases = [
            ("nothing in the checkout", None),
            ("the user's copy, as the README gives it", "NewParkingRow\nDefault Standard\n"),
            ("the user's own version", "NewParkingRow\nMy Standard\n"),
        ]
        for name, user_file in cases:
            with self.subTest(name):
                path = os.path.join(self.source, "row.scr")
                if user_file is None:
                    if os.path.exists(path):
                        os.remove(path)
                else:
                    self.write("row.scr", user_file)
                written = os.path.join(self.top, "row.scr")
                if os.path.exists(written):
                    os.remove(written)
                self.assertEqual(check_readme.write_scripts(self.blocks, self.source, self.top), [])
                self.assertEqual(self.read_top("row.scr"), "NewParkingRow\nDefault Standard\n")
                if user_file is not None:
                    with open(path, encoding="utf-8") as file:
                        self.assertEqual(file.read(), user_file, "the checkout's file was changed")

    def test_a_script_the_checkout_ships_must_be_the_readmes(self):
        cases = [("the same", "DriveAuto\nCar\n", []), ("another", "DriveAuto\nTruck\n", ["tests/console/drive.scr"])]
        for name, shipped, faulty in cases:
            with self.subTest(name):
                self.write("tests/console/drive.scr", shipped)
                faults = check_readme.write_scripts(self.blocks, self.source, self.top)
                self.assertEqual(len(faults), len(faulty), faults)
                for script in faulty:
                    self.assertIn(script, faults[0])
                # The shipped file is compared, never written over.
                self.assertEqual(self.read_top("tests/console/drive.scr"), shipped)

    def test_a_script_the_checkout_lacks_in_its_shared_folders_is_a_fault(self):
        faults = check_readme.write_scripts(self.blocks, self.source, self.top)
        self.assertEqual(len(faults), 1, faults)
        self.assertFalse(os.path.exists(os.path.join(self.source, "tests", "console", "drive.scr")))


if __name__ == "__main__":
    unittest.main()
