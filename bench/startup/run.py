#!/usr/bin/env python3
"""Start-up time and peak memory of tamvo-folari, as ratios to a minimal GTK + WebKitGTK
program that loads the same page, measured in the same run.

Time: from exec until the page reports its load event to the stand-in host (the main
window's first load-finished). Peak RSS: VmHWM of the main process, and the sum of VmHWM
over the whole process tree, read once the page has loaded.

Runs inside scripts/test-session (it needs the display and the stand-in host).
"""
import argparse, json, os, shutil, signal, statistics, subprocess, tempfile, time

PLAN = """
await new Promise((r) => document.readyState === "complete" ? r() : addEventListener("load", r));
await t.report("loaded", performance.now());
"""


def control(method, path, body=None):
    # curl, because names under .localhost resolve to loopback only in libcurl and WebKit.
    argv = ["curl", "-sf", "--cacert", os.environ["TAMVO_TEST_CA"], "-X", method,
            os.environ["TAMVO_STANDIN"] + path]
    if body is not None:
        argv[1:1] = ["--data-binary", "@-"]
    return subprocess.run(argv, input=(body or "").encode(), capture_output=True,
                          check=True).stdout.decode()


def tree_of(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def hwm_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def one_run(argv, env_extra, plan_id):
    sandbox = tempfile.mkdtemp(prefix="bench-startup-")
    env = dict(os.environ)
    for name in ("home", "tmp", "runtime"):
        os.makedirs(os.path.join(sandbox, name), mode=0o700)
    env.update(HOME=f"{sandbox}/home", TMPDIR=f"{sandbox}/tmp",
               XDG_RUNTIME_DIR=f"{sandbox}/runtime", TAMVO_SIGNIN_DIR=f"{sandbox}/signin")
    env.update(env_extra)
    control("PUT", f"/__standin/plan/{plan_id}", PLAN)
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    loaded = None
    while time.monotonic() - start < 60:
        reports = json.loads(control("GET", f"/__standin/reports/{plan_id}"))
        if any(r["name"] == "loaded" for r in reports):
            loaded = time.monotonic() - start
            break
        time.sleep(0.005)
    time.sleep(0.5)  # let memory settle after the load
    tree = tree_of(proc.pid)
    main_kib = hwm_kib(proc.pid)
    tree_kib = sum(hwm_kib(p) for p in tree)
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    shutil.rmtree(sandbox, ignore_errors=True)
    if loaded is None:
        raise SystemExit(f"no load report from {argv[0]}")
    return loaded, main_kib, tree_kib


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    host_cert = os.path.join(build, "test-certs", "host.pem")
    page = os.environ["TAMVO_STANDIN"] + "/app/folari?standalone=1&plan="
    subjects = {
        "tamvo-folari": ([f"{build}/tamvo-folari"], {"TAMVO_SHARED_SIGNIN": "0"}),
        "minimal": ([f"{build}/startup_minimal_webview"], {"BENCH_HOST_CERT": host_cert}),
    }
    results = {name: [] for name in subjects}
    for i in range(args.runs + 1):  # the first round warms the file cache and is dropped
        for name, (argv, env) in subjects.items():
            plan = f"bench-{name}-{os.getpid()}-{i}"
            sample = one_run(argv + [page + plan], env, plan)
            if i:
                results[name].append(sample)
    med = {name: [statistics.median(s[k] for s in samples) for k in range(3)]
           for name, samples in results.items()}
    ours, base = med["tamvo-folari"], med["minimal"]
    print(f"runs: {args.runs} each (median)")
    print(f"{'':14}{'load (ms)':>12}{'main RSS (MiB)':>16}{'tree RSS (MiB)':>16}")
    for name in subjects:
        t, m, tr = med[name]
        print(f"{name:14}{t * 1000:12.0f}{m / 1024:16.1f}{tr / 1024:16.1f}")
    print(f"{'ratio':14}{ours[0] / base[0]:12.3f}{ours[1] / base[1]:16.3f}{ours[2] / base[2]:16.3f}")


if __name__ == "__main__":
    main()
