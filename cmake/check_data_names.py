#!/usr/bin/env python3
"""Checks that the data set holds every name the code uses.

The code of the game folders is scanned for the names it hands to the data: tells
(showTell and its relatives, with literal names, formatted names and names a helper
function returns), help topics, sound and music files, palettes, screen pictures, type
names and frames of "~[Itype.frame]" pictures, and configuration keys whose text is read
without a default. The tell texts themselves are followed too: the tells and missions
their buttons, menus, time-outs, command tags and "cmd:" links name must exist. Each is looked up in a generated data directory; every name the data
set lacks is printed on a line of its own and the check exits with 1.

Usage: check_data_names.py ROOT DATADIR. ROOT holds the game's folders, DATADIR is the
generated data directory (its "setup.cfg" names where the tells, help and sounds are).
"""
import os
import re
import sys

CODE_FOLDERS = ("core", "world", "display", "ui", "net", "pieces", "units", "ai", "programs", "platform")

# Keys whose text may be absent: the code copes with an empty value, or writes the key
# itself before it reads it.
OPTIONAL_KEYS = {
    "autoOpen",            # nothing to open at start-up
    "GifSequenceName",     # screen shots numbered from the default name
    "greeting",            # no greeting line in the chat
    "introMovie",          # no movie; the menu leaves out its entry
    "lanAddress",          # the first interface's address
    "lanBroadcastAddress", # the broadcast address of that interface
    "lastEditFort",        # written when a fort is edited
    "lastMultiplayerFort", # written when a battle is joined
    "missionAtStart",      # no mission begins by itself
    "registeredSubId",     # written when the lobby hands one out
    "rootServerExe",       # no local root server is started
    "httpRootPath",        # the file server is off unless its root is named
    "httpMimeFilePath",    # no extra MIME types
    "fontFaceName",        # the bundled font
    "chatFormat",          # chat lines without a prefix of styles
    "masterServer",        # the root server comes from the shipped list
    "rootServerBasePort",  # the same
}

# Sounds that stand for silence and never have a file.
SILENT_SOUNDS = {"nonexistant.wav"}

TELL_CALLS = ("showTell", "runTell", "openTellHtml", "tell", "tellNumber", "showTellWith")
# Tells a mission looks up in its own file only: some mission file must give them.
MISSION_TELL_CALLS = ("showOwnTell", "runOwnTell", "lessonTell")
KEY_CALLS = ("getConfigString", "getConfigStringSized")
FORMAT_CALLS = ("formatString", "snprintf", "std::snprintf", "xlatSnprintf", "xlatSprintf", "sprintf")


def strip_comments(text):
    """The text with comments blanked (line breaks kept), string literals untouched."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            while i < n and text[i] != "\n":
                i += 1
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append(text[i:end])
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


LITERAL = r'"((?:[^"\\\n]|\\.)*)"'


def unescape(s):
    return s.replace('\\"', '"').replace("\\\\", "\\")


def code_files(root):
    for folder in CODE_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if f.endswith((".h", ".cpp", ".def")):
                    path = os.path.join(dirpath, f)
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        yield os.path.relpath(path, root), strip_comments(fh.read())


def call_arguments(text, name):
    """(position, first argument text, second argument text) of every call of name."""
    for m in re.finditer(r"(?<![\w.>:])" + re.escape(name) + r"\s*\(", text):
        depth, i, args, start = 1, m.end(), [], m.end()
        while i < len(text) and depth:
            c = text[i]
            if c == '"':
                lit = re.match(LITERAL, text[i:])
                i += len(lit.group(0)) if lit else 1
                continue
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
                if depth == 0:
                    break
            elif c == "," and depth == 1:
                args.append(text[start:i].strip())
                start = i + 1
            i += 1
        args.append(text[start:i].strip())
        yield m.start(), args


def literal_of(arg):
    m = re.fullmatch(LITERAL, arg)
    return unescape(m.group(1)) if m else None


def function_returns(files, name):
    """Literal texts returned by the function called name, wherever it is defined."""
    found = []
    definition = re.compile(r"\b" + re.escape(name) + r"\s*\([^;{)]*\)\s*(?:const\s*)?\{")
    for _, text in files:
        for m in definition.finditer(text):
            depth, i = 1, m.end()
            while i < len(text) and depth:
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            found += [unescape(s) for s in re.findall(r"\breturn\s+" + LITERAL, text[m.end():i])]
    return found


FUNCTION_HEAD = re.compile(r"\b(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch"}


def function_heads(text, end):
    return [m for m in FUNCTION_HEAD.finditer(text, 0, end) if m.group(1) not in NOT_FUNCTIONS]


def function_start(text, pos):
    """Where the body of the function that holds pos begins (0 when none is seen)."""
    heads = function_heads(text, pos)
    return heads[-1].end() if heads else 0


def formats_into(text, pos, variable):
    """Literal formats or texts written into variable in the lines before pos."""
    before = text[function_start(text, pos):pos]
    found = []
    for call in FORMAT_CALLS:
        for _, args in call_arguments(before, call):
            if call == "formatString":
                continue
            if args and args[0] == variable:
                fmt = next((literal_of(a) for a in args[1:] if literal_of(a) is not None), None)
                if fmt is not None:
                    found.append(fmt)
    assign = re.compile(r"\b" + re.escape(variable) + r"\s*=\s*([^;]*);")
    for m in assign.finditer(before):
        found += [unescape(s) for s in re.findall(LITERAL, m.group(1))]
        for _, args in call_arguments(m.group(1), "formatString"):
            if args and literal_of(args[0]) is not None:
                found.append(literal_of(args[0]))
    return found


def enclosing_parameter(text, pos, variable):
    """(function name, parameter index) when variable is a parameter of the function
    whose body holds pos; None otherwise."""
    best = None
    for m in function_heads(text, pos)[-1:]:
        params = [p.strip() for p in m.group(2).split(",")]
        for i, p in enumerate(params):
            if re.search(r"\b" + re.escape(variable) + r"(?:\s*=[^,]*)?$", p) and "*" in p:
                best = (m.group(1), i)
    return best


def resolve_argument(files, text, pos, arg, depth=0):
    """The literal names or formats an argument expression can carry."""
    lit = literal_of(arg)
    if lit is not None:
        return [lit]
    fm = re.fullmatch(r"formatString\s*\(\s*" + LITERAL + r".*\)(?:\.c_str\(\))?", arg, re.S)
    if fm:
        return [unescape(fm.group(1))]
    fn = re.fullmatch(r"(\w+)\s*\(.*\)", arg, re.S)
    if fn:
        return function_returns(files, fn.group(1))
    var = re.fullmatch(r"(\w+)(?:\.c_str\(\))?", arg)
    if not var:
        return []
    found = formats_into(text, pos, var.group(1))
    if found or depth > 1:
        return found
    param = enclosing_parameter(text, pos, var.group(1))
    if not param:
        return []
    for _, other in files:
        for cpos, args in call_arguments(other, param[0]):
            if len(args) > param[1]:
                found += resolve_argument(files, other, cpos, args[param[1]], depth + 1)
    return found


def tell_names(files, calls=TELL_CALLS):
    """(file, tell name or format) of every tell the code names through the calls."""
    names = []
    for rel, text in files:
        for call in calls:
            for pos, args in call_arguments(text, call):
                if args and args[0]:
                    names += [(rel, s) for s in resolve_argument(files, text, pos, args[0])]
    return names


def name_pattern(name):
    """A tell or file name, perhaps with printf conversions, as a case-blind pattern."""
    out = []
    i = 0
    while i < len(name):
        m = re.match(r"%[-+ #0]*\d*(?:\.\d+)?(?:l|ll|h|z)?([dixXusc])", name[i:])
        if m:
            out.append(r"\d+" if m.group(1) in "diuxX" else r".+")
            i += len(m.group(0))
        else:
            out.append(re.escape(name[i]))
            i += 1
    return re.compile("".join(out), re.I)


def bare_tell_name(name):
    return name.split("(", 1)[0]


def read_config_keys(path):
    """Keys and raw values of a configuration file (first definition wins)."""
    values = {}
    try:
        with open(path, "rb") as f:
            text = f.read().decode("cp1251", errors="replace")
    except OSError:
        return None
    for line in text.splitlines():
        m = re.match(r"\s*([^=\[\r\n/#][^=\r\n]*?)\s*=(.*)", line)
        if not m:
            continue
        key, raw = m.group(1), m.group(2).strip()
        value, quoted, i = [], False, 0
        while i < len(raw):
            c = raw[i]
            if c == "`" and i + 1 < len(raw):
                value.append(raw[i:i + 2])
                i += 2
                continue
            if c == '"':
                quoted = not quoted
            elif not quoted and raw.startswith("//", i):
                break
            else:
                value.append(c)
            i += 1
        values.setdefault(key.lower(), "".join(value).strip())
    return values


class DataSet:
    def __init__(self, data_dir):
        self.data_dir = data_dir
        self.install_dir = os.path.dirname(os.path.abspath(data_dir).rstrip(os.sep))
        self.settings = {}
        # The shipped settings files, then the texts of the base language.
        files = [f for f in sorted(os.listdir(data_dir)) if f.lower().endswith(".cfg")]
        for f in files + [os.path.join("lang", "english.cfg")]:
            for k, v in (read_config_keys(os.path.join(data_dir, f)) or {}).items():
                self.settings.setdefault(k, v)

    def path_of(self, key, arg=""):
        """The file a setting names, its "{local.1}" replaced by arg; None when unset."""
        value = self.settings.get(key.lower())
        if not value:
            return None
        value = value.replace("{local.1}", arg).replace("\\", "/")
        return os.path.join(self.install_dir, value)

    def files_in(self, folder):
        try:
            return {f.lower() for f in os.listdir(folder)}
        except OSError:
            return set()


def help_topics(path):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("cp1251", errors="replace")
    except OSError:
        return set()
    return {t.lower() for t in re.findall(r'<name\s+"([^"]+)"\s*>', text, re.I)}


def type_frames(data_dir):
    """Type name (lower case) -> list of (letter, number) frame keys in file order."""
    types = {}
    for f in os.listdir(data_dir):
        if not f.lower().endswith(".type"):
            continue
        with open(os.path.join(data_dir, f), "rb") as fh:
            text = fh.read().decode("cp1251", errors="replace")
        frames = [(m.group(1), int(m.group(2))) for m in re.finditer(r"(?m)^\s*([A-Za-z])\s+(\d+)\s*:", text)]
        types[f[:-5].lower()] = frames
    return types


# Directives of tell texts and the command tags and "cmd:" links of their mark-up:
# (pattern, group of the command, group of its argument).
TELL_TEXT_COMMANDS = (
    (re.compile(r"\$(?:Button|ButtonInstant|Menu|Timeout|OnExit|Key)[ \t]*=[ \t]*([^,\n]+),([^,\n]+),([^$ \n]+)"), 2, 3),
    (re.compile(r"\$Checked[ \t]*=[ \t]*([^,\n]+),([^,\n]+),([^,\n]+),([^,\n]+),([^$ \n]+)"), 2, 3),
    (re.compile(r"<\$(\w+)#([^>]*)>"), 1, 2),
    (re.compile(r"cmd:(\w+)#([^\\\"'>\s]+)", re.I), 1, 2),
)
# Commands whose argument names a tell, and those whose argument names a mission.
TELL_COMMANDS = {"tell", "run"}
MISSION_COMMANDS = {"missionbegin", "startdemo"}


def commands_in_tell_text(text):
    """(command, argument) of every command a tell text can post."""
    text = text.replace("`n", "\n")
    for pattern, command, argument in TELL_TEXT_COMMANDS:
        for m in pattern.finditer(text):
            yield m.group(command).strip(), m.group(argument).strip()


def names_in_tells(texts):
    """(tell name, kind, name) of the tells and missions the texts name; arguments
    made of references ("{param.1}") are left out."""
    for tell, text in texts.items():
        for command, argument in commands_in_tell_text(text):
            kind = command.lower()
            if "{" in argument or kind not in TELL_COMMANDS | MISSION_COMMANDS:
                continue
            yield tell, "tell" if kind in TELL_COMMANDS else "mission", argument


def check(root, data_dir):
    files = list(code_files(root))
    data = DataSet(data_dir)
    missing = []

    # Tells.
    tell_file = data.path_of("missionSpec", "tell")
    tells = read_config_keys(tell_file) if tell_file else None
    if tells is None:
        missing.append(f"tell file {tell_file or '(missionSpec unset)'}")
        tells = {}
    for rel, name in sorted(set(tell_names(files))):
        bare = bare_tell_name(name)
        if bare.upper() == "BLANK" or "." in bare and not re.search(r"%", bare):
            continue
        pattern = name_pattern(bare)
        if not any(pattern.fullmatch(k) for k in tells):
            missing.append(f"tell {name} ({rel})")

    # Tells and missions named inside tell texts: those of the tell file must be in it,
    # those of a mission file in the mission's own tells or the tell file.
    mission_dir = os.path.dirname(tell_file) if tell_file else None
    mission_names = {f[:-4].lower() for f in data.files_in(mission_dir) if f.endswith(".cfg")} if mission_dir else set()
    sources = [(os.path.basename(tell_file) if tell_file else "", tells, tells)]
    for f in sorted(os.listdir(mission_dir) if mission_dir and os.path.isdir(mission_dir) else ()):
        if f.lower().endswith(".cfg") and os.path.join(mission_dir, f) != tell_file:
            own = read_config_keys(os.path.join(mission_dir, f)) or {}
            sources.append((f, own, {**tells, **own}))
    for file_name, texts, known in sources:
        for tell, kind, name in sorted(set(names_in_tells(texts))):
            bare = bare_tell_name(name)
            # "BLANK" is no text: it opens the start screen or blanks the fort.
            if kind == "tell" and bare.upper() == "BLANK":
                continue
            found = bare.lower() in known if kind == "tell" else name.lower() in mission_names
            if not found:
                missing.append(f"{kind} {name} (tell {tell} in {file_name})")

    # Tells that missions give in their own files.
    mission_tells = set()
    for _, own, _ in sources[1:]:
        mission_tells |= set(own)
    for rel, name in sorted(set(tell_names(files, MISSION_TELL_CALLS))):
        pattern = name_pattern(bare_tell_name(name))
        if not any(pattern.fullmatch(k) for k in mission_tells):
            missing.append(f"mission tell {name} ({rel})")

    # Help topics: "<name>Help" texts of the code and the names gumps are given.
    help_file = data.path_of("Quick Help Spec")
    topics = help_topics(help_file) if help_file else set()
    wanted = set()
    for rel, text in files:
        for s in re.findall(LITERAL, text):
            if re.fullmatch(r"[A-Za-z][A-Za-z0-9]*Help", s) and s != "Help":
                wanted.add((rel, s))
        for _, args in call_arguments(text, "keepHelpName"):
            lit = literal_of(args[0]) if args else None
            if lit:
                wanted.add((rel, lit + "Help"))
    for f in sorted(os.listdir(data_dir)):
        if f.lower().endswith(".type"):
            wanted.add((f"data type {f}", f[:-5] + "Type"))
    for rel, topic in sorted(wanted):
        if topic.lower() not in topics:
            missing.append(f"help topic {topic} ({rel})")

    # Sound, music and palette files named by literal texts.
    sound_dir = data.path_of("SoundDir") or os.path.join(data_dir, "sound")
    music_dir = data.path_of("MusicDir") or os.path.join(data_dir, "music")
    sounds, music = data.files_in(sound_dir), data.files_in(music_dir)
    palettes = data.files_in(data_dir) | data.files_in(os.path.join(data_dir, "pictures"))
    for rel, text in files:
        for s in set(re.findall(LITERAL, text)):
            s = unescape(s)
            for ext, have, what in ((".wav", sounds, "sound"), (".mus", music, "music"), (".col", palettes, "palette")):
                if not re.fullmatch(r"[\w%\-]+" + re.escape(ext), s, re.I) or s in SILENT_SOUNDS:
                    continue
                pattern = name_pattern(s)
                if not any(pattern.fullmatch(f) for f in have):
                    missing.append(f"{what} {s} ({rel})")

    # Screen pictures.
    for rel, text in files:
        for call in ("setBackdrop", "BackgroundGump"):
            for _, args in call_arguments(text, call):
                lit = literal_of(args[0]) if args else None
                if not lit:
                    continue
                path = data.path_of("BackgroundGifSpec", lit)
                if not path or not os.path.isfile(path):
                    missing.append(f"picture {lit} ({rel})")

    # Types and frames.
    types = type_frames(data_dir)
    built_in = set()
    for _, text in files:
        for lit in re.findall(r'\bname\s*=\s*' + LITERAL, text):
            built_in.add(lit.lower())
    for rel, text in files:
        for _, args in call_arguments(text, "findTypeNum"):
            lit = literal_of(args[0]) if args else None
            if lit and lit.lower() not in types and lit.lower() not in built_in:
                missing.append(f"type {lit} ({rel})")
        for block in re.findall(r"\bk\w*TypeNames\s*\[[^\]]*\]\s*=\s*\{([^}]*)\}", text):
            for lit in re.findall(LITERAL, block):
                if lit.lower() not in types:
                    missing.append(f"type {lit} ({rel})")
        for s in re.findall(LITERAL, text):
            for t, frame in re.findall(r"~\[I(\w+)\.([\w%]+)\]", s):
                frames = types.get(t.lower())
                if frames is None:
                    missing.append(f"type {t} ({rel})")
                elif frame == "%d":
                    pass  # a frame number filled in at run time
                elif frame.isdigit():
                    if int(frame) >= len(frames):
                        missing.append(f"frame {t}.{frame} ({rel})")
                else:
                    letter, number = frame[0], frame[1:]
                    ok = any(k[0] == letter and (number in ("", "%d") or str(k[1]) == number) for k in frames)
                    if not ok:
                        missing.append(f"frame {t}.{frame} ({rel})")

    # Configuration keys read without a default.
    for rel, text in files:
        for call in KEY_CALLS:
            for _, args in call_arguments(text, call):
                lit = literal_of(args[0]) if args else None
                if lit is None or lit in OPTIONAL_KEYS or "." in lit:
                    continue
                if lit.lower() not in data.settings:
                    missing.append(f"configuration key {lit} ({rel})")

    return sorted(set(missing))


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    missing = check(argv[1], argv[2])
    for line in missing:
        print(f"missing {line}")
    print(f"{len(missing)} names missing from {argv[2]}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
