#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real zantorwin process under Xvfb playing the demo cartridge at real speed for 30 s,
every frame presented (VideoRefreshRate 1), the sound on (SDL's dummy driver) and the
rewind ring kept (the default): its
whole-process CPU use (all threads, from /proc/PID/stat) and its resident memory at the
end (VmRSS, /proc/PID/status)."""

import os
import sys
import time

sys.path.insert(0, "@ZW_E2E_DIR@")
os.environ.setdefault("ZW_BIN_DIR", "@ZW_BIN_DIR@")
import desktop  # noqa: E402

SECONDS = 30


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the line (after the name: 12 and 13).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError("no VmRSS")


def main():
    with desktop.Session() as session:
        # The defaults, then every frame presented.
        process = session.start(os.path.join(desktop.BIN_DIR, "demo.rom"))
        session.close(process, session.main_window(process))
        with open(session.settings) as f:
            text = f.read()
        values = desktop.settings_values(session.settings)
        assert values["SoundEnabled"] == desktop.le32(1)
        assert values["Rewind"] == desktop.le32(1)
        text = text.replace("VideoRefreshRate REG_DWORD " + values["VideoRefreshRate"],
                            "VideoRefreshRate REG_DWORD " + desktop.le32(1))
        with open(session.settings, "w") as f:
            f.write(text)

        process = session.start(os.path.join(desktop.BIN_DIR, "demo.rom"))
        window = session.main_window(process)
        time.sleep(2)
        start_cpu, start = cpu_seconds(process.pid), time.monotonic()
        time.sleep(SECONDS)
        cpu = cpu_seconds(process.pid) - start_cpu
        wall = time.monotonic() - start
        rss = resident_mb(process.pid)
        # Still running, not paused: no caption over the picture.
        assert session.picture(window).count(desktop.PAUSED_GREEN) == 0
        session.close(process, window)
    print("gui-cpu-percent-30s %.2f %%" % (100.0 * cpu / wall))
    print("gui-rss-mb %.1f MB" % rss)
    return 0


if __name__ == "__main__":
    sys.exit(main())
