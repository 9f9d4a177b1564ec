"""Reads a piece list with Python's HTML parser and checks that it is one document
holding a section for each of the expected pieces: python3 check_piece_list.py FILE NAMES..."""
import sys
from html.parser import HTMLParser


class Sections(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.names = []
        self.paragraphs = 0
        self.html_open = self.html_closed = 0

    def handle_starttag(self, tag, attrs):
        if tag == "name":
            # <name "sunArcherType"> reads as a tag with one attribute named by the topic.
            self.names.append(attrs[0][0].strip('"') if attrs else "")
        elif tag == "p":
            self.paragraphs += 1
        elif tag == "html":
            self.html_open += 1

    def handle_endtag(self, tag):
        if tag == "html":
            self.html_closed += 1


def main():
    path, expected = sys.argv[1], [n.lower() + "type" for n in sys.argv[2:]]
    with open(path, "rb") as f:
        text = f.read().decode("cp1251")
    parser = Sections()
    parser.feed(text)
    parser.close()
    problems = []
    if parser.html_open != 1 or parser.html_closed != 1:
        problems.append(f"{parser.html_open} <html> and {parser.html_closed} </html>")
    if parser.names != expected:
        missing = sorted(set(expected) - set(parser.names))
        extra = sorted(set(parser.names) - set(expected))
        problems.append(f"sections {len(parser.names)} of {len(expected)}; missing {missing[:5]}, extra {extra[:5]}")
    if parser.paragraphs < len(expected):
        problems.append(f"only {parser.paragraphs} paragraph marks for {len(expected)} sections")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
