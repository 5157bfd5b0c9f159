# SPDX-License-Identifier: MIT
"""The desktop program under Xvfb, driven as a user drives it: its picture, the keys of the
controllers (Tab the left fire button), every frame shown, Pause, full screen, the settings
across two starts, the Open dialog where the last cartridge came from, the first-run
question and a start without a boot ROM."""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import FRAME, Session, WHITE, PAUSED_GREEN, wait_for  # noqa: E402
from desktop import paused_picture, running_picture  # noqa: E402

DEMO = os.path.join(desktop.BIN_DIR, "demo.rom")
OPEN_TITLE = "Open ColecoVision Cartridge ROM"
BALL = (0xC0, 0xC0, 0x80)  # the demo's ball: its only pixels of this colour
# The cell after "LAST KEY:" (row 20, column 12) in the picture, border included.
KEY_CELL = (8 + 12 * 8, 8 + 20 * 8, 8, 8)


def test_demo_picture_is_the_machines_with_the_console_colours():
    with Session() as session:
        process = session.start(DEMO)
        window = session.main_window(process)
        picture = running_picture(session, window)
        desktop.keep(picture, "demo")
        assert {tuple(c) for c in picture.colors()} <= desktop.CONSOLE_COLORS, picture.colors()
        # The title row ("ZANTOR DEMO CARTRIDGE", row 1) is white on black.
        title = picture.crop(8, 16, 256, 8)
        assert title.count(WHITE) > 100, title.count(WHITE)
        # Pixel for pixel what the same machine shows in the headless runner.
        expected = desktop.headless_frame(DEMO, workdir=session.path())
        assert picture.differing_pixels(expected) == 0, picture.differing_pixels(expected)
        assert session.close(process, window) == 0


def test_keys_move_the_ball_and_show_the_keypad_digit():
    with Session() as session:
        process = session.start(DEMO)
        window = session.main_window(process)
        before = running_picture(session, window).find(BALL)
        assert before is not None
        # Controller 1's default keys: the cursor keys are the joystick, the digits its keypad.
        session.hold("Right", 1.0)
        time.sleep(0.5)
        after = session.picture(window).find(BALL)
        desktop.keep(session.picture(window), "ball-moved")
        assert after[0] > before[0] + 20 and after[1] == before[1], (before, after)
        # Released: the ball stays.
        time.sleep(0.3)
        assert session.picture(window).find(BALL) == after
        session.key("5")
        script = "10 0 keypad-5 down\n20 0 keypad-5 up\n"
        expected = desktop.headless_frame(DEMO, 60, script, session.path()).crop(*KEY_CELL)
        wait_for(lambda: session.picture(window).crop(*KEY_CELL).differing_pixels(expected) == 0,
                 5, what="the digit 5 after LAST KEY")
        assert session.close(process, window) == 0


def test_tab_is_the_left_fire_button_and_space_the_right_one():
    # Each press of the left (joystick-side) fire button prints a new random number; the
    # right one does nothing there.
    with Session() as session:
        process = session.start(os.path.join(desktop.ROMS_DIR, "pvcollib_random.rom"))
        window = session.main_window(process)
        first = wait_for(lambda: (lambda p: p if p.count(WHITE) > 100 else None)(
            session.picture(window)), 10, what="the first number")
        time.sleep(0.5)
        assert session.picture(window).differing_pixels(first) == 0, "a number of its own"
        session.hold("space", 0.3)
        time.sleep(0.5)
        assert session.picture(window).differing_pixels(first) == 0, "Space printed a number"
        session.hold("Tab", 0.3)
        wait_for(lambda: session.picture(window).differing_pixels(first) > 0, 5,
                 what="a new number after Tab")
        desktop.keep(session.picture(window), "random-after-tab")
        assert session.close(process, window) == 0


def test_a_fresh_configuration_shows_every_frame_and_a_stored_rate_is_kept():
    # The cartridge steps its colour every frame, through all 16 (0 and 1 both black).
    cartridge = os.path.join(desktop.CARTRIDGES_DIR, "border_colours.rom")
    with Session() as session:
        process = session.start(cartridge)
        window = session.main_window(process)
        time.sleep(0.5)
        x, y, width, height = window.geometry()
        probe = session.probe()
        try:
            seen = set()
            deadline = time.monotonic() + 3
            while seen != desktop.CONSOLE_COLORS and time.monotonic() < deadline:
                seen |= probe.colors(x + width // 2, y + height - FRAME[1] // 2, 0.5)
        finally:
            probe.close()
        assert seen == desktop.CONSOLE_COLORS, sorted(desktop.CONSOLE_COLORS - seen)
        assert session.close(process, window) == 0
        assert desktop.settings_values(session.settings)["VideoRefreshRate"] == desktop.le32(1)

        # A rate stored before (the old default, every fourth frame) stays: four colours.
        with open(session.settings) as f:
            text = f.read()
        with open(session.settings, "w") as f:
            f.write(text.replace("VideoRefreshRate REG_DWORD 01000000",
                                 "VideoRefreshRate REG_DWORD 04000000"))
        process = session.start(cartridge)
        window = session.main_window(process)
        time.sleep(0.5)
        x, y, width, height = window.geometry()
        probe = session.probe()
        try:
            seen = probe.colors(x + width // 2, y + height - FRAME[1] // 2, 2)
        finally:
            probe.close()
        # Four, or a few more where a repaint of the window moved the count once.
        assert 2 <= len(seen) <= 8, sorted(seen)
        assert session.close(process, window) == 0
        assert desktop.settings_values(session.settings)["VideoRefreshRate"] == desktop.le32(4)


def test_the_open_dialog_starts_where_the_last_cartridge_came_from_after_a_restart():
    with Session() as session:
        roms = session.path("my roms")
        os.makedirs(roms)
        shutil.copy(os.path.join(desktop.ROMS_DIR, "pvcollib_random.rom"),
                    os.path.join(roms, "random.rom"))
        shutil.copy(DEMO, os.path.join(roms, "only here.rom"))
        process = session.start(os.path.join(roms, "random.rom"))
        window = session.main_window(process)
        assert session.close(process, window) == 0
        stored = desktop.settings_values(session.settings)["LastCartridgeDirectory"]
        assert bytes.fromhex(stored).decode() == roms, stored

        # Started without a cartridge: the dialog is in that directory, so a bare name there
        # opens.
        process = session.start()
        window = session.main_window(process)
        session.key("alt+o")
        session.dialog(OPEN_TITLE)
        time.sleep(0.5)
        desktop.keep(session.screenshot(), "open-dialog-last-directory")
        session.xdotool("type", "--delay", "20", "only here.rom")
        session.key("Return")
        wait_for(lambda: not session.windows(OPEN_TITLE), 10, what="the dialog to close")
        wait_for(lambda: session.picture(window).find(BALL) is not None, 10,
                 what="the demo from that directory")
        assert session.close(process, window) == 0


def test_pause_shows_the_caption_in_green_and_pause_again_resumes():
    with Session() as session:
        process = session.start(DEMO)
        window = session.main_window(process)
        running_picture(session, window)
        session.key("Pause")
        paused = paused_picture(session, window)
        desktop.keep(paused, "paused")
        # Centred in the picture.
        x0, y0, x1, y1 = paused.find(PAUSED_GREEN)
        assert abs((x0 + x1) / 2 - FRAME[0] / 2) < 8 and abs((y0 + y1) / 2 - FRAME[1] / 2) < 8
        # No emulation while paused: the joystick does not move the ball.
        ball = paused.find(BALL)
        session.hold("Right", 0.5)
        assert session.picture(window).find(BALL) == ball
        session.key("Pause")
        running_picture(session, window)
        session.hold("Right", 0.5)
        assert session.picture(window).find(BALL)[0] > ball[0]
        assert session.close(process, window) == 0


def test_alt_enter_fills_the_screen_and_escape_comes_back():
    with Session() as session:
        process = session.start(DEMO)
        window = session.main_window(process)
        running_picture(session, window)
        normal = window.geometry()

        def shown_at(size):
            """The program's window once one shows at `size` (the switch may recreate it)."""
            def found():
                for w in session.windows():
                    try:
                        if w.geometry()[2:] == size:
                            return w
                    except Exception:  # destroyed between the search and the question
                        pass
                return None
            return wait_for(found, 5, what="a window of %dx%d" % size)

        session.key("alt+Return")
        full = shown_at(desktop.SCREEN)
        assert full.geometry()[:2] == (0, 0)
        time.sleep(0.5)
        screen = session.screenshot()
        desktop.keep(screen, "full-screen")
        # The picture, scaled up with its aspect kept: the title's white across the screen.
        assert screen.count(WHITE) > 4 * 200
        left, _, right, _ = screen.find(WHITE)
        assert right - left > desktop.SCREEN[0] // 2, (left, right)
        full.click()
        session.key("Escape")
        window = shown_at(normal[2:])
        running_picture(session, window)
        assert session.close(process, window) == 0


def test_closing_writes_the_settings_and_the_next_start_reads_them():
    with Session() as session:
        process = session.start(DEMO)
        window = session.main_window(process)
        running_picture(session, window)
        _, _, width, height = window.geometry()
        menu = height - FRAME[1]
        # Dragged to another size: the Custom mode with that client size.
        session.xdotool("windowsize", window.id, 400, 300)
        wait_for(lambda: window.geometry()[2:] == (400, 300), 5, what="the new size")
        time.sleep(0.3)
        assert session.close(process, window) == 0
        values = desktop.settings_values(session.settings)
        assert values["DisplayMode"] == desktop.le32(2), values
        assert values["CustomSize"] == desktop.le32(400) + desktop.le32(300 - menu), values
        # The fifteen, SpriteLimit, SuperGameModule, Rewind, LastCartridgeDirectory, VramTiming,
        # Region, ModuleSoundEnable, the display's five, the two controller types, the spinner's
        # rate and the key maps' extra entries.
        assert len(values) == 32, values

        process = session.start(DEMO)
        window = session.main_window(process)
        assert window.geometry()[2:] == (400, 300), window.geometry()
        assert session.close(process, window) == 0
        assert desktop.settings_values(session.settings) == values


def test_first_start_asks_once_and_yes_associates_cartridges():
    with Session(first_run_answered=False) as session:
        process = session.start(DEMO)
        main = desktop.wait_for(lambda: session.windows(), 15, what="the main window")[0]
        question = session.box(besides=[main])
        assert not session.is_error_box(question)
        desktop.keep(session.screenshot(), "first-run-question")
        session.answer(question, "Return")  # Yes is the default button
        entry = os.path.join(session.data, "applications", "zantorwin.desktop")
        wait_for(lambda: os.path.exists(entry), 5, what="the desktop entry")
        with open(entry) as f:
            text = f.read()
        assert "Exec=" + os.path.join(desktop.BIN_DIR, "zantorwin") + " %f" in text, text
        for path in ("mime/packages/zantorwin.xml",
                     "icons/hicolor/32x32/apps/zantorwin.png",
                     "icons/hicolor/32x32/mimetypes/application-x-colecovision-rom.png"):
            assert os.path.exists(os.path.join(session.data, path)), path
        assert os.path.exists(os.path.join(session.config, "zantorwin", "description"))
        window = session.main_window(process)
        assert session.close(process, window) == 0

        process = session.start(DEMO)
        window = session.main_window(process)
        time.sleep(1.5)
        assert [w.id for w in session.windows()] == [window.id], "asked again"
        assert session.close(process, window) == 0


def test_without_a_boot_rom_message_29_then_7_and_the_exit_status_is_minus_1():
    with Session() as session:
        lonely = session.path("lonely")
        os.makedirs(lonely)
        shutil.copy(os.path.join(desktop.BIN_DIR, "zantorwin"), lonely)
        process = session.start(DEMO, program=os.path.join(lonely, "zantorwin"))
        first = session.box()
        first_size = first.geometry()[2:]
        assert session.is_error_box(first)
        desktop.keep(session.screenshot(), "message-29")
        session.answer(first)
        second = session.box()
        second_size = second.geometry()[2:]
        assert session.is_error_box(second)
        session.answer(second)
        assert process.wait(10) == 255
        # The missing boot ROM box is four lines long, the no-main-window one one: a different,
        # taller box first.
        assert first_size[1] > second_size[1], (first_size, second_size)
        # The settings are still saved (no cartridge loaded: no directory of one).
        assert len(desktop.settings_values(session.settings)) == 31


def test_a_boot_rom_in_the_users_data_directory_serves_a_program_without_one():
    with Session() as session:
        lonely = session.path("lonely")
        os.makedirs(lonely)
        shutil.copy(os.path.join(desktop.BIN_DIR, "zantorwin"), lonely)
        os.makedirs(os.path.join(session.data, "zantorwin"))
        shutil.copy(os.path.join(desktop.BIN_DIR, "COLECO.ROM"),
                    os.path.join(session.data, "zantorwin"))
        process = session.start(DEMO, program=os.path.join(lonely, "zantorwin"))
        window = session.main_window(process)
        picture = running_picture(session, window)
        assert picture.differing_pixels(desktop.headless_frame(DEMO, workdir=session.path())) == 0
        assert session.close(process, window) == 0


def test_losing_the_display_under_a_dialog_or_message_41_ends_the_program_with_its_settings():
    # ED 00 over and over at the cartridge's start: the invalid-instruction box at once.
    garbage = bytearray(0x200)
    garbage[0:2] = b"\x55\xaa"
    garbage[0x0A:0x0C] = b"\x20\x81"
    garbage[0x120:0x126] = b"\xed\x00\xed\x00\x18\xfa"
    for case in ("properties sheet", "invalid-instruction box"):
        with Session() as session:
            cartridge = DEMO
            if case == "invalid-instruction box":
                cartridge = session.path("garbage.rom")
                with open(cartridge, "wb") as f:
                    f.write(garbage)
            process = session.start(cartridge)
            window = session.main_window(process)
            # A size of the user's own, so that the saved settings show.
            session.xdotool("windowsize", window.id, 400, 300)
            wait_for(lambda: window.geometry()[2:] == (400, 300), 5, what="the new size")
            time.sleep(0.3)
            if case == "properties sheet":
                window.click()
                session.key("alt+p")
                session.dialog("ZantorWin 97 Properties")
            else:
                session.box(besides=[window])
            # The X server goes away, as when a session ends or an ssh connection drops.
            desktop.stop(session.xvfb)
            try:
                status = process.wait(10)
            except Exception:
                raise AssertionError("the program lives on without its display (%s)" % case)
            assert status != 0, (case, status)
            values = desktop.settings_values(session.settings)
            assert values["DisplayMode"] == desktop.le32(2), (case, values)
            assert values["CustomSize"][:8] == desktop.le32(400), (case, values)


if __name__ == "__main__":
    sys.exit(desktop.main(sys.modules[__name__]))
