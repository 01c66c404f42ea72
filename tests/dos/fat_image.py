"""FAT disk images for the DOS tests, through mtools: the files of a host
folder put on an image and read back, a filler that leaves a disk nearly
full, and the read-only mark."""
import os
import shutil
import subprocess
import tempfile


def mtools_env():
    """mtools without its check of a disk's geometry, which the partition
    of a hard disk image fails."""
    return dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="0")


def fill(image, free):
    """Adds a file FILLER to `image` that leaves about `free` bytes free."""
    listing = subprocess.run(["mdir", "-i", image, "::"], capture_output=True, text=True,
                             check=True, env=mtools_env()).stdout
    last = listing.strip().splitlines()[-1]
    room = int(last.split("bytes free")[0].replace(" ", "").replace(",", ""))
    with tempfile.TemporaryDirectory() as work:
        filler = os.path.join(work, "FILLER")
        with open(filler, "wb") as f:
            f.write(b"\xf6" * max(room - free, 0))
        subprocess.run(["mcopy", "-i", image, filler, "::FILLER"], check=True,
                       env=mtools_env(), capture_output=True)


def make_floppy(path, folder, kilobytes=1440):
    """A floppy image at `path` holding the files of `folder`."""
    subprocess.run(["mformat", "-C", "-f", str(kilobytes), "-i", path, "::"], check=True,
                   env=mtools_env(), capture_output=True)
    copy_in(path, folder)
    return path


def copy_in(image, folder):
    """Copies the files and folders of `folder` to the root of `image`."""
    names = [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
    if names:
        subprocess.run(["mcopy", "-s", "-o", "-i", image, *names, "::/"], check=True,
                       env=mtools_env(), capture_output=True, stdin=subprocess.DEVNULL)


def copy_out(image, folder):
    """Replaces what `folder` holds with the files of `image`."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        else:
            os.unlink(path)
    # An empty disk has nothing for the pattern to match: mcopy then fails.
    subprocess.run(["mcopy", "-s", "-n", "-i", image, "::/*", folder + "/"], env=mtools_env(),
                   capture_output=True, stdin=subprocess.DEVNULL)


def set_read_only(image, names):
    for name in names:
        subprocess.run(["mattrib", "-i", image, "+r", "::" + name], check=True,
                       env=mtools_env(), capture_output=True)
