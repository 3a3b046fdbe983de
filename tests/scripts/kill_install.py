#!/usr/bin/env python3
"""kill_install.py -- kills whole installs with SIGKILL and judges what they leave

usage: kill_install.py DRIVER SOURCE_DIR WORK_DIR KILLS_PER_RELEASE CLI

For Arduino 1.0.6 and 1.6.7 samples with real-size jars, an uninterrupted
install run of DRIVER (tests/drivers/headless_install.cc) gives the
reference result and the jar rewrites it made (seen by the temporary files
beside the jars). Then each kill copies the untouched sample, starts an
install into the copy and kills it: half of the kills as the run takes an
entry, at entries spread evenly over the payload table; half inside jar
rewrites, at moments spread over each rewrite of the reference run. After
each kill:
  - every jar passes `unzip -t`;
  - every jar member holds its bytes from before the install or from after it;
  - a second run completes, and the folder then equals the reference: the
    temporary files that killed jar rewrites left beside the jars (counted)
    are gone, removed by that run as its own;
  - `CLI --uninstall` then gives the untouched sample back byte for byte,
    and so does `CLI --uninstall` run on a copy of the killed folder at once
    (a run killed before its undo record was in place changed nothing else,
    and is refused with status 11, its record's new file removed).
Then as many uninstalls of the uninterrupted install (DRIVER
--uninstall-progress) are killed at changes spread evenly over them: every
jar passes `unzip -t` with each member old or new, and a following
`CLI --uninstall` gives the untouched sample back byte for byte (refused
with status 11 when the killed one had removed the record, its last change).
Each kind of run goes on until KILLS_PER_RELEASE of them were killed (a run that ends
before its kill is counted apart), within twice as many. Prints the
figures; exits 1 when any check failed, or when no run was killed.
"""

import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zipfile

RELEASES = ["1.0.6", "1.6.7"]


def digest(data):
    return hashlib.sha1(data).hexdigest()


def jar_members(path):
    """[(name, digest)] of the jar at path, in archive order."""
    with zipfile.ZipFile(path) as jar:
        return [(info.filename, digest(jar.read(info))) for info in jar.infolist()]


def is_jar(rel):
    return rel.startswith("lib/") and rel.endswith(".jar") and rel.count("/") == 1


def snapshot(root, exact=False):
    """{relative path: what it holds}: a folder, a jar's members or a file's digest;
    `exact`: jars as their bytes too, the folder byte for byte."""
    items = {}
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        for name in dirs:
            items[os.path.normpath(os.path.join(rel_folder, name)) + "/"] = "folder"
        for name in files:
            rel = os.path.normpath(os.path.join(rel_folder, name))
            path = os.path.join(folder, name)
            if is_jar(rel) and not exact:
                items[rel] = ("jar", tuple(jar_members(path)))
            else:
                with open(path, "rb") as file:
                    items[rel] = ("file", digest(file.read()))
    return items


def temporary_files(root, jars):
    """Names beside the jars with the shape of the installer's temporary files."""
    found = []
    for jar in jars:
        folder, name = os.path.split(jar)
        pattern = re.compile(re.escape(name) + r"\.pellixkit-new-[0-9a-f]{16}")
        for item in os.listdir(os.path.join(root, folder)):
            if pattern.fullmatch(item):
                found.append(os.path.join(folder, item))
    return found


def differing(found, want):
    return sorted(rel for rel in set(found) | set(want) if found.get(rel) != want.get(rel))[:5]


def uninstall_restores(release, root, figures, what, allowed=(0,)):
    """Runs CLI --uninstall over root; the untouched sample must be back."""
    status = subprocess.run([release.cli, "--dir=" + root, "--uninstall"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    if status not in allowed:
        figures.failures.append(f"{what}: --uninstall ended with {status}")
    found = snapshot(root, exact=True)
    if found != release.untouched:
        figures.failures.append(f"{what}: after --uninstall these differ from the untouched "
                                f"sample: {differing(found, release.untouched)}")


class Release:
    """The untouched sample of one release and its uninterrupted install."""

    def __init__(self, driver, cli, source, work, release):
        self.driver = driver
        self.cli = cli
        self.pristine = os.path.join(work, "pristine-" + release) + "/"
        subprocess.run([sys.executable, os.path.join(source, "tools/make_sample_arduino.py"),
                        "--real-size-jars", os.path.join(source, "payload/demo"), release,
                        self.pristine], check=True)
        before = snapshot(self.pristine)
        self.untouched = snapshot(self.pristine, exact=True)
        self.jars = sorted(rel for rel in before if is_jar(rel))
        reference = os.path.join(work, "reference-" + release) + "/"
        shutil.copytree(self.pristine, reference, symlinks=True)
        # How long each rewrite's temporary file stood, in order.
        self.rewrites = []
        seen = {}
        process = subprocess.Popen([driver, reference])
        while process.poll() is None:
            now = time.monotonic()
            for name in temporary_files(reference, self.jars):
                seen.setdefault(name, [now, now])[1] = now
            time.sleep(0.0005)
        self.rewrites = [last - first for first, last in seen.values()]
        if process.returncode != 0 or not self.rewrites:
            raise SystemExit(f"{release}: the uninterrupted install failed "
                             f"({process.returncode}) or rewrote no jar")
        self.reference = snapshot(reference)
        self.installed = reference
        self.old = {rel: dict(before[rel][1]) for rel in self.jars}
        self.new = {rel: dict(self.reference[rel][1]) for rel in self.jars}


class Figures:
    def __init__(self):
        self.kills = 0           # runs killed before they ended
        self.survivors = 0       # runs that ended before their kill came
        self.in_rewrite = 0      # kills that left a temporary file beside a jar
        self.temporary = 0       # temporary files left in all
        self.failures = []


def check_jars(release, root, figures, what):
    for rel in release.jars:
        path = os.path.join(root, rel)
        if subprocess.run(["unzip", "-tqq", path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            figures.failures.append(f"{what}: {rel} fails unzip -t")
            continue
        members = jar_members(path)
        names = [name for name, _ in members]
        if len(names) != len(set(names)):
            figures.failures.append(f"{what}: {rel} holds a member twice")
        for name, held in members:
            allowed = {release.old[rel].get(name), release.new[rel].get(name)}
            if held not in allowed:
                figures.failures.append(f"{what}: {rel} member {name} holds neither its old "
                                        "nor its new bytes")
        missing = set(release.old[rel]) - set(names)
        if missing:
            figures.failures.append(f"{what}: {rel} lost {sorted(missing)[:3]}")


def wait_for_entry(process, fraction):
    """Reads the run's progress until it takes the entry at `fraction` of the table."""
    count = int(process.stdout.readline() or 0)
    for line in process.stdout:
        if int(line) >= count * fraction:
            return


def wait_in_rewrite(release, root, process, rewrite, fraction):
    """Waits until jar rewrite number `rewrite` has its temporary file, then for
    `fraction` of the time that rewrite took in the reference run."""
    seen = set()
    while process.poll() is None:
        seen.update(temporary_files(root, release.jars))
        if len(seen) > rewrite:
            time.sleep(release.rewrites[rewrite] * fraction)
            return
        time.sleep(0.0005)


def kill_now(process, figures, what):
    """Kills the run unless it has ended, counting which; a run that ended must have succeeded."""
    if process.poll() is None:
        process.send_signal(signal.SIGKILL)
        process.wait()
        figures.kills += 1
    else:
        figures.survivors += 1
        if process.returncode != 0:
            figures.failures.append(f"{what}: the run failed ({process.returncode})")
    process.stdout.close()


def kill_once(release, number, count, work, figures):
    root = os.path.join(work, "killed") + "/"
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(release.pristine, root, symlinks=True)
    before = set(temporary_files(root, release.jars))
    what = f"{os.path.basename(release.pristine.rstrip('/'))} kill {number}"
    process = subprocess.Popen([release.driver, "--progress", root], stdout=subprocess.PIPE,
                               text=True)
    half = (count + 1) // 2
    step = number // 2 % half
    if number % 2 == 0:
        wait_for_entry(process, step / half)
    else:
        rounds = -(-half // len(release.rewrites))
        wait_in_rewrite(release, root, process, step % len(release.rewrites),
                        (step // len(release.rewrites)) / rounds)
    kill_now(process, figures, what)
    left = sorted(set(temporary_files(root, release.jars)) - before)
    figures.temporary += len(left)
    figures.in_rewrite += 1 if left else 0
    check_jars(release, root, figures, what)
    alone = os.path.join(work, "alone") + "/"
    shutil.rmtree(alone, ignore_errors=True)
    shutil.copytree(root, alone, symlinks=True)
    uninstall_restores(release, alone, figures, what + ", uninstalled at once", (0, 11))

    status = subprocess.run([release.driver, root]).returncode
    if status != 0:
        figures.failures.append(f"{what}: the second run failed ({status})")
        return
    after = snapshot(root)
    if after != release.reference:
        differing = sorted(rel for rel in set(after) | set(release.reference)
                           if after.get(rel) != release.reference.get(rel))
        figures.failures.append(f"{what}: after a second run these differ from an "
                                f"uninterrupted install: {differing[:5]}")
    uninstall_restores(release, root, figures, what + ", uninstalled after a second run")


def kill_uninstall(release, number, count, work, figures):
    """Kills an uninstall of the uninterrupted install at change number/count of it."""
    root = os.path.join(work, "uninstalled") + "/"
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(release.installed, root, symlinks=True)
    what = f"{os.path.basename(release.pristine.rstrip('/'))} uninstall kill {number}"
    process = subprocess.Popen([release.driver, "--uninstall-progress", root],
                               stdout=subprocess.PIPE, text=True)
    wait_for_entry(process, number / count)
    kill_now(process, figures, what)
    check_jars(release, root, figures, what)
    # Killed once its record was gone, the uninstall had done everything.
    uninstall_restores(release, root, figures, what, (0, 11))


def main():
    if len(sys.argv) != 6:
        raise SystemExit(__doc__)
    driver, source, work, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    cli = sys.argv[5]
    total = Figures()
    uninstalls = Figures()
    for name in RELEASES:
        release = Release(driver, cli, source, work, name)
        figures = Figures()
        # A run that ends before its kill comes is no kill: go on until there
        # are enough, within twice as many runs. How many runs outrun their
        # kill depends on the machine's speed, so fewer kills are reported;
        # only none at all leaves nothing judged.
        runs = 0
        while figures.kills < count and runs < 2 * count:
            kill_once(release, runs, count, work, figures)
            runs += 1
        if figures.kills == 0:
            figures.failures.append(f"{name}: none of {runs} runs was killed")
        print(f"{name}: {runs} runs, {len(release.rewrites)} jar rewrites each: "
              f"{figures.kills} killed, "
              f"{figures.survivors} ended first, {figures.in_rewrite} kills inside a jar "
              f"rewrite left {figures.temporary} temporary files beside the jars")
        for field in ("kills", "survivors", "in_rewrite", "temporary"):
            setattr(total, field, getattr(total, field) + getattr(figures, field))
        total.failures += figures.failures
        figures = Figures()
        runs = 0
        while figures.kills < count and runs < 2 * count:
            kill_uninstall(release, runs % count, count, work, figures)
            runs += 1
        if figures.kills == 0:
            figures.failures.append(f"{name}: none of {runs} uninstalls was killed")
        print(f"{name}: {runs} uninstalls: {figures.kills} killed, {figures.survivors} ended first")
        uninstalls.kills += figures.kills
        uninstalls.survivors += figures.survivors
        total.failures += figures.failures
    print(f"total: {total.kills} killed, {total.survivors} ended first, "
          f"{total.temporary} temporary files left by {total.in_rewrite} kills; uninstalls: "
          f"{uninstalls.kills} killed, {uninstalls.survivors} ended first")
    for failure in total.failures:
        print("FAIL:", failure)
    return 1 if total.failures else 0


if __name__ == "__main__":
    sys.exit(main())
