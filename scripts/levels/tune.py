#!/usr/bin/env python3
"""Tunes the shipped levels with the game's greedy bot and writes the episode files.

    scripts/levels/tune.py EPISODE [LEVEL ...]      tune one episode (or some of its levels)
    scripts/levels/tune.py --probe EPISODE [LEVEL ...]  first guess only, to size a design
    scripts/levels/tune.py --tournament             tune and write the tournament level
    scripts/levels/tune.py --write EPISODE ...      write episodes from the stored results
    scripts/levels/tune.py --record                 rewrite content/episodes/TUNING.md

Results are kept in scripts/levels/tuning_state.json, so --write and --record need no games.
Tutorial fields are dropped for the bot's games: it cannot follow a tutorial page.

For a level whose only goal is the score, the move limit is part of the design and the
tuner chooses the one-star score: the bot plays the whole limit with an unreachable goal
and the one-star score is set at the score that the wanted share of games reaches. For
every other goal the bot plays with a generous limit, the moves each game needed are
counted, and the limit becomes the smallest count that the wanted share of games
manages. Then a fresh set of seeds plays the finished level; that check is what the
record shows. Long runs: at most six games at a time, and never part of `make test`.
"""
import concurrent.futures as cf
import json
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import plumlevels as pl  # noqa: E402
import episodes  # noqa: E402

STATE = os.path.join(os.path.dirname(__file__), "tuning_state.json")
OUT = os.path.join(pl.ROOT, "content", "episodes")
WORKERS = 6
SEARCH_SEEDS = range(1, 61)
CHECK_SEEDS = range(1001, 1081)
BIG_LIMIT = 90


def load_state():
    if os.path.exists(STATE):
        with open(STATE) as f:
            return json.load(f)
    return {}


def save_state(state):
    tmp = STATE + ".tmp"
    with open(tmp, "w") as f:
        json.dump(state, f, indent=1, sort_keys=True)
    os.replace(tmp, STATE)


def play(level_json, seeds):
    # The bot cannot follow a tutorial page: it plays the level as a player who skipped it.
    level_json = dict(level_json)
    level_json.pop("tutorial", None)
    level_json.pop("tutorial_outer", None)
    fd, path = tempfile.mkstemp(suffix=".json", prefix="tune_")
    with os.fdopen(fd, "w") as f:
        json.dump(level_json, f)
    try:
        with cf.ThreadPoolExecutor(WORKERS) as ex:
            return list(ex.map(lambda s: pl.run(path, s), seeds))
    finally:
        os.unlink(path)


def quantile(values, q):
    v = sorted(values)
    if not v:
        return 0
    i = min(len(v) - 1, max(0, int(math.floor(q * (len(v) - 1) + 0.5))))
    return v[i]


def faults(results):
    # A game that reached its result counts as played even when the runner then gave up
    # waiting for a still board (a lost duel does that); see the report.
    return [r for r in results if r["rc"] not in (0, 3) and r.get("result") not in ("win", "lose")]


def score_only(lv):
    return lv.goal == "Score"


def round_to(v, step):
    return int(max(step, step * round(v / step)))


def search(lv, target):
    """First guess at the limit (or, for score levels, the one-star score)."""
    if score_only(lv):
        huge = (10 ** 8, 2 * 10 ** 8, 3 * 10 ** 8)
        rs = play(lv.to_json(stars=huge), SEARCH_SEEDS)
        scores = [r["score"] for r in rs if "score" in r]
        return {"star1": round_to(quantile(scores, 1 - target), 50), "limit": lv.limit}, rs
    if "SugarDrop" in lv.goal:
        return search_by_limit(lv, target)
    rs = play(lv.to_json(limit=BIG_LIMIT), SEARCH_SEEDS)
    used = sorted(BIG_LIMIT - r["remain"] if r.get("result") == "win" else 10 ** 6 for r in rs)
    need = used[min(len(used) - 1, max(0, int(math.ceil(target * len(used))) - 1))]
    return {"limit": int(min(need, BIG_LIMIT)), "star1": None}, rs


def search_by_limit(lv, target):
    """Sugar drops come out as the moves run down, so a generous limit tells nothing: try
    limits on the search seeds until the win rate brackets the target."""
    seen = {}
    limit = lv.limit
    for _ in range(8):
        if limit in seen:
            break
        rs = play(lv.to_json(limit=limit), SEARCH_SEEDS)
        rate = sum(r.get("result") == "win" for r in rs) / len(rs)
        seen[limit] = (rate, rs)
        err = rate - target
        if abs(err) <= 0.05:
            break
        step = max(1, min(6, int(round(abs(err) * 20))))
        limit = max(5, limit - step if err > 0 else limit + step)
    best = min(seen, key=lambda k: abs(seen[k][0] - target))
    return {"limit": best, "star1": None}, seen[best][1]


def check(lv, setting):
    over = {"limit": setting["limit"]}
    if setting.get("star1"):
        s1 = setting["star1"]
        over["stars"] = (s1, s1 * 2, s1 * 3)
    rs = play(lv.to_json(**over), CHECK_SEEDS)
    wins = [r for r in rs if r.get("result") == "win"]
    return {
        "runs": len(rs),
        "wins": len(wins),
        "rate": len(wins) / len(rs),
        "used_median": quantile([setting["limit"] - r["remain"] for r in wins], 0.5) if wins else None,
        "used_share": (quantile([(setting["limit"] - r["remain"]) / setting["limit"] for r in wins], 0.5)
                       if wins else None),
        "win_scores": sorted(r["score"] for r in wins),
        "faults": [{"seed": r["seed"], "rc": r["rc"], "err": r.get("err", "")[-200:]} for r in faults(rs)],
    }, rs


def stars_for(lv, setting, result):
    scores = result["win_scores"]
    if not scores:
        scores = [setting.get("star1") or 1000]
    if score_only(lv):
        s1 = setting["star1"]
        s2 = max(round_to(quantile(scores, 0.45), 500), round_to(s1 * 1.3, 500))
        s3 = max(round_to(quantile(scores, 0.85), 500), s2 + 1000)
        return [s1, s2, s3]
    s1 = round_to(quantile(scores, 0.1) * 0.8, 500)
    s2 = max(round_to(quantile(scores, 0.5), 500), s1 + 1000)
    s3 = max(round_to(quantile(scores, 0.85), 500), s2 + 1000)
    return [s1, s2, s3]


def tune_level(lv, target, log):
    setting, _ = search(lv, target)
    result = None
    tried = {}
    for _ in range(6):
        key = (setting["limit"], setting.get("star1"))
        if key in tried:
            break
        result, rs = check(lv, setting)
        tried[key] = (dict(setting), result)
        log("  level %d limit %s star1 %s: %d/%d wins (%.0f%%), median used %s" % (
            lv.number, setting["limit"], setting.get("star1"), result["wins"], result["runs"],
            100 * result["rate"], result["used_median"]), flush=True)
        err = result["rate"] - target
        if abs(err) <= 0.08:
            break
        if score_only(lv):
            # More score needed lowers the win rate.
            scores = [r["score"] for r in rs if "score" in r]
            step = max(50, round_to(abs(err) * (quantile(scores, 0.5) or 1000) * 0.6, 50))
            setting = dict(setting, star1=setting["star1"] + (step if err > 0 else -step))
        else:
            step = max(1, int(round(abs(err) * setting["limit"] * 0.4)))
            setting = dict(setting, limit=max(3, setting["limit"] + (-step if err > 0 else step)))
    # Keep the tried setting closest to the target.
    best = min(tried.values(), key=lambda sr: abs(sr[1]["rate"] - target))
    setting, result = best
    return {"limit": setting["limit"], "star1": setting.get("star1"), "target": target,
            "check": {k: v for k, v in result.items() if k != "win_scores"},
            "stars": stars_for(lv, setting, result)}


def episode_levels(ep):
    return episodes.EPISODES[ep]


HARD_COUNT = 20


def hard_levels(state):
    """The levels marked Hard: the two hardest of each episode (when hard at all), then the
    hardest of the rest until about one level in seven is marked, all by checked win rate."""
    rate = {int(k): v["check"]["rate"] for k, v in state.items() if int(k) > 0}
    hard = set()
    for ep in sorted(episodes.EPISODES):
        numbers = [lv.number for lv, _ in episodes.EPISODES[ep] if lv.number in rate]
        hard |= {n for n in sorted(numbers, key=lambda n: (rate[n], n))[:2] if rate[n] <= 0.4}
    for n in sorted(rate, key=lambda n: (rate[n], n)):
        if len(hard) >= HARD_COUNT:
            break
        hard.add(n)
    return hard


def difficulty(state, number):
    if number in hard_levels(state):
        return "Hard"
    return "Easy" if state[str(number)]["check"]["rate"] >= 0.8 else "Normal"


def final_json(lv, entry, diff):
    s = entry["stars"]
    return lv.to_json(limit=entry["limit"], stars=tuple(s), difficult=diff)


def dumps_level(level, indent="  "):
    """One key a line, one cell a line: readable, and a change to a cell is a one-line diff."""
    lines = []
    for k, v in level.items():
        if isinstance(v, list):
            inner = (",\n" + indent * 2).join(json.dumps(e, separators=(", ", ": ")) for e in v)
            lines.append('%s"%s": [\n%s%s\n%s]' % (indent, k, indent * 2, inner, indent))
        else:
            lines.append("%s%s: %s" % (indent, json.dumps(k), json.dumps(v)))
    return "{\n" + ",\n".join(lines) + "\n}"


def write_episode(ep, state):
    levels = episode_levels(ep)
    out = []
    for lv, _ in levels:
        entry = state.get(str(lv.number))
        if not entry:
            raise SystemExit("level %d is not tuned yet" % lv.number)
        out.append(final_json(lv, entry, difficulty(state, lv.number)))
    path = os.path.join(OUT, "ep_%04d.json" % ep)
    body = ",\n".join("    " + dumps_level(lv).replace("\n", "\n    ") for lv in out)
    text = '{\n  "version": 1,\n  "levels": [\n' + body + "\n  ]\n}\n"
    assert json.loads(text) == {"version": 1, "levels": out}
    with open(path, "w") as f:
        f.write(text)
    return path


def write_record(state):
    lines = [
        "# Tuning record",
        "",
        "Every shipped level was played by the game's greedy bot (`plumtide --headless --autoplay`,",
        "the best-rated move each turn) on seeds it was not tuned on. `runs` games were played on the",
        "finished level; `win` is the share the bot won; `limit` is the move limit (for the tournament",
        "level, seconds); `used` is the median share of the limit a winning game needed (for the",
        "tournament level, which always ends on the win page, the median number of swaps in its",
        "minute); `star1` is the one-star score (the goal of score levels). Made with",
        "scripts/levels/tune.py; the pictures the levels are drawn from are in scripts/levels/episodes.py.",
        "",
        "| level | runs | win | limit | used | star1 | difficult | goal |",
        "|---|---|---|---|---|---|---|---|",
    ]
    by_number = {}
    for ep in sorted(episodes.EPISODES):
        for lv, _ in episodes.EPISODES[ep]:
            by_number[lv.number] = lv
    for n in sorted(int(k) for k in state):
        e = state[str(n)]
        c = e["check"]
        lv = by_number.get(n) or episodes.TOURNAMENT
        diff = "Normal" if n == 0 else difficulty(state, n)
        if n == 0:
            used = "%d swaps" % c["swaps_median"]
        else:
            used = "-" if c["used_share"] is None else "%d%%" % round(100 * c["used_share"])
        lines.append("| %d | %d | %d%% | %d | %s | %d | %s | %s |" % (
            n, c["runs"], round(100 * c["rate"]), e["limit"], used, e["stars"][0], diff, lv.goal))
    with open(os.path.join(OUT, "TUNING.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


def tune_tournament(state):
    """The timed level always ends on the win page; its one-star score only decides whether
    a game stops early with its seconds left burnt into bombs. Set it so that most games
    play most of the minute."""
    lv = episodes.TOURNAMENT
    huge = (10 ** 8, 2 * 10 ** 8, 3 * 10 ** 8)
    rs = play(lv.to_json(stars=huge), SEARCH_SEEDS)
    scores = [r["score"] for r in rs if "score" in r]
    star1 = round_to(quantile(scores, 0.6), 500)
    setting = {"limit": lv.limit, "star1": star1}
    rs = play(lv.to_json(stars=(star1, star1 * 2, star1 * 3)), CHECK_SEEDS)
    swaps = [r["swaps"] for r in rs if "swaps" in r]
    early = [r for r in rs if r.get("score", 0) >= star1]
    result = {"runs": len(rs), "wins": sum(r.get("result") == "win" for r in rs),
              "rate": sum(r.get("result") == "win" for r in rs) / len(rs),
              "used_median": None, "used_share": None, "swaps_median": quantile(swaps, 0.5),
              "swaps_min": min(swaps), "reached_star1": len(early) / len(rs),
              "faults": [{"seed": r["seed"], "rc": r["rc"]} for r in faults(rs)]}
    final = sorted(r["score"] for r in rs if "score" in r)
    stars = [star1, max(round_to(quantile(final, 0.7), 500), star1 + 2000),
             max(round_to(quantile(final, 0.92), 500), star1 + 5000)]
    state["0"] = {"limit": lv.limit, "star1": star1, "target": None, "check": result, "stars": stars}
    path = os.path.join(pl.ROOT, "content", "levels", "authored", "tournament.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps_level(lv.to_json(stars=tuple(stars))) + "\n")
    print("tournament: stars %s, %d games, median %d swaps (fewest %d), %.0f%% reached one star" % (
        stars, len(rs), result["swaps_median"], result["swaps_min"], 100 * result["reached_star1"]))


def main(argv):
    state = load_state()
    if argv and argv[0] == "--tournament":
        tune_tournament(state)
        save_state(state)
        return
    if argv and argv[0] == "--record":
        write_record(state)
        return
    if argv and argv[0] == "--write":
        for ep in map(int, argv[1:]):
            print(write_episode(ep, state))
        return
    if argv and argv[0] == "--probe":
        # Sizes a design: the limit (or one-star score) the first guess would give, nothing stored.
        ep = int(argv[1])
        only = set(map(int, argv[2:]))
        for lv, target in episode_levels(ep):
            if only and lv.number not in only:
                continue
            setting, rs = search(lv, target)
            wins = [BIG_LIMIT - r["remain"] for r in rs if r.get("result") == "win"]
            print("level %d %s: %s (target %.0f%%), %d/%d finished in %d, used %s" % (
                lv.number, lv.name, setting, 100 * target, len(wins), len(rs), BIG_LIMIT,
                sorted(wins)[::6]), flush=True)
        return
    ep = int(argv[0])
    only = set(map(int, argv[1:]))
    for lv, target in episode_levels(ep):
        if only and lv.number not in only:
            continue
        entry = tune_level(lv, target, print)
        state[str(lv.number)] = entry
        save_state(state)
        c = entry["check"]
        print("level %d: limit %d stars %s win %.0f%% (target %.0f%%) used %s faults %d" % (
            lv.number, entry["limit"], entry["stars"], 100 * c["rate"], 100 * target, c["used_median"],
            len(c["faults"])), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
