#!/usr/bin/env python3
"""A hosting runepo-headless asks a test router (fake_router.py) for its port. Each case names how
the router behaves and what the host and the router must come to: the port mapped with the
router's public address shown, or refused with nothing left mapped, and the mapping given back
when hosting stops and when the program ends. A router that sends without end, or too slowly,
is given up within the run, and the host's peak memory stays near that of an ordinary run.

The game is pointed at the router with RUNEPO_ROUTER_URL, except in the case "search", which runs
in a network namespace of its own (only its loopback interface, multicast routed there) so that
the game's real search finds the router; it is skipped where no namespace can be made.

usage: router_port.py HEADLESS MATERIAL CASE [FOLDER to keep the shots in]"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from typing import NamedTuple, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_router import EXTERNAL_ADDRESS, SSDP_GROUP, FakeRouter  # noqa: E402

SKIP = 77
# The online page from the menu: the versus page, then its online item.
TO_PAGE = ["60 tap DOWN", "63 tap Z", "180 tap DOWN", "183 tap DOWN", "186 tap Z"]

# An address the searched router gives as its own that the search takes for a public one; no test
# reaches it, the game only shows it.
PUBLIC = "1.2.3.4"
SLOW_SECONDS = 1.4


class Case(NamedTuple):
    mode: Optional[str]  # the router's (fake_router.MODES); None: no router behind the address
    refuse: Optional[int]  # the error it refuses AddPortMapping with
    frames: int  # the host's run, at 60 a second
    state: str  # the host's router state at its end
    leases: list  # the leases AddPortMapping asked for, in order, with the router's error
    given_back: bool  # whether DeletePortMapping gives the port back
    external: str = EXTERNAL_ADDRESS
    search: bool = False  # found by searching, in a network namespace
    memory: bool = False  # the host's peak memory compared with an ordinary run's


CASES = {
    "mapped": Case("open", None, 60, "mapped", [("7200", None)], True),
    # Every answer in chunks, as HTTP/1.1 routers may send them.
    "chunked": Case("chunked", None, 60, "mapped", [("7200", None)], True),
    "permanent_only": Case("permanent-only", None, 60, "mapped", [("7200", 725), ("0", None)], True),
    "refused_718": Case("open", 718, 60, "refused", [("7200", 718)], False),
    "refused_725": Case("open", 725, 60, "refused", [("7200", 725), ("0", 725)], False),
    # Mapped, but no public address to show: no address, and the mapping given back at once.
    "no_address": Case("no-address", None, 60, "no-address", [("7200", None)], True),
    # An external "address" that is no address is never shown as one.
    "bad_address": Case("open", None, 60, "no-address", [("7200", None)], True, "evil.example.in:7462"),
    # A description of 200 MB is refused unread, at once.
    "huge_description": Case("huge", None, 120, "bad-answer", [], False, memory=True),
    # An answer of 200 MB for the external address: no address, the mapping given back.
    "huge_answer": Case("huge-answer", None, 120, "no-address", [("7200", None)], True, memory=True),
    # A description trickled a byte at a time: given up within the run (six seconds), not asked for ever.
    "trickle": Case("trickle", None, 360, "timed-out", [], False),
    # No router behind the address: the answer comes at once.
    "no_router": Case(None, None, 60, "no-router", [], False),
    # Hosting ends while the router's description is on its way (it comes SLOW_SECONDS late, and
    # the program waits 1.5 s for the router's business at its end): the router is asked nothing.
    "stopped_while_asking": Case("slow", None, 1, "asking", [], False),
    "search": Case("open", None, 240, "mapped", [("7200", None)], True, PUBLIC, True),
    # A router behind another one answers, but has no public address: it is asked nothing.
    "search_behind_another": Case("open", None, 240, "no-address", [], False, EXTERNAL_ADDRESS, True),
}


def free_port(kind=socket.SOCK_DGRAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def workdir(tmp, port, material):
    work = os.path.join(tmp, "host")
    os.makedirs(os.path.join(work, "SaveData"))
    os.symlink(material, os.path.join(work, "Material"))
    with open(os.path.join(work, "SaveData", "NetData.dat"), "w", encoding="utf-8") as f:
        f.write(f"{port}\nhost\n")
    return work


def environment(router_url):
    env = {k: v for k, v in os.environ.items() if k != "RUNEPO_ROUTER_URL"}
    if router_url:
        env["RUNEPO_ROUTER_URL"] = router_url
    return env


def check_mappings(router, port, leases, given_back, failures):
    adds = router.actions("AddPortMapping")
    asked = [(a.get("NewLeaseDuration"), a.get("error")) for a in adds]
    if asked != leases:
        failures.append(f"the router was asked for leases {asked}, not {leases}")
    for a in adds:
        wanted = {"NewExternalPort": str(port), "NewInternalPort": str(port), "NewProtocol": "UDP",
                  "NewInternalClient": "127.0.0.1", "NewEnabled": "1"}
        wrong = {k: a.get(k) for k, v in wanted.items() if a.get(k) != v}
        if wrong:
            failures.append(f"AddPortMapping asked for {wrong}")
    deletes = [(d.get("NewExternalPort"), d.get("NewProtocol"), d.get("error"))
               for d in router.actions("DeletePortMapping")]
    want_deletes = [(str(port), "UDP", None)] if given_back else []
    if deletes != want_deletes:
        failures.append(f"DeletePortMapping came as {deletes}, not {want_deletes}")
    if router.mappings:
        failures.append(f"still mapped at the end: {list(router.mappings)}")


def peak_kb(pid):
    """The process's peak resident memory so far (VmHWM), or 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def host(headless, work, port, frames, report_path, url):
    """Runs the host to its end: its exit code, output and peak resident memory in kB."""
    args = [headless, "--workdir", work, "--host", str(port), "--frames", str(frames), "--report", report_path]
    p = subprocess.Popen(args, env=environment(url), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    peak = 0
    try:
        while p.poll() is None:
            peak = max(peak, peak_kb(p.pid))
            time.sleep(0.02)
        out = p.stdout.read()
    finally:
        if p.poll() is None:
            p.kill()
        p.stdout.close()
    return p.returncode, out, peak


def ordinary_peak_kb(headless, material, tmp, frames):
    """The peak memory of a host whose router maps the port at once, for the memory cases."""
    base = os.path.join(tmp, "ordinary")
    os.makedirs(base)
    port = free_port()
    with FakeRouter("open") as router:
        code, out, peak = host(headless, workdir(base, port, material), port, frames,
                               os.path.join(base, "host.json"), router.url)
    return peak if code == 0 else None


def run_host(case, headless, material, tmp):
    c = CASES[case]
    ordinary = ordinary_peak_kb(headless, material, tmp, c.frames) if c.memory else None
    port = free_port()
    work = workdir(tmp, port, material)
    report_path = os.path.join(tmp, "host.json")
    router = None
    if c.mode:
        router = FakeRouter(c.mode, c.refuse, ssdp=(SSDP_GROUP, 1900) if c.search else None, external=c.external,
                            slow_seconds=SLOW_SECONDS)
    url = None if c.search else (
        router.url if router else f"http://127.0.0.1:{free_port(socket.SOCK_STREAM)}/rootDesc.xml")
    try:
        code, out, peak = host(headless, work, port, c.frames, report_path, url)
        if code != 0:
            print(f"the host exited with {code}:\n{out.decode(errors='replace')}")
            return 1
        with open(report_path, encoding="utf-8") as f:
            shown = json.load(f)["net"]["router"]
        print("host", json.dumps(shown))
        if router:
            print("router", json.dumps(router.actions()))
        failures = []
        want_address = f"{c.external}:{port}" if c.state == "mapped" else ""
        if shown != {"state": c.state, "publicAddress": want_address}:
            failures.append(f"the host ended with {shown}, not {c.state} {want_address!r}")
        if router:
            check_mappings(router, port, c.leases, c.given_back, failures)
            if c.search and not router.actions("search"):
                failures.append("the router heard no search")
            if case == "stopped_while_asking" and not router.actions("description"):
                failures.append("the host never fetched the description: the case showed nothing")
        if c.memory:
            # What the router sent beyond a few socket buffers, the host read and held.
            print(f"peak memory {peak} kB, an ordinary run's {ordinary} kB; the router sent "
                  f"{router.streamed} bytes")
            if not ordinary:
                failures.append("the ordinary run failed")
            elif peak > ordinary + 32 * 1024:
                failures.append(f"the host's peak memory rose by {(peak - ordinary) // 1024} MB over an ordinary run")
            if router.streamed > 32 * 1024 * 1024:
                failures.append(f"the host read {router.streamed} bytes of the answer")
        return report(failures)
    finally:
        if router:
            router.close()


def run_page(headless, material, tmp, keep):
    """Hosting from the online page: the page shows the public address; B stops hosting and the
    router hears the mapping given back while the game runs on."""
    port = free_port()
    work = workdir(tmp, port, material)
    script = os.path.join(tmp, "host.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(TO_PAGE + ["300 tap Z", "420 tap X"]) + "\n")
    shot = os.path.join(keep or tmp, "router_port_mapped.png")
    args = [headless, "--workdir", work, "--start-scene", "3", "--joypads", "0", "--frames", "600", "--input",
            script, "--shot", f"400={shot}"]
    with FakeRouter("open") as router:
        p = subprocess.Popen(args, env=environment(router.url), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        failures = []
        try:
            # Frames keep to real time once hosting; the run goes on three seconds after B.
            deleted = router.wait_for("DeletePortMapping", 60)
            running = p.poll() is None
            out, _ = p.communicate(timeout=120)
        finally:
            if p.poll() is None:
                p.kill()
        print("router", json.dumps(router.actions()))
        if p.returncode != 0:
            print(f"the host exited with {p.returncode}:\n{out.decode(errors='replace')}")
            return 1
        if not deleted:
            failures.append("the mapping was never given back")
        elif not running:
            failures.append("the mapping was given back only when the program ended, not when hosting stopped")
        check_mappings(router, port, [("7200", None)], True, failures)
        if not os.path.exists(shot):
            failures.append("no shot of the hosting page")
        return report(failures)


def report(failures):
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


def enter_namespace():
    """Runs this script again in a network namespace of its own; its exit code, or None when no
    namespace can be made here."""
    if not shutil.which("unshare") or not shutil.which("ip"):
        return None
    probe = subprocess.run(["unshare", "-n", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        return None
    setup = "ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo"
    command = f'{setup} && exec "$0" "$@"'
    env = dict(os.environ, RUNEPO_IN_NAMESPACE="1")
    return subprocess.run(["unshare", "-n", "sh", "-c", command, sys.executable, *sys.argv], env=env).returncode


def main():
    headless, material, case = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    keep = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    if keep:
        os.makedirs(keep, exist_ok=True)
    if case != "page" and CASES[case].search and not os.environ.get("RUNEPO_IN_NAMESPACE"):
        code = enter_namespace()
        if code is None:
            print("no network namespace can be made here: skipped")
            return SKIP
        return code
    with tempfile.TemporaryDirectory(prefix="runepo-router-") as tmp:
        if case == "page":
            return run_page(headless, material, tmp, keep)
        return run_host(case, headless, material, tmp)


if __name__ == "__main__":
    sys.exit(main())
