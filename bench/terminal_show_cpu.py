#!/usr/bin/env python3
"""The whole show's CPU time in a terminal, by grid and way of showing pictures.

    bench/terminal_show_cpu.py [--runs=N] [--kinds=kitty,sixel,blocks] TORVELD [TORVELD...]

Each TORVELD runs the whole show, one key ending its notice page (the rest
runs by itself), on a pseudo-terminal of
80 x 24, 100 x 37 and 300 x 100 cells of 8 x 16 pixels (the size record holds
the pixels), answering as a terminal of each kind would: kitty (it names
itself and answers the kitty query), xterm as a VT340 (sixels, 256 colour
registers) and plain xterm (text cells). Every program is given the same
answers to whatever it asks. Printed: the median over the runs of the show's
user and system CPU time (its whole process, from wait4) and of the bytes it
wrote, and the ratios 80 x 24 : 100 x 37 and 300 x 100 : 100 x 37, for each
program and kind. Runs go side by side (--jobs); CPU time is each process's
own, so a loaded machine stretches mostly the wall time. The runs go one
after the other, the programs in turns; for speed, start one per kind side by
side (--kinds).
"""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import termios
import time

GRIDS = [(80, 24), (100, 37), (300, 100)]
CELL = (8, 16)
KINDS = ["kitty", "sixel", "blocks"]


def answers(kind, asked):
    """What a terminal of the kind answers to the bytes asked (all of them so far)."""
    out = b""
    version = {"kitty": b"kitty(0.26.5)", "sixel": b"XTerm(379)", "blocks": b"XTerm(379)"}[kind]
    da1 = {"kitty": b"\x1b[?62;c", "sixel": b"\x1b[?63;1;2;4;6;9;15;22c", "blocks": b"\x1b[?62;1;2;6;9;15;22c"}[kind]
    if b"\x1b[>0q" in asked:
        out += b"\x1bP>|" + version + b"\x1b\\"
    if b"\x1b_Gi=31," in asked and kind == "kitty":
        out += b"\x1b_Gi=31;OK\x1b\\"
    if b"\x1b[?1;1;0S" in asked and kind == "sixel":
        out += b"\x1b[?1;0;256S"
    if b"\x1b[?2;1;0S" in asked and kind == "sixel":
        out += b"\x1b[?2;0;4000;4000S"
    return out + da1


def run(torveld, kind, grid):
    columns, rows = grid
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(os.path.dirname(torveld))
        env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", LC_ALL="C.UTF-8")
        for name in ("TMUX", "STY", "DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        os.execve(torveld, [torveld, "--display=terminal"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, columns * CELL[0], rows * CELL[1]))
    written, pending, count, keyed = 0, b"", 0, False
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            break
        if not data:
            break
        written += len(data)
        # Every question round ends with DA1: answer each as it comes.
        pending += data
        while b"\x1b[c" in pending[count:]:
            end = pending.index(b"\x1b[c", count) + 3
            os.write(fd, answers(kind, pending[:end]))
            count = end
        # One key, once the notice page is drawn.
        if not keyed and b"SHAREWARE" in pending:
            os.write(fd, b" ")
            keyed = True
        if len(pending) > 1 << 20:
            pending, count = pending[-4096:], 0
    else:
        os.kill(pid, 9)
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{torveld} {kind} {grid}: exit status {os.waitstatus_to_exitcode(status)}")
    return (usage.ru_utime + usage.ru_stime) * 1000, written


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("torveld", nargs="+")
    args = parser.parse_args()
    args.torveld = [os.path.abspath(t) for t in args.torveld]
    kinds = args.kinds.split(",")
    # In turns: each run of every program and grid before the next run.
    jobs = [(t, k, g) for _ in range(args.runs) for k in kinds for g in GRIDS for t in args.torveld]
    results = {}
    for job in jobs:
        results.setdefault(job, []).append(run(*job))
    print(f"{'program':40} {'kind':7} " + " ".join(f"{c}x{r:<3} ms  bytes  " for c, r in GRIDS) +
          "80x24:100x37 300x100:100x37")
    for t in args.torveld:
        for k in kinds:
            cpu = [statistics.median(ms for ms, _ in results[(t, k, g)]) for g in GRIDS]
            size = [statistics.median(b for _, b in results[(t, k, g)]) for g in GRIDS]
            cells = " ".join(f"{c:8.1f} {b:8.0f}" for c, b in zip(cpu, size))
            print(f"{t[-40:]:40} {k:7} {cells}   {cpu[0] / cpu[1]:10.2f} {cpu[2] / cpu[1]:12.2f}")


if __name__ == "__main__":
    main()
