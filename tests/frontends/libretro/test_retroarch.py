# SPDX-License-Identifier: MIT
"""The libretro core in Debian's real RetroArch, under a private Xvfb with a configuration
of its own in a temporary directory; and the core in the install and the Debian package.

RetroArch runs the cartridge for a number of frames and saves the last one
(--max-frames, --max-frames-ss); with video_gpu_screenshot off the screenshot is the
core's own frame, which must be the headless runner's picture of the same period. Played
interactively, it takes its hotkeys from xdotool, and the test reads the program's frame
counter through RetroArch's network commands (READ_CORE_MEMORY, through the core's memory
map).
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "e2e"))
import desktop  # noqa: E402
from desktop import read_png, spawn, stop, wait_for  # noqa: E402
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
    """A private X server and a RetroArch configuration in a temporary directory; `settings`
    replace or add to its lines."""

    def __init__(self, settings=None):
        self.root = tempfile.mkdtemp(prefix="zw-retroarch-")
        self.system = os.path.join(self.root, "system")
        os.makedirs(self.system)
        self.config = os.path.join(self.root, "retroarch.cfg")
        self.log = os.path.join(self.root, "retroarch.log")
        lines = {
            "video_driver": "gl", "audio_driver": "null", "input_driver": "x",
            "joypad_driver": "null", "menu_driver": "rgui", "video_vsync": "false",
            "video_fullscreen": "false", "video_gpu_screenshot": "false",
            "config_save_on_exit": "false", "pause_nonactive": "false",
            "libretro_info_path": os.path.dirname(CORE), "system_directory": self.system,
            "screenshot_directory": self.root}
        lines.update(settings or {})
        with open(self.config, "w") as f:
            f.write("".join('%s = "%s"\n' % item for item in lines.items()))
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

    def start(self, cartridge, *args, core=CORE):
        return spawn(["retroarch", "--verbose", "--log-file=" + self.log, "-c", self.config,
                      "-L", core] + list(args) + [cartridge],
                     env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def read_log(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def run(self, cartridge, frames, screenshot=None):
        """Runs RetroArch on the core; returns its exit status and its log."""
        args = ["--max-frames=%d" % frames]
        if screenshot:
            args += ["--max-frames-ss", "--max-frames-ss-path=" + screenshot]
        process = self.start(cartridge, *args)
        try:
            status = process.wait(90)
        finally:
            stop(process)
        return status, self.read_log()

    def hold(self, key, seconds):
        """A key held as a player holds it: RetroArch polls the keyboard once a frame."""
        subprocess.run(["xdotool", "keydown", key], env=self.env, check=True, timeout=20)
        time.sleep(seconds)
        subprocess.run(["xdotool", "keyup", key], env=self.env, check=True, timeout=20)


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


class Commands:
    """RetroArch's network command interface on a UDP port of its own."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()
        self.socket.settimeout(0.5)

    def ask(self, command):
        self.socket.sendto(command.encode(), ("127.0.0.1", self.port))
        try:
            return self.socket.recv(4096).decode().strip()
        except socket.timeout:
            return ""

    def word(self, address):
        """The 16-bit word at `address` of the core's memory map, or None."""
        answer = self.ask("READ_CORE_MEMORY %x 2" % address).split()
        if len(answer) != 4 or answer[2] == "-1":
            return None
        return int(answer[2], 16) | int(answer[3], 16) << 8


# cvbasic_example's frame counter (CVBasic's `frame`), in the console's RAM.
FRAME_COUNTER = 0x6084


def test_retroarch_install_saves_loads_rewinds_and_runs_ahead():
    """The installed core, found in the install's libretro directory with its .info, in a
    RetroArch that rewinds and runs two frames ahead in a second instance: F2 saves a state,
    F4 loads it, R held rewinds, and the log has no warning or error."""
    root = tempfile.mkdtemp(prefix="zw-libretro-play-")
    commands = Commands()
    try:
        with BuildRecords():
            run(["cmake", "--install", desktop.BUILD_DIR, "--prefix", root])
        cores = os.path.join(root, "lib", "libretro")
        states = os.path.join(root, "states")
        os.makedirs(states)
        # SDL2's video and its dummy audio: the drivers that start cleanly under Xvfb; the
        # audio paces the frames at the console's rate.
        settings = {
            "video_driver": "sdl2", "audio_driver": "sdl2", "audio_rate_control": "false",
            "video_context_driver": "x", "midi_driver": "null", "gamemode_enable": "false",
            "suspend_screensaver_enable": "false", "libretro_directory": cores,
            "libretro_info_path": cores, "core_info_cache_enable": "false",
            "savestate_directory": states, "savefile_directory": states,
            "savestate_thumbnail_enable": "false", "rewind_enable": "true",
            "rewind_granularity": "1", "run_ahead_enabled": "true", "run_ahead_frames": "2",
            "run_ahead_secondary_instance": "true", "network_cmd_enable": "true",
            "network_cmd_port": str(commands.port)}
        with RetroArch(settings) as retroarch:
            retroarch.env["SDL_AUDIODRIVER"] = "dummy"
            process = retroarch.start(EXAMPLE, core=os.path.join(cores, "zantorwin_libretro.so"))
            try:
                counter = lambda: commands.word(FRAME_COUNTER)  # noqa: E731
                wait_for(lambda: (counter() or 0) > 60, 30, what="the program's frames")
                # The system's name comes from the .info beside the core.
                assert "colecovision" in commands.ask("GET_STATUS")

                saved_at = counter()
                retroarch.hold("F2", 0.2)
                state = os.path.join(states, "cvbasic_example.state")
                wait_for(lambda: os.path.exists(state), 10, what="the state file")
                wait_for(lambda: counter() > saved_at + 120, 10, what="frames after the save")
                before_load = counter()
                retroarch.hold("F4", 0.2)
                wait_for(lambda: "Loading state" in retroarch.read_log(), 10, what="the load")
                loaded = counter()
                assert saved_at <= loaded < before_load - 60, (saved_at, loaded, before_load)

                wait_for(lambda: counter() > loaded + 60, 10, what="frames after the load")
                before_rewind = counter()
                retroarch.hold("r", 1.0)
                rewound = counter()
                assert rewound < before_rewind - 20, (before_rewind, rewound)
                wait_for(lambda: counter() > rewound + 30, 10, what="play after the rewind")

                # Asked twice, as RetroArch confirms a quit.
                wait_for(lambda: commands.ask("QUIT") == "" and process.poll() is not None, 20,
                         interval=0.5, what="RetroArch to quit")
                assert process.returncode == 0
            finally:
                stop(process)
            log = retroarch.read_log()
        problems = [line for line in log.splitlines()
                    if line.startswith(("[WARN]", "[ERROR]", "[libretro WARN]",
                                        "[libretro ERROR]"))]
        assert not problems, "\n".join(problems)
        assert "Initializing rewind buffer" in log, log[-3000:]
        assert "[State]: Saving state \"%s\"" % state in log, log[-3000:]
        # The second instance loads the core and the game as well.
        assert log.count("[libretro INFO] Boot ROM: the built-in open boot ROM") == 2, log[-3000:]
    finally:
        shutil.rmtree(root, ignore_errors=True)


CORE_FILES = ["lib/libretro/zantorwin_libretro.so", "lib/libretro/zantorwin_libretro.info"]
DEBIAN_LINKS = {
    "lib/%s/libretro/zantorwin_libretro.so": "../../libretro/zantorwin_libretro.so",
    "share/libretro/info/zantorwin_libretro.info": "../../../lib/libretro/zantorwin_libretro.info",
}


def check_info(path):
    with open(path) as f:
        info = f.read()
    for line in ('display_name = "Coleco - ColecoVision (ZantorWin)"',
                 'supported_extensions = "rom|col|cv|bin"', 'firmware0_path = "COLECO.ROM"',
                 'firmware0_opt = "true"', 'savestate_features = "deterministic"',
                 'core_options_version = "2.0"', 'cheats = "true"',
                 'license = "MIT"', 'permissions = ""'):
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
