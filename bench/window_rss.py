"""The window program's resident memory at its start: `window_rss.py QINGLAN SOURCE DIR`.

Starts the server stand-in of the same build on a free port, runs `QINGLAN --window` to the home page
(its picture written), lets it stand two seconds, and prints the process's resident memory then (VmRSS)
and its peak over the run (ru_maxrss), in MB. The peak falls on either of two moments of the start,
a few MB apart, from run to run; the memory once the home page shows does not."""
import json, os, pathlib, socket, subprocess, sys, time

program, source, folder = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
build = program.parent.parent.parent
with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
settings = json.loads((source / "resources/settings/standin.json").read_text())
settings["api_base_address"] = f"http://127.0.0.1:{port}"
(folder / "settings.json").write_text(json.dumps(settings))
(folder / "first.txt").write_text("wait 0\n")
(folder / "home.txt").write_text("expect 青岚季盈 QL-1021\nshot home\nwait 2\n")
# The server's log goes to a file: a pipe nobody reads would stop it at its first long answer.
log = open(folder / "server.log", "w+")
server = subprocess.Popen([build / "server-standin/qinglan-server", "--port", str(port), "--fixtures",
                           source / "resources/standin", "--settings", folder / "settings.json"],
                          stdout=log, stderr=subprocess.STDOUT)
try:
    until = time.monotonic() + 30
    while "listening" not in (folder / "server.log").read_text() and time.monotonic() < until:
        time.sleep(0.05)
    # The first run of a data folder shows the guide, not the home page.
    subprocess.run([program, "--settings", folder / "settings.json", "--data-dir", folder / "data", "--script",
                    folder / "first.txt"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    client = subprocess.Popen([program, "--window", "--web-engine", "headless", "--settings",
                               folder / "settings.json", "--data-dir", folder / "data", "--script",
                               folder / "home.txt", "--shots", folder],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Read three quarters through the two seconds the script lets the home page stand.
    until = time.monotonic() + 60
    ended = None
    while not (folder / "home.png").exists() and time.monotonic() < until:
        pid, status, usage = os.wait4(client.pid, os.WNOHANG)
        if pid:
            ended = (status, usage)
            break
        time.sleep(0.02)
    settled = None
    if ended is None:
        time.sleep(1.5)
        try:
            with open(f"/proc/{client.pid}/status") as status_file:
                settled = next(int(line.split()[1]) for line in status_file if line.startswith("VmRSS:"))
        except (OSError, StopIteration):
            pass
        _, status, usage = os.wait4(client.pid, 0)
        ended = (status, usage)
    status, usage = ended
    if status != 0 or not (folder / "home.png").exists() or settled is None:
        sys.exit("the home page did not come")
    print(f"{settled / 1024:.1f} {usage.ru_maxrss / 1024:.1f}")
finally:
    server.kill()
    server.wait()
