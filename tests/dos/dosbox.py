"""Running DOS programs in DOSBox, headless, at a fixed cycle count, for the
tests and the benchmark: drives mounted from host folders, a batch file of
commands, and DOSBox ending by itself when the batch is done."""
import os
import subprocess
import tempfile

from fat_image import copy_out, fill, make_floppy

CONF = """[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=normal
cputype=386
cycles={cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
{mounts}
{start}
exit
"""


def run_batch(commands, drives, floppy=None, cycles="fixed 200000", timeout=600, dosbox="dosbox"):
    """Runs `commands`, lines of a DOS batch file, with each letter of
    `drives` mounted from its host folder and `floppy`, if given, an image
    mounted as A:. The batch is written to the first drive as RUN.BAT."""
    letters = sorted(drives)
    first = letters[0]
    with open(os.path.join(drives[first], "RUN.BAT"), "wb") as batch:
        batch.write(b"@echo off\r\n")
        for line in commands:
            batch.write(line.encode("ascii") + b"\r\n")
        batch.write(b"exit\r\n")
    mounts = [f'mount {letter} "{drives[letter]}"' for letter in letters]
    if floppy:
        mounts.append(f'imgmount a "{floppy}" -t floppy')
    with tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False) as conf:
        conf.write(CONF.format(cycles=cycles, mounts="\n".join(mounts),
                               start=f"{first}:\n{first}:\\RUN.BAT"))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    try:
        subprocess.run([dosbox, "-noconsole", "-conf", conf.name], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=timeout, check=False)
    finally:
        os.unlink(conf.name)
    os.unlink(os.path.join(drives[first], "RUN.BAT"))


def read_status(path):
    """The status TESTRUN wrote: the exit status, or None when DOS could not
    start the program; with /T the ticks too."""
    with open(path, "rb") as f:
        words = f.read().split()
    if not words or words[0] == b"exec":
        return None, None
    return int(words[0]), int(words[1]) if len(words) > 1 else None


class DosBox:
    """DOSBox with C: mounted from a host folder and, when asked for, a
    nearly full 1.44 MB floppy A: made from a folder of its own."""

    name = "DOSBox"
    drives = {"full": "A"}

    def __init__(self, dosbox="dosbox", cycles="fixed 200000"):
        self.dosbox, self.cycles = dosbox, cycles

    def run(self, commands, c_folder, disks=None, read_only_files=()):
        """Runs `commands` from C:, as FreeDos.run does; DOSBox keeps no
        read-only mark of a host file, so no file can be marked."""
        disks = disks or {}
        if read_only_files or set(disks) - set(self.drives):
            raise AssertionError("DOSBox has no read-only files or disks")
        with tempfile.TemporaryDirectory(prefix="bbslist-dosbox-") as work:
            floppy = None
            if "full" in disks:
                folder, free = disks["full"]
                floppy = make_floppy(os.path.join(work, "a.img"), folder)
                fill(floppy, free)
            run_batch(commands, {"c": c_folder}, floppy=floppy, cycles=self.cycles,
                      dosbox=self.dosbox)
            if floppy:
                copy_out(floppy, folder)
                os.unlink(os.path.join(folder, "FILLER"))
