#!/usr/bin/env python3
"""Collects the texts the game shows a player into data/lang/ludo.pot.

Every string literal of the game's sources (not the engine's, not the
tests') that reads as words is a candidate; literals that name things
instead (nodes, keys, events, pictures, log lines, analytics) are left
out by where they stand. A literal glued to numbers or names
("LEVEL " + std::to_string(n)) becomes a text with places ("LEVEL {0}"),
as the catalogues write it. The shown names of data/config.json (dice,
pawns, chests, tables, ranks) are texts too.

    tools/extract_texts.py            # writes data/lang/ludo.pot
    tools/extract_texts.py --check    # lists what a catalogue lacks, exit 1 if anything

A line ending in the comment `// untranslated` keeps its literals out (names
of languages in their own words, say). tools/texts-skip.txt lists the
literals that look like words but never reach the screen, and
tools/texts-extra.txt the texts the game builds in ways this reading misses.
"""
import glob
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME_DIRS = ["framework", "table", "match", "economy", "ui", "social", "services", "app"]
POT = os.path.join(ROOT, "data", "lang", "ludo.pot")
SKIP = os.path.join(ROOT, "tools", "texts-skip.txt")
EXTRA = os.path.join(ROOT, "tools", "texts-extra.txt")
CONFIG_TEXTS = [("customDices", "mName"), ("customPawns", "mName"), ("mChests", "mName"),
                ("bidCards", "mName"), ("rankNames", None), ("mAllCards", None)]

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# What stands right before a literal that names a thing rather than says something.
NAMING_BEFORE = re.compile(
    r'(make\w*<[^>]*>\(\s*$|\b(create|caption|MakeAvatar|errorText)\(\s*[^,();"]+,\s*$|\b(label|leftLabel|button|iconButton|rowCard|toggleRow|\w+Row|\w+Card|\w+Button)\(\s*[^,();"]+,\s*$|find(As<[^>]*>)?\(\s*$|findDeep\(\s*$|\bname\s*(==|!=|=)\s*$|\[\s*$|'
    r'\.(value|contains|at|count|erase|emplace|GetInt|SetInt|GetString|SetString|GetFloat|SetFloat|'
    r'HasKey|DeleteKey|Get|Set)\(\s*$|Picture::later\([^;]*$|icon\(\s*$|getenv\(\s*$|'
    r'(Key|KEY|Id|ID|Path|File|Name)\w*\s*=\s*$|LogEvent\(\s*$|operator""|#include\s*$)')
# A statement holding one of these is about logs, files or data, never the screen.
NAMING_STATEMENT = re.compile(r'(Log::|Analytics::|CrashReports|LogEvent|std::cerr|std::cout|throw |'
                              r'Events::\w+\s*\(|registerScene|runtime_error|fprintf|std::printf|static_assert|extern "C"|'
                              r'error\s*=|err\s*=|why\s*=|reason\s*=|failure\s*=|std::ostringstream|problems|warn\(|note\(|bad\()')


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            if n == "n": out.append("\n")
            elif n == "r": out.append("\r")
            elif n == "t": out.append("\t")
            elif n in "\"\\'": out.append(n)
            elif n == "u":
                out.append(chr(int(s[i + 2:i + 6], 16)).encode("utf-8").decode("latin-1"))
                i += 6
                continue
            elif n == "x":
                m = re.match(r"[0-9A-Fa-f]{1,2}", s[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            else: out.append(n)
            i += 2
            continue
        out.append(c)
        i += 1
    # The sources write non-ASCII letters as UTF-8 bytes.
    raw = "".join(out)
    try:
        return raw.encode("latin-1").decode("utf-8")
    except (UnicodeEncodeError, UnicodeDecodeError):
        return raw


def looks_like_words(t):
    if not re.search(r"[A-Za-z]", t):
        return False
    t = re.sub(r"</?(color|b)[^>]*>", " ", t).strip() or t
    if re.search(r"[/\\]|\.(png|json|txt|po|cpp|h|db|wav)$|^https?:|^[a-z_]+:|%[0-9]*[sd]", t):
        return False
    words = t.split()
    if len(words) == 1:
        w = words[0]
        if "_" in w or re.search(r"[a-z][A-Z]", w) or re.search(r"^[a-z]", w) and not re.search(r"[!?.]$", w):
            return False  # an identifier: CamelCase, snake_case, lower-case key
        if re.fullmatch(r"[A-Z][A-Za-z]*:[\w:]*", w):
            return False  # a picture's name, "DiceFace:0:1"
    if "<" in t and not re.search(r"</?(color|b)\b", t):
        return False
    return True


def strip_comments(src):
    # Keeps the line structure; drops // and /* */ comments outside literals.
    out, i, n = [], 0, len(src)
    while i < n:
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            if src[i:j].strip() == "// untranslated":
                out.append("\x00UNTRANSLATED")
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * src.count("\n", i, j))
            i = j
        elif src[i] == '"' or src[i] == "'":
            q = src[i]
            j = i + 1
            while j < n and src[j] != q and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            out.append(src[i:j + 1])
            i = j + 1
        else:
            out.append(src[i])
            i += 1
    return "".join(out)


def statement_around(src, start, end):
    a = max(src.rfind(";", 0, start), src.rfind("{", 0, start), src.rfind("}", 0, start)) + 1
    b = min([x for x in (src.find(";", end), src.find("{", end), src.find("}", end)) if x >= 0] or [len(src)])
    return src[a:b]


NOT_SHOWN_FILES = {"app/CommandLine.cpp", "app/ScriptRunner.cpp", "app/Simulation.cpp", "app/main.cpp",
                   "framework/Catalogue.cpp", "framework/Event.h", "framework/Events.cpp",
                   # Stored formats and their diagnostics.
                   "table/SavedGame.cpp", "table/TableModel.cpp", "table/DiceRecord.cpp", "economy/Ticks.cpp",
                   "social/SocialService.cpp", "ui/SoundSettings.cpp", "match/ChatPacks.cpp",
                   "services/AdNetwork.cpp"}


def skip_literal(src, i, step):
    """From the quote at i, the index just past the literal's other quote."""
    j = i + step
    while 0 <= j < len(src) and not (src[j] == '"' and src[j - 1] != "\\"):
        j += step
    return j + step


def expression_bounds(src, start, end):
    """Where the expression a literal at [start, end) stands in begins and ends."""
    def scan(i, step):
        depth = 0
        opens, closes = ("([{", ")]}") if step > 0 else (")]}", "([{")
        while 0 <= i < len(src):
            c = src[i]
            if c == '"':
                i = skip_literal(src, i, step)
                continue
            if c == ":" and "::" in src[i - 1:i + 2]:
                i += step
                continue
            if c in opens:
                depth += 1
            elif c in closes:
                if depth == 0:
                    return i
                depth -= 1
            elif depth == 0 and (c in ",;?:" or (c == "=" and src[i - 1] not in "=!<>" and src[i + 1] != "=")):
                return i
            elif depth == 0 and src[i:i + 2] in ("<<", "&&", "||") and step > 0:
                return i
            i += step
        return max(0, min(i, len(src)))
    wrap_before = re.search(r"std::string\(\s*$", src[max(0, start - 20):start])
    wrap_after = re.match(r"\s*\)", src[end:end + 10])
    if wrap_before and wrap_after:
        start, end = start - len(wrap_before.group(0)), end + len(wrap_after.group(0))
    return scan(start - 1, -1) + 1, scan(end, 1)


def split_top(expr):
    parts, depth, cur, i = [], 0, "", 0
    while i < len(expr):
        c = expr[i]
        if c == '"':
            j = skip_literal(expr, i, 1)
            cur += expr[i:j]
            i = j
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        if c == "+" and depth == 0 and expr[i + 1:i + 2] not in ("+", "=") and expr[i - 1:i] != "+":
            parts.append(cur.strip())
            cur = ""
        else:
            cur += c
        i += 1
    parts.append(cur.strip())
    return parts


WHOLE_LITERAL = re.compile(r'^(?:std::string\(\s*)?((?:"(?:[^"\\\n]|\\.)*"\s*)+)\)?$')


def template_of(src, m):
    """The literal's text, with places where its expression glues numbers or names to it."""
    a, b = expression_bounds(src, m.start(), m.end())
    parts = split_top(src[a:b])
    parts = [re.sub(r"^return\s+", "", p) for p in parts]
    if len(parts) < 2 or not any(WHOLE_LITERAL.match(p) for p in parts):
        # Literals side by side are one text.
        run = re.compile(r'(?:"(?:[^"\\\n]|\\.)*"\s*)+').match(src, m.start())
        return ("".join(unescape(x) for x in LITERAL.findall(run.group(0))),
                {x.start() + m.start() for x in LITERAL.finditer(run.group(0))})
    out, place, used = "", 0, set()
    for p in parts:
        w = WHOLE_LITERAL.match(p)
        if w:
            out += "".join(unescape(x) for x in LITERAL.findall(w.group(1)))
        else:
            out += "{%d}" % place
            place += 1
    # The literals standing whole in the chain are read; those inside its pieces are read on their own.
    at = a
    for p in parts:
        at = src.find(p, at)
        if WHOLE_LITERAL.match(p):
            used.update(x.start() + at for x in LITERAL.finditer(p))
        at += len(p)
    return out, used


def places_of_formats(text):
    """printf's conversions and "{0:#}" are places too."""
    n = len(re.findall(r"\{\d+\}", text))
    text = re.sub(r"\{(\d+):[^}]*\}", r"{\1}", text)
    def place(_):
        nonlocal n
        n += 1
        return "{%d}" % (n - 1)
    return re.sub(r"%[-+ 0#]*\d*(?:\.\d+)?(?:ll|l|h)?[dfsu]", place, text)


def literals_of(path):
    src = strip_comments(open(path, encoding="utf-8").read())
    found, used = [], set()
    for m in LITERAL.finditer(src):
        if m.start() in used:
            continue
        line_end = src.find("\n", m.end())
        if "\x00UNTRANSLATED" in src[m.end():len(src) if line_end < 0 else line_end]:
            continue
        line_head = src[src.rfind("\n", 0, m.start()) + 1:m.start()]
        if NAMING_BEFORE.search(src[max(0, m.start() - 160):m.start()]) or line_head.lstrip().startswith("#"):
            continue
        if NAMING_STATEMENT.search(statement_around(src, m.start(), m.end())):
            continue
        text, took = template_of(src, m)
        text = places_of_formats(text)
        # A piece glued to numbers or names says something when it holds a space.
        core = re.sub(r"\{\d\}", "", text)
        glued = core != text and " " in core.strip(" ") + " ".join(re.findall(r" \w+|\w+ ", core)) and \
            re.search(r"[A-Za-z]{2}", core) and not re.search(r"[/\\_\[\]]|::", core)
        if not (looks_like_words(core.strip()) or glued):
            continue
        used |= took
        found.append((text, path, src.count("\n", 0, m.start()) + 1))
    return found


def config_texts():
    path = os.path.join(ROOT, "data", "config.json")
    data = json.load(open(path, encoding="utf-8"))
    out = []
    for key, field in CONFIG_TEXTS:
        for item in data.get(key, []):
            t = item.get(field) if field else item
            if isinstance(t, str) and t.strip():
                out.append((t, path, 0))
    return out


def collect():
    skip = set()
    if os.path.exists(SKIP):
        skip = {unescape(l.rstrip("\n")) for l in open(SKIP, encoding="utf-8") if l.strip() and not l.startswith("#")}
    texts = {}
    files = []
    for d in GAME_DIRS:
        files += sorted(glob.glob(os.path.join(ROOT, d, "**", "*.cpp"), recursive=True))
        files += sorted(glob.glob(os.path.join(ROOT, d, "**", "*.h"), recursive=True))
    for f in files:
        if os.path.relpath(f, ROOT) in NOT_SHOWN_FILES:
            continue
        for t, p, line in literals_of(f):
            if t.strip() in skip or t in skip:
                continue
            # Files without line numbers: the catalogues stay the same while the code moves.
            refs = texts.setdefault(t, [])
            if os.path.relpath(p, ROOT) not in refs:
                refs.append(os.path.relpath(p, ROOT))
    for t, p, _ in config_texts():
        texts.setdefault(t, []).append(os.path.relpath(p, ROOT))
    if os.path.exists(EXTRA):
        for l in open(EXTRA, encoding="utf-8"):
            if l.strip() and not l.startswith("#"):
                texts.setdefault(unescape(l.rstrip("\n")), []).append(os.path.relpath(EXTRA, ROOT))
    return texts


def po_quote(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\r", "\\r")
    if "\n" in s:
        parts = s.split("\n")
        return '""\n' + "\n".join('"%s\\n"' % p for p in parts[:-1]) + ('\n"%s"' % parts[-1] if parts[-1] else "")
    return '"%s"' % s


def write_pot(texts):
    os.makedirs(os.path.dirname(POT), exist_ok=True)
    with open(POT, "w", encoding="utf-8") as f:
        f.write('# The texts the game shows, as it writes them; tools/extract_texts.py makes this file.\n')
        f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for t in sorted(texts, key=lambda k: (texts[k][0], k)):
            f.write("#: %s\n" % " ".join(texts[t][:3]))
            f.write("msgid %s\nmsgstr \"\"\n\n" % po_quote(t))


def read_po_ids(path):
    ids, cur, field = set(), None, None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("msgid "):
            cur, field = unescape(line[7:-1]), "id"
        elif line.startswith("msgstr"):
            if cur: ids.add(cur)
            field = "str"
        elif line.startswith('"') and field == "id":
            cur += unescape(line[1:-1])
    return ids


def main():
    texts = collect()
    if "--check" not in sys.argv:
        write_pot(texts)
        print("%d texts written to %s" % (len(texts), os.path.relpath(POT, ROOT)))
        return 0
    missing = 0
    for po in sorted(glob.glob(os.path.join(ROOT, "data", "lang", "*.po"))):
        have = read_po_ids(po)
        lacks = [t for t in texts if t not in have]
        for t in lacks:
            print("%s lacks %r (%s)" % (os.path.basename(po), t, texts[t][0]))
        missing += len(lacks)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
