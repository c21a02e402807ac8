#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""Every outside program, file, Python module and library that the project's scripts,
tests, benchmarks and build ask for comes from a Debian package that a fresh Debian
(debootstrap minbase with git) gets from the package lists of scripts/deps.sh.

    check_commands.py [SOURCE_DIR] [--list]

What is collected (the patterns; no attempt is made to parse all of bash):
  shell scripts (*.sh, .ci/run, files with a sh or bash #! line, and scripts that a
  script writes with a here-document):
    - the arguments of `require` (tests/e2e/lib.sh) and of `command -v`, also through a
      `for NAME in a b; do ... command -v "$NAME"` loop (then any one of them will do);
    - the first word of every simple command that is not a shell builtin or keyword, a
      function defined in the scripts, an assignment or a redirection; found also after
      `env`, `timeout`, `exec`, `command`, `nohup`, `nice`, `setsid`, `sudo`, `xargs`,
      `stdbuf`, `time`, `find -exec`, after a command prefix kept in an array
      ("${prefix[@]}" cmd) and after the scripts' own functions that run their
      arguments as a command (wait_for N cmd ...; found by their "$@"); inside $(...),
      backquotes, <(...), `bash -c '...'`/`sh -c` strings and unquoted here-documents;
    - a variable that is assigned one plain word only ($WINE, $TRIPLE) stands for it;
    - absolute paths under /usr, /bin, /sbin, /lib and /etc written as a word or after
      `=` (a hard-coded /usr/bin/python3, /usr/libexec/at-spi-bus-launcher, a library
      for LD_PRELOAD, a file that is copied), and the #! line's interpreter;
    - `python3 -c '...'` and `python3 - <<EOF` bodies, scanned as Python;
  Python (*.py, files with a python #! line): the modules imported, gi.repository's
    typelibs, subprocess/os.exec*/shutil.which of a fixed program name, and the
    libraries that ctypes loads by name;
  CMake: find_program's names, and a plain program name after COMMAND;
  C++ under tests/, bench/, tools/ and the program's own sources: QProcess programs and
    QStandardPaths::findExecutable of a fixed name.
A program named through a variable or a relative path (the build's own $BIN/solvane,
$BUILD/bin/xwatch, ./scripts/...) is the project's own and not looked up.

Each is looked up on the system path (not the caller's: a Python of pyenv or a stand-in
in /usr/local is not Debian's), and the file's package with `dpkg-query -S`. That package
must be in the closure of the packages a fresh machine has when the script runs: the
base system, plus the lists of scripts/deps.sh that the script's installer (the one that
calls install_missing before it runs; see INSTALLERS) installs, plus what those depend
on (Depends and Pre-Depends, recursively, from apt's package lists, not from what is
installed here: an alternative "a | b" takes the first unless another is already there,
a virtual package its provider). Recommends are not counted, though apt installs them:
a package needed must be named or depended on.

The base system is what `debootstrap --variant=minbase` installs: every package of
Priority: required (which holds every Essential: yes package and apt) with what those
depend on (debootstrap's scripts/debian-common: required="$(get_debs Priority:
required)", base="apt"); then git, which a fresh machine needs to get the sources.

Every package in the lists must also have a candidate version from Debian's own archive
of this release (apt-cache policy). Everything is read from local files: no network."""

import ast
import collections
import glob
import json
import os
import re
import subprocess
import sys

# The system's own command path, as root's default on Debian.
SYSTEM_PATH = ["/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"]

# Which installer puts the packages in place before a file runs, by the file's path
# (first match); a file that calls install_missing itself is its own installer. The
# program's own sources and build files are built by each installer: run.sh's lists,
# BUILD_PACKAGES alone, are the least any has.
INSTALLERS = [
    ("bench/", ["bench/lib.sh"]),
    ("tests/windows/", ["scripts/windows.sh"]),
    ("resources/windows/", ["scripts/windows.sh"]),
    # Shared by the end-to-end tests and the benchmarks.
    ("scripts/x11-lib.sh", ["scripts/test.sh", "bench/lib.sh"]),
    ("tests/", ["scripts/test.sh"]),
    ("fuzz/", ["scripts/test.sh"]),
    ("scripts/", ["scripts/test.sh"]),
    (".ci/", ["scripts/test.sh"]),
    # The package's own test, run by the suite's package check.
    ("debian/", ["scripts/test.sh"]),
    ("", ["scripts/run.sh"]),
]
# A CMake find_program that is not REQUIRED is for a check the suite runs (clang-format
# for the format check, dpkg-buildflags for the package's hardening, valgrind).
OPTIONAL_PROGRAM_INSTALLER = ["scripts/test.sh"]

# Commands a script uses only when they are there, on purpose.
OPTIONAL = {
    # install_missing calls it only when not root, to install the lists themselves.
    "sudo": "scripts/deps.sh",
}

PATH_WORD = re.compile(r"(?:^|=)(/(?:usr|bin|sbin|lib|lib32|lib64|libx32|etc)/[^\s:;'\"`$|&<>()]*)")
NAME_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
ASSIGNMENT = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)(\[[^]]*\])?\+?=(.*)", re.S)
ALL_ARGS = re.compile(r'"?\$(?:@|\{@(?::(\d+))?\})"?')
ARRAY_ARGS = re.compile(r'"?\$\{[A-Za-z_][A-Za-z0-9_]*\[[@*]\]\}"?')
PYTHON_NAME = re.compile(r"python3(\.\d+)?")
RESERVED = {"if", "then", "else", "elif", "fi", "do", "done", "while", "until", "!", "time", "{", "}", "esac",
            "function", "coproc", "select", "in", "[[", "]]", "for", "case"}
# Wrappers that run their arguments as a command: option words that take a value.
WRAPPERS = {
    "env": {"-u", "--unset", "-C", "--chdir", "-S", "--split-string"},
    "timeout": {"-s", "--signal", "-k", "--kill-after"},
    "exec": {"-a"},
    "nohup": set(),
    "nice": {"-n", "--adjustment"},
    "setsid": set(),
    "sudo": {"-u", "-g", "-C", "-D", "-h", "-p", "-r", "-t", "-U"},
    "xargs": {"-a", "-d", "-E", "-I", "-L", "-n", "-P", "-s"},
    "stdbuf": {"-i", "-o", "-e"},
    "time": {"-f", "-o"},
}


class Requirements:
    """What is needed, each with where it was found: (kind, name) -> [(file, line)]."""

    def __init__(self):
        self.found = collections.defaultdict(list)
        self.problems = []

    def add(self, kind, name, file, line, installers=None):
        """installers: whose lists serve it, when not those of the file's installer."""
        self.found[(kind, name)].append((file, line, installers))


# ---- Shell ---------------------------------------------------------------------------

class Word:
    def __init__(self, raw, value, literal, line, subs, array=None):
        self.raw, self.value, self.literal, self.line, self.subs = raw, value, literal, line, subs
        self.array = array


class Op:
    def __init__(self, text, line):
        self.text, self.line = text, line


class Redir:
    def __init__(self, text, line):
        self.text, self.line = text, line
        self.heredoc = None  # (body, quoted, first line)


REDIR = re.compile(r"(?:\d+|\{[A-Za-z_]\w*\})?(?:>>|>&|>\||<<<|<<-|<<|<>|<&|>|<)|&>>|&>")
OPERATORS = [";;&", ";;", ";&", "&&", "||", "|&", "|", "&", ";", "(", ")"]


class Lexer:
    """Splits shell text into words, operators and redirections, keeping for each word
    its text without quotes, whether it has no expansion, and its command substitutions."""

    def __init__(self, text, line, consts):
        self.s, self.i, self.line, self.consts = text, 0, line, consts
        self.tokens = []
        self.pending = []  # here-documents whose bodies start after the current line

    def run(self):
        s, n = self.s, len(self.s)
        while self.i < n:
            c = s[self.i]
            if c in " \t\r":
                self.i += 1
            elif c == "\\" and s.startswith("\\\n", self.i):
                self.i += 2
                self.line += 1
            elif c == "\n":
                self.tokens.append(Op("\n", self.line))
                self.i += 1
                self.line += 1
                if self.pending:
                    self.read_heredocs()
            elif c == "#":
                end = s.find("\n", self.i)
                self.i = n if end < 0 else end
            elif s.startswith("<(", self.i) or s.startswith(">(", self.i):
                line = self.line
                self.i += 1
                body = self.balanced("(", ")")
                self.tokens.append(Word(body, "${__process__}", False, line, [(body, line)]))
            elif s.startswith("((", self.i) and self.at_command_start():
                self.i += 1
                self.balanced("(", ")")
                self.tokens.append(Op("((", self.line))
            elif m := REDIR.match(s, self.i):
                self.i = m.end()
                redir = Redir(m.group(), self.line)
                self.tokens.append(redir)
                if redir.text.endswith(("<<", "<<-")) and not redir.text.endswith("<<<"):
                    self.skip_blanks()
                    delimiter = self.read_word()
                    quoted = any(q in delimiter.raw for q in "'\"\\")
                    self.pending.append((redir, delimiter.value, quoted, redir.text.endswith("-")))
            elif c in ";&|()":
                op = next(o for o in OPERATORS if s.startswith(o, self.i))
                self.tokens.append(Op(op, self.line))
                self.i += len(op)
            else:
                self.tokens.append(self.read_word())
        return self.tokens

    def at_command_start(self):
        if not self.tokens:
            return True
        last = self.tokens[-1]
        if isinstance(last, Op):
            return last.text != ")"
        return isinstance(last, Word) and last.literal and last.value in {"for", "if", "while", "until", "then",
                                                                           "do", "else", "elif", "!"}

    def skip_blanks(self):
        while self.i < len(self.s) and self.s[self.i] in " \t":
            self.i += 1

    def read_heredocs(self):
        for redir, delimiter, quoted, strip in self.pending:
            first = self.line
            body = []
            while self.i < len(self.s):
                end = self.s.find("\n", self.i)
                end = len(self.s) if end < 0 else end
                text = self.s[self.i:end]
                self.i = end + 1
                self.line += 1
                if (text.lstrip("\t") if strip else text) == delimiter:
                    break
                body.append(text)
            redir.heredoc = ("\n".join(body) + "\n", quoted, first)
        self.pending = []

    def balanced(self, open_, close):
        """At an opening bracket: its contents up to the matching one, after which it stops."""
        s, depth = self.s, 0
        start = self.i + 1
        while self.i < len(s):
            c = s[self.i]
            if c == "\\":
                self.i += 2
                continue
            if c == "\n":
                self.line += 1
            elif c == "'" and open_ == "(":
                end = s.find("'", self.i + 1)
                end = len(s) if end < 0 else end
                self.line += s.count("\n", self.i, end)
                self.i = end
            elif c == '"':
                self.i += 1
                self.read_dquoted([], [])
                continue
            elif c == open_:
                depth += 1
            elif c == close:
                depth -= 1
                if depth == 0:
                    self.i += 1
                    return s[start:self.i - 1]
            self.i += 1
        return s[start:]

    def read_word(self):
        s, n = self.s, len(self.s)
        start, line = self.i, self.line
        value, subs = [], []
        literal = True
        array = None
        while self.i < n:
            c = s[self.i]
            if c in " \t\r\n;&|<>()":
                if c == "(" and literal and re.fullmatch(r"[A-Za-z_]\w*\+?=", "".join(value)):
                    body_line = self.line
                    body = self.balanced("(", ")")
                    array = [t for t in Lexer(body, body_line, self.consts).run() if isinstance(t, Word)]
                    for w in array:
                        subs.extend(w.subs)
                    value.append("(array)")
                    continue
                break
            if c == "\\":
                if s.startswith("\\\n", self.i):
                    self.line += 1
                else:
                    value.append(s[self.i + 1:self.i + 2])
                self.i += 2
            elif c == "'":
                end = s.find("'", self.i + 1)
                end = n if end < 0 else end
                value.append(s[self.i + 1:end])
                self.line += s.count("\n", self.i, end)
                self.i = end + 1
            elif c == '"':
                self.i += 1
                if not self.read_dquoted(value, subs):
                    literal = False
            elif c == "$":
                if not self.read_dollar(value, subs, False):
                    literal = False
            elif c == "`":
                subs.append(self.read_backquoted())
                value.append("${__sub__}")
                literal = False
            else:
                value.append(c)
                self.i += 1
        return Word(s[start:self.i], "".join(value), literal, line, subs, array)

    def read_backquoted(self):
        line = self.line
        end = self.i + 1
        while end < len(self.s) and self.s[end] != "`":
            end += 2 if self.s[end] == "\\" else 1
        body = self.s[self.i + 1:end]
        self.line += body.count("\n")
        self.i = end + 1
        return (body.replace("\\`", "`"), line)

    def read_dquoted(self, value, subs, until='"'):
        """Reads up to the closing quote (or the end with until=None); true when nothing expands."""
        s, literal = self.s, True
        while self.i < len(s):
            c = s[self.i]
            if until and c == until:
                self.i += 1
                break
            if c == "\\" and s[self.i + 1:self.i + 2] in ('"', "\\", "$", "`", "\n"):
                nxt = s[self.i + 1]
                if nxt == "\n":
                    self.line += 1
                else:
                    value.append(nxt)
                self.i += 2
            elif c == "$":
                if not self.read_dollar(value, subs, True):
                    literal = False
            elif c == "`":
                subs.append(self.read_backquoted())
                value.append("${__sub__}")
                literal = False
            else:
                if c == "\n":
                    self.line += 1
                value.append(c)
                self.i += 1
        return literal

    def read_dollar(self, value, subs, quoted):
        s, i = self.s, self.i
        nxt = s[i + 1:i + 2]
        if s.startswith("$((", i):
            self.i += 1
            self.balanced("(", ")")
            value.append("${__arithmetic__}")
            return False
        if nxt == "(":
            line = self.line
            self.i += 1
            subs.append((self.balanced("(", ")"), line))
            value.append("${__sub__}")
            return False
        if nxt == "{":
            self.i += 1
            body = self.balanced("{", "}")
            if body in self.consts:
                value.append(self.consts[body])
                return True
            for m in re.finditer(r"\$\(", body):
                inner = Lexer(body[m.start():], self.line, self.consts)
                inner.read_dollar([], subs, True)
            value.append("${" + body + "}")
            return False
        if nxt == "'" and not quoted:
            end = self.i + 2
            while end < len(s) and s[end] != "'":
                end += 2 if s[end] == "\\" else 1
            value.append(s[self.i + 2:end].encode().decode("unicode_escape", "replace"))
            self.i = end + 1
            return True
        m = NAME_RE.match(s, i + 1)
        if m:
            self.i = m.end()
            if m.group() in self.consts:
                value.append(self.consts[m.group()])
                return True
            value.append("${" + m.group() + "}")
            return False
        if nxt and nxt in "@*#?$!-0123456789":
            self.i += 2
            value.append("${" + nxt + "}")
            return False
        value.append("$")
        self.i += 1
        return True


def text_substitutions(text, line):
    """The command substitutions of an unquoted here-document's body."""
    lexer = Lexer(text, line, {})
    subs = []
    lexer.read_dquoted([], subs, until=None)
    return subs


class ShellScan:
    """Walks a script's simple commands. The first pass learns the functions (and which
    of them run their arguments as a command); the second collects what is needed."""

    def __init__(self, project, file, text, line=1):
        self.project, self.file, self.text, self.line0 = project, file, text, line
        self.consts = {}
        self.functions = project.functions.setdefault(file, {})

    def constants(self):
        """Variables assigned a single plain word and nothing else in the file."""
        values = collections.defaultdict(set)

        def visit(tokens):
            for t in tokens:
                if isinstance(t, Word):
                    for body, line in t.subs:
                        visit(Lexer(body, line, {}).run())
                    m = ASSIGNMENT.fullmatch(t.value) if t.array is None else None
                    if m and not m.group(2):
                        values[m.group(1)].add(m.group(3) if t.literal and "+=" not in t.value else None)
                    elif t.array is not None:
                        values[t.value.split("=")[0].rstrip("+")].add(None)

        visit(Lexer(self.text, self.line0, {}).run())
        # Loop variables and read targets are never constant.
        for m in re.finditer(r"\b(?:for|read(?: -\w+)*|local|declare(?: -\w+)*)\s+([A-Za-z_]\w*)", self.text):
            values[m.group(1)].add(None)
        self.consts = {k: next(iter(v)) for k, v in values.items()
                       if len(v) == 1 and None not in v and v != {""} and " " not in next(iter(v))}

    def run(self, collect):
        self.collect = collect
        self.constants()
        self.walk(Lexer(self.text, self.line0, self.consts).run())

    def walk(self, tokens):
        cmd, heredocs = [], []
        case_state = []  # "pattern" or "body" per open case
        loops = []  # (variable, words) per open loop
        self.blocks = []  # function name or None per open { }
        self.loops = loops
        self.pending_function = None
        i = 0
        while i < len(tokens):
            t = tokens[i]
            if isinstance(t, Op):
                if case_state and case_state[-1] == "pattern":
                    if t.text == ")":
                        case_state[-1] = "body"
                    i += 1
                    continue
                if t.text == "(" and len(cmd) == 1 and not heredocs and i + 1 < len(tokens) \
                        and isinstance(tokens[i + 1], Op) and tokens[i + 1].text == ")":
                    self.define_function(cmd[0].value)
                    cmd = []
                    i += 2
                    continue
                self.finish(cmd, heredocs)
                cmd, heredocs = [], []
                if t.text in (";;", ";&", ";;&") and case_state:
                    case_state[-1] = "pattern"
            elif isinstance(t, Redir):
                target = tokens[i + 1] if i + 1 < len(tokens) and isinstance(tokens[i + 1], Word) else None
                if t.heredoc is not None:
                    heredocs.append(t.heredoc)
                elif target is not None:
                    self.scan_word(target)
                    i += 1
                if t.heredoc is not None and target is not None:
                    i += 1  # the delimiter
            else:
                if case_state and case_state[-1] == "pattern":
                    if t.literal and t.value == "esac":
                        case_state.pop()
                    i += 1
                    continue
                if not cmd and t.literal and t.value == "esac" and case_state:
                    case_state.pop()
                    i += 1
                    continue
                if len(cmd) == 2 and cmd[0].literal and cmd[0].value == "case" and t.literal and t.value == "in":
                    self.scan_word(cmd[1])
                    cmd = []
                    case_state.append("pattern")
                    i += 1
                    continue
                cmd.append(t)
            i += 1
        self.finish(cmd, heredocs)

    def define_function(self, name):
        self.functions.setdefault(name, None)
        self.pending_function = [name, 0]  # its name, and the shifts of its arguments so far

    def current_function(self):
        for b in reversed(self.blocks):
            if b is not None:
                return b
        return None


    def scan_word(self, w):
        for body, line in w.subs:
            self.walk_nested(body, line)
        if w.literal:
            for m in PATH_WORD.finditer(w.value):
                if w.value.startswith(m.group(1)) or w.value[m.start()] == "=":
                    self.collect.add("path", m.group(1).rstrip("/.,"), self.file, w.line)
        for a in w.array or []:
            self.scan_word(a)

    def walk_nested(self, text, line):
        saved = (self.blocks, self.loops, self.pending_function)
        self.walk(Lexer(text, line, self.consts).run())
        self.blocks, self.loops, self.pending_function = saved

    def finish(self, words, heredocs):
        for w in words:
            self.scan_word(w)
        i = 0
        while i < len(words) and words[i].literal and words[i].value in RESERVED - {"for", "case", "[["}:
            v = words[i].value
            if v == "{":
                self.blocks.append(self.pending_function)
                self.pending_function = None
            elif v == "}":
                if self.blocks:
                    self.blocks.pop()
            elif v == "done":
                if self.loops:
                    self.loops.pop()
            elif v in ("while", "until"):
                self.loops.append((None, []))
            elif v == "function" and i + 1 < len(words):
                self.define_function(words[i + 1].value)
                i += 1
            i += 1
        if i < len(words) and words[i].literal and words[i].value == "for":
            # for NAME in WORDS (for ((...)) has no NAME); its "done" ends it as a while's does.
            name = words[i + 1].value if i + 1 < len(words) else None
            self.loops.append((name, [w.value for w in words[i + 3:] if w.literal]))
            return
        if i < len(words) and words[i].literal and words[i].value in ("[[", "case"):
            return
        while i < len(words) and ASSIGNMENT.fullmatch(words[i].value) and not words[i].raw.startswith(("'", '"')):
            i += 1
        self.command(words, i, heredocs)

    def loop_items(self, word):
        m = re.fullmatch(r'"?\$\{?([A-Za-z_]\w*)\}?"?', word.raw)
        if m:
            for var, items in reversed(self.loops):
                if var == m.group(1):
                    return items
        return None

    def command(self, words, i, heredocs):
        if i >= len(words):
            return
        w = words[i]
        c = self.collect
        if not w.literal:
            m = ALL_ARGS.fullmatch(w.raw)
            if m:
                function = self.current_function()
                if function is not None:
                    self.functions[function[0]] = int(m.group(1)) - 1 if m.group(1) else function[1]
                return self.command(words, i + 1, heredocs)
            if ARRAY_ARGS.fullmatch(w.raw):
                return self.command(words, i + 1, heredocs)
            return
        name = w.value
        args = words[i + 1:]
        if "/" in name:
            if name.startswith("/"):
                c.add("path", name, self.file, w.line)
                self.interpreter(os.path.basename(name), args, heredocs, w)
            return
        if name == "shift":
            function = self.current_function()
            if function is not None:
                function[1] += int(args[0].value) if args and args[0].value.isdigit() else 1
            return
        if name == "command" and args and args[0].literal and args[0].value in ("-v", "-V"):
            for a in args[1:]:
                self.named(a)
            return
        if name in (".", "source") and args:
            self.project.source(self.file, args[0].raw)
            return
        functions = self.project.visible_functions(self.file)
        if name in functions:
            if name == "require":
                for a in args:
                    self.named(a)
            elif functions[name] is not None:
                return self.command(words, i + 1 + functions[name], heredocs)
            return
        if name in c.builtins and name not in ("command", "exec", "time"):
            return
        if name not in c.builtins:
            c.add("command", name, self.file, w.line)
        self.interpreter(name, args, heredocs, w)
        if name in WRAPPERS:
            j = i + 1
            while j < len(words):
                v = words[j].value
                if name == "command" and v == "-p":
                    j += 1
                elif v == "--":
                    j += 1
                    break
                elif v.startswith("-") and len(v) > 1:
                    j += 2 if v in WRAPPERS[name] else 1
                elif name == "env" and ASSIGNMENT.fullmatch(v):
                    j += 1
                else:
                    break
            if name == "timeout":
                j += 1  # the duration
            self.command(words, j, heredocs)
        elif name == "command":
            self.command(words, i + 1, heredocs)
        elif name == "find":
            for j, a in enumerate(args):
                if a.literal and a.value in ("-exec", "-execdir", "-ok", "-okdir"):
                    self.command(args, j + 1, [])

    def named(self, word):
        if word.literal:
            if not word.value.startswith("-"):
                self.collect.add("command", word.value, self.file, word.line)
            return
        items = self.loop_items(word)
        if items:
            self.collect.add("any", " ".join(items), self.file, word.line)

    def interpreter(self, name, args, heredocs, w):
        """Shell and Python code that a command is given to run."""
        values = [a.value for a in args]
        if name in ("bash", "sh", "dash") and "-c" in values:
            k = values.index("-c")
            if k + 1 < len(args):
                self.walk_nested(args[k + 1].value, args[k + 1].line)
        if PYTHON_NAME.fullmatch(name):
            if "-c" in values and values.index("-c") + 1 < len(args):
                code = args[values.index("-c") + 1]
                scan_python(self.collect, self.file, code.value, code.line)
            elif "-" in values:
                for body, _, line in heredocs:
                    scan_python(self.collect, self.file, body, line)
                return
        for body, quoted, line in heredocs:
            if re.match(r"#!\s*\S*\b(ba|da)?sh\b", body):
                scan_shebang(self.collect, self.file, body, line)
                ShellScan(self.project, self.file, body, line).run(self.collect)
            elif not quoted:
                for sub, sub_line in text_substitutions(body, line):
                    self.walk_nested(sub, sub_line)


def scan_shebang(collect, file, text, line=1):
    m = re.match(r"#!\s*(\S+)(?:\s+(\S+))?", text)
    if m:
        collect.add("path", m.group(1), file, line)
        if m.group(1).endswith("/env") and m.group(2):
            collect.add("command", m.group(2), file, line)


# ---- Python --------------------------------------------------------------------------

def dotted(node):
    if isinstance(node, ast.Name):
        return node.id
    if isinstance(node, ast.Attribute):
        base = dotted(node.value)
        return base + "." + node.attr if base else None
    return None


def constant_str(node):
    return node.value if isinstance(node, ast.Constant) and isinstance(node.value, str) else None


# Functions (subprocess's, or a script's own so named) whose first argument is a command line.
RUNNERS = {"run", "call", "check_call", "check_output", "Popen", "start"}


def scan_python(collect, file, code, line=1):
    try:
        tree = ast.parse(code)
    except SyntaxError as e:
        collect.problems.append(f"{file}:{line + (e.lineno or 1) - 1}: cannot read its Python: {e.msg}")
        return
    at = lambda node: line + node.lineno - 1  # noqa: E731
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for a in node.names:
                collect.add("module", a.name.split(".")[0], file, at(node))
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            collect.add("module", node.module.split(".")[0], file, at(node))
            if node.module == "gi.repository":
                for a in node.names:
                    collect.add("typelib", a.name, file, at(node))
        elif isinstance(node, ast.Call):
            callee = dotted(node.func) or ""
            first = node.args[0] if node.args else None
            if callee.endswith("require_version") and len(node.args) >= 2 and constant_str(first):
                collect.add("typelib", constant_str(first), file, at(node))
            elif callee.split(".")[-1] in RUNNERS and first is not None:
                program = None
                if isinstance(first, ast.BinOp):  # ["program", ...] + more
                    first = first.left
                if isinstance(first, (ast.List, ast.Tuple)) and first.elts:
                    program = constant_str(first.elts[0])
                elif constant_str(first):
                    program = constant_str(first).split()[0] if constant_str(first).split() else None
                if program:
                    collect.add("path" if program.startswith("/") else "command", program, file, at(node))
            elif callee in ("shutil.which", "which") and constant_str(first):
                collect.add("command", constant_str(first), file, at(node))
            elif re.fullmatch(r"os\.(exec|spawn)\w*p\w*", callee) and constant_str(first):
                collect.add("command", constant_str(first), file, at(node))
            elif re.fullmatch(r"(ctypes\.)?(CDLL|cdll\.LoadLibrary|(cdll|CDLL)\.\w+|util\.find_library)", callee) \
                    or callee == "ctypes.util.find_library":
                if constant_str(first):
                    collect.add("library", constant_str(first), file, at(node))


# ---- CMake and C++ -------------------------------------------------------------------

def scan_cmake(collect, file, text):
    text = re.sub(r"^(\s*)#.*$", r"\1", text, flags=re.M)

    def line_of(pos):
        return text.count("\n", 0, pos) + 1

    for m in re.finditer(r"find_program\s*\(([^)]*)\)", text):
        words = m.group(1).split()[1:]
        required = "REQUIRED" in words
        if words and words[0] == "NAMES":
            words = words[1:]
        names = []
        for word in words:
            if word.isupper():
                break
            names.append(word)
        if names:
            kind = "any" if len(names) > 1 else "command"
            collect.add(kind, " ".join(names), file, line_of(m.start()), None if required else OPTIONAL_PROGRAM_INSTALLER)
    for m in re.finditer(r"\bCOMMAND\s+([^\s()]+)", text):
        program = m.group(1).strip('"')
        if "$" in program or "::" in program or program in collect.targets:
            continue
        collect.add("path" if program.startswith("/") else "command", program, file, line_of(m.start()))


CPP_PROGRAM = re.compile(r"(?:\bstart|\bstartDetached|\bexecute|\bsetProgram|QStandardPaths::findExecutable)\(\s*"
                         r"(?:QStringLiteral\(|QLatin1String\(|QString\(|u)?\"([^\"]+)\"")


def scan_cpp(collect, file, text):
    # start(), execute() and setProgram() name a program only on a QProcess: a file that
    # has none calls other classes' functions of those names (Schedule::setProgram).
    has_process = "QProcess" in text
    for m in CPP_PROGRAM.finditer(text):
        program = m.group(1)
        if " " in program:
            continue
        if not has_process and "findExecutable" not in m.group(0):
            continue
        collect.add("path" if program.startswith("/") else "command", program, file, text.count("\n", 0, m.start()) + 1)


# ---- The project's files -------------------------------------------------------------

class Project:
    def __init__(self, root):
        self.root = root
        # The shell functions each file defines: name -> for one that runs its arguments
        # as a command, how many come before that command; else None.
        self.functions = {}
        self.sources = collections.defaultdict(set)  # the files each file sources
        self.shell_files = set()
        self.targets = set()
        self.builtins = set(run(["bash", "-c", "compgen -b; compgen -k"]).split())

    def files(self):
        try:
            out = run(["git", "-C", self.root, "ls-files", "--cached", "--others", "--exclude-standard", "-z"],
                      check=True)
            names = sorted(set(n for n in out.split("\0") if n))
        except (OSError, subprocess.CalledProcessError):
            names = []
            for top, dirs, files in os.walk(self.root):
                dirs[:] = [d for d in dirs if d != ".git" and not os.path.exists(os.path.join(top, d, "CMakeCache.txt"))]
                names += [os.path.relpath(os.path.join(top, f), self.root) for f in files]
        return [n for n in names if os.path.isfile(os.path.join(self.root, n))]

    def kinds(self):
        shell, python, cmake, cpp = [], [], [], []
        for name in self.files():
            path = os.path.join(self.root, name)
            base = os.path.basename(name)
            if base == "CMakeLists.txt" or base.endswith(".cmake"):
                cmake.append(name)
                continue
            if name.endswith((".cpp", ".h", ".c")):
                cpp.append(name)
                continue
            with open(path, "rb") as f:
                head = f.readline(200)
            if name.endswith(".py") or re.match(rb"#!.*python", head):
                python.append(name)
            elif name.endswith(".sh") or name == ".ci/run" or re.match(rb"#!\s*\S*\b(ba|da)?sh\b|#!.*env (ba)?sh", head):
                shell.append(name)
        return shell, python, cmake, cpp

    def collect(self):
        shell, python, cmake, cpp = self.kinds()
        texts = {n: open(os.path.join(self.root, n), encoding="utf-8", errors="replace").read()
                 for n in shell + python + cmake + cpp}
        for name in cmake:
            for m in re.finditer(r"add_(?:executable|custom_target|library)\s*\(\s*([^\s)]+)", texts[name]):
                self.targets.add(m.group(1))
        # The first pass learns the functions and what sources what, the second collects.
        self.shell_files = set(shell)
        for _ in range(2):
            found = Requirements()
            found.builtins, found.targets = self.builtins, self.targets
            self.visible = {}
            for name in shell:
                scan_shebang(found, name, texts[name])
                ShellScan(self, name, texts[name]).run(found)
        for name in python:
            scan_shebang(found, name, texts[name])
            scan_python(found, name, texts[name])
        for name in cmake:
            scan_cmake(found, name, texts[name])
        for name in cpp:
            scan_cpp(found, name, texts[name])
        # The project's own Python modules are beside the scripts that import them.
        own = {os.path.splitext(os.path.basename(n))[0] for n in python}
        for key in [k for k in found.found if k[0] == "module" and k[1] in own]:
            del found.found[key]
        # The build's own programs, and the optional commands where they are optional.
        for (kind, name), places in list(found.found.items()):
            if kind == "command" and (name in self.targets
                                      or name in OPTIONAL and all(f == OPTIONAL[name] for f, _, _ in places)):
                del found.found[(kind, name)]
        return found, texts

    def source(self, file, raw):
        """Notes that file sources the script named by raw ("$ROOT/scripts/deps.sh",
        "$(dirname "${BASH_SOURCE[0]}")/lib.sh"): its literal tail, from the file's own
        folder or from the top."""
        tail = re.split(r"[})]|\$\w+", raw.strip('"'))[-1].strip('"')
        for candidate in (os.path.normpath(os.path.dirname(file) + "/" + tail), os.path.normpath(tail.lstrip("/"))):
            if candidate in self.shell_files:
                self.sources[file].add(candidate)
                return

    def visible_functions(self, file):
        """The functions that file can call: its own, those of the files it sources, and
        those of the files that source it (a library calls its includers' functions) with
        what they source; the nearest first."""
        if file not in self.visible:
            def reach(starts, edges):
                order, todo = [], list(starts)
                while todo:
                    f = todo.pop(0)
                    if f not in order:
                        order.append(f)
                        todo += sorted(edges.get(f, ()))
                return order

            includers = collections.defaultdict(set)
            for f, sourced in self.sources.items():
                for g in sourced:
                    includers[g].add(f)
            near = reach([file], self.sources)
            far = reach(reach([file], includers), self.sources)
            functions = {}
            for f in reversed(near + [f for f in far if f not in near]):
                functions.update(self.functions.get(f, {}))
            self.visible[file] = functions
        return self.visible[file]

    def installers_of(self, file, texts):
        if re.search(r"^\s*install_missing\s", texts.get(file, ""), re.M):
            return [file]
        for prefix, installers in INSTALLERS:
            if file.startswith(prefix):
                return installers
        return INSTALLERS[-1][1]


def run(argv, check=False, input=None):
    return finish(start(argv, input is not None), input, check)


def start(argv, stdin=False):
    """Starts a program with the system's path in the C locale; finish() reads its output."""
    env = dict(os.environ, LC_ALL="C", PATH=":".join(SYSTEM_PATH))
    process = subprocess.Popen(argv, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env)
    process.argv = argv
    return process


def finish(process, input=None, check=False):
    out, _ = process.communicate(input.encode() if input is not None else None)
    if check and process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, process.argv)
    return out.decode("utf-8", "replace")


# ---- Debian's packages ---------------------------------------------------------------

AVAIL_FIELD = re.compile(rb"^(Package|Architecture|Depends|Pre-Depends|Provides|Priority|Essential): (.*)$", re.M)


class Archive:
    """The candidate of every package apt knows, from its local lists (apt-cache dumpavail)."""

    def __init__(self, dumpavail, architecture):
        self.relations = collections.defaultdict(list)  # name -> its Depends and Pre-Depends, unparsed
        self.provides = collections.defaultdict(set)  # virtual name -> the packages providing it
        self.required = set()
        name = None
        for m in AVAIL_FIELD.finditer(dumpavail):
            field, value = m.group(1), m.group(2).decode()
            if field == b"Package":
                name = value.strip()
            elif name is None:
                continue
            elif field == b"Architecture":  # comes before the relations; another machine's is left out
                if value.strip() in (architecture, "all"):
                    self.relations[name]
                else:
                    name = None
            elif field in (b"Depends", b"Pre-Depends"):
                self.relations[name].append(value)
            elif field == b"Provides":
                for group in parse_relations(value):
                    self.provides[group[0]].add(name)
            elif (field, value) in ((b"Priority", "required"), (b"Essential", "yes")):
                self.required.add(name)
        self.depends = {}
        self.unresolved = set()
        self.several = set()

    def dependencies(self, name):
        if name not in self.depends:
            self.depends[name] = [g for text in self.relations.get(name, ()) for g in parse_relations(text)]
        return self.depends[name]

    def has(self, name, present):
        return name in present or any(p in present for p in self.provides.get(name, ()))

    def choose(self, group):
        """What apt installs for an unmet dependency: the first alternative that is a real
        package, else a provider of the first virtual one (of several, the first by name)."""
        for name in group:
            if name in self.relations:
                return name
        for name in group:
            providers = sorted(self.provides.get(name, ()))
            if len(providers) > 1:
                self.several.add((name, " ".join(providers)))
            if providers:
                return providers[0]
        return None

    def close(self, present, roots):
        """present with roots and what they depend on, recursively."""
        present = set(present)
        queue = collections.deque()
        for r in roots:
            if r not in present:
                present.add(r)
                queue.append(r)
        while queue:
            package = queue.popleft()
            for group in self.dependencies(package):
                if any(self.has(a, present) for a in group):
                    continue
                choice = self.choose(group)
                if choice is None:
                    self.unresolved.add((package, " | ".join(group)))
                elif choice not in present:
                    present.add(choice)
                    queue.append(choice)
        return present


def parse_relations(text):
    groups = []
    for group in text.split(","):
        names = [re.match(r"\s*([a-z0-9][a-z0-9+.-]*)", alt) for alt in group.split("|")]
        names = [m.group(1) for m in names if m]
        if names:
            groups.append(names)
    return groups


def owners_of(paths):
    """dpkg-query -S of each path (and its other name on a merged /usr): path -> packages."""
    aliases = {}
    for p in paths:
        aliases[p] = {p}
        for a, b in (("/usr/bin/", "/bin/"), ("/usr/sbin/", "/sbin/"), ("/usr/lib/", "/lib/"),
                     ("/usr/lib64/", "/lib64/")):
            if p.startswith(a):
                aliases[p].add(b + p[len(a):])
            elif p.startswith(b):
                aliases[p].add(a + p[len(b):])
    queries = sorted(set().union(*aliases.values())) if aliases else []
    owned = collections.defaultdict(set)
    for k in range(0, len(queries), 200):
        chunk = [re.sub(r"([*?\[\\])", r"\\\1", q) for q in queries[k:k + 200]]
        for line in run(["dpkg-query", "-S"] + chunk).splitlines():
            if line.startswith(("diversion ", "local diversion ")):
                continue
            m = re.match(r"(.+?): (/.*)$", line)
            if m:
                owned[m.group(2)] |= {p.strip().split(":")[0] for p in m.group(1).split(",")}
    return {p: set().union(*(owned.get(a, set()) for a in aliases[p])) for p in paths}


def link_chain(path):
    """The path, then each symbolic link's target in turn."""
    chain = [path]
    while os.path.islink(chain[-1]) and len(chain) < 20:
        target = os.readlink(chain[-1])
        chain.append(os.path.normpath(os.path.join(os.path.dirname(chain[-1]), target)))
    return chain


PYTHON_FINDER = r"""
import importlib.machinery, json, sys
out = {}
for name in json.load(sys.stdin):
    if name in sys.builtin_module_names:
        out[name] = [None]
        continue
    found = []
    for entry in sys.path:
        if not entry:
            continue
        spec = importlib.machinery.PathFinder.find_spec(name, [entry])
        if spec is None:
            continue
        if spec.origin and spec.has_location:
            found.append(spec.origin)
        else:
            found.extend(spec.submodule_search_locations or [])
    if not found and importlib.machinery.FrozenImporter.find_spec(name):
        found = [None]
    out[name] = found
print(json.dumps(out))
"""


def candidates(kind, name):
    """The files on this machine that would serve the requirement, best first."""
    if kind == "command":
        return [os.path.join(d, name) for d in SYSTEM_PATH
                if os.path.isfile(os.path.join(d, name)) and os.access(os.path.join(d, name), os.X_OK)]
    if kind == "path":
        return [name] if os.path.lexists(name) else []
    if kind == "typelib":
        return sorted(glob.glob(f"/usr/lib/*/girepository-1.0/{name}-*.typelib")
                      + glob.glob(f"/usr/lib/girepository-1.0/{name}-*.typelib"))
    return []


# ---- The check -----------------------------------------------------------------------

def package_lists(root):
    """The NAME_PACKAGES arrays of scripts/deps.sh, as it gives them to its callers."""
    out = run(["bash", "-c", 'set -e; . "$1"; for v in $(compgen -A arrayvar); do [[ $v == *_PACKAGES ]] || continue; '
               'n="$v[@]"; printf "%s" "$v"; printf " %s" "${!n}"; echo; done', "-",
               os.path.join(root, "scripts", "deps.sh")])
    return {line.split()[0]: line.split()[1:] for line in out.splitlines() if line.strip()}


def check_release(lists, policy, list_policy, release, codename):
    """Every package of the lists has a candidate version from this release's own archive;
    gives the faults and the packages apt has no candidate of."""
    faults, unknown = [], set()
    archive_files = set()
    lines = policy.splitlines()
    for k, line in enumerate(lines[:-1]):
        m = re.match(r"\s*-?\d+ (\S+ \S+ \S+ Packages)$", line)
        if m and "o=Debian," in lines[k + 1] and re.search(rf"n={re.escape(codename)}(-\w+)?,", lines[k + 1]):
            archive_files.add(m.group(1))
    if not archive_files:
        faults.append(f"apt knows no package list of {release}'s archive: run apt-get update")
    known = {}
    for stanza in re.split(r"^(?=\S+:$)", list_policy, flags=re.M):
        head = stanza.split("\n", 1)[0]
        if not head.endswith(":"):
            continue
        candidate = re.search(r"^\s+Candidate: (\S+)", stanza, re.M)
        candidate = candidate.group(1) if candidate else "(none)"
        m = re.search(rf"^ (?:\*\*\*| {{3}}) {re.escape(candidate)} -?\d+\n((?:\s{{8}}.*\n?)*)", stanza, re.M)
        sources = {re.sub(r"^\s*-?\d+ ", "", line).strip() for line in m.group(1).splitlines()} if m else set()
        known[head[:-1]] = (candidate, sources)
    for list_name, packages in lists.items():
        for package in packages:
            candidate, sources = known.get(package, ("(none)", set()))
            if candidate == "(none)":
                unknown.add(package)
                faults.append(f"{package} ({list_name} in scripts/deps.sh): {release} has no such package"
                              " (no candidate version; a virtual package names no package to install)")
            elif archive_files and not sources & archive_files:
                faults.append(f"{package} ({list_name} in scripts/deps.sh): its version {candidate} is not from"
                              f" {release}'s archive")
    return faults, unknown


def served_by(needs):
    """The files on this machine that serve each requirement, best first."""
    modules = sorted(name for kind, name in needs.found if kind == "module")
    module_files = json.loads(run(["/usr/bin/python3", "-I", "-c", PYTHON_FINDER], input=json.dumps(modules)) or "{}")
    libraries = collections.defaultdict(list)
    for line in run(["/sbin/ldconfig", "-p"]).splitlines():
        m = re.match(r"\s*(\S+) \(([^)]*)\) => (\S+)", line)
        if m and ("x86-64" in m.group(2) or os.uname().machine != "x86_64"):
            libraries[m.group(1)].append(m.group(3))
    served = {}
    for kind, name in needs.found:
        if kind == "module":
            served[(kind, name)] = module_files.get(name, [])
        elif kind == "library":
            served[(kind, name)] = libraries.get(name, [])
        elif kind == "any":
            served[(kind, name)] = [c for n in name.split() for c in candidates("command", n)]
        else:
            served[(kind, name)] = candidates(kind, name)
    return served


LABEL = {"command": "", "path": "", "module": "Python module ", "typelib": "GObject typelib ", "library": "library ",
         "any": "one of "}


def main(argv):
    listing = "--list" in argv
    args = [a for a in argv if a != "--list"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    os_release = dict(re.findall(r'^(\w+)="?([^"\n]*)"?$', open("/etc/os-release").read(), re.M))
    if os_release.get("ID") != "debian":
        print(f"SKIP: not a Debian system ({os_release.get('PRETTY_NAME', '?')})", file=sys.stderr)
        return 77
    codename = os_release.get("VERSION_CODENAME", "")
    release = f"Debian {os_release.get('VERSION_ID', '?')} ({codename})"

    lists = package_lists(root)
    if not lists:
        print("no package lists (NAME_PACKAGES arrays) in scripts/deps.sh")
        return 1
    # apt-cache reads its lists anew each time: the three run side by side.
    dumpavail = start(["apt-cache", "dumpavail"])
    policy = start(["apt-cache", "policy"])
    list_policy = start(["apt-cache", "policy"] + sorted(set().union(*lists.values())))

    project = Project(root)
    needs, texts = project.collect()
    served = served_by(needs)
    chains = {f: link_chain(f) for files in served.values() for f in files if f is not None}
    owners = owners_of(sorted({p for chain in chains.values() for p in chain}))

    faults, unknown = check_release(lists, finish(policy), finish(list_policy), release, codename)
    faults = needs.problems + faults
    absent = start(["dpkg-query", "-W", "-f=${Package} ${db:Status-Status}\\n"] + sorted(set().union(*lists.values())))

    # What a fresh machine has when each installer's scripts run.
    out, _ = dumpavail.communicate()
    archive = Archive(out, run(["dpkg", "--print-architecture"]).strip())
    base = archive.close(archive.close(set(), sorted(archive.required)), ["git"])
    installed_lists, closures = {}, {}

    def closure_of(installer):
        if installer not in closures:
            names = [n for m in re.finditer(r"^\s*install_missing\s+(.*)$", texts.get(installer, ""), re.M)
                     for n in re.findall(r"\$\{(\w+)\[@\]\}", m.group(1))]
            unknown = [n for n in names if n not in lists]
            if unknown or not names:
                faults.append(f"{installer}: installs no package list of scripts/deps.sh by name"
                              f" ({', '.join(unknown) or 'no install_missing line'})")
            installed_lists[installer] = names
            closures[installer] = archive.close(base, [p for n in names for p in lists.get(n, [])])
        return closures[installer]

    rows = []
    for (kind, name), places in sorted(needs.found.items()):
        by_installer = collections.defaultdict(set)
        for file, line, installers in places:
            for installer in installers or project.installers_of(file, texts):
                by_installer[installer].add(f"{file}:{line}")
        for installer, where in sorted(by_installer.items()):
            closure = closure_of(installer)
            where = sorted(where)
            what = f"{LABEL[kind]}{name} ({', '.join(where[:3])}{f' and {len(where) - 3} more' if len(where) > 3 else ''})"
            verdict, missing = None, []
            for f in served[(kind, name)]:
                if f is None:  # a module built into the interpreter
                    verdict, packages = "ok", ["the interpreter"]
                    break
                owned = [owners[p] for p in chains[f] if owners[p]]
                if owned and all(o & closure for o in owned):
                    verdict, packages = "ok", sorted(set().union(*(o & closure for o in owned)))
                    break
                if owned and not missing:
                    missing = sorted(set().union(*(o for o in owned if not o & closure)))
            if verdict == "ok":
                rows.append(f"ok  {what}: {', '.join(packages)} [{installer}]")
            elif missing:
                faults.append(f"{what}: provided by {' or '.join(missing)}, which no package list that {installer}"
                              f" installs ({', '.join(installed_lists[installer])}) names or pulls in")
            elif served[(kind, name)]:
                faults.append(f"{what}: not installed from a package ({served[(kind, name)][0]} is no package's"
                              " file): no package provides it; add its package to scripts/deps.sh")
            else:
                faults.append(f"{what}: not installed: no package provides it; add its package to scripts/deps.sh")
    if listing:
        print("\n".join(rows))
        for package, group in sorted(archive.unresolved):
            print(f"unresolved in the archive: {package} depends on {group}")
        for virtual, providers in sorted(archive.several):
            print(f"several provide {virtual}: {providers}; the first is taken")
    for fault in faults:
        print(fault)
    installed = {line.split()[0] for line in finish(absent).splitlines() if line.endswith(" installed")}
    absent = sorted(set().union(*lists.values()) - installed - unknown)
    if faults and absent:
        print(f"(not installed on this machine, so what they provide is not found: {' '.join(absent)};"
              " scripts/test.sh installs them)")
    if faults:
        print(f"{len(faults)} fault(s); {len(needs.found)} requirements of {len(texts)} files checked")
        return 1
    print(f"each of {len(needs.found)} requirements of {len(texts)} files is served by a package that the lists"
          f" of scripts/deps.sh name or pull in on {release}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
