# SPDX-License-Identifier: MIT
"""The controllers beyond the hand controller and the Activision board in the real program
under Xvfb: a cartridge of our own that counts its starts in its EEPROM keeps the count
across a restart (the file beside the program's states, written whole), and the mouse,
held by a click on the picture, turns the Super Action Controller's speed roller until
Right Ctrl lets it go."""

import hashlib
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Session, wait_for  # noqa: E402

ACTIVISION = os.path.join(desktop.CARTRIDGES_DIR, "activision_eeprom.rom")
SPINNER = os.path.join(desktop.ROMS_DIR, "cvbasic_spinner.rom")
FACE = (0xC0, 0xC0, 0x20)  # the spinner program's face, its only pixels of this colour


def shown(session, window, expected):
    """Waits for the window's picture to be `expected`, pixel for pixel."""
    return wait_for(lambda: session.picture(window).differing_pixels(expected) == 0, 10,
                    what="the runner's picture")


def test_the_activision_cartridges_eeprom_outlives_a_restart():
    with Session() as session:
        with open(ACTIVISION, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        saves = os.path.join(session.data, "zantorwin", "saves")
        kept = os.path.join(saves, digest + ".eeprom")
        runner_eeprom = session.path("runner.eeprom")
        for start in (1, 2):
            # The runner from the same EEPROM: the count one more, the banks right.
            if start > 1:
                shutil.copy(kept, runner_eeprom)
            expected = desktop.headless_frame(ACTIVISION, 30, workdir=session.path(),
                                              options=["--eeprom", runner_eeprom])
            process = session.start(ACTIVISION)
            window = session.main_window(process)
            shown(session, window, expected)
            desktop.keep(session.picture(window), "activision-start-%d" % start)
            assert session.close(process, window) == 0
            with open(kept, "rb") as f:
                eeprom = f.read()
            assert len(eeprom) == 32768, len(eeprom)
            assert eeprom[0x100] == start and eeprom[0x101] == 0x5A, eeprom[0x100:0x102]
            # Written whole: no temporary file left beside it.
            assert os.listdir(saves) == [digest + ".eeprom"], os.listdir(saves)
        # The two pictures differ: the count is in the backdrop.
        assert desktop.headless_frame(ACTIVISION, 30, workdir=session.path()).differing_pixels(
            expected) > 0


def face_x(session, window):
    box = session.picture(window).find(FACE)
    assert box is not None, "no face on the screen"
    return box[0]


def test_the_held_mouse_turns_the_speed_roller_until_right_ctrl():
    with Session() as session:
        with open(session.settings, "w") as f:
            f.write("Controller1Type REG_SZ %s\n" % b"super-action".hex())
        process = session.start(SPINNER)
        # The click that gives the window the keyboard, on the picture, holds the mouse.
        window = session.main_window(process)
        wait_for(lambda: session.picture(window).find(FACE) is not None, 10, what="the face")
        start = face_x(session, window)
        for _ in range(4):
            session.xdotool("mousemove_relative", "--", 10, 0)
            time.sleep(0.1)
        # 40 pixels to the right: 20 pulses forward, which the program adds to the face's X.
        wait_for(lambda: face_x(session, window) == start + 20, 5, what="the face moved")
        desktop.keep(session.picture(window), "spinner-turned")
        session.key("Control_R")
        for _ in range(4):
            session.xdotool("mousemove_relative", "--", 10, 0)
            time.sleep(0.1)
        time.sleep(0.5)
        assert face_x(session, window) == start + 20
        assert session.close(process, window) == 0


if __name__ == "__main__":
    sys.exit(desktop.main(sys.modules[__name__]))
