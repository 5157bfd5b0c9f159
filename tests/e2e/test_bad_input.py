# SPDX-License-Identifier: MIT
"""Bad input given to the real program: cartridges that are not, and settings files that are
garbage, cut off or out of range. Each gets its message or its defaults, the program keeps
running, and what the user had stored survives the next close."""

import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Session, WHITE, wait_for  # noqa: E402

DEMO = os.path.join(desktop.BIN_DIR, "demo.rom")
DOUBLE = (544, 416)
OPEN_TITLE = "Open ColecoVision Cartridge ROM"


def make_file(path, contents):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(contents)
    return path


def test_cartridges_that_are_not_show_message_25_and_the_boot_rom_runs_on():
    cases = [
        ("empty", lambda s: make_file(s.path("empty.rom"), b"")),
        ("text", lambda s: make_file(s.path("notes.rom"), b"This is not a cartridge.\n" * 40)),
        ("directory", lambda s: (os.makedirs(s.path("folder.rom")), s.path("folder.rom"))[1]),
        ("missing", lambda s: s.path("nowhere.rom")),
    ]
    with Session() as session:
        for name, make in cases:
            cartridge = make(session)
            process = session.start(cartridge)
            # Shown while the window is being made, before it appears.
            box = session.box(timeout=15)
            desktop.keep(session.screenshot(), "message-25-" + name)
            assert session.is_error_box(box), name
            session.answer(box)
            window = session.main_window(process)
            # The open boot ROM's screen without a cartridge: text, and running.
            wait_for(lambda: session.picture(window).count(WHITE) > 50, 10,
                     what="the boot ROM's screen (%s)" % name)
            assert process.poll() is None, name
            assert session.close(process, window) == 0, name


def red_text(session, box):
    """Pixels of pure-looking red in a box, right of its icon."""
    x, y, width, height = box.geometry()
    area = session.screenshot().crop(x + 60, y, width - 60, height)
    return sum(1 for i in range(0, len(area.data), 3)
               if area.data[i] > 180 and area.data[i + 1] < 90 and area.data[i + 2] < 90)


def test_a_named_pipe_is_refused_from_the_command_line_and_the_open_dialog():
    with Session() as session:
        pipe = session.path("pipe.rom")
        os.mkfifo(pipe)
        # Opening it must not wait for a writer: the box comes, the program runs on.
        process = session.start(pipe)
        box = session.box(timeout=15)
        assert session.is_error_box(box)
        session.answer(box)
        window = session.main_window(process)
        wait_for(lambda: session.picture(window).count(WHITE) > 50, 10, what="the boot ROM")
        # Chosen in the Open dialog: refused, and the dialog comes back for another choice.
        session.key("alt+o")
        session.dialog(OPEN_TITLE)
        time.sleep(0.5)
        session.xdotool("type", "--delay", "20", pipe)
        session.key("Return")
        refusal = session.box(besides=[window])
        assert session.is_error_box(refusal)
        session.answer(refusal)
        session.dialog(OPEN_TITLE)
        session.key("Escape")
        wait_for(lambda: not session.windows(OPEN_TITLE), 10, what="the dialog to close")
        assert session.close(process, window) == 0


def test_a_file_name_with_markup_shows_as_it_is():
    with Session() as session:
        name = make_file(session.path("<font size=7 color=red>HUGE <u>name.rom"),
                         b"This is not a cartridge.\n")
        plain = make_file(session.path("plain name.rom"), b"This is not a cartridge.\n")
        heights = []
        for cartridge in (plain, name):
            process = session.start(cartridge)
            box = session.box(timeout=15)
            desktop.keep(session.screenshot(), "message-25-" + ("markup" if cartridge == name
                                                                else "plain"))
            assert session.is_error_box(box)
            # Shown as text: no red letters, no larger type than a plain name's.
            assert red_text(session, box) == 0, red_text(session, box)
            heights.append(box.geometry()[3])
            session.answer(box)
            window = session.main_window(process)
            assert session.close(process, window) == 0
        assert heights[1] <= heights[0] + 20, heights


def test_a_full_size_random_cartridge_with_a_header_runs_without_crashing():
    with Session() as session:
        noise = random.Random(12).randbytes(32 * 1024 - 2)
        cartridge = make_file(session.path("noise.rom"), b"\x55\xaa" + noise)
        process = session.start(DEMO)
        assert session.close(process, session.main_window(process)) == 0
        # Invalid instructions reported (the invalid-instruction box) are answered OK as often as they come.
        process = session.start(cartridge)
        main = wait_for(lambda: session.windows(), 15, what="the main window")[0]
        main.click()
        deadline = time.monotonic() + 4
        answered = 0
        while time.monotonic() < deadline:
            assert process.poll() is None, "ended with %s" % process.returncode
            boxes = [w for w in session.windows() if w.id != main.id]
            if boxes:
                session.answer(boxes[0])
                answered += 1
            time.sleep(0.1)
        assert process.poll() is None
        desktop.stop(process)

        # Without the reports: it runs on and closes normally, the setting kept. (The run
        # above was stopped, not closed: the file still holds the defaults.)
        with open(session.settings) as f:
            text = f.read()
        text = text.replace("TrapInvalidOps REG_DWORD 01000000", "TrapInvalidOps REG_DWORD 00000000")
        make_file(session.settings, text.encode())
        process = session.start(cartridge)
        window = session.main_window(process)
        time.sleep(3)
        assert [w.id for w in session.windows()] == [window.id]
        assert session.close(process, window) == 0
        assert desktop.settings_values(session.settings)["TrapInvalidOps"] == "00000000"


def test_a_path_with_spaces_and_non_ascii_letters_opens():
    with Session() as session:
        with open(DEMO, "rb") as f:
            cartridge = make_file(session.path("Spiele & Späße", "démo ñ (1).rom"), f.read())
        process = session.start(cartridge)
        window = session.main_window(process)
        expected = desktop.headless_frame(DEMO, workdir=session.path())
        wait_for(lambda: session.picture(window).differing_pixels(expected) == 0, 10,
                 what="the demo's picture")
        assert session.close(process, window) == 0


def test_bad_settings_files_keep_what_can_be_read_and_clamp_the_rest():
    with Session() as session:
        # The defaults, as the program writes them after a first start.
        process = session.start(DEMO)
        assert session.close(process, session.main_window(process)) == 0
        with open(session.settings, "rb") as f:
            default_text = f.read()
        defaults = desktop.settings_values(session.settings)
        lines = default_text.split(b"\n")

        def line(name):
            return next(i for i, text in enumerate(lines) if text.startswith(name.encode() + b" "))

        def with_values(values):
            text = list(lines)
            for name, value in values.items():
                kind = text[line(name)].split()[1].decode()
                text[line(name)] = ("%s %s %s" % (name, kind, value)).encode()
            return b"\n".join(text)

        double = with_values({"DisplayMode": desktop.le32(1)})
        cut = double[:double.index(b"VolumeLevel") + len(b"VolumeLevel REG_DW")]
        garbage = (random.Random(7).randbytes(3000) + b"\nVideoRefreshRate REG_DWORD 02000000\n" +
                   random.Random(8).randbytes(3000))
        out_of_range = with_values({
            "NMIFrequency": desktop.le32(0), "VideoRefreshRate": desktop.le32(-5),
            "VolumeLevel": desktop.le32(99), "DisplayMode": desktop.le32(7),
            "CustomSize": desktop.le32(5) + desktop.le32(100000), "SoundEnabled": desktop.le32(9),
        })
        cases = [
            # name, file, window client size, values after closing (others: the defaults)
            ("garbage", garbage, desktop.FRAME, {"VideoRefreshRate": desktop.le32(2)}),
            ("cut off in a line", cut, DOUBLE, {"DisplayMode": desktop.le32(1)}),
            ("out of range", out_of_range, desktop.FRAME, {
                "NMIFrequency": desktop.le32(10), "VideoRefreshRate": desktop.le32(1),
                "VolumeLevel": desktop.le32(14), "DisplayMode": desktop.le32(0),
                "CustomSize": desktop.le32(64) + desktop.le32(8192),
                "SoundEnabled": desktop.le32(1)}),
        ]
        for name, contents, size, changed in cases:
            make_file(session.settings, contents)
            process = session.start(DEMO)
            window = session.main_window(process)
            assert window.geometry()[2] == size[0], (name, window.geometry())
            wait_for(lambda: session.picture(window, size).count(WHITE) > 100, 15,
                     what="the demo running (%s)" % name)
            assert session.close(process, window) == 0, name
            assert desktop.settings_values(session.settings) == dict(defaults, **changed), name


if __name__ == "__main__":
    sys.exit(desktop.main(sys.modules[__name__]))
