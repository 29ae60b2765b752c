#!/usr/bin/env python3
"""Checks that a built program carries the protections the build asks for.

ELF: position independent (type DYN with an interpreter), full RELRO (a
GNU_RELRO segment and BIND_NOW), a non-executable stack, the stack protector
and fortified libc calls. PE: ASLR with high-entropy addresses, and DEP.

usage: check_hardening.py elf|pe TOOL fortify|no-fortify PROGRAM...
"""
import subprocess
import sys


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def elf_problems(readelf, fortify, path):
    header = run(readelf, "-h", "-W", path)
    segments = run(readelf, "-l", "-W", path)
    dynamic = run(readelf, "-d", "-W", path)
    symbols = run(readelf, "--dyn-syms", "-W", path)
    problems = []
    if "DYN (" not in header or "INTERP" not in segments:
        problems.append("not a position-independent executable")
    if "GNU_RELRO" not in segments:
        problems.append("no RELRO segment")
    if "BIND_NOW" not in dynamic and "Flags: NOW" not in dynamic:
        problems.append("symbols are not bound at load (no BIND_NOW): RELRO is only partial")
    stack = [line for line in segments.splitlines() if "GNU_STACK" in line]
    if not stack or "RWE" in stack[0]:
        problems.append("the stack is executable")
    if "__stack_chk_fail" not in symbols:
        problems.append("no stack protector")
    if fortify and "_chk@" not in symbols:
        problems.append("no fortified libc calls")
    return problems


def pe_problems(objdump, path):
    headers = run(objdump, "-p", path)
    problems = []
    for flag, meaning in (("DYNAMIC_BASE", "ASLR"), ("HIGH_ENTROPY_VA", "high-entropy ASLR"), ("NX_COMPAT", "DEP")):
        if flag not in headers:
            problems.append(f"no {meaning} ({flag})")
    return problems


def main(argv):
    if len(argv) < 5 or argv[1] not in ("elf", "pe") or argv[3] not in ("fortify", "no-fortify"):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    kind, tool, fortify, programs = argv[1], argv[2], argv[3] == "fortify", argv[4:]
    failed = False
    for path in programs:
        problems = elf_problems(tool, fortify, path) if kind == "elf" else pe_problems(tool, path)
        for problem in problems:
            print(f"{path}: {problem}")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
