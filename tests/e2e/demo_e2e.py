#!/usr/bin/env python3
"""End to end against the sample hospital: starts qorvane-demo-server on a free port, runs the real
qorvane-his against it offscreen with a widget driver script, then checks what the server received.

    demo_e2e.py --server BIN --program BIN --steps FILE... [--checks FILE] [--keep DIR]
                [--snapshots DIR --suffix TEXT]

The steps files run one after the other as one script. With --snapshots the driver's "snapshot"
steps save their pictures there, each name followed by the suffix.

The run fails when the driver fails a step, when the program does not end by itself, when any
call reached the server without a route to answer it (a screen's call the demo does not know), or
when a request the checks file names is missing. The checks file is JSON: a list of
{"method", "path" (a regular expression over the path), "body" (texts the body must hold),
"why"}.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time


def server_zone(steps_files):
    """The time zone in which the sample hospital's clock reads what the steps' first "clock HH:MM"
    sets the program's clock to, so that what the server stamps with its time sorts among the day's
    sample records as it does in the program; none without such a step."""
    for path in steps_files:
        with open(path, encoding="utf-8") as steps:
            for line in steps:
                found = re.match(r"clock (\d\d):(\d\d)\s*$", line)
                if not found:
                    continue
                now = time.time()
                local = time.localtime(now)
                wanted = time.mktime((local.tm_year, local.tm_mon, local.tm_mday, int(found[1]), int(found[2]), 0, 0, 0, -1))
                east = local.tm_gmtoff + int(wanted - now)
                if abs(east) >= 24 * 3600:
                    return None
                # POSIX writes the offset west of UTC.
                sign, east = ("-" if east >= 0 else "+"), abs(east)
                return "DEMO%s%02d:%02d:%02d" % (sign, east // 3600, east % 3600 // 60, east % 60)
    return None


def start_server(binary, folder, zone=None):
    log = os.path.join(folder, "requests.jsonl")
    out = open(os.path.join(folder, "server.out"), "w+")
    err = open(os.path.join(folder, "server.err"), "w+")
    env = dict(os.environ)
    if zone:
        env["TZ"] = zone
    server = subprocess.Popen([binary, "--port", "0", "--log", log], stdout=out, stderr=err, env=env)
    deadline = time.time() + 20
    while time.time() < deadline:
        out.seek(0)
        lines = out.read().splitlines()
        url = next((line.split()[-1] for line in lines if line.startswith("listening on ")), None)
        erp = next((line.split()[-1] for line in lines if line.startswith("erp web on ")), None)
        if url and erp:
            return server, url, erp, log
        if server.poll() is not None:
            break
        time.sleep(0.05)
    err.seek(0)
    server.kill()
    sys.exit("the demo server did not start: " + err.read())


# The sample workstation's ERP user (the demo doctor's), which the messaging screen reads from the
# preferences and nothing in the program writes: the key hex-encoded, as the preferences store does.
SAMPLE_ERP_USER = 3


def seed_preferences(config_home):
    folder = os.path.join(config_home, "Qorvane HIS")
    os.makedirs(folder, exist_ok=True)
    key = "k" + "ODOO_USER_ID".encode().hex()
    with open(os.path.join(folder, "preferences.ini"), "w", encoding="utf-8") as out:
        out.write("[General]\n%s=i:%d\n" % (key, SAMPLE_ERP_USER))


def program_environment(folder, url, steps, erp_url=None):
    env = dict(os.environ)
    home = os.path.join(folder, "home")
    runtime = os.path.join(folder, "runtime")
    for d in (home, runtime):
        os.makedirs(d, mode=0o700, exist_ok=True)
    env.update({
        "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": runtime,
        "HIS_WIDGET_DRIVER": steps, "HIS_ENV_BASE_URL": url, "HIS_ENV_ERP_URL": erp_url or url,
        "HIS_ENV_BASE_SLIP_URL": url, "HIS_ENV_BASE_SCREENING_URL": url, "HIS_ENV_RADIOLOGY_URL": url,
        "HIS_ENV_FEEDBACK_URL": url, "LANG": "C.UTF-8",
    })
    seed_preferences(env["XDG_CONFIG_HOME"])
    if not env.get("DISPLAY") or not env.get("HIS_E2E_ON_DISPLAY"):
        env["QT_QPA_PLATFORM"] = "offscreen"
    return env


def read_log(path):
    lines = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as text:
            for line in text:
                if line.strip():
                    lines.append(json.loads(line))
    return lines


def check(requests, checks):
    problems = []
    for r in requests:
        if not r.get("route"):
            problems.append(f"no demo route answered {r['method']} {r['path']}")
        if r.get("origin") == "erp" and r.get("authorization"):
            problems.append(f"the hospital's token went to the ERP's address: {r['method']} {r['path']}")
    for c in checks:
        pattern = re.compile(c["path"] + "$")
        found = [r for r in requests if r["method"] == c["method"] and pattern.match(r["path"])]
        wanted = c.get("body", [])
        found = [r for r in found if all(w in json.dumps(r.get("body"), ensure_ascii=False) for w in wanted)]
        if not found:
            problems.append(f"missing {c['method']} {c['path']} with {wanted}: {c.get('why', '')}")
        elif c.get("status") and all(r["status"] != c["status"] for r in found):
            problems.append(f"{c['method']} {c['path']} never answered {c['status']}: {c.get('why', '')}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--steps", required=True, nargs="+")
    parser.add_argument("--checks")
    parser.add_argument("--snapshots")
    parser.add_argument("--suffix", default="")
    parser.add_argument("--keep", help="keep the run's folder (logs, settings) here")
    parser.add_argument("--walk-data", help="the sample hospital's data folder, for the screen walk's checks")
    parser.add_argument("--walk-locations", help="the screen walk's locations of routes that need a record")
    parser.add_argument("--walk-allowed-english", help="the English words the screen walk allows in Mongolian")
    parser.add_argument("--walk-checks", default=os.environ.get("HIS_WALK_CHECKS", ""),
                        help="the screen walk's switchable checks to turn on, comma-separated, or all")
    parser.add_argument("--timeout", type=int, default=240)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="his-e2e-")
    server, url, erp_url, log = start_server(args.server, folder, server_zone(args.steps))
    print("demo server at", url)
    code = None
    try:
        script = os.path.join(folder, "driver.steps")
        with open(script, "w", encoding="utf-8") as out:
            for steps in args.steps:
                with open(steps, encoding="utf-8") as part:
                    out.write(part.read() + "\n")
        env = program_environment(folder, url, script, erp_url)
        if args.walk_data:
            env["HIS_WALK_DATA_DIR"] = os.path.abspath(args.walk_data)
        if args.walk_locations:
            env["HIS_WALK_LOCATIONS"] = os.path.abspath(args.walk_locations)
        if args.walk_allowed_english:
            env["HIS_WALK_ALLOWED_ENGLISH"] = os.path.abspath(args.walk_allowed_english)
        env["HIS_WALK_CHECKS"] = args.walk_checks
        if args.snapshots:
            env["HIS_SNAPSHOT_DIR"] = os.path.abspath(args.snapshots)
            env["HIS_SNAPSHOT_SUFFIX"] = args.suffix
        with open(os.path.join(folder, "program.log"), "w") as out:
            program = subprocess.Popen([os.path.abspath(args.program)], env=env, stdout=out, stderr=subprocess.STDOUT, cwd=folder)
            try:
                code = program.wait(timeout=args.timeout)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
    finally:
        server_died = server.poll()
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()

    with open(os.path.join(folder, "program.log"), encoding="utf-8", errors="replace") as text:
        output = text.read()
    driver_lines = [line for line in output.splitlines() if line.startswith("widget driver:")]
    walk_failures = [line for line in driver_lines if line.startswith("widget driver: walk failure:")]
    print("\n".join([line for line in driver_lines if line not in walk_failures][-60:]))
    print("\n".join(walk_failures))
    requests = read_log(log)
    problems = []
    if server_died is not None:
        problems.append(f"the demo server ended during the run ({server_died})")
    # A call that got no answer at all (status 999 in the program's request lines).
    unanswered = sorted(set(re.findall(r"status: 999 path: (\S+)", output)))
    problems += [f"no answer to {u}" for u in unanswered]
    if code is None:
        problems.append(f"the program did not end within {args.timeout} s")
    elif code != 0:
        problems.append(f"the program ended with {code}")
    checks = []
    if args.checks:
        with open(args.checks, encoding="utf-8") as text:
            checks = json.load(text)
    problems += check(requests, checks)
    if args.keep:
        shutil.copytree(folder, args.keep, dirs_exist_ok=True)
    if problems:
        print("program output (last lines):")
        print("\n".join(output.splitlines()[-80:]))
        print("FAILED:\n  " + "\n  ".join(problems))
        print("run folder:", folder)
        return 1
    print(f"passed: {len(requests)} requests, every one answered")
    shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
