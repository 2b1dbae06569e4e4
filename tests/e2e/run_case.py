#!/usr/bin/env python3
"""Runs one end-to-end case through runepo-headless and checks the facts its report must show.

A case is a JSON file:
  args      extra runepo-headless arguments (the work folder and report are added here)
  input     input script text (lines), optional
  files     files to place in the work folder before the run: {path: text}
  binary_files  the same with the bytes as hex: {path: "hex bytes"}
  material  true: the game folder's Material tree (third argument) is linked into the work folder;
            "archive": only the packed Material.k32 beside it is linked, the tree itself is not
  complete  a path prefix: the report's missingFiles must hold no path under it ("Material/")
  env       environment variables for the run (the locale is C, Japanese, unless set here)
  status    expected exit status (default 0)
  stderr    text the error output must contain
  expect    {"dotted.path": value} facts of the report ("hiscore.lists.0.0.name")
  english   false: the case is not run in English (see --english)
  after     facts of the files left in the work folder:
            {path: {"size": n, "text": "...", "lines": n, "bytes": [[offset, "hex"], ...]}}

With --english the case runs under an English locale: its facts must hold as they are (message
texts aside), the report must say English, and no text may have reached the screen in Japanese
but the name of the language itself on the options page.
"""
import json
import os
import subprocess
import sys
import tempfile


def lookup(report, dotted):
    node = report
    for part in dotted.split("."):
        node = node[int(part)] if isinstance(node, list) else node[part]
    return node


def main():
    english = "--english" in sys.argv
    argv = [a for a in sys.argv if a != "--english"]
    headless, case_path = argv[1], argv[2]
    material = os.path.abspath(argv[3]) if len(argv) > 3 else None
    with open(case_path, encoding="utf-8") as f:
        case = json.load(f)
    failures = []
    with tempfile.TemporaryDirectory(prefix="runepo-e2e-") as tmp:
        work = os.path.join(tmp, "work")
        if case.get("material"):
            source = material + ".k32" if case["material"] == "archive" else material
            if not material or not os.path.exists(source):
                print(f"FAILED {os.path.basename(case_path)}: no game material at {source!r}")
                return 1
            os.makedirs(work, exist_ok=True)
            os.symlink(source, os.path.join(work, os.path.basename(source)))
            # The message catalogues lie beside the Material tree in the game folder.
            locale = os.path.join(os.path.dirname(material), "locale")
            if os.path.isdir(locale):
                os.symlink(locale, os.path.join(work, "locale"))
        for rel, text in case.get("files", {}).items():
            path = os.path.join(work, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        for rel, hexbytes in case.get("binary_files", {}).items():
            path = os.path.join(work, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(bytes.fromhex(hexbytes))
        report_path = os.path.join(tmp, "report.json")
        args = [headless, "--workdir", work, "--report", report_path]
        if "input" in case:
            script = os.path.join(tmp, "input.txt")
            with open(script, "w", encoding="utf-8") as out:
                out.write("\n".join(case["input"]) + "\n")
            args += ["--input", script]
        args += [a.replace("{tmp}", tmp) for a in case.get("args", [])]
        # The C locale speaks the game's own Japanese; a case may name another ("env").
        env = dict(os.environ, LC_ALL="C", LC_MESSAGES="", LANG="C")
        env.update(case.get("env", {}))
        if english:
            env["LC_ALL"] = "en_US.UTF-8"
        run = subprocess.run(args, capture_output=True, text=True, timeout=600, env=env)
        want_status = case.get("status", 0)
        if run.returncode != want_status:
            failures.append(f"exit status {run.returncode}, expected {want_status}\n{run.stderr}")
        if "stderr" in case and case["stderr"] not in run.stderr:
            failures.append(f"error output lacks {case['stderr']!r}: {run.stderr!r}")
        report = None
        if case.get("expect") or "complete" in case or english:
            try:
                with open(report_path, encoding="utf-8") as f:
                    report = json.load(f)
            except (OSError, ValueError) as e:
                failures.append(f"no readable report: {e}")
                report = None
            for dotted, want in (case.get("expect") or {}).items() if report else []:
                if english and dotted.startswith("messageBoxes"):
                    continue
                try:
                    got = lookup(report, dotted)
                except (KeyError, IndexError, ValueError):
                    failures.append(f"report has no {dotted}")
                    continue
                if got != want:
                    failures.append(f"{dotted} = {got!r}, expected {want!r}")
        if english and report is not None:
            if report.get("language") != "en":
                failures.append(f"language = {report.get('language')!r}, expected 'en'")
            untranslated = [t for t in report.get("untranslatedTexts", []) if t != "日本語"]
            if untranslated:
                failures.append(f"Japanese texts on screen in English: {untranslated}")
        if "complete" in case and report is not None:
            absent = [p for p in report.get("missingFiles", []) if p.startswith(case["complete"])]
            if absent:
                failures.append(f"missing files under {case['complete']}: {absent}")
        for rel, facts in case.get("after", {}).items():
            path = os.path.join(work, rel)
            if not os.path.exists(path):
                failures.append(f"{rel} was not written")
                continue
            data = open(path, "rb").read()
            if "size" in facts and len(data) != facts["size"]:
                failures.append(f"{rel} holds {len(data)} bytes, expected {facts['size']}")
            if "text" in facts and data.decode("latin-1") != facts["text"]:
                failures.append(f"{rel} reads {data!r}, expected {facts['text']!r}")
            line_count = data.count(b"\n")
            if "lines" in facts and line_count != facts["lines"]:
                failures.append(f"{rel} has {line_count} lines, expected {facts['lines']}")
            for offset, hexbytes in facts.get("bytes", []):
                want = bytes.fromhex(hexbytes)
                if data[offset:offset + len(want)] != want:
                    failures.append(f"{rel} at {offset}: {data[offset:offset + len(want)].hex()}, expected {hexbytes}")
    if failures:
        print(f"FAILED {os.path.basename(case_path)}:")
        for f in failures:
            print("  " + f)
        return 1
    print(f"ok {os.path.basename(case_path)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
