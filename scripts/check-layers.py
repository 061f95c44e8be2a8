#!/usr/bin/python3
"""check-layers.py [ROOT]: holds the code to the folder arrows of the design.

Every `#include "folder/..."` in a C++ file must point along an arrow of
ARROWS below (or into its own folder); each library folder's CMakeLists.txt
must link exactly the libraries of its arrows; the headers of outside
libraries stay in the one folder that wraps them, and the system headers of
raw file access in files/ (a few named exceptions aside). Prints one line per broken
rule (file:line: what, and which arrow) and exits with 1 when there is any.
ROOT is the repository (the folder above this script by default).
"""

import os
import re
import sys

# The arrows: which folders a library folder may include from (besides its
# own). Keep in step with the design's code layout.
ARROWS = {
    "common": [],
    "files": ["common"],
    "imaging": ["files", "common"],
    "publish": ["files", "common"],
    "gallery": ["imaging", "files", "common"],
    "job": ["gallery", "publish", "imaging", "files", "common"],
    "ui": ["imaging", "common"],
    "app": ["ui", "job", "gallery", "publish", "imaging", "files", "common"],
    "cli": ["job", "gallery", "publish", "imaging", "files", "common"],
}
LIBRARIES = list(ARROWS)

# The executable sits on top: the two faces and whatever they use.
PROGRAM = sorted({"app", "cli"} | set(ARROWS["app"]) | set(ARROWS["cli"]))

# The shared test helpers sit low, so that any test folder may use them.
TEST_SUPPORT = ["common"]

# Fuzz targets feed outside bytes to the readers, which live in these folders.
FUZZ = ["imaging", "publish", "files", "common"]

# Headers of outside libraries and the one folder that may include them.
HEADER_ROOMS = [
    ("FL/", "ui/fltk"),
    ("X11/", "ui/fltk"),
    ("curl/", "publish"),
    ("openssl/", "publish"),
    ("jpeglib.h", "imaging"),
    ("turbojpeg.h", "imaging"),
    ("png.h", "imaging"),
    ("ft2build.h", "imaging"),
    ("fontconfig/", "imaging"),
    ("lcms2.h", "imaging"),
    ("webp/", "imaging"),
    ("libheif/", "imaging"),
    ("exiv2/", "imaging"),
]

# Raw file access (open, read, stat, fsync, locks, folder reading) lives in
# files/; other folders use its reader, its atomic writer and its small
# functions. These system headers declare it.
FILE_ACCESS_HEADERS = ["fcntl.h", "unistd.h", "sys/stat.h", "sys/file.h", "dirent.h"]

# The few files elsewhere that include one of them for something other than
# file access: (file, header) and why. Tests and benchmarks make and inspect
# their own files and may include them anywhere.
FILE_ACCESS_EXCEPTIONS = {
    ("cli/TerminalJobHost.cpp", "unistd.h"):
        "isatty: whether the terminal can show a progress bar and take answers",
    ("imaging/detail/Allocate.cpp", "unistd.h"):
        "sysconf: the machine's memory, which bounds a picture's pixels",
    ("publish/detail/SshOffer.cpp", "unistd.h"):
        "close: the socket that reads an SSH server's offer, no file",
}

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of_file(relative):
    """The layer a repository file belongs to: 'imaging', 'tests/imaging', 'bench/build'."""
    parts = relative.split("/")
    if parts[0] in ("tests", "bench") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def layer_of_include(target):
    parts = target.split("/")
    if parts[0] in ("tests", "bench") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def allowed_layers(layer):
    """The layers `layer` may include from (its own included), or None without a row."""
    if layer in ARROWS:
        return {layer, *ARROWS[layer]}
    if layer == "program":
        return {layer, *PROGRAM}
    if layer == "tests/support":
        return {layer, *TEST_SUPPORT}
    if layer == "tests/fuzz":
        return {layer, "tests/support", *FUZZ}
    if layer.startswith("tests/"):
        tested = layer[len("tests/"):]
        if tested in ARROWS:
            # A test folder uses its folder, what that folder may use, its own
            # helpers and the shared support; never another test folder.
            return {layer, "tests/support", tested, *ARROWS[tested]}
        return None
    if layer.startswith("bench/"):
        # A benchmark measures any library and may share a generator with
        # another benchmark; the upload benchmark uses the test FTP server.
        return {layer, "bench", *LIBRARIES, "tests/support"}
    return None


def skipped_folder(parent, name):
    # A folder CMake builds in holds generated sources; besides our build*
    # folders, debhelper builds the package in obj-<triplet> inside the tree.
    return (name.startswith(".") or name.startswith("build") or name == "node_modules" or
            os.path.isfile(os.path.join(parent, name, "CMakeCache.txt")))


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if not skipped_folder(folder, d))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def check_includes(root, relative, problems):
    layer = layer_of_file(relative)
    allowed = allowed_layers(layer)
    if "/" not in relative:
        problems.append(f"{relative}: a source file at the top of the repository has no layer")
        return
    if allowed is None:
        problems.append(f"{relative}: folder '{layer}' has no row in the layer table "
                        "(scripts/check-layers.py)")
        return
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, target = match.groups()
            where = f"{relative}:{number}: #include {quote}{target}{'>' if quote == '<' else quote}"
            if quote == "<":
                beyond_rooms = layer.startswith("tests/") or layer.startswith("bench/")
                for prefix, room in HEADER_ROOMS:
                    if target.startswith(prefix) and not (
                            relative.startswith(room + "/") or beyond_rooms):
                        problems.append(f"{where}: only {room}/ includes <{prefix}...>")
                if (target in FILE_ACCESS_HEADERS and layer != "files" and not beyond_rooms
                        and (relative, target) not in FILE_ACCESS_EXCEPTIONS):
                    problems.append(f"{where}: raw file access lives in files/ (use its "
                                    "readers and writers, or name an exception in "
                                    "FILE_ACCESS_EXCEPTIONS with its reason)")
                continue
            if ".." in target.split("/"):
                problems.append(f"{where}: includes are written from the repository root")
                continue
            if "/" not in target:
                continue  # beside the file, or a generated header of its own target
            included = layer_of_include(target)
            row = "bench" if included.startswith("bench/") else included
            if included in allowed or row in allowed:
                continue
            may = ", ".join(sorted(allowed - {layer, "bench"})) or "nothing"
            problems.append(f"{where}: {layer} -> {included} is not an arrow "
                            f"({layer} may include: {may})")


PF_LIBRARY = re.compile(r"pf_library\(\s*pf_(\w+)(.*?)\)", re.S)


def check_links(root, problems):
    """Each library folder's pf_library(...) links exactly its arrows."""
    for folder in LIBRARIES:
        path = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as cmake:
            text = cmake.read()
        for match in PF_LIBRARY.finditer(text):
            name, body = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            links_text = body.split("LINKS", 1)[1] if "LINKS" in body else ""
            links = {word[len("pf_"):] for word in links_text.split() if word.startswith("pf_")}
            expected = set(ARROWS[folder])
            if name != folder:
                problems.append(f"{folder}/CMakeLists.txt:{line}: folder {folder} builds pf_{name}")
            for extra in sorted(links - expected):
                problems.append(f"{folder}/CMakeLists.txt:{line}: pf_{folder} links pf_{extra}: "
                                f"{folder} -> {extra} is not an arrow")
            for missing in sorted(expected - links):
                problems.append(f"{folder}/CMakeLists.txt:{line}: pf_{folder} does not link "
                                f"pf_{missing}, though {folder} -> {missing} is an arrow")


def check(root):
    problems = []
    for relative in source_files(root):
        check_includes(root, relative, problems)
    check_links(root, problems)
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} include(s) or link(s) against the folder arrows",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
