#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""The Build-Depends of debian/control are BUILD_DEPENDS_PACKAGES of scripts/deps.sh, no
more and no fewer, besides debhelper-compat; each names a package without alternatives,
as deps.sh installs it.

    check_build_depends.py [SOURCE_DIR]"""

import os
import subprocess
import sys

from debian import deb822


def main(argv):
    root = os.path.abspath(argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    listed = subprocess.run(
        ["bash", "-c", '. "$1"; printf "%s\\n" "${BUILD_DEPENDS_PACKAGES[@]}"', "-",
         os.path.join(root, "scripts", "deps.sh")],
        check=True, capture_output=True, text=True).stdout.split()
    with open(os.path.join(root, "debian", "control"), encoding="utf-8") as f:
        source = next(deb822.Deb822.iter_paragraphs(f))
    faults = []
    declared = []
    # A trailing comma, as wrap-and-sort writes, is no relation.
    field = ",".join(part for part in source.get("Build-Depends", "").split(",") if part.strip())
    for group in deb822.PkgRelation.parse_relations(field):
        if len(group) != 1:
            faults.append(f"debian/control: Build-Depends has alternatives: {deb822.PkgRelation.str([group])}")
        declared.extend(relation["name"] for relation in group)
    if "debhelper-compat" not in declared:
        faults.append("debian/control: Build-Depends has no debhelper-compat")
    declared = [name for name in declared if name != "debhelper-compat"]
    for name in sorted(set(declared) - set(listed)):
        faults.append(f"{name}: in the Build-Depends of debian/control, not in BUILD_DEPENDS_PACKAGES of scripts/deps.sh")
    for name in sorted(set(listed) - set(declared)):
        faults.append(f"{name}: in BUILD_DEPENDS_PACKAGES of scripts/deps.sh, not in the Build-Depends of debian/control")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"the {len(listed)} packages of BUILD_DEPENDS_PACKAGES are the Build-Depends of debian/control")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
