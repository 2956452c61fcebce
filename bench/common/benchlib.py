"""Helpers shared by the benchmarks that run the real program or a minimal WebKitGTK program
inside scripts/test-session: the stand-in host's control paths, private sandboxes, process
trees, peak memory and CPU time."""
import json, os, shutil, signal, subprocess, tempfile, time

CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def control(method, path, body=None):
    # curl, because names under .localhost resolve to loopback only in libcurl and WebKit.
    argv = ["curl", "-sf", "--cacert", os.environ["TAMVO_TEST_CA"], "-X", method,
            os.environ["TAMVO_STANDIN"] + path]
    if body is not None:
        argv[1:1] = ["--data-binary", "@-"]
    return subprocess.run(argv, input=(body or "").encode(), capture_output=True,
                          check=True).stdout.decode()


def set_plan(plan_id, script):
    control("PUT", f"/__standin/plan/{plan_id}", script)


def reports(plan_id):
    return json.loads(control("GET", f"/__standin/reports/{plan_id}"))


def wait_report(plan_id, name, timeout):
    """The value of the first report `name` of the plan, or None after `timeout` seconds.
    A plan-error report ends the wait with an exception."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for r in reports(plan_id):
            if r["name"] == name:
                return r["value"]
            if r["name"] == "plan-error":
                raise RuntimeError(f"plan {plan_id} failed: {r['value']}")
        time.sleep(0.005)
    return None


def panel_address(plan_id):
    return os.environ["TAMVO_STANDIN"] + "/app/folari?standalone=1&plan=" + plan_id


class Sandboxed:
    """A program started in a fresh HOME, TMPDIR and XDG_RUNTIME_DIR of its own, in its own
    process group; `stop()` ends the group and removes the sandbox."""

    def __init__(self, argv, env_extra=None, capture=False):
        self.dir = tempfile.mkdtemp(prefix="bench-")
        env = dict(os.environ)
        for name in ("home", "tmp", "runtime"):
            os.makedirs(os.path.join(self.dir, name), mode=0o700)
        env.update(HOME=f"{self.dir}/home", TMPDIR=f"{self.dir}/tmp",
                   XDG_RUNTIME_DIR=f"{self.dir}/runtime", TAMVO_SIGNIN_DIR=f"{self.dir}/signin")
        env.update(env_extra or {})
        out = subprocess.PIPE if capture else subprocess.DEVNULL
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.DEVNULL,
                                     start_new_session=True)

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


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


def cpu_seconds(pid):
    """User + system CPU time of the whole process (all its threads, live or ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return 0.0
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICK


def run_ns(pid):
    """Nanoseconds on a CPU summed over the process's live threads (finer than cpu_seconds,
    but blind to threads that ended)."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def warm_free_memory(cap=16 << 30, keep=1 << 30):
    """Touches the machine's free memory once and frees it again; gives the seconds it took.
    On a virtual machine the host backs a guest page only at its first touch since boot, which
    here costs some microseconds a page: a download written into pages that were never used
    would measure the host, not the program. A machine in use has touched its memory long ago."""
    with open("/proc/meminfo") as f:
        free = next(int(line.split()[1]) * 1024 for line in f if line.startswith("MemFree:"))
    size = max(0, min(cap, free - keep))
    started = time.monotonic()
    block = bytearray(size)
    for at in range(0, size, 4096):
        block[at] = 1
    del block
    return time.monotonic() - started
