#!/usr/bin/env python3
"""Checks the deployment examples beside this file (or in the folder given as the argument).

    python3 examples/deploy/check_examples.py [FOLDER]

Prints one line per failed check and a closing count; exits 1 when any check fails, 2 when a
file is missing or cannot be parsed.
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

TASK_NS = "http://schemas.microsoft.com/windows/2004/02/mit/task"
TASK_ORDER = ["RegistrationInfo", "Triggers", "Principals", "Settings", "Actions"]
EXIT_CODES = ["0", "3010", "1641", "1602", "1603"]
PS_PARAMETERS = ["KorvelShare", "ResultShare", "TimeoutMinutes"]


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, condition, message):
        if condition:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL: " + message)


def stop(message):
    print("FAIL: " + message)
    sys.exit(2)


def read(folder, name):
    path = folder / name
    if not path.is_file():
        stop("%s is missing" % path)
    return path.read_bytes()


def check_line_endings(checks, name, data):
    """Every line ends with CR LF: no lone LF, no lone CR, and the last line ends too."""
    lone_lf = len(re.findall(rb"(?<!\r)\n", data))
    lone_cr = len(re.findall(rb"\r(?!\n)", data))
    checks.expect(lone_lf == 0, "%s: %d line(s) end with LF alone, not CR LF" % (name, lone_lf))
    checks.expect(lone_cr == 0, "%s: %d lone CR character(s)" % (name, lone_cr))
    checks.expect(data.endswith(b"\r\n"), "%s: the last line does not end with CR LF" % name)


def check_ascii(checks, name, data, reader):
    lines = data.split(b"\n")
    bad = [number for number, line in enumerate(lines, 1) if any(byte > 0x7F for byte in line)]
    checks.expect(not bad, "%s: non-ASCII text on line(s) %s, misread by %s" % (name, bad, reader))


def check_task(checks, folder):
    name = "korvel-task.xml"
    data = read(folder, name)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        stop("%s is not UTF-8: %s" % (name, error))
    declaration = re.match(r'<\?xml version="1\.0" encoding="UTF-8"\?>', text.lstrip("\ufeff"))
    checks.expect(declaration is not None, "%s: does not start with the UTF-8 XML declaration" % name)
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        stop("%s is not well-formed XML: %s" % (name, error))

    def q(path):
        """ElementTree's form of a path of Task Scheduler elements: Settings/Hidden."""
        return "/".join("{%s}%s" % (TASK_NS, tag) for tag in path.split("/"))

    def text_of(path):
        element = root.find(q(path))
        return None if element is None or element.text is None else element.text.strip()

    checks.expect(root.tag == q("Task"), "%s: the root is %s, not Task in %s" % (name, root.tag, TASK_NS))
    checks.expect(root.get("version") == "1.2", "%s: Task version %r, not 1.2" % (name, root.get("version")))
    order = [child.tag.split("}")[-1] for child in root]
    checks.expect(order == TASK_ORDER, "%s: the Task's children are %s, not %s" % (name, order, TASK_ORDER))

    checks.expect(root.find(q("Triggers/BootTrigger")) is not None, "%s: no BootTrigger" % name)
    checks.expect(text_of("Triggers/BootTrigger/Enabled") in (None, "true"), "%s: the BootTrigger is off" % name)
    checks.expect(text_of("Principals/Principal/UserId") == "S-1-5-18",
                  "%s: the principal is not SYSTEM (S-1-5-18)" % name)
    checks.expect(text_of("Principals/Principal/RunLevel") == "HighestAvailable",
                  "%s: the principal's RunLevel is not HighestAvailable" % name)
    principal = root.find(q("Principals/Principal"))
    actions = root.find(q("Actions"))
    checks.expect(principal is not None and actions is not None
                  and actions.get("Context") == principal.get("id"),
                  "%s: the Actions' Context does not name the principal's id" % name)

    for setting in ("DisallowStartIfOnBatteries", "StopIfGoingOnBatteries", "Hidden"):
        checks.expect(text_of("Settings/" + setting) == "false", "%s: Settings/%s is not false" % (name, setting))
    limit = text_of("Settings/ExecutionTimeLimit") or ""
    duration = re.fullmatch(r"P(\d+D)?(T(?=\d)(\d+H)?(\d+M)?(\d+S)?)?", limit)
    checks.expect(duration is not None and re.search(r"[1-9]", limit) is not None,
                  "%s: ExecutionTimeLimit %r sets no limit (PT0S means none)" % (name, limit))

    execs = root.findall(q("Actions/Exec"))
    checks.expect(len(execs) == 1, "%s: %d Exec actions, not 1" % (name, len(execs)))
    command = text_of("Actions/Exec/Command") or ""
    checks.expect(command.lower().endswith("\\korvel.exe"),
                  "%s: the Exec Command %r does not end with \\Korvel.exe" % (name, command))
    arguments = (text_of("Actions/Exec/Arguments") or "").split()
    for switch in ("/silent", "/exitcode"):
        checks.expect(switch in arguments, "%s: the Arguments lack %s" % (name, switch))
    results = [argument for argument in arguments if argument.startswith("/result:")]
    checks.expect(len(results) == 1 and len(results[0]) > len("/result:"),
                  "%s: the Arguments lack one /result:PATH" % name)


def check_cmd(checks, folder):
    name = "korvel-startup.cmd"
    data = read(folder, name)
    check_line_endings(checks, name, data)
    check_ascii(checks, name, data, "cmd (OEM code page)")
    lines = data.decode("ascii", "replace").splitlines()
    comments = "\n".join(line for line in lines if re.match(r"(?i)\s*rem\b", line))
    code = [line.strip() for line in lines if line.strip() and not re.match(r"(?i)\s*(rem\b|::)", line)]

    starts = [i for i, line in enumerate(code) if re.match(r'(?i)start\s+""\s+/wait\s', line)]
    checks.expect(len(starts) == 1, '%s: %d start "" /wait lines, not 1' % (name, len(starts)))
    if starts:
        # A variable on the start line stands for every value that a set line gives it.
        values = {}
        for match in re.finditer(r'(?im)^(?:if\b.*?\s)?set\s+"?(\w+)=([^"\n]*)', "\n".join(code)):
            values.setdefault(match.group(1).lower(), []).append(match.group(2))
        line = re.sub(r"%(\w+)%", lambda m: " ".join(values.get(m.group(1).lower(), [m.group(0)])),
                      code[starts[0]]).lower()
        for switch in ("/silent", "/exitcode", "/result"):
            checks.expect(switch in line, "%s: Korvel is started without %s" % (name, switch))
        following = code[starts[0] + 1] if starts[0] + 1 < len(code) else ""
        checks.expect(re.fullmatch(r'(?i)set\s+"?\w+=%errorlevel%"?', following) is not None,
                      "%s: the exit code is not taken from ERRORLEVEL right after start" % name)

    # "exit" as a command: at the start of a line, or after &, | or (.
    exits = [line for line in code if re.search(r"(?i)(?:^|[&|(])\s*exit\b", line)]
    plain = [line for line in exits if not re.search(r"(?i)(?:^|[&|(])\s*exit\s+/b\b", line)]
    checks.expect(exits and not plain,
                  "%s: an exit without /b, which ends the caller's cmd.exe: %s" % (name, plain or "no exit"))
    checks.expect(bool(code) and re.fullmatch(r"(?i)exit\s+/b\s+%\w+%", code[-1]) is not None,
                  "%s: the last command is not exit /b with the exit code" % name)
    for exit_code in EXIT_CODES:
        checks.expect(re.search(r"\b%s\b" % exit_code, comments) is not None,
                      "%s: the comments do not explain exit code %s" % (name, exit_code))


def check_ps1(checks, folder):
    name = "Invoke-Korvel.ps1"
    data = read(folder, name)
    check_line_endings(checks, name, data)
    if not data.startswith(b"\xef\xbb\xbf"):
        check_ascii(checks, name, data, "Windows PowerShell 5.1 (ANSI without a byte-order mark)")
    text = data.decode("utf-8-sig", "replace").replace("\r\n", "\n")

    help_match = re.match(r"\s*<#(.*?)#>", text, re.S)
    checks.expect(help_match is not None, "%s: the script does not start with comment-based help" % name)
    help_text = help_match.group(1) if help_match else ""
    body = text[help_match.end():] if help_match else text
    for keyword in (".SYNOPSIS", ".EXAMPLE"):
        checks.expect(re.search(r"(?m)^\s*%s\b" % re.escape(keyword), help_text) is not None,
                      "%s: the help lacks %s" % (name, keyword))
    for exit_code in EXIT_CODES:
        checks.expect(re.search(r"\b%s\b" % exit_code, help_text) is not None,
                      "%s: the help does not explain exit code %s" % (name, exit_code))

    param_match = re.search(r"(?is)\bparam\s*\((.*?)\)\s*\n\s*\n", body)
    checks.expect(param_match is not None, "%s: no param block" % name)
    params = param_match.group(1) if param_match else ""
    declared = [v for v in re.findall(r"\$(\w+)", params) if v.lower() not in ("true", "false", "null")]
    checks.expect(sorted(declared) == sorted(PS_PARAMETERS),
                  "%s: the parameters are %s, not %s" % (name, declared, PS_PARAMETERS))
    for parameter in declared:
        checks.expect(re.search(r"(?mi)^\s*\.PARAMETER\s+%s\s*$" % parameter, help_text) is not None,
                      "%s: the help has no .PARAMETER %s" % (name, parameter))
    mandatory = r"(?i)Mandatory\s*=\s*\$true\s*\)\]\s*\[string\]\s*\$KorvelShare"
    checks.expect(re.search(mandatory, params) is not None, "%s: -KorvelShare is not mandatory" % name)
    checks.expect(re.search(r"(?i)\$TimeoutMinutes\s*=\s*120\b", params) is not None,
                  "%s: -TimeoutMinutes does not default to 120" % name)

    code = "\n".join(line for line in body.split("\n") if not line.lstrip().startswith("#"))
    start = re.search(r"(?i)Start-Process\b[^\n]*", code)
    checks.expect(start is not None and "-passthru" in start.group(0).lower(),
                  "%s: no Start-Process ... -PassThru" % name)
    waits = re.search(r"(?i)\.WaitForExit\(\s*\$TimeoutMinutes", code) or (start and "-wait " in start.group(0).lower())
    checks.expect(bool(waits), "%s: Korvel is not waited for" % name)
    checks.expect(re.search(r"(?i)\$LASTEXITCODE", code) is None,
                  "%s: the code reads $LASTEXITCODE, which Start-Process never sets" % name)
    reads = re.findall(r"(?i)Get-Content\b[^\n]*", code)
    checks.expect(reads and all(re.search(r"(?i)-Encoding\s+UTF8\b", read) for read in reads),
                  "%s: the result file is not read as UTF-8 (Windows PowerShell reads ANSI)" % name)
    checks.expect(re.search(r"(?i)\|\s*ConvertFrom-Json\b", code) is not None,
                  "%s: the result is not parsed with ConvertFrom-Json" % name)
    statements = [line.strip() for line in code.split("\n") if line.strip()]
    checks.expect(bool(statements) and re.fullmatch(r"(?i)exit \$code", statements[-1]) is not None,
                  "%s: the script does not end with exit $code" % name)


def check_readme(checks, folder):
    name = "README.md"
    text = read(folder, name).decode("utf-8")
    others = sorted(p.name for p in folder.iterdir() if p.is_file() and p.name != name and p.name[0] != ".")
    for other in others:
        checks.expect("`%s`" % other in text, "%s: does not describe %s" % (name, other))
    for exit_code in EXIT_CODES:
        checks.expect(re.search(r"(?m)^\| %s \|" % exit_code, text) is not None,
                      "%s: the exit-code table lacks %s" % (name, exit_code))
    checks.expect("COMPUTER$" in text, "%s: does not say that the machine account needs the shares" % name)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    checks = Checks()
    for check in (check_task, check_cmd, check_ps1, check_readme):
        check(checks, folder)
    print("check_examples: %d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
