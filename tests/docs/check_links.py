#!/usr/bin/env python3
"""Every link between the project's own Markdown files leads somewhere: the
file it names exists, and the heading it names is in it. Links to the web
are not followed (the tests have no network).
Usage: check_links.py CHECKOUT"""
import pathlib
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```", re.S | re.M)


def anchors(markdown: str) -> set[str]:
    """The anchors GitHub gives a file's headings."""
    found = set()
    for heading in re.findall(r"^#+\s+(.*?)\s*$", FENCE.sub("", markdown), re.M):
        slug = re.sub(r"[^\w\- ]", "", heading.lower().replace("`", "")).replace(" ", "-")
        found.add(slug)
    return found


def broken_links(checkout: pathlib.Path) -> list[str]:
    broken = []
    files = [checkout / "README.md", *sorted((checkout / "docs").glob("*.md"))]
    files += [path for path in (checkout / "CONTRIBUTING.md", checkout / "NEWS.md") if path.exists()]
    for source in files:
        text = FENCE.sub("", source.read_text(encoding="utf-8"))
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            destination = (source.parent / path).resolve() if path else source
            where = f"{source.relative_to(checkout)}: {target}"
            if not destination.exists():
                broken.append(f"{where}: no such file")
            elif anchor and destination.suffix == ".md" and anchor not in anchors(destination.read_text(encoding="utf-8")):
                broken.append(f"{where}: no such heading")
    return broken


if __name__ == "__main__":
    found = broken_links(pathlib.Path(sys.argv[1]).resolve())
    for line in found:
        print(line)
    sys.exit(1 if found else 0)
