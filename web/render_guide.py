#!/usr/bin/python3 -I
"""Renders the guide, a Markdown file, into an HTML page beside the page, with the pictures it
shows or links to and the sections of other Markdown files it links to, and writes the list of
every file the page's server may hand out.

    render_guide.py GUIDE OUT_DIR SERVED_LIST PAGE_FILE...

GUIDE is rendered into OUT_DIR as a file of the same name ending in .html, under a link back
to the page (index.html) and with a table of its contents. Every picture it shows or links to
is copied to the same place relative to that file. A link to a section of another Markdown
file (the README's gallery, say) goes to that section rendered as a page of its own, named
after the section (gallery.html), with its pictures; a link to any other file would be dead on
the page, so it becomes its plain text; a link to the guide itself goes to its page. Commands,
their outputs and formulas (the guide's fenced sh and text blocks and its indented ones) are
each styled as what they are; they, and the tables, scroll sideways where they are too wide,
so each can take the focus and has a name. SERVED_LIST gets the PAGE_FILEs and the files
written here, one path relative to OUT_DIR a line."""

import html
import pathlib
import re
import shutil
import sys
import urllib.parse

import markdown
from markdown.extensions.toc import slugify
from markdown.treeprocessors import Treeprocessor

PAGE = "index.html"
# The way back to the page returns to the state it last showed in this tab: the query its
# core wrote out (web/page_share.js keeps it under this name), and only where it holds
# nothing but a query's own characters.
STATE_KEY = "prismadel-state"
BACK_SCRIPT = f"""<script>
(function() {{
  var state = null;
  try {{
    state = sessionStorage.getItem('{STATE_KEY}');
  }} catch (e) {{
  }}
  if (state && /^[A-Za-z0-9=&,.+-]{{1,400}}$/.test(state)) {{
    document.querySelectorAll('a.back-to-page').forEach(function(link) {{
      link.href = '{PAGE}?' + state;
    }});
  }}
}})();
</script>
"""
# The guide's comments: notes for its test (the commands its numbers come from), not for readers.
COMMENT = re.compile(r"<!--.*?-->", re.S)
HEADING = re.compile(r"^(#+) (.*)$", re.M)
FENCE = re.compile(r"^```.*?^```$", re.M | re.S)
PICTURES = {".png", ".jpg", ".jpeg", ".gif", ".svg", ".webp"}
# A code block as Python-Markdown writes it: fenced ones name their language.
CODE_BLOCK = re.compile(r'<pre><code(?: class="language-(\w+)")?>')
TABLE = re.compile(r"<table>(.*?)</table>", re.S)
# What each kind of block is called, by the language its fence names; indented blocks are the
# guide's formulas.
KINDS = {"sh": "command", "text": "output", None: "formula"}
# Colours: every pair of text and background has a contrast of 7:1 or more.
STYLE = """
  body { font: 16px/1.5 sans-serif; max-width: 1040px; margin: 0 auto; padding: 8px;
         color: #1b1b1b; background: #fff; overflow-wrap: break-word; }
  img { max-width: 100%; height: auto; }
  .scroll { overflow-x: auto; max-width: 100%; }
  table { border-collapse: collapse; }
  th, td { border: 1px solid #767676; padding: 2px 6px; }
  code { font-family: monospace; font-size: 0.95em; overflow-wrap: anywhere; }
  pre { overflow-x: auto; padding: 6px 10px; margin: 0; line-height: 1.35; }
  pre code { overflow-wrap: normal; }
  .block { margin: 1em 0; }
  .block .kind { margin: 0; font-size: 0.8em; font-weight: bold; text-transform: uppercase;
                 letter-spacing: 0.05em; }
  .command pre { background: #1f2430; color: #f4f4f4; border-radius: 4px; }
  .command .kind { color: #1f2430; }
  .output pre { background: #f3f3ef; color: #1b1b1b; border-left: 4px solid #5b5b5b; }
  .output .kind { color: #4a4a4a; }
  .formula pre { background: #fff; color: #1b1b1b; border: 1px solid #767676; border-radius: 4px;
                 font-family: Georgia, "DejaVu Serif", serif; font-style: italic; }
  .formula pre code { font-family: inherit; }
  .formula .kind { color: #4a4a4a; }
  nav ul { padding-left: 1.4em; margin: 0.2em 0; }
  header { border-bottom: 1px solid #767676; padding-bottom: 4px; }
  header p { margin: 0.2em 0; }
  a { color: #0b4f9c; }
  :focus-visible { outline: 3px solid #1a5fb4; outline-offset: 2px; }
"""


class LocalFiles(Treeprocessor):
    """Notes the pictures that a Markdown file reaches and the sections of other Markdown files
    it links to, points them at their places beside the guide's page, and unlinks the links it
    cannot serve."""

    def __init__(self, md, source, guide):
        super().__init__(md)
        self.source_dir = source.parent
        self.guide = guide
        self.pictures = set()  # paths from the guide's folder
        self.sections = set()  # (Markdown file, section id)

    def target(self, address):
        """The file that a relative address names, or None for another site or a place in the
        same page."""
        parts = urllib.parse.urlsplit(address)
        if parts.scheme or parts.netloc or not parts.path:
            return None
        return (self.source_dir / urllib.parse.unquote(parts.path)).resolve()

    def picture(self, target):
        """Where the page finds a picture it can serve, which is then to be copied; None for
        another file."""
        guide_dir = self.guide.parent
        if target.suffix.lower() not in PICTURES or not target.is_relative_to(guide_dir):
            return None
        if not target.is_file():
            raise SystemExit(f"render_guide: {target} is shown or linked to, but not there")
        self.pictures.add(target.relative_to(guide_dir))
        return target.relative_to(guide_dir).as_posix()

    def run(self, root):
        for image in root.iter("img"):
            target = self.target(image.get("src", ""))
            if target is None:
                continue
            place = self.picture(target)
            if place is None:
                raise SystemExit(f"render_guide: {target} is shown, but the page cannot "
                                 "serve it")
            image.set("src", place)
        for link in root.iter("a"):
            address = link.get("href", "")
            target = self.target(address)
            fragment = urllib.parse.urlsplit(address).fragment
            if target is None:
                continue
            if target == self.guide:
                link.set("href", page_name(self.guide) + (f"#{fragment}" if fragment else ""))
            elif target.suffix == ".md" and fragment and target.is_file():
                self.sections.add((target, fragment))
                link.set("href", f"{fragment}.html")
            elif (place := self.picture(target)) is not None:
                link.set("href", place)
            else:
                link.tag = "span"
                link.attrib.clear()


def page_name(guide):
    return guide.with_suffix(".html").name


def section(text, wanted, where):
    """The section of a Markdown text whose heading has the id `wanted`, its heading made the
    page's first: to the next heading of its level or higher."""
    headings = [m for m in HEADING.finditer(FENCE.sub(lambda f: " " * len(f.group()), text))]
    for number, heading in enumerate(headings):
        if slugify(heading.group(2), "-") != wanted:
            continue
        level = len(heading.group(1))
        end = next((h.start() for h in headings[number + 1:] if len(h.group(1)) <= level),
                   len(text))
        return re.sub(r"^#{%d}(?=#+ )" % (level - 1), "", text[heading.start():end], flags=re.M)
    raise SystemExit(f"render_guide: {where} has no section #{wanted}")


def styled_blocks(body):
    """The body with each code block labelled and named as what it is, and each table in a
    named box that scrolls sideways, each able to take the focus."""
    counts = {}
    command = [0]

    def block(m):
        kind = KINDS.get(m.group(1), "formula")
        counts[kind] = counts.get(kind, 0) + 1
        if kind == "command":
            command[0] = counts[kind]
        name = {"command": f"Command {counts[kind]}",
                "output": f"Output of command {command[0]}",
                "formula": f"Formula {counts[kind]}"}[kind]
        return (f'<div class="block {kind}"><p class="kind" aria-hidden="true">{kind}</p>'
                f'<pre tabindex="0" role="group" aria-label="{name}"><code>')

    def table(m):
        counts["table"] = counts.get("table", 0) + 1
        heads = [html.unescape(re.sub(r"<[^>]*>", "", h)).strip()
                 for h in re.findall(r"<th[^>]*>(.*?)</th>", m.group(1), re.S)]
        name = f"Table {counts['table']}: " + ", ".join(h for h in heads if h)
        return (f'<div class="scroll" tabindex="0" role="group" '
                f'aria-label="{html.escape(name)}">{m.group(0)}</div>')

    body = CODE_BLOCK.sub(block, body)
    body = re.sub(r"</code></pre>", "</code></pre></div>", body)
    return TABLE.sub(table, body)


def contents(tokens):
    """A table of contents from the guide's headings below its title."""
    def items(children):
        if not children:
            return ""
        return "<ul>\n" + "".join(
            f'<li><a href="#{c["id"]}">{html.escape(html.unescape(c["name"]))}</a>'
            f'{items(c["children"])}</li>\n' for c in children) + "</ul>"
    below = tokens[0]["children"] if len(tokens) == 1 else tokens
    return (f'<nav aria-labelledby="contents">\n<h2 id="contents">Contents</h2>\n'
            f'{items(below)}\n</nav>\n')


def write_page(path, title, links, body):
    path.write_text(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<link rel=\"icon\" href=\"data:,\">\n"
        f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
        f"<header>\n{links}</header>\n<main>\n{body}\n</main>\n{BACK_SCRIPT}</body>\n</html>\n",
        encoding="utf-8")


def convert(text, source, guide):
    """The body of one page and what it reaches: its headings, pictures and sections."""
    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc"])
    files = LocalFiles(md, source, guide)
    md.treeprocessors.register(files, "local_files", 0)
    body = styled_blocks(md.convert(COMMENT.sub("", text)))
    title = html.unescape(md.toc_tokens[0]["name"]) if md.toc_tokens else source.stem
    return body, title, md.toc_tokens, files


def render(guide, out_dir):
    """Writes the guide's page, the sections it links to and their pictures into out_dir;
    returns their paths there."""
    guide = guide.resolve()
    back = (f'<p><a class="back-to-page" href="{PAGE}">Back to the page: the pyramid, drawn '
            'live</a></p>\n')
    body, title, headings, files = convert(guide.read_text(encoding="utf-8"), guide, guide)
    # The table of contents right under the title.
    body = body.replace("</h1>", "</h1>\n" + contents(headings), 1)
    written = [page_name(guide)]
    write_page(out_dir / written[0], title, back, body)
    pictures, done = set(files.pictures), set()
    waiting = set(files.sections)
    while waiting:
        source, wanted = waiting.pop()
        done.add((source, wanted))
        text = section(source.read_text(encoding="utf-8"), wanted, source)
        body, heading, _, found = convert(text, source, guide)
        name = f"{wanted}.html"
        links = back + f'<p><a href="{page_name(guide)}">{html.escape(title)}</a></p>\n'
        write_page(out_dir / name, f"Prismadel: {heading}", links, body)
        written.append(name)
        pictures |= found.pictures
        waiting |= found.sections - done
    for picture in sorted(pictures):
        (out_dir / picture).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(guide.parent / picture, out_dir / picture)
    return written + [picture.as_posix() for picture in sorted(pictures)]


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
