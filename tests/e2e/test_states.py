# SPDX-License-Identifier: MIT
"""Save states, fast-forward and rewind in the real program under Xvfb, with the keys a user
presses: Shift+F3 saves slot 3 (its state and picture on disk), F3 loads it back while
paused and shows the saved picture, each saying so in a note over the picture, as F5 does
for an empty slot, without a box; the key left of 1 (`) fast-forwards while held,
Backspace steps back while held and play resumes from there."""

import hashlib
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import NOTE_YELLOW, PAUSED_GREEN, Session, wait_for  # noqa: E402
from desktop import paused_picture, running_picture  # noqa: E402

DEMO = os.path.join(desktop.BIN_DIR, "demo.rom")
BALL = (0xC0, 0xC0, 0x80)  # the demo's ball: its only pixels of this colour


def ball_x(session, window):
    box = session.picture(window).find(BALL)
    assert box is not None, "no ball on the screen"
    return box[0]


def note_width(session, window):
    """How wide the note over the picture is (its text's extent), 0 without one."""
    box = session.picture(window).find(NOTE_YELLOW)
    return 0 if box is None else box[2] - box[0] + 1


def expect_note(session, window, name):
    """A note shows, no box comes with it, and it goes again after a while; its width."""
    width = wait_for(lambda: note_width(session, window), 3, what="the note (%s)" % name)
    desktop.keep(session.picture(window), "note-" + name)
    assert [w.id for w in session.windows()] == [window.id], "a box came (%s)" % name
    wait_for(lambda: note_width(session, window) == 0, 5, what="the note to go (%s)" % name)
    assert [w.id for w in session.windows()] == [window.id], "a box came (%s)" % name
    return width


def test_slot_three_saved_played_on_and_loaded_while_paused_shows_the_saved_picture():
    with Session() as session:
        process = session.start(DEMO)
        window = session.main_window(process)
        running_picture(session, window)
        session.hold("Right", 0.4)
        session.key("Pause")
        saved = paused_picture(session, window)
        desktop.keep(saved, "state-saved")
        # An empty slot: a note says so, no error box.
        session.key("F5")
        empty = expect_note(session, window, "empty")
        session.key("shift+F3")
        saved_note = expect_note(session, window, "saved")
        with open(DEMO, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        slots = os.path.join(session.data, "zantorwin", "states", digest)
        wait_for(lambda: sorted(os.listdir(slots)) == ["slot-3.png", "slot-3.state"]
                 if os.path.isdir(slots) else False, 5, what="slot 3's files")
        with open(os.path.join(slots, "slot-3.png"), "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"

        # Played on: the ball somewhere else.
        session.key("Pause")
        running_picture(session, window)
        session.hold("Right", 0.8)
        session.key("Pause")
        moved = paused_picture(session, window)
        assert moved.find(BALL)[0] > saved.find(BALL)[0] + 20, (saved.find(BALL), moved.find(BALL))

        # Loaded while paused: still paused, and the saved moment (caption and all) shows once
        # the note has gone. The state is drawn whole: the ball where the state has it, which the
        # frame shown at the save had not reached yet by up to a frame's move.
        def near_saved(picture):
            ball, at = picture.find(BALL), saved.find(BALL)
            return ball is not None and ball[1] == at[1] and abs(ball[0] - at[0]) <= 3
        session.key("F3")
        loaded_note = expect_note(session, window, "loaded")
        # "State saved to slot 3" is the longest of the three.
        assert saved_note > max(empty, loaded_note), (saved_note, empty, loaded_note)
        wait_for(lambda: near_saved(session.picture(window)), 5, what="the saved picture")
        time.sleep(0.5)
        shown = session.picture(window)
        desktop.keep(shown, "state-loaded")
        assert near_saved(shown), (shown.find(BALL), saved.find(BALL))
        assert shown.differing_pixels(saved) <= 2 * 8 * 8
        assert shown.count(PAUSED_GREEN) > 50
        assert session.close(process, window) == 0


def test_fast_forward_while_held_then_rewind_steps_back_and_play_resumes():
    with Session() as session:
        process = session.start(DEMO)
        window = session.main_window(process)
        running_picture(session, window)
        start = ball_x(session, window)

        # At real time the ball moves a pixel a frame; fast-forwarding, many more.
        session.xdotool("keydown", "grave")
        session.hold("Right", 0.5)
        session.xdotool("keyup", "grave")
        time.sleep(0.3)
        fast = ball_x(session, window)
        assert fast - start > 3 * 30, (start, fast)  # over three times real time
        desktop.keep(session.picture(window), "fast-forward")

        # Back at real time: the ball moves as before.
        before = ball_x(session, window)
        session.hold("Left", 0.5)
        time.sleep(0.3)
        real = before - ball_x(session, window)
        assert 15 <= real <= 45, real

        # Rewinding walks the ball back along its way: right, where fast-forward took it.
        rewound_from = ball_x(session, window)
        session.hold("BackSpace", 0.6)
        time.sleep(0.3)
        back = ball_x(session, window)
        assert back > rewound_from + 10, (rewound_from, back)
        desktop.keep(session.picture(window), "rewound")
        # Released: play goes on from there, at real time.
        time.sleep(0.5)
        assert ball_x(session, window) == back
        session.hold("Left", 0.5)
        time.sleep(0.3)
        assert 15 <= back - ball_x(session, window) <= 45
        assert session.close(process, window) == 0


if __name__ == "__main__":
    sys.exit(desktop.main(sys.modules[__name__]))
