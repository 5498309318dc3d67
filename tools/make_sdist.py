"""Builds the source distribution dist/tarquell-<version>.tar.gz.

usage: python tools/make_sdist.py [DIST_DIR]

The sdist holds the tree's sources plus third_party/: RapidJSON, stb_truetype.h, stb_image_write.h,
the library sources of libdeflate and cctz and the DejaVu Sans fonts the package ships, taken from
the installed Debian packages (the library sources from the Debian source packages of the installed
versions, fetched with apt-get; LIBDEFLATE_SOURCE=FILE.tar.gz and CCTZ_SOURCE=FILE.tar.* name copies
of them instead), each with its licence text. The repository holds none of them: they
are copied into a staged tree under build/sdist, and the sdist is built from that tree, so CMake
can fall back to them on a machine without the packages.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tarfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
WORK = ROOT / "build" / "sdist"
STAGE = WORK / "tarquell"
DEBS = {"rapidjson": "rapidjson-dev", "stb": "libstb-dev", "libdeflate": "libdeflate-dev", "cctz": "libcctz-dev",
        "dejavu": "fonts-dejavu-core"}
FONTS = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")


def fail(message):
    sys.exit(f"tools/make_sdist.py: {message}")


def deb_version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", package], capture_output=True, text=True)
    if out.returncode or not out.stdout.startswith("install ok installed"):
        fail(f"the Debian package {package} is not installed (tools/bootstrap.sh installs it)")
    return out.stdout.split()[-1]


def stage_tree():
    if STAGE.exists():
        shutil.rmtree(STAGE)
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            cwd=ROOT, capture_output=True, check=True).stdout
    for name in filter(None, listed.decode().split("\0")):
        source = ROOT / name
        if source.is_file():  # deleted but not yet committed files are left out
            (STAGE / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, STAGE / name)


def apt_sources():
    """The system's apt sources, as source-package entries, in a state directory of our own."""
    apt = WORK / "apt"
    (apt / "sources").mkdir(parents=True, exist_ok=True)
    (apt / "lists" / "partial").mkdir(parents=True, exist_ok=True)
    (apt / "cache" / "archives" / "partial").mkdir(parents=True, exist_ok=True)
    text = []
    for path in sorted(pathlib.Path("/etc/apt/sources.list.d").glob("*.sources")):
        text.append(path.read_text().replace("Types: deb\n", "Types: deb-src\n"))
    (apt / "sources" / "tarquell.sources").write_text("\n".join(text))
    legacy = pathlib.Path("/etc/apt/sources.list")
    lines = legacy.read_text().splitlines() if legacy.exists() else []
    (apt / "sources.list").write_text("".join(f"deb-src {l[4:]}\n" for l in lines if l.startswith("deb ")))
    options = ["-o", f"Dir::Etc::SourceList={apt / 'sources.list'}", "-o", f"Dir::Etc::SourceParts={apt / 'sources'}",
               "-o", f"Dir::State::Lists={apt / 'lists'}", "-o", f"Dir::Cache={apt / 'cache'}"]
    if os.geteuid() == 0:
        options += ["-o", "APT::Sandbox::User=root"]
    return options


def orig_tarball(source, version, variable, required=True):
    """The upstream tarball of a Debian source package at the installed version; when it cannot be
    had and is not required, None."""
    given = os.environ.get(variable)
    if given:
        return pathlib.Path(given)
    upstream = version.split(":")[-1].rsplit("-", 1)[0]
    download = WORK / "debian-src"
    found = sorted(download.glob(f"{source}_{upstream}.orig.tar.*"))
    if not found:
        download.mkdir(parents=True, exist_ok=True)
        options = apt_sources()
        for args in (["update", "-qq"], ["source", "--download-only", "-qq", f"{source}={version}"]):
            result = subprocess.run(["apt-get", *options, *args], cwd=download, capture_output=True, text=True)
            if result.returncode:
                message = (f"apt-get {args[0]} failed ({result.stderr.strip()}); set {variable} to "
                           f"{source}_{upstream}.orig.tar.* of Debian's source package {source} {version}")
                if not required:
                    print(f"tools/make_sdist.py: warning: {message}; the sdist then builds only where the "
                          f"Debian package of {source} is installed", file=sys.stderr)
                    return None
                fail(message)
        found = sorted(download.glob(f"{source}_{upstream}.orig.tar.*"))
        if not found:
            fail(f"apt-get source gave no {source}_{upstream}.orig.tar.*; set {variable} to a copy of it")
    return found[0]


def extract(tarball, name, keep, third):
    """The members of the tarball's top folder for which keep(relative path) holds, into third/name."""
    with tarfile.open(tarball) as tar:
        top = tar.getnames()[0].split("/")[0]
        wanted = [m for m in tar.getmembers() if m.isfile() and keep(m.name.split("/", 1)[-1])]
        tar.extractall(WORK / f"{name}-src", members=wanted, filter="data")
    shutil.copytree(WORK / f"{name}-src" / top, third / name)
    shutil.rmtree(WORK / f"{name}-src")


def cctz_source(path):
    """cctz's library: its headers, its sources without tests, benchmarks and tools, its licence."""
    if path.startswith("include/cctz/") or path == "LICENSE.txt":
        return True
    leaf = path.rsplit("/", 1)[-1]
    return path.startswith("src/") and leaf.endswith((".cc", ".h")) and not any(
        part in leaf for part in ("_test", "_benchmark", "time_tool", "_fuzz"))


def stage_third_party():
    third = STAGE / "third_party"
    versions = {name: deb_version(package) for name, package in DEBS.items()}
    shutil.copytree("/usr/include/rapidjson", third / "rapidjson" / "include" / "rapidjson")
    (third / "stb").mkdir(parents=True)
    for header in ("stb_truetype.h", "stb_image_write.h"):
        shutil.copy2(f"/usr/include/stb/{header}", third / "stb" / header)
    extract(orig_tarball("libdeflate", versions["libdeflate"], "LIBDEFLATE_SOURCE"), "libdeflate",
            lambda path: path.startswith(("lib/", "libdeflate.h", "common_defs.h", "COPYING")), third)
    # Debian's mirrors do not always keep cctz's source package: without it the sdist still builds
    # where libcctz-dev is installed.
    cctz = orig_tarball("cctz", versions["cctz"], "CCTZ_SOURCE", required=False)
    if cctz is not None:
        extract(cctz, "cctz", cctz_source, third)
    (third / "dejavu").mkdir(parents=True)
    for font in FONTS:
        shutil.copy2(f"/usr/share/fonts/truetype/dejavu/{font}", third / "dejavu" / font)
    bundled = {name: package for name, package in DEBS.items() if (third / name).is_dir()}
    for name, package in bundled.items():
        shutil.copy2(f"/usr/share/doc/{package}/copyright", third / name / "copyright")
    rows = "".join(f"- {name}/: from the Debian package {DEBS[name]} {versions[name]}, licence in "
                   f"{name}/copyright\n" for name in bundled)
    (third / "README.md").write_text(
        "Third-party code for builds on machines without the Debian packages; CMake uses the\n"
        "system's copies first.\n\n" + rows)


def main(argv):
    dist = pathlib.Path(argv[1] if len(argv) > 1 else ROOT / "dist").resolve()
    dist.mkdir(parents=True, exist_ok=True)
    stage_tree()
    stage_third_party()
    # The build backend's own hook, run in the staged tree (no git there: .gitignore decides).
    script = "import sys; from scikit_build_core.build import build_sdist; print(build_sdist(sys.argv[1]))"
    name = subprocess.run([sys.executable, "-c", script, str(dist)], cwd=STAGE, check=True,
                          capture_output=True, text=True).stdout.split()[-1]
    print(f"wrote {dist / name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
