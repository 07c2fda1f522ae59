#!/usr/bin/python3
"""Turns one face of a font package (web font files, one per character subset) into
one TrueType file: every subset converted and merged; the Latin subset alone when
the merge fails."""
import os
import sys
import tarfile
import tempfile

from fontTools import merge
from fontTools.ttLib import TTFont


def main() -> int:
    tarball, stem, weight, out = sys.argv[1:5]
    try:
        return build(tarball, stem, weight, out, sys.argv[5].split(","))
    except Exception as e:  # a damaged download must not stop the build
        print(f"make_ttf: {stem} {weight}: {e}; the program will use a system font", file=sys.stderr)
        open(out, "wb").close()  # an empty file: left out of the program
        return 0


def build(tarball: str, stem: str, weight: str, out: str, subsets: list) -> int:
    with tempfile.TemporaryDirectory() as tmp:
        with tarfile.open(tarball, "r:gz") as tf:
            wanted = {f"package/files/{stem}-{s}-{weight}-normal.woff2" for s in subsets}
            members = [m for m in tf.getmembers() if m.name in wanted and m.isfile()]
            for m in members:
                m.name = os.path.basename(m.name)  # never write outside tmp
                tf.extract(m, tmp)
        parts = []
        for s in subsets:
            src = os.path.join(tmp, f"{stem}-{s}-{weight}-normal.woff2")
            if not os.path.exists(src):
                continue
            font = TTFont(src)
            font.flavor = None
            dst = os.path.join(tmp, f"{s}.ttf")
            font.save(dst)
            parts.append(dst)
        if not parts:
            raise RuntimeError(f"no files in {tarball}")
        try:
            merged = merge.Merger().merge(parts)
        except Exception as e:  # the merger refuses some combinations
            print(f"make_ttf: merge failed ({e}); keeping the first subset", file=sys.stderr)
            merged = TTFont(parts[0])
        drop_letter_ligatures(merged)
        merged.save(out)
    return 0


def drop_letter_ligatures(font) -> None:
    """Letters are drawn one by one: the pixel face's "fi" and "fl" ligatures are as wide
    as a lone "f" and read as another letter at heading sizes. Ligatures of figures and
    signs (fractions, arrows) stay."""
    if "GSUB" not in font or not font["GSUB"].table.LookupList:
        return
    letters = {name for code, name in font.getBestCmap().items() if chr(code).isalpha()}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        if lookup.LookupType != 4:
            continue
        for sub in lookup.SubTable:
            for first, ligatures in list(sub.ligatures.items()):
                kept = [l for l in ligatures
                        if not (first in letters and all(c in letters for c in l.Component))]
                if kept:
                    sub.ligatures[first] = kept
                else:
                    del sub.ligatures[first]


if __name__ == "__main__":
    sys.exit(main())
