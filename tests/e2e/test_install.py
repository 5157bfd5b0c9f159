# SPDX-License-Identifier: MIT
"""The install as a user makes it (cmake --install into a prefix of their own, no root),
the program run from there, the uninstall target, and the Debian package."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Session, wait_for  # noqa: E402

BUILD = desktop.BUILD_DIR
INSTALLED = [
    "bin/zantorwin", "bin/zantorwin-headless",
    "lib/zantorwin/zantorwin", "lib/zantorwin/zantorwin-headless",
    "lib/zantorwin/COLECO.ROM", "lib/zantorwin/ZantorWin.txt",
    "share/zantorwin/demo.rom", "share/doc/zantorwin/README.md",
    "share/doc/zantorwin/copyright",
    "share/applications/zantorwin.desktop", "share/mime/packages/zantorwin.xml",
    "share/icons/hicolor/32x32/apps/zantorwin.png",
    "share/icons/hicolor/32x32/mimetypes/application-x-colecovision-rom.png",
]
OTHER_ENTRY = """[Desktop Entry]
Type=Application
Name=Other
Exec=/usr/bin/true %f
MimeType=application/x-other-test;
"""
OTHER_TYPE = """<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-other-test"><glob pattern="*.othertest"/></mime-type>
</mime-info>
"""


class BuildRecords:
    """Every install from the build directory rewrites its install_manifest.txt (and a plain
    one installed_files.txt): the user's own are put back afterwards."""

    NAMES = ("install_manifest.txt", "installed_files.txt")

    def __enter__(self):
        self.saved = tempfile.mkdtemp(prefix="zw-e2e-records-")
        for name in self.NAMES:
            if os.path.exists(os.path.join(BUILD, name)):
                shutil.copy2(os.path.join(BUILD, name), self.saved)
        return self

    def __exit__(self, *exc):
        for name in self.NAMES:
            saved, live = os.path.join(self.saved, name), os.path.join(BUILD, name)
            if os.path.exists(saved):
                shutil.copy2(saved, live)
            elif os.path.exists(live):
                os.remove(live)
        shutil.rmtree(self.saved, ignore_errors=True)


def run(args, env=None):
    return subprocess.run(args, env=env, check=True, capture_output=True, text=True, timeout=120)


def tree(root):
    found = set()
    for directory, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


def mentions_us(root):
    """The files under `root` that name the program or its type, by path or contents."""
    hits = []
    for path in tree(root):
        full = os.path.join(root, path)
        if "zantorwin" in path or "colecovision" in path:
            hits.append(path)
        elif os.path.isfile(full):
            with open(full, "rb") as f:
                data = f.read()
            if b"zantorwin" in data or b"colecovision" in data:
                hits.append(path)
    return hits


def test_user_install_runs_from_its_prefix_and_uninstall_leaves_nothing():
    with Session() as session, BuildRecords():
        env = session.env
        # Another program's entry and type already there: the uninstall must leave them.
        prefix = os.path.join(session.home, ".local")
        share = os.path.join(prefix, "share")
        os.makedirs(os.path.join(share, "applications"))
        os.makedirs(os.path.join(share, "mime", "packages"))
        with open(os.path.join(share, "applications", "other.desktop"), "w") as f:
            f.write(OTHER_ENTRY)
        with open(os.path.join(share, "mime", "packages", "other.xml"), "w") as f:
            f.write(OTHER_TYPE)
        before = tree(prefix)

        run(["cmake", "--install", BUILD, "--prefix", prefix], env)
        for path in INSTALLED:
            assert os.path.isfile(os.path.join(prefix, path)), path
        for program in ("zantorwin", "zantorwin-headless"):
            link = os.path.join(prefix, "bin", program)
            assert os.readlink(link) == "../lib/zantorwin/" + program
        assert filecmp.cmp(os.path.join(prefix, "lib/zantorwin/COLECO.ROM"),
                           os.path.join(desktop.BIN_DIR, "COLECO.ROM"), shallow=False)
        entry = os.path.join(share, "applications", "zantorwin.desktop")
        with open(entry) as f:
            assert "Exec=%s/bin/zantorwin %%f\n" % prefix in f.read()
        run(["desktop-file-validate", entry])
        # The caches know the type and its program.
        assert os.path.isfile(os.path.join(share, "mime/application/x-colecovision-rom.xml"))
        with open(os.path.join(share, "applications", "mimeinfo.cache")) as f:
            cache = f.read()
        assert "application/x-colecovision-rom=zantorwin.desktop;" in cache, cache
        assert "application/x-other-test=other.desktop;" in cache, cache

        # Both programs, through their links, find the boot ROM beside the real files.
        demo = os.path.join(share, "zantorwin", "demo.rom")
        report = run([os.path.join(prefix, "bin", "zantorwin-headless"), "--frames", "60",
                      "--fail-on", "invalid", demo], env).stdout
        assert report.startswith("frames 60 "), report
        process = session.start(demo, program=os.path.join(prefix, "bin", "zantorwin"))
        window = session.main_window(process)
        expected = desktop.headless_frame(demo, workdir=session.path())
        wait_for(lambda: session.picture(window).differing_pixels(expected) == 0, 10,
                 what="the installed program's picture")
        desktop.keep(session.picture(window), "installed")
        assert session.close(process, window) == 0

        run(["cmake", "--build", BUILD, "--target", "uninstall"], env)
        assert mentions_us(prefix) == [], mentions_us(prefix)
        with open(os.path.join(share, "applications", "mimeinfo.cache")) as f:
            assert "application/x-other-test=other.desktop;" in f.read()
        assert os.path.isfile(os.path.join(share, "mime/application/x-other-test.xml"))
        # What is left: what was there, the caches that describe it, and the hierarchy.
        left = tree(prefix) - before
        assert left <= {"bin", "lib", "share/applications/mimeinfo.cache"} | {
            p for p in tree(prefix) if p.startswith("share/mime/")}, sorted(left)
        # The user's settings and data stay.
        assert os.path.exists(session.settings)

        # Into a prefix that holds nothing else, nothing at all stays but the hierarchy.
        empty = session.path("fresh")
        run(["cmake", "--install", BUILD, "--prefix", empty], env)
        run(["cmake", "--build", BUILD, "--target", "uninstall"], env)
        assert tree(empty) == {"bin", "lib", "share"}, sorted(tree(empty))
        # Spent: a second uninstall says there is nothing to undo, and fails.
        again = subprocess.run(["cmake", "--build", BUILD, "--target", "uninstall"], env=env,
                               capture_output=True, text=True, timeout=60)
        assert again.returncode != 0 and "Nothing to uninstall" in again.stdout + again.stderr


def test_debian_package_holds_the_install_under_usr_with_its_dependencies():
    with BuildRecords():
        out = tempfile.mkdtemp(prefix="zw-e2e-deb-")
        try:
            run(["cpack", "-G", "DEB", "-B", out, "--config",
                 os.path.join(BUILD, "CPackConfig.cmake")])
            packages = [n for n in os.listdir(out) if n.endswith(".deb")]
            assert len(packages) == 1 and packages[0].startswith("zantorwin_"), packages
            deb = os.path.join(out, packages[0])
            depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
            for package in ("libqt6widgets6", "libsdl2-2.0-0", "qt6-qpa-plugins", "libc6"):
                assert package in depends, depends
            root = os.path.join(out, "root")
            run(["dpkg-deb", "-x", deb, root])
            for path in INSTALLED:
                assert os.path.lexists(os.path.join(root, "usr", path)), path
            assert os.readlink(os.path.join(root, "usr/bin/zantorwin")) == \
                "../lib/zantorwin/zantorwin"
            with open(os.path.join(root, "usr/share/applications/zantorwin.desktop")) as f:
                assert "Exec=/usr/bin/zantorwin %f\n" in f.read()
            with open(os.path.join(root, "usr/share/doc/zantorwin/copyright")) as f:
                copyright = f.read()
            assert copyright.startswith(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
            assert "\nFiles: *\n" in copyright and "\nLicense: MIT\n" in copyright
            # The package leaves the caches to dpkg's triggers: none of them is in it.
            assert not any(p.endswith(("mime.cache", "mimeinfo.cache", "icon-theme.cache"))
                           for p in tree(root))
        finally:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(desktop.main(sys.modules[__name__]))
