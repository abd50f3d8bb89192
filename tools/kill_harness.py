#!/usr/bin/env python3
"""Crash test of the player's saves.

Runs the game's save soak (scene "SaveSoak": one coin of each balance per frame, both stores saved each
frame) and kills it with SIGKILL, either at a random moment or exactly at the Nth step boundary of a
write (GW_KILL_AT_WRITE_STEP=N: around every fsync and rename of a save, of a move-aside and of a damaged
copy). Before some runs it damages a file as a crash or a bad disk would, so the recovery on load is cut
short too. After every kill it checks that:
  - DataBase, DataBase.lastgood and profile.kvs parse (DataBase may be missing only while a good last
    copy is there to restore it), and each holds either its old or its new content, judged from the
    run's trace (coins_changed, then save_queued when a save is asked for, and file_saved once the writer
    has it on disk);
  - the next ordinary launch reaches the main menu, exits cleanly, keeps the coins that were on disk
    and leaves no temporary file behind.

    tools/kill_harness.py --bin build/default/bin/groundworks --kills 300

Data folders live under /dev/shm when it exists: a kill keeps the page cache, so a RAM folder tests the
same thing as a disk and its fsync costs nothing.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

MEMBERS = {
    "Coins": int, "UnlockLevels": int, "currentLevel": int, "TutorialFinished": bool,
    "MusicVolume": (int, float), "SoundVloume": (int, float), "quality": int, "controls": int,
    "difficultyLevel": int,
}
TAGS = ("string", "int", "float", "bool")


class Broken(Exception):
    pass


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8")
    except FileNotFoundError:
        return None


def settings_coins(path, damaged=None):
    """Coins of a settings file, None when missing (or still holding the text the harness damaged it
    with); Broken when it does not parse as a whole record."""
    text = read(path)
    if text is None or text == damaged:
        return None
    try:
        data = json.loads(text)["_Data"]
    except (ValueError, KeyError, TypeError) as e:
        raise Broken(f"{os.path.basename(path)} does not parse: {e}: {text[:80]!r}")
    if list(data) != list(MEMBERS):
        raise Broken(f"{os.path.basename(path)} has members {list(data)}")
    for k, t in MEMBERS.items():
        if not isinstance(data[k], t) or (t is int and isinstance(data[k], bool)):
            raise Broken(f"{os.path.basename(path)}: {k} is {data[k]!r}")
    return data["Coins"]


def profile_entries(text, lenient=False):
    """The profile's entries by key; Broken on any entry the game would skip, unless `lenient`."""
    out = {}
    for raw in text.rstrip(" \t\r\n").split(" ; "):
        parts = raw.split(" : ")
        if len(parts) != 3 or parts[2] not in TAGS:
            if lenient:
                continue
            raise Broken(f"profile.kvs has a bad entry {raw[:60]!r}")
        key = parts[0].replace("\\:", ":").replace("\\;", ";")
        value, tag = parts[1], parts[2]
        if tag == "int":
            value = int(value)
        elif tag == "bool":
            if value not in ("True", "False"):
                raise Broken(f"profile.kvs: {key} is {value!r}")
        out[key] = (tag, value)
    return out


def profile_coins(path, damaged=()):
    """totalCoins of the profile; a text the harness damaged itself may hold the bad entry it added."""
    text = read(path)
    if text is None:
        return None
    entries = profile_entries(text, lenient=text in damaged)
    if entries.get("totalCoins", ("", 0))[0] != "int":
        raise Broken("profile.kvs has no integer totalCoins")
    return entries["totalCoins"][1]


def allowed_values(trace_path, balance, saved_file, before):
    """The values a file may hold after the run: the one held by the newest save its last file_saved
    covers (or what it held before), and those of the saves queued after that one, which the writer may
    have put on disk before the run stopped. Returns them and the newest of the latter (None if none)."""
    current, saved = before, before
    queued = {}  # save number -> the balance that save holds
    text = read(trace_path) or ""
    for line in text.splitlines():
        try:
            e = json.loads(line)
        except ValueError:
            continue  # the last line may be cut by the kill
        if e.get("event") == "coins_changed" and e.get("balance") == balance:
            current = e["new"]
        elif e.get("event") == "save_queued" and e.get("file") == saved_file:
            queued[e["save"]] = current
        elif e.get("event") == "file_saved" and e.get("file") == saved_file:
            n = e["save"]
            saved = queued.get(n, saved)
            queued = {k: v for k, v in queued.items() if k > n}
    pending = queued[max(queued)] if queued else None
    return {v for v in [saved, *queued.values()] if v is not None}, pending


class Worker:
    def __init__(self, args, index, kills):
        self.args = args
        self.kills_wanted = kills
        self.index = index
        self.rng = random.Random(args.seed * 1000 + index)
        root = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.tmp = tempfile.mkdtemp(prefix="gw-kill-", dir=root)
        self.data = os.path.join(self.tmp, "data")
        os.makedirs(self.data)
        self.stats = {"kills": 0, "step": 0, "random": 0, "runs": 0, "launches": 0,
                      "damaged DataBase": 0, "missing DataBase": 0, "damaged profile": 0}
        self.at_step = {}  # kills at a write step, by the file written (or moved aside)
        self.at_random = {}  # kills at a random moment, by what the trace shows was being saved
        self.failures = []
        self.distinct_damage = set()
        self.damaged_db = None  # the torn settings text last written by the harness

    def path(self, name):
        return os.path.join(self.data, name)

    def run(self, extra, env=None, kill_after=None):
        cmd = [self.args.bin, "--headless", "--data-dir", self.data, "--assets", self.args.assets] + extra
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             env=dict(os.environ, **(env or {})))
        if kill_after is not None:
            time.sleep(kill_after)
            p.kill()
        err = p.communicate()[1]
        return p.returncode, err.decode("utf-8", "replace")

    def fail(self, what):
        self.failures.append(what)

    def damage(self):
        """Damage a file the way a bad disk or an earlier cut recovery would; returns what it did."""
        roll = self.rng.random()
        if roll < self.args.damage / 3:
            text = read(self.path("DataBase"))
            cut = self.rng.randrange(1, max(2, len(text) - 1))
            self.damaged_db = text[:cut]
            with open(self.path("DataBase"), "w") as f:
                f.write(self.damaged_db)
            return "damaged DataBase"
        if roll < 2 * self.args.damage / 3:
            os.remove(self.path("DataBase"))
            return "missing DataBase"
        if roll < self.args.damage:
            junk = f" ; junk{self.rng.randrange(1000)} entry"
            with open(self.path("profile.kvs"), "a") as f:
                f.write(junk)
            self.distinct_damage.add(read(self.path("profile.kvs")))
            return "damaged profile"
        return None

    def launch_to_menu(self, label):
        """An ordinary start: it must reach the main menu and keep the coins found on disk."""
        db_before = settings_coins(self.path("DataBase"), self.damaged_db)
        good_before = settings_coins(self.path("DataBase.lastgood"))
        expect_coins = db_before if db_before is not None else good_before
        expect_total = profile_coins(self.path("profile.kvs"), self.distinct_damage)
        trace = os.path.join(self.tmp, "menu.jsonl")
        rc, err = self.run(["--frames", "150", "--trace", trace])
        self.stats["launches"] += 1
        if rc != 0:
            return self.fail(f"{label}: the next launch exited with {rc}: {err[-300:]}")
        if '"event":"menu_shown","name":"MainMenu"' not in (read(trace) or ""):
            return self.fail(f"{label}: the next launch did not reach the main menu")
        coins = settings_coins(self.path("DataBase"))
        total = profile_coins(self.path("profile.kvs"), self.distinct_damage)
        if expect_coins is not None and coins != expect_coins:
            self.fail(f"{label}: Coins {expect_coins} on disk became {coins} at the next launch")
        if expect_total is not None and total != expect_total:
            self.fail(f"{label}: totalCoins {expect_total} on disk became {total} at the next launch")
        left = [n for n in os.listdir(self.data) if ".tmp-" in n]
        if left:
            self.fail(f"{label}: temporaries left after a launch: {left}")
        copies = [n for n in os.listdir(self.data) if n.startswith("profile.kvs.damaged-")]
        if len(copies) > len(self.distinct_damage):
            self.fail(f"{label}: {len(copies)} damaged profile copies for {len(self.distinct_damage)} originals")

    def one(self, n):
        label = f"kill {n}"
        done = self.damage()
        if done:
            self.stats[done] += 1
        db_before = settings_coins(self.path("DataBase"), self.damaged_db)
        good_before = settings_coins(self.path("DataBase.lastgood"))
        total_before = profile_coins(self.path("profile.kvs"), self.distinct_damage)
        trace = os.path.join(self.tmp, "soak.jsonl")
        if os.path.exists(trace):
            os.remove(trace)
        soak = ["--scene", "SaveSoak", "--trace", trace]
        if self.rng.random() < self.args.step_share:
            mode = "step"
            # After damage, mostly within the recovery's own steps (move aside, copy, restore).
            step = self.rng.randint(1, 16 if done and self.rng.random() < 0.7 else self.args.max_step)
            rc, err = self.run(soak + ["--frames", str(self.args.max_step // 12 + 2)],
                               env={"GW_KILL_AT_WRITE_STEP": str(step)})
            label += f" (step {step}, {done or 'no damage'})"
        else:
            mode = "random"
            rc, err = self.run(soak + ["--frames", "100000"], kill_after=self.rng.uniform(0, self.args.max_delay))
            label += f" (random, {done or 'no damage'})"
        self.stats["runs"] += 1
        killed = rc == -9
        if not killed and rc != 0:
            return self.fail(f"{label}: the soak exited with {rc}: {err[-300:]}")
        if killed:
            self.stats["kills"] += 1
            self.stats[mode] += 1
            m = re.search(r"write step \d+: (.*?):? (\S+)$", err.strip())
            if mode == "step" and m:
                name = re.sub(r"\.damaged-.*", ".damaged-*", os.path.basename(m.group(2)))
                if m.group(1).startswith("mov"):
                    name = "moving aside " + name
                self.at_step[name] = self.at_step.get(name, 0) + 1

        try:
            allowed_db, pending_db = allowed_values(trace, "Coins", "DataBase", db_before)
            allowed_total, pending_total = allowed_values(trace, "totalCoins", "profile.kvs", total_before)
            db = settings_coins(self.path("DataBase"), self.damaged_db)
            good = settings_coins(self.path("DataBase.lastgood"))
            if good is None:
                self.fail(f"{label}: DataBase.lastgood is missing")
            elif good not in allowed_db | ({good_before} if db_before is None else set()):
                self.fail(f"{label}: DataBase.lastgood holds {good}, expected one of {sorted(allowed_db)}")
            if db is None:
                if good is None:
                    self.fail(f"{label}: DataBase is missing with no good copy")
            elif db not in allowed_db:
                self.fail(f"{label}: DataBase holds {db}, expected one of {sorted(allowed_db)}")
            text = read(self.path("profile.kvs"))
            if text is None:
                self.fail(f"{label}: profile.kvs is missing")
            else:
                total = profile_coins(self.path("profile.kvs"), self.distinct_damage)
                if total not in allowed_total:
                    self.fail(f"{label}: totalCoins is {total}, expected one of {sorted(allowed_total)}")
            if killed and mode == "random":
                if pending_db is not None:
                    state = "settings save" if db_before is not None else "settings load or recovery"
                elif pending_total is not None:
                    state = "profile save"
                else:
                    state = "between saves"
                self.at_random[state] = self.at_random.get(state, 0) + 1
            self.launch_to_menu(label)
        except Broken as e:
            self.fail(f"{label}: {e}")
            # Start the next round from a clean folder, so one fault is reported once.
            shutil.rmtree(self.data)
            os.makedirs(self.data)
            self.distinct_damage.clear()
            self.run(["--frames", "150"])

    def campaign(self):
        self.run(["--frames", "150"])  # a first launch writes both stores
        n = 0
        while self.stats["kills"] < self.kills_wanted and len(self.failures) < 20:
            n += 1
            self.one(n)
            if self.args.progress and n % self.args.progress == 0:
                print(f"[{self.index}] {n} runs, {self.stats['kills']} kills, {len(self.failures)} failures",
                      flush=True)
        shutil.rmtree(self.tmp, ignore_errors=True)
        return self


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", required=True, help="the game binary")
    ap.add_argument("--assets", default=os.path.join(os.path.dirname(here), "assets"))
    ap.add_argument("--kills", type=int, default=300, help="kills in all")
    ap.add_argument("--workers", type=int, default=3, help="data folders tested side by side")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--damage", type=float, default=0.3, help="share of runs that start from a damaged file")
    ap.add_argument("--max-step", type=int, default=60, help="highest write step to kill at")
    ap.add_argument("--step-share", type=float, default=0.5, help="share of kills made at a write step")
    ap.add_argument("--progress", type=int, default=0, help="print a line every this many runs per folder")
    ap.add_argument("--max-delay", type=float, default=0.03, help="longest wait before a random kill (s)")
    args = ap.parse_args()
    if not os.access(args.bin, os.X_OK):
        sys.exit(f"no game binary at {args.bin}")
    start = time.monotonic()
    share = [args.kills // args.workers + (i < args.kills % args.workers) for i in range(args.workers)]
    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        workers = list(pool.map(lambda i: Worker(args, i, share[i]).campaign(), range(args.workers)))
    total = {k: sum(w.stats[k] for w in workers) for k in workers[0].stats}

    def merged(attr):
        out = {}
        for w in workers:
            for k, v in getattr(w, attr).items():
                out[k] = out.get(k, 0) + v
        return ", ".join(f"{k} {v}" for k, v in sorted(out.items()))

    failures = [f for w in workers for f in w.failures]
    print(f"{total['kills']} kills in {total['runs']} runs ({total['step']} at a write step, "
          f"{total['random']} at a random moment), {total['launches']} launches checked, "
          f"{time.monotonic() - start:.1f} s")
    print("at a write step, by file: " + merged("at_step"))
    print("at a random moment, during: " + merged("at_random"))
    print("runs after damage: " + ", ".join(
        f"{k} {total[k]}" for k in ("damaged DataBase", "missing DataBase", "damaged profile")))
    for f in failures[:20]:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
