#!/usr/bin/env python3
"""Start-up time and peak memory of tamvo-folari, as ratios to a minimal GTK + WebKitGTK
program that loads the same page, measured in the same run.

Time: from exec until the page reports its load event to the stand-in host (the main
window's first load-finished). Peak RSS: VmHWM of the main process, and the sum of VmHWM
over the whole process tree, read once the page has loaded.

Runs inside scripts/test-session (it needs the display and the stand-in host).
"""
import argparse, os, statistics, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from benchlib import Sandboxed, hwm_kib, set_plan, tree_of, wait_report  # noqa: E402

PLAN = """
await new Promise((r) => document.readyState === "complete" ? r() : addEventListener("load", r));
await t.report("loaded", performance.now());
"""


def one_run(argv, env_extra, plan_id):
    """Seconds from exec to the load report, then peak RSS (KiB) of the main process and of
    the whole process tree."""
    set_plan(plan_id, PLAN)
    run = Sandboxed(argv, env_extra)
    try:
        value = wait_report(plan_id, "loaded", 60)
        loaded = time.monotonic() - run.started
        if value is None:
            raise SystemExit(f"no load report from {argv[0]}")
        time.sleep(0.5)  # let memory settle after the load
        main_kib = hwm_kib(run.proc.pid)
        tree_kib = sum(hwm_kib(p) for p in tree_of(run.proc.pid))
    finally:
        run.stop()
    return loaded, main_kib, tree_kib


def subjects(build):
    host_cert = os.path.join(build, "test-certs", "host.pem")
    return {
        "tamvo-folari": ([f"{build}/tamvo-folari"], {"TAMVO_SHARED_SIGNIN": "0"}),
        "minimal": ([f"{build}/startup_minimal_webview"], {"BENCH_HOST_CERT": host_cert}),
    }


def measure(build, runs):
    """Samples (load s, main KiB, tree KiB) of each subject, taken in turns; the first round
    warms the file cache and is dropped."""
    page = os.environ["TAMVO_STANDIN"] + "/app/folari?standalone=1&plan="
    cases = subjects(build)
    results = {name: [] for name in cases}
    for i in range(runs + 1):
        for name, (argv, env) in cases.items():
            plan = f"bench-{name}-{os.getpid()}-{i}"
            sample = one_run(argv + [page + plan], env, plan)
            if i:
                results[name].append(sample)
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    results = measure(os.path.abspath(args.build), args.runs)
    med = {name: [statistics.median(s[k] for s in samples) for k in range(3)]
           for name, samples in results.items()}
    ours, base = med["tamvo-folari"], med["minimal"]
    print(f"runs: {args.runs} each (median)")
    print(f"{'':14}{'load (ms)':>12}{'main RSS (MiB)':>16}{'tree RSS (MiB)':>16}")
    for name in results:
        t, m, tr = med[name]
        print(f"{name:14}{t * 1000:12.0f}{m / 1024:16.1f}{tr / 1024:16.1f}")
    print(f"{'ratio':14}{ours[0] / base[0]:12.3f}{ours[1] / base[1]:16.3f}{ours[2] / base[2]:16.3f}")


if __name__ == "__main__":
    main()
