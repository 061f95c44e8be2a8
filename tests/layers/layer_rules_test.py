#!/usr/bin/python3
"""The layer checker itself, run on small trees made here: each case is a few
files and the problems the checker must name (none: the tree is clean)."""

import os
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "scripts", "check-layers.py")
# The checker's functions, loaded from its file (its name has a dash, so it
# cannot be imported by name).
check_layers = types.SimpleNamespace(**runpy.run_path(CHECKER))

CASES = [
    # (reason, {path: text}, problems expected, each a substring of one line)
    ("an include against an arrow names file, line and the arrow",
     {"imaging/Scale.cpp": '#include "imaging/Scale.h"\n\n#include "app/ControlIds.h"\n'},
     ['imaging/Scale.cpp:3: #include "app/ControlIds.h": imaging -> app is not an arrow']),
    ("includes along the arrows and within the folder are clean",
     {"gallery/Build.cpp": '#include "gallery/Build.h"\n#include "files/FolderLock.h"\n'
                           '#include "imaging/store/ImageStore.h"\n#include "common/Result.h"\n'
                           '#include "pf_gallery_embedded.h"\n#include <vector>\n'},
     []),
    ("the build knows nothing of the upload: gallery -> publish is refused",
     {"gallery/BuildGallery.cpp": '#include "publish/GalleryUpload.h"\n'},
     ['gallery/BuildGallery.cpp:1: #include "publish/GalleryUpload.h": gallery -> publish']),
    ("the job runs build and upload; both faces start the job",
     {"job/GalleryJob.cpp": '#include "gallery/BuildGallery.h"\n#include "publish/GalleryUpload.h"\n',
      "app/BuildHandler.cpp": '#include "job/GalleryJob.h"\n',
      "cli/BuildCommand.cpp": '#include "job/GalleryJob.h"\n'},
     []),
    ("the job stays below the faces, and nothing under the job reaches it",
     {"job/GalleryJob.cpp": '#include "ui/Window.h"\n#include "app/Program.h"\n',
      "publish/GalleryUpload.cpp": '#include "job/JobHost.h"\n',
      "gallery/BuildGallery.cpp": '#include "job/JobHost.h"\n'},
     ["job -> ui is not an arrow", "job -> app is not an arrow",
      "publish -> job is not an arrow", "gallery -> job is not an arrow"]),
    ("an arrow does not run backwards",
     {"common/Text.h": '#pragma once\n#  include "files/AtomicFile.h"\n'},
     ['common/Text.h:2: #include "files/AtomicFile.h": common -> files is not an arrow']),
    ("arrows do not chain beyond the table: ui may not reach gallery through app",
     {"ui/fltk/Window.cpp": '#include "gallery/BuildHost.h"\n'},
     ["ui -> gallery is not an arrow"]),
    ("a commented-out include is no include",
     {"files/Listing.cpp": '// #include "app/MainWindow.h"\n'},
     []),
    ("a path that climbs out is refused, whatever it reaches",
     {"imaging/Bmp.cpp": '#include "../app/ControlIds.h"\n'},
     ["imaging/Bmp.cpp:1:", "from the repository root"]),
    ("a test folder uses its folder's arrows, its own helpers and tests/support",
     {"tests/app/StartupTest.cpp": '#include "app/ControlTable.h"\n#include "ui/Window.h"\n'
                                   '#include "tests/app/AppFixture.h"\n'
                                   '#include "tests/support/TempFolder.h"\n'},
     []),
    ("a test folder never compiles against another test folder",
     {"tests/imaging/ScaleTest.cpp": '#include "tests/gallery/SourcePictures.h"\n'},
     ["tests/imaging -> tests/gallery is not an arrow"]),
    ("a test folder keeps its folder's arrows",
     {"tests/imaging/ScaleTest.cpp": '#include "gallery/PictureSizes.h"\n'},
     ["tests/imaging -> gallery is not an arrow"]),
    ("the program uses both faces and what they use; a benchmark any library and another benchmark",
     {"program/main.cpp": '#include "app/DesktopProgram.h"\n#include "cli/CommandLine.h"\n'
                          '#include "gallery/GallerySettings.h"\n',
      "bench/preview/main.cpp": '#include "app/PreviewCache.h"\n#include "bench/build/PhotoLike.h"\n',
      "bench/upload/main.cpp": '#include "tests/support/FtpTestServer.h"\n'},
     []),
    ("nothing includes the program or a benchmark",
     {"cli/Options.cpp": '#include "program/Version.h"\n',
      "app/Wizard.cpp": '#include "bench/build/PhotoLike.h"\n'},
     ["cli -> program is not an arrow", "app -> bench/build is not an arrow"]),
    ("a folder without a row is named, so the table grows with the code",
     {"metadata/Exif.cpp": '#include "common/Result.h"\n'},
     ["folder 'metadata' has no row"]),
    ("an outside library's header stays in its room",
     {"gallery/Thumb.cpp": "#include <png.h>\n", "imaging/PngCodec.cpp": "#include <png.h>\n",
      "app/Window.cpp": "#include <FL/Fl.H>\n", "ui/fltk/Window.cpp": "#include <FL/Fl.H>\n"},
     ["gallery/Thumb.cpp:1: #include <png.h>: only imaging/",
      "app/Window.cpp:1: #include <FL/Fl.H>: only ui/fltk/"]),
    ("raw file access from gallery/ or publish/ is refused, whichever header declares it",
     {"gallery/Source.cpp": "#include <unistd.h>\n#include <vector>\n",
      "publish/Record.cpp": "#include <sys/stat.h>\n#include <sys/statvfs.h>\n"},
     ["gallery/Source.cpp:1: #include <unistd.h>: raw file access lives in files/",
      "publish/Record.cpp:1: #include <sys/stat.h>: raw file access lives in files/"]),
    ("raw file access is at home in files/, in a named exception, in tests and benchmarks",
     {"files/InputFile.cpp": "#include <fcntl.h>\n#include <sys/stat.h>\n#include <unistd.h>\n",
      "files/FolderLock.cpp": "#include <sys/file.h>\n#include <dirent.h>\n",
      "cli/TerminalJobHost.cpp": "#include <unistd.h>\n",
      "tests/gallery/SourceTest.cpp": "#include <sys/stat.h>\n",
      "bench/build/main.cpp": "#include <fcntl.h>\n"},
     []),
    ("a named exception covers its own header, not raw file access at large",
     {"cli/TerminalJobHost.cpp": "#include <unistd.h>\n#include <fcntl.h>\n"},
     ["cli/TerminalJobHost.cpp:2: #include <fcntl.h>: raw file access lives in files/"]),
    ("a folder's library links exactly its arrows",
     {"files/CMakeLists.txt": "pf_library(pf_files\n    SOURCES A.cpp\n    LINKS pf_imaging pf_common)\n",
      "publish/CMakeLists.txt": "pf_library(pf_publish SOURCES A.cpp LINKS pf_common)\n",
      "gallery/CMakeLists.txt":
          "pf_library(pf_gallery SOURCES A.cpp LINKS pf_imaging pf_publish pf_files pf_common)\n"},
     ["files/CMakeLists.txt:1: pf_files links pf_imaging: files -> imaging is not an arrow",
      "pf_publish does not link pf_files",
      "pf_gallery links pf_publish: gallery -> publish is not an arrow"]),
    ("build folders (any folder CMake builds in) and node_modules are not the project's code",
     {"build-asan/imaging/x.cpp": '#include "app/ControlIds.h"\n',
      "tests/browser/node_modules/x/y.h": '#include "app/ControlIds.h"\n',
      "obj-x86_64-linux-gnu/CMakeCache.txt": "",
      "obj-x86_64-linux-gnu/app/embedded/pf_app_embedded.cpp": '#include "gallery/A.h"\n'},
     []),
]


class LayerRulesTest(unittest.TestCase):
    def test_cases(self):
        for reason, files, expected in CASES:
            with self.subTest(reason), tempfile.TemporaryDirectory() as root:
                for path, text in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                        out.write(text)
                problems = check_layers.check(root)
                if not expected:
                    self.assertEqual(problems, [])
                for wanted in expected:
                    self.assertTrue(any(wanted in line for line in problems),
                                    f"{wanted!r} not among {problems}")
                self.assertLessEqual(len(problems), len(expected))

    def test_the_readme_shows_the_arrows_the_checker_holds(self):
        readme = os.path.join(HERE, "..", "..", "README.md")
        shown = {}
        with open(readme, encoding="utf-8") as text:
            for line in text:
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                if len(cells) == 3 and cells[0].startswith("`") and cells[0].endswith("/`"):
                    folder = cells[0].strip("`/")
                    if folder in check_layers.ARROWS:
                        uses = [] if cells[2] == "nothing" else \
                            [name.strip().strip("`") for name in cells[2].split(",")]
                        shown[folder] = set(uses)
        self.assertEqual(shown, {folder: set(uses) for folder, uses in check_layers.ARROWS.items()})

    def test_command_fails_with_the_problem_on_its_output(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "imaging"))
            with open(os.path.join(root, "imaging", "Scale.cpp"), "w") as out:
                out.write('#include "app/ControlIds.h"\n')
            run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("imaging/Scale.cpp:1:", run.stdout)
            self.assertIn("imaging -> app", run.stdout)


if __name__ == "__main__":
    unittest.main()
