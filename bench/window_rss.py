"""The window program's resident memory at its start: `window_rss.py QINGLAN SOURCE DIR`.

Starts the server stand-in of the same build on a free port, runs `QINGLAN --window` to the home page
(its picture written) and out, and prints the process's peak resident memory (ru_maxrss) in MB."""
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
(folder / "home.txt").write_text("expect 青岚季盈 QL-1021\nshot home\n")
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
    _, status, usage = os.wait4(client.pid, 0)
    if status != 0 or not (folder / "home.png").exists():
        sys.exit("the home page did not come")
    print(f"{usage.ru_maxrss / 1024:.1f}")
finally:
    server.kill()
    server.wait()
