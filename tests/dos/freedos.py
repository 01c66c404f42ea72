"""Running DOS programs on a real DOS kernel in QEMU, headless, FreeDOS or
MS-DOS 4.0: a batch file of commands run from drive C:, a hard disk image
made from a folder of the host and read back into it afterwards, and QEMU
ending by itself when the batch is done.

The kernels come from boot floppies that the project does not hold (see the
README): BBSLIST_FREEDOS_IMAGE and BBSLIST_MSDOS4_IMAGE name them, or they
are looked for beside the project as ../shared/dos/freedos-1440.img and
../shared/dos/msdos4-1440.img.
"""
import os
import shutil
import struct
import subprocess
import tempfile

from fat_image import copy_in, copy_out, fill, make_floppy, mtools_env, set_read_only

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGE_VARIABLE = "BBSLIST_FREEDOS_IMAGE"
MSDOS4_VARIABLE = "BBSLIST_MSDOS4_IMAGE"

# Hard disks of 16 heads and 63 sectors a track, with one FAT partition from
# the second track on: C: of 65 cylinders (32 MB), and a small one of 4.
HEADS, SECTORS = 16, 63
PARTITION_START = SECTORS
FULL_DISK_CYLINDERS = 4
# mov al,2Ah; out 0F4h,al; int 20h: QEMU's isa-debug-exit device ends QEMU
# with status 2Ah * 2 + 1, which no failure of QEMU's own gives.
QEXIT = b"\xb0\x2a\xe6\xf4\xcd\x20"
QEXIT_STATUS = 0x2A * 2 + 1


def find_image(variable=IMAGE_VARIABLE, file_name="freedos-1440.img"):
    """The boot floppy that `variable` names or that lies beside the project
    as `file_name` (FreeDOS's by default), or None when there is none."""
    named = os.environ.get(variable)
    if named:
        return named if os.path.isfile(named) else None
    beside = os.path.join(HERE, "..", "..", "..", "shared", "dos", file_name)
    return os.path.abspath(beside) if os.path.isfile(beside) else None


def make_hard_disk(path, folder, cylinders=65, free=None):
    """A hard disk image at `path` whose one partition holds the files of
    `folder` and, when `free` is given, a file FILLER that leaves about that
    many bytes free; returns its name as mtools take it."""
    size = cylinders * HEADS * SECTORS - PARTITION_START
    chs_end = bytes([HEADS - 1, SECTORS | ((cylinders - 1) >> 8 & 3) << 6,
                     (cylinders - 1) & 0xFF])
    kind = b"\x06" if size >= 65536 else b"\x04" if size * 512 >= 16 << 20 else b"\x01"
    entry = (b"\x80\x01\x01\x00" + kind + chs_end + struct.pack("<II", PARTITION_START, size))
    with open(path, "wb") as disk:
        disk.write(bytes(446) + entry + bytes(48) + b"\x55\xaa")
        disk.truncate((PARTITION_START + size) * 512)
    on_disk = f"{path}@@{PARTITION_START * 512}"
    subprocess.run(["mformat", "-i", on_disk, "-T", str(size), "-h", str(HEADS),
                    "-s", str(SECTORS), "-H", str(PARTITION_START), "::"],
                   check=True, env=mtools_env(), capture_output=True)
    # MS-DOS 4.0 takes the layout of a disk from its boot sector only when
    # that names a DOS, as DOS's FORMAT writes it; under mtools' own name it
    # assumes a layout of its own and finds no files.
    with open(path, "r+b") as disk:
        disk.seek(PARTITION_START * 512 + 3)
        disk.write(b"MSDOS5.0")
    copy_in(on_disk, folder)
    if free is not None:
        fill(on_disk, free)
    return on_disk


class FreeDos:
    """FreeDOS booted from a copy of the boot floppy, with C: made from a
    host folder and, when asked for, a read-only floppy B: and a nearly full
    disk D:, each made from a folder of its own."""

    name = "FreeDOS"
    drives = {"read-only": "B", "full": "D"}

    def __init__(self, image, qemu="qemu-system-i386", qemu_options=()):
        self.image, self.qemu, self.qemu_options = image, qemu, list(qemu_options)

    def run(self, commands, c_folder, disks=None, read_only_files=(), timeout=900):
        """Runs `commands`, lines of a batch file, from C:, and reads C: back
        into `c_folder`. `disks` maps "read-only" to a folder for B:, and
        "full" to a folder and the bytes to leave free for D:, which is read
        back into its folder (without the filler); `read_only_files` are
        names on C: that are marked read-only first."""
        disks = disks or {}
        with tempfile.TemporaryDirectory(prefix="bbslist-freedos-") as work:
            with open(os.path.join(c_folder, "RUN.BAT"), "wb") as batch:
                batch.write(b"@echo off\r\n")
                for line in commands:
                    batch.write(line.encode("ascii") + b"\r\n")
            boot = os.path.join(work, "boot.img")
            shutil.copy(self.image, boot)
            autoexec = os.path.join(work, "AUTOEXEC.BAT")
            with open(autoexec, "wb") as f:
                f.write(b"@echo off\r\nC:\r\ncd \\\r\ncall C:\\RUN.BAT\r\nA:\\QEXIT.COM\r\n")
            qexit = os.path.join(work, "QEXIT.COM")
            with open(qexit, "wb") as f:
                f.write(QEXIT)
            subprocess.run(["mcopy", "-o", "-i", boot, autoexec, qexit, "::/"], check=True,
                           env=mtools_env(), capture_output=True)
            disk = make_hard_disk(os.path.join(work, "c.img"), c_folder)
            set_read_only(disk, read_only_files)
            drives = ["-drive", f"file={boot},format=raw,if=floppy,index=0,cache=writethrough",
                      "-drive", f"file={disk.split('@@')[0]},format=raw,if=ide,index=0,"
                                "cache=writethrough"]
            if "read-only" in disks:
                floppy = make_floppy(os.path.join(work, "b.img"), disks["read-only"])
                drives += ["-drive", f"file={floppy},format=raw,if=floppy,index=1,readonly=on"]
            if "full" in disks:
                folder, free = disks["full"]
                full = make_hard_disk(os.path.join(work, "d.img"), folder,
                                      cylinders=FULL_DISK_CYLINDERS, free=free)
                drives += ["-drive", f"file={full.split('@@')[0]},format=raw,if=ide,index=1,"
                                     "cache=writethrough"]
            done = subprocess.run(
                [self.qemu, "-display", "none", "-no-reboot", "-m", "4", *drives, "-boot", "a",
                 "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-serial", "none",
                 "-monitor", "none", *self.qemu_options],
                stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
            if done.returncode != QEXIT_STATUS:
                raise RuntimeError(f"{self.name} did not reach the batch's end: QEMU status "
                                   f"{done.returncode}, {done.stderr[-300:]!r}")
            copy_out(disk, c_folder)
            os.unlink(os.path.join(c_folder, "RUN.BAT"))
            if "full" in disks:
                copy_out(full, disks["full"][0])
                os.unlink(os.path.join(disks["full"][0], "FILLER"))

    @staticmethod
    def full_disk_cluster():
        """The bytes of a cluster of D:, the nearly full disk, as its boot
        sector gives them."""
        with tempfile.TemporaryDirectory(prefix="bbslist-freedos-") as work:
            os.mkdir(os.path.join(work, "empty"))
            disk = make_hard_disk(os.path.join(work, "d.img"), os.path.join(work, "empty"),
                                  cylinders=FULL_DISK_CYLINDERS)
            with open(disk.split("@@")[0], "rb") as f:
                f.seek(PARTITION_START * 512 + 11)
                sector_bytes, sectors = struct.unpack("<HB", f.read(3))
        return sector_bytes * sectors


class MsDos4(FreeDos):
    """MS-DOS 4.0, built from Microsoft's published source, booted as FreeDOS
    is, with the same drives: the kernel that DOS programs of the lists'
    time were written for."""

    name = "MS-DOS 4.0"
