#!/usr/bin/python3
"""Writes a C++ header holding one of matplotlib's listed colour maps as 8-bit RGB.

    make_colour_map.py CM_LISTED_PY NAME HEADER

CM_LISTED_PY is matplotlib's _cm_listed.py (Debian's python3-matplotlib), read as text:
the map's table `_NAME_data` is a Python literal, so nothing of matplotlib is imported.
"""

import ast
import os
import sys


def main():
    source, name, header = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        tree = ast.parse(f.read(), source)
    table = None
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(
                isinstance(t, ast.Name) and t.id == f"_{name}_data" for t in node.targets):
            table = ast.literal_eval(node.value)
    if not table or any(len(row) != 3 or not all(0 <= c <= 1 for c in row) for row in table):
        sys.exit(f"{source}: no colour map _{name}_data of RGB rows in 0..1")
    rows = ",\n".join("    {%d, %d, %d}" % tuple(round(c * 255) for c in row) for row in table)
    os.makedirs(os.path.dirname(header) or ".", exist_ok=True)
    with open(header, "w", encoding="utf-8") as f:
        f.write(f"// Generated from {source} by probe/make_colour_map.py: do not edit.\n"
                "#pragma once\n\n#include <cstdint>\n\n"
                f"inline constexpr const char* kColourMapName = \"{name}\";\n"
                f"inline constexpr int kColourMapSize = {len(table)};\n"
                f"inline constexpr uint8_t kColourMap[{len(table)}][3] = {{\n{rows}}};\n")


if __name__ == "__main__":
    main()
