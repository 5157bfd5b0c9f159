"""The libretro core in Debian's real RetroArch, under a private Xvfb with a configuration
of its own in a temporary directory; and the core in the install and the Debian package.

RetroArch runs the cartridge for a number of frames and saves the last one
(--max-frames, --max-frames-ss); with video_gpu_screenshot off the screenshot is the
core's own frame, which must be the headless runner's picture of the same period.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "e2e"))
import desktop  # noqa: E402
from desktop import read_png, spawn, stop  # noqa: E402
from test_install import BuildRecords, run, tree  # noqa: E402

CORE = os.environ.get("ZW_LIBRETRO_CORE", "")
EXAMPLE = os.path.join(os.environ.get("ZW_TESTDATA_DIR", ""), "roms", "cvbasic_example.rom")
FRAMES = 300


def headless_frame(cartridge, frames, workdir):
    png = os.path.join(workdir, "headless-%d.png" % frames)
    subprocess.run([os.path.join(desktop.BIN_DIR, "zantorwin-headless"), "--frames", str(frames),
                    "--bios", os.path.join(desktop.BIN_DIR, "COLECO.ROM"),
                    "--screenshot-at", "%d:%s" % (frames, png), cartridge],
                   check=True, stdout=subprocess.DEVNULL, timeout=60)
    return read_png(png)


class RetroArch:
    """A private X server and a RetroArch configuration in a temporary directory."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="zw-retroarch-")
        self.system = os.path.join(self.root, "system")
        os.makedirs(self.system)
        self.config = os.path.join(self.root, "retroarch.cfg")
        with open(self.config, "w") as f:
            f.write("\n".join([
                'video_driver = "gl"', 'audio_driver = "null"', 'input_driver = "x"',
                'joypad_driver = "null"', 'menu_driver = "rgui"', 'video_vsync = "false"',
                'video_fullscreen = "false"', 'video_gpu_screenshot = "false"',
                'config_save_on_exit = "false"', 'pause_nonactive = "false"',
                'libretro_info_path = "%s"' % os.path.dirname(CORE),
                'system_directory = "%s"' % self.system,
                'screenshot_directory = "%s"' % self.root, ""]))
        read_end, write_end = os.pipe()
        self.xvfb = spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                           "-nolisten", "tcp", "-noreset"],
                          pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as displayfd:
            number = displayfd.readline().strip()
        assert number, "Xvfb did not start"
        home = os.path.join(self.root, "home")
        os.makedirs(home)
        self.env = dict(os.environ, DISPLAY=":" + number, HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=self.root)
        self.env.pop("WAYLAND_DISPLAY", None)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        stop(self.xvfb)
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, cartridge, frames, screenshot=None):
        """Runs RetroArch on the core; returns its exit status and its log."""
        log = os.path.join(self.root, "retroarch.log")
        args = ["retroarch", "--verbose", "--log-file=" + log, "-c", self.config, "-L", CORE,
                "--max-frames=%d" % frames]
        if screenshot:
            args += ["--max-frames-ss", "--max-frames-ss-path=" + screenshot]
        process = spawn(args + [cartridge], env=self.env, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        try:
            status = process.wait(90)
        finally:
            stop(process)
        with open(log, errors="replace") as f:
            return status, f.read()


def test_retroarch_shows_the_cartridge_picture():
    with RetroArch() as retroarch:
        shot = os.path.join(retroarch.root, "shot.png")
        status, log = retroarch.run(EXAMPLE, FRAMES, shot)
        assert status == 0, log[-3000:]
        assert "Boot ROM: the built-in open boot ROM" in log, log[-3000:]
        picture = read_png(shot)
        expected = headless_frame(EXAMPLE, FRAMES, retroarch.root)
        assert (picture.width, picture.height) == (272, 208)
        assert picture.differing_pixels(expected) == 0
        # Three sprites on the black backdrop.
        assert len(picture.colors()) >= 3, picture.colors()
        desktop.keep(picture, "retroarch")


def test_retroarch_uses_the_users_boot_rom_and_logs_a_refused_file():
    with RetroArch() as retroarch:
        shutil.copy(os.path.join(desktop.BIN_DIR, "COLECO.ROM"),
                    os.path.join(retroarch.system, "coleco.rom"))
        status, log = retroarch.run(EXAMPLE, 30)
        assert status == 0, log[-3000:]
        assert "Boot ROM: %s/coleco.rom" % retroarch.system in log, log[-3000:]

        odd = os.path.join(retroarch.root, "odd.rom")
        with open(odd, "wb") as f:
            f.write(b"\x00\x0b not a cartridge")
        status, log = retroarch.run(odd, 30)
        assert status != 0
        assert ("odd.rom is not a valid ColecoVision cartridge ROM image. It has no cartridge "
                "header: it starts with 00 0B, not AA 55 or 55 AA.") in log, log[-3000:]


CORE_FILES = ["lib/libretro/zantorwin_libretro.so", "lib/libretro/zantorwin_libretro.info"]
DEBIAN_LINKS = {
    "lib/%s/libretro/zantorwin_libretro.so": "../../libretro/zantorwin_libretro.so",
    "share/libretro/info/zantorwin_libretro.info": "../../../lib/libretro/zantorwin_libretro.info",
}


def check_info(path):
    with open(path) as f:
        info = f.read()
    for line in ('display_name = "Coleco - ColecoVision (ZantorWin)"',
                 'supported_extensions = "rom|col|bin"', 'firmware0_path = "COLECO.ROM"',
                 'firmware0_opt = "true"'):
        assert line in info, line


def test_install_and_package_carry_the_core():
    multiarch = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True,
                               capture_output=True, text=True).stdout.strip()
    root = tempfile.mkdtemp(prefix="zw-libretro-install-")
    try:
        with BuildRecords():
            # A user's prefix: the core and its description under lib/libretro, no links.
            prefix = os.path.join(root, "prefix")
            run(["cmake", "--install", desktop.BUILD_DIR, "--prefix", prefix])
            for path in CORE_FILES:
                assert os.path.isfile(os.path.join(prefix, path)), path
            check_info(os.path.join(prefix, CORE_FILES[1]))
            assert not os.path.exists(os.path.join(prefix, "share", "libretro"))
            run(["cmake", "--build", desktop.BUILD_DIR, "--target", "uninstall"])
            assert not any("libretro" in p for p in tree(prefix)), sorted(tree(prefix))

            # The package: the same under /usr, linked from where Debian's RetroArch looks.
            out = os.path.join(root, "deb")
            run(["cpack", "-G", "DEB", "-B", out, "--config",
                 os.path.join(desktop.BUILD_DIR, "CPackConfig.cmake")])
            deb = os.path.join(out, [n for n in os.listdir(out) if n.endswith(".deb")][0])
            assert "retroarch" in run(["dpkg-deb", "-f", deb, "Suggests"]).stdout
            unpacked = os.path.join(root, "unpacked")
            run(["dpkg-deb", "-x", deb, unpacked])
            usr = os.path.join(unpacked, "usr")
            for path in CORE_FILES:
                assert os.path.isfile(os.path.join(usr, path)), path
            for link, target in DEBIAN_LINKS.items():
                link = os.path.join(usr, link.replace("%s", multiarch))
                assert os.readlink(link) == target, link
                assert os.path.isfile(link), link
            check_info(os.path.join(usr, "share/libretro/info/zantorwin_libretro.info"))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(desktop.main(sys.modules[__name__]))
