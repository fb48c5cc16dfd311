#!/usr/bin/python3 -I
"""Renders the guide, a Markdown file, into one HTML page beside the page, with the pictures it
shows or links to, and writes the list of every file the page's server may hand out.

    render_guide.py GUIDE OUT_DIR SERVED_LIST PAGE_FILE...

GUIDE is rendered into OUT_DIR as a file of the same name ending in .html; every picture it
shows or links to is copied to the same place relative to that file. A link to any other file
(the README, say) would be dead on the page, so it becomes its plain text; a link to the
guide itself goes to its page. SERVED_LIST gets
the PAGE_FILEs and the guide's files, one path relative to OUT_DIR a line."""

import html
import pathlib
import re
import shutil
import sys
import urllib.parse

import markdown
from markdown.treeprocessors import Treeprocessor

# The guide's comments: notes for its test (the commands its numbers come from), not for readers.
COMMENT = re.compile(r"<!--.*?-->", re.S)
PICTURES = {".png", ".jpg", ".jpeg", ".gif", ".svg", ".webp"}
STYLE = """
  body { font: 16px/1.5 sans-serif; max-width: 1040px; margin: 0 auto; padding: 8px; }
  img { max-width: 100%; height: auto; }
  table { border-collapse: collapse; display: block; overflow-x: auto; }
  th, td { border: 1px solid #999; padding: 2px 6px; }
  pre { overflow-x: auto; }
  :focus-visible { outline: 3px solid #1a5fb4; outline-offset: 2px; }
"""


class LocalFiles(Treeprocessor):
    """Notes the pictures the guide reaches and unlinks the links it cannot serve."""

    def __init__(self, md, guide):
        super().__init__(md)
        self.guide = guide
        self.source_dir = guide.parent
        self.pictures = set()

    def target(self, address):
        """The file of the guide's folder that a relative address names, or None for another
        site or a place in the guide itself."""
        parts = urllib.parse.urlsplit(address)
        if parts.scheme or parts.netloc or not parts.path:
            return None
        return (self.source_dir / urllib.parse.unquote(parts.path)).resolve()

    def picture(self, target):
        """Whether the file is a picture the page can serve; it is then to be copied."""
        if target.suffix.lower() not in PICTURES or not target.is_relative_to(self.source_dir):
            return False
        if not target.is_file():
            raise SystemExit(f"render_guide: the guide names {target}, which is not there")
        self.pictures.add(target.relative_to(self.source_dir))
        return True

    def run(self, root):
        for image in root.iter("img"):
            target = self.target(image.get("src", ""))
            if target is not None and not self.picture(target):
                raise SystemExit(f"render_guide: the guide shows {target}, which the page "
                                 "cannot serve")
        for link in root.iter("a"):
            address = link.get("href", "")
            target = self.target(address)
            if target == self.guide:
                link.set("href", self.guide.with_suffix(".html").name +
                         address[len(address.split("#")[0]):])
            elif target is not None and not self.picture(target):
                link.tag = "span"
                link.attrib.clear()


def render(guide, out_dir):
    """Writes the guide's page and its pictures into out_dir; returns their paths there."""
    guide = guide.resolve()
    source_dir = guide.parent
    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc"])
    files = LocalFiles(md, guide)
    md.treeprocessors.register(files, "local_files", 0)
    body = md.convert(COMMENT.sub("", guide.read_text(encoding="utf-8")))
    title = md.toc_tokens[0]["name"] if md.toc_tokens else guide.stem
    page = out_dir / guide.with_suffix(".html").name
    page.write_text(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<link rel=\"icon\" href=\"data:,\">\n"
        f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
        f"<main>\n{body}\n</main>\n</body>\n</html>\n", encoding="utf-8")
    for picture in sorted(files.pictures):
        (out_dir / picture).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source_dir / picture, out_dir / picture)
    return [page.name] + [picture.as_posix() for picture in sorted(files.pictures)]


def main(argv):
    if len(argv) < 4:
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    guide, out_dir, served_list = pathlib.Path(argv[0]), pathlib.Path(argv[1]), argv[2]
    served = argv[3:] + render(guide, out_dir)
    pathlib.Path(served_list).write_text("".join(name + "\n" for name in served))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
