#!/usr/bin/env python3
"""Checks the files installed beside the programs.

  manpages    every command, option, exit status and environment variable the
              tools' usage names is documented in their manual pages, each
              option under its own command
  rendering   the pages render without a warning, and the gzipped copies are
              the pages without a name or time stamp
  desktop     the desktop entry validates and names the program and its icon;
              the icon is there in every size
  appstream   the AppStream data validates and carries the project's version
  completion  the bash completion offers the commands, each command's options
              and the values it knows
"""
import argparse
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message, file=sys.stderr)


def run(args, env=None, check_status=True, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, env=env, **kwargs)
    if check_status and result.returncode != 0:
        fail(f"{' '.join(args)} exited with {result.returncode}: {result.stderr.strip()}")
    return result


def require_program(name):
    if shutil.which(name) is None:
        sys.exit(f"{name} is not installed (scripts/setup-deps.sh installs it)")


# --- What the tools' usage names ---------------------------------------------------

OPTION = re.compile(r"(?<![\w-])--?[a-z][a-z-]*")


class BatchUsage:
    """The global options, the commands with their options, the exit
    statuses, environment variables and value names of ucr-batch --help and
    of the short usage shown after wrong usage."""

    def __init__(self, batch):
        help_text = run([batch, "--help"]).stdout
        short = run([batch], check_status=False)
        if short.returncode != 1:
            fail(f"ucr-batch without a command exited with {short.returncode}, not 1")
        self.global_options = set()
        self.commands = {}
        self.exit_statuses = set()
        section = None
        command = None
        for line in help_text.splitlines():
            if line and not line.startswith(" "):
                section = line.rstrip(":")
                continue
            if section == "Options" and line.strip().startswith("--"):
                self.global_options.add(line.split()[0])
            elif section == "Commands":
                if re.match(r"^  \S", line):
                    words = line.split()
                    command = words[0]
                    self.commands[command] = set(OPTION.findall(" ".join(words[1:])))
                elif re.match(r"^      --", line) and command:
                    self.commands[command].add(line.split()[0])
            elif section == "Exit status":
                match = re.match(r"^  (\d+)\s", line)
                if match:
                    self.exit_statuses.add(match.group(1))
        for line in short.stderr.splitlines():
            match = re.match(r"^\s+ucr-batch \.\.\. (\S+)(.*)$", line)
            if match:
                self.commands.setdefault(match.group(1), set()).update(OPTION.findall(match.group(2)))
        self.environment = set(re.findall(r"\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b", help_text))
        self.periods = set(re.findall(r"\bprevious-[a-z]+\b", help_text))
        if not self.commands or not self.global_options or not self.exit_statuses:
            fail("could not read the commands, options or exit statuses of ucr-batch --help")


def man_environment(**settings):
    """man's environment: no preprocessors named by the page, no kept
    formatting, no sandbox (which some containers refuse)."""
    env = dict(os.environ, MANROFFSEQ="", LC_ALL="C.UTF-8", MAN_DISABLE_SECCOMP="1", **settings)
    env.pop("MAN_KEEP_FORMATTING", None)
    return env


def rendered_page(path):
    """The page as man shows it, in ASCII, lines not broken early."""
    with open(path) as page_file:
        return run(["man", "-E", "ascii", "-l", "-"], env=man_environment(MANWIDTH="250"), stdin=page_file).stdout


def sections(text):
    """{section: text} of a rendered page, and {subsection: text} of each."""
    found = {}
    current = None
    for line in text.splitlines():
        if re.match(r"^[A-Z][A-Z -]*$", line):
            current = line.strip()
            found[current] = ""
        elif current:
            found[current] += line + "\n"
    return found


def subsections(text):
    found = {}
    current = None
    for line in text.splitlines():
        match = re.match(r"^   (\S+)$", line)
        if match:
            current = match.group(1)
            found[current] = ""
        elif current:
            found[current] += line + "\n"
    return found


def names(text, word):
    return re.search(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", text) is not None


def check_manpages(args):
    require_program("man")
    usage = BatchUsage(args.batch)
    page = rendered_page(os.path.join(args.man_dir, "ucr-batch.1"))
    parts = sections(page)
    for needed in ("NAME", "SYNOPSIS", "OPTIONS", "COMMANDS", "EXIT STATUS", "ENVIRONMENT", "FILES"):
        if needed not in parts:
            fail(f"ucr-batch(1) has no {needed} section")
    commands = subsections(parts.get("COMMANDS", ""))
    for command, options in sorted(usage.commands.items()):
        if command not in commands:
            fail(f"ucr-batch(1) documents no command {command}")
            continue
        for option in sorted(options):
            if not names(commands[command], option):
                fail(f"ucr-batch(1) does not name {option} under the command {command}")
    for command in commands:
        if command not in usage.commands:
            fail(f"ucr-batch(1) documents a command {command} that ucr-batch does not know")
    for option in sorted(usage.global_options):
        if not names(parts.get("OPTIONS", ""), option):
            fail(f"ucr-batch(1) does not name the option {option} under OPTIONS")
    for status in sorted(usage.exit_statuses):
        if not re.search(r"^\s+" + status + r"\s*$", parts.get("EXIT STATUS", ""), re.M):
            fail(f"ucr-batch(1) does not give the exit status {status}")
    for variable in sorted(usage.environment):
        if not names(parts.get("ENVIRONMENT", ""), variable):
            fail(f"ucr-batch(1) does not name the environment variable {variable}")
    for period in sorted(usage.periods):
        if not names(page, period):
            fail(f"ucr-batch(1) does not name the period {period}")

    # ucr-demo: every option of its usage.
    demo_help = run([args.demo, "--help"]).stdout
    demo_page = rendered_page(os.path.join(args.man_dir, "ucr-demo.1"))
    demo_options = set(OPTION.findall(demo_help)) - {"-h"}
    if not demo_options:
        fail("could not read the options of ucr-demo --help")
    for option in sorted(demo_options):
        if not names(sections(demo_page).get("OPTIONS", ""), option):
            fail(f"ucr-demo(1) does not name the option {option} under OPTIONS")
    for command in ("init", "check"):
        if not names(sections(demo_page).get("COMMANDS", ""), command):
            fail(f"ucr-demo(1) does not document the command {command}")

    # ucr: the files and keys the desktop program uses.
    ucr_page = rendered_page(os.path.join(args.man_dir, "ucr.1"))
    for text in ("~/.config/Quelmark/UCR.ini", "/etc/quelmark/Quelmark.ini", "F5", "Ctrl+P", "F1"):
        if text not in ucr_page:
            fail(f"ucr(1) does not name {text}")


def check_rendering(args):
    require_program("man")
    require_program("groff")
    for page in ("ucr.1", "ucr-batch.1", "ucr-demo.1"):
        path = os.path.join(args.man_dir, page)
        groff = run(["groff", "-ww", "-mandoc", "-z", path], check_status=False)
        if groff.returncode != 0 or groff.stderr.strip():
            fail(f"groff warns on {page}: {groff.stderr.strip()}")
        # From standard input: man may read files as another account when run as root.
        with open(path) as page_file:
            shown = run(["man", "--warnings", "-E", "UTF-8", "-l", "-"], env=man_environment(MANWIDTH="80"),
                        check_status=False, stdin=page_file)
        if shown.returncode != 0 or shown.stderr.strip():
            fail(f"man -l warns on {page}: {shown.stderr.strip()}")
        if not re.search(r"^NAME$", shown.stdout, re.M):
            fail(f"{page} renders without a NAME section")

        with open(path, "rb") as f:
            roff = f.read()
        with open(path + ".gz", "rb") as f:
            packed = f.read()
        if gzip.decompress(packed) != roff:
            fail(f"{page}.gz is not {page}")
        flags, mtime = packed[3], struct.unpack("<I", packed[4:8])[0]
        if flags & 0x08 or mtime != 0:
            fail(f"{page}.gz carries a file name or time stamp (not gzip -n)")


def check_desktop(args):
    require_program("desktop-file-validate")
    entry = os.path.join(args.dist, "desktop", "com.quelmark.ucr.desktop")
    result = run(["desktop-file-validate", entry], check_status=False)
    if result.returncode != 0 or result.stdout.strip() or result.stderr.strip():
        fail(f"desktop-file-validate: {result.stdout.strip()} {result.stderr.strip()}")
    keys = {}
    with open(entry, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                keys[key] = value
    for key, value in (("Name", "Uniform Crime Reporting"), ("Exec", "ucr"), ("Icon", "com.quelmark.ucr"),
                       ("Type", "Application"), ("Categories", "Office;")):
        if keys.get(key) != value:
            fail(f"the desktop entry's {key} is {keys.get(key)!r}, not {value!r}")

    icons = os.path.join(args.dist, "icons")
    try:
        ET.parse(os.path.join(icons, "com.quelmark.ucr.svg"))
    except (OSError, ET.ParseError) as e:
        fail(f"the SVG icon cannot be read: {e}")
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        path = os.path.join(icons, "png", str(size), "com.quelmark.ucr.png")
        try:
            with open(path, "rb") as f:
                head = f.read(24)
        except OSError:
            fail(f"no {size} px icon ({path})")
            continue
        if head[:8] != b"\x89PNG\r\n\x1a\n":
            fail(f"{path} is not a PNG file")
            continue
        width, height = struct.unpack(">II", head[16:24])
        if (width, height) != (size, size):
            fail(f"{path} is {width}x{height}, not {size}x{size}")


def check_appstream(args):
    require_program("appstreamcli")
    result = run(["appstreamcli", "validate", "--no-net", "--pedantic", args.metainfo], check_status=False)
    findings = [line for line in result.stdout.splitlines() if re.match(r"^[EWIP]:", line)]
    if result.returncode != 0 or findings:
        fail("appstreamcli validate: " + result.stdout.strip())

    # The entry and the data together, as they are installed.
    with tempfile.TemporaryDirectory() as root:
        share = os.path.join(root, "usr", "share")
        os.makedirs(os.path.join(share, "metainfo"))
        os.makedirs(os.path.join(share, "applications"))
        shutil.copy(args.metainfo, os.path.join(share, "metainfo"))
        shutil.copy(os.path.join(args.dist, "desktop", "com.quelmark.ucr.desktop"),
                    os.path.join(share, "applications"))
        tree = run(["appstreamcli", "validate-tree", "--no-net", root], check_status=False)
        findings = [line for line in tree.stdout.splitlines() if re.match(r"^[EW]:", line)]
        if tree.returncode != 0 or findings:
            fail("appstreamcli validate-tree: " + tree.stdout.strip())

    component = ET.parse(args.metainfo).getroot()
    if component.findtext("id") != "com.quelmark.ucr":
        fail("the AppStream id is not com.quelmark.ucr")
    launchable = component.find("launchable")
    if launchable is None or launchable.text != "com.quelmark.ucr.desktop":
        fail("the AppStream data does not launch com.quelmark.ucr.desktop")
    versions = [r.get("version") for r in component.iter("release")]
    if args.version not in versions:
        fail(f"the AppStream releases {versions} do not hold the project's version {args.version}")


# --- The completion -----------------------------------------------------------------

COMPLETE = r"""
source /usr/share/bash-completion/bash_completion
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_ucr_batch ucr-batch "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""

# A stand-in for the tool behind --report and --release: it notes its
# arguments and lists two reports or two locks.
STAND_IN = """#!/bin/sh
printf '%s\\n' "$*" >> "$(dirname "$0")/calls"
case "$*" in
  *list) printf '20250131120000\\tOffense Submission Report\\tALL\\t2025-01-01\\t2025-01-31\\n'
         printf '20250201093000\\tArrest Submission Report\\tPD\\t2025-01-01\\t2025-01-31\\n' ;;
  *locks) printf 'AB12\\tOffense\\t1\\tCLERK\\tws1\\tucr\\t2025-02-01 09:00:00\\t\\n' ;;
esac
"""


def complete(script, words):
    result = run(["bash", "-c", COMPLETE, "complete", script] + words)
    return set(line for line in result.stdout.splitlines() if line)


def check_completion(args):
    if not os.path.isfile("/usr/share/bash-completion/bash_completion"):
        sys.exit("bash-completion is not installed (scripts/setup-deps.sh installs it)")
    script = os.path.join(args.dist, "completion", "ucr-batch")
    usage = BatchUsage(args.batch)
    batch = args.batch

    offered = complete(script, [batch, ""])
    if offered != set(usage.commands):
        fail(f"'ucr-batch ' offers {sorted(offered)}, not the commands {sorted(usage.commands)}")
    offered = complete(script, [batch, "--"])
    if offered != usage.global_options:
        fail(f"'ucr-batch --' offers {sorted(offered)}, not {sorted(usage.global_options)}")
    for command, options in sorted(usage.commands.items()):
        expected = options | usage.global_options
        offered = complete(script, [batch, command, "--"])
        if offered != expected:
            fail(f"'ucr-batch {command} --' offers {sorted(offered)}, not {sorted(expected)}")
    # An option is given once.
    offered = complete(script, [batch, "offense", "--agency", "PD", "--"])
    if "--agency" in offered or "--from" not in offered:
        fail(f"'ucr-batch offense --agency PD --' offers {sorted(offered)}")
    offered = complete(script, [batch, "arrest", "--period", ""])
    if offered != usage.periods or not offered:
        fail(f"'--period ' offers {sorted(offered)}, not {sorted(usage.periods)}")
    offered = complete(script, [batch, "offense", "--period", "previous-q"])
    if offered != {"previous-quarter"}:
        fail(f"'--period previous-q' offers {sorted(offered)}")
    offered = complete(script, [batch, "validate", "--category", "Larceny - B"])
    if offered != {"Larceny - Bicycles"}:
        fail(f"'--category Larceny - B' offers {sorted(offered)}")

    with tempfile.TemporaryDirectory() as folder:
        stand_in = os.path.join(folder, "ucr-batch")
        with open(stand_in, "w") as f:
            f.write(STAND_IN)
        os.chmod(stand_in, 0o755)
        calls = os.path.join(folder, "calls")
        offered = complete(script, [stand_in, "--config", '"/srv/a b/Quelmark.ini"', "print", "--report", ""])
        if offered != {"20250131120000", "20250201093000"}:
            fail(f"'print --report ' offers {sorted(offered)}, not the listed report numbers")
        offered = complete(script, [stand_in, "--config=/srv/x.ini", "export", "--report", "202502"])
        if offered != {"20250201093000"}:
            fail(f"'export --report 202502' offers {sorted(offered)}")
        offered = complete(script, [stand_in, "locks", "--release", ""])
        if offered != {"AB12"}:
            fail(f"'locks --release ' offers {sorted(offered)}, not the held lock")
        with open(calls) as f:
            made = f.read().splitlines()
        expected = ["--config /srv/a b/Quelmark.ini list", "--config /srv/x.ini list", "locks"]
        if made != expected:
            fail(f"the completion ran the tool as {made}, not {expected}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("part", choices=["manpages", "rendering", "desktop", "appstream", "completion"])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--man-dir", required=True)
    parser.add_argument("--metainfo", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--batch", required=True)
    parser.add_argument("--demo", required=True)
    args = parser.parse_args()
    globals()["check_" + args.part](args)
    if FAILURES:
        print(f"{len(FAILURES)} failure(s)", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
