"""Builds the Debian package of a build tree into a scratch directory, as `cpack -G DEB` does
in the README, and has lintian check it: passes when the package depends on media-types
and lintian reports no error and no warning. Skipped (exit status 77) where lintian is not installed.

    lint_package.py CPACK BUILD_DIR
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
TIMEOUT = 300


def main() -> int:
    cpack, build = sys.argv[1], pathlib.Path(sys.argv[2])
    lintian = shutil.which("lintian")
    if lintian is None:
        print("lintian is not installed (Debian package lintian; scripts/setup.sh installs "
              "it): the package is not checked")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="korvaxi-package-") as tmp:
        made = subprocess.run([cpack, "-G", "DEB", "--config", str(build / "CPackConfig.cmake"),
                               "-B", tmp], capture_output=True, text=True, timeout=TIMEOUT)
        packages = sorted(pathlib.Path(tmp).glob("*.deb"))
        if made.returncode != 0 or len(packages) != 1:
            print(f"cpack failed (exit status {made.returncode}, packages {packages}):\n"
                  f"{made.stdout}{made.stderr}")
            return 1
        depends = subprocess.run(["dpkg-deb", "--field", str(packages[0]), "Depends"],
                                 capture_output=True, text=True, timeout=TIMEOUT).stdout
        # /etc/mime.types gives the content types that KORVAXI.INI does not.
        if "media-types" not in re.split(r"[,\s]+", depends):
            print(f"the package does not depend on media-types: Depends: {depends}")
            return 1
        # lintian leaves a file behind in its temporary directory: this one goes with tmp.
        checked = subprocess.run([lintian, str(packages[0])], capture_output=True, text=True,
                                 timeout=TIMEOUT, env=dict(os.environ, TMPDIR=tmp))
    # Errors and warnings only; lintian's notes on running as root go to standard error.
    tags = [line for line in checked.stdout.splitlines() if re.match(r"[EW]: ", line)]
    if checked.returncode != 0 or tags:
        print(f"lintian (exit status {checked.returncode}) reports:\n"
              f"{checked.stdout}{checked.stderr}")
        return 1
    print(f"lintian reports no error and no warning in {packages[0].name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
