#!/usr/bin/env python3
"""Calibration matches of Velmor's playing levels against Stockfish 15.1's.

For each level N, Velmor with UCI_LimitStrength true and UCI_Elo N plays
Stockfish 15.1 (Debian's stockfish package) with UCI_LimitStrength true and
UCI_Elo max(N, 1350) (Stockfish's lowest setting), at real clocks, colours
alternated over paired openings drawn from a book. The measured rating of
level N is Stockfish's setting plus the Elo difference of the score, with
its 95 % interval. Results are kept in a JSON file (one entry per level and
time control, games added up over runs), from which the table (Markdown) and
the plot (PNG, gnuplot) are written.

Below Stockfish's lowest setting the levels are placed by matches against a
level already measured against it (--against-level R --against-elo E): the
measured rating is then E plus the difference.

usage: PYTHONPATH=../shared/tools/python-chess tools/calibrate_levels.py build/velmor \\
           --levels 1400 1700 2000 2300 2600 --games 100 --conc 2 --tc 10+0.1 \\
           --book ../shared/data/books/performance.bin --results tools/levels/results.json
       tools/calibrate_levels.py --report --results tools/levels/results.json \\
           --table tools/levels/table.md --plot docs/levels.png
"""
import argparse, concurrent.futures as cf, json, math, os, random, subprocess, tempfile, threading, time
import chess, chess.engine, chess.polyglot

from book_openings import book_opening

STOCKFISH = "/usr/games/stockfish"
STOCKFISH_ELO_MIN, STOCKFISH_ELO_MAX = 1350, 2850
PLY_CAP = 400


def game(velmor, level, velmor_white, moves, base, inc, seed, against_level=None):
    """Velmor's result (1, 0.5, 0) and how the game ended. The opponent is
    Stockfish at the level's setting, or Velmor itself at against_level."""
    board = chess.Board()
    for m in moves:
        board.push(m)
    clock = {chess.WHITE: base, chess.BLACK: base}
    sf_elo = min(max(level, STOCKFISH_ELO_MIN), STOCKFISH_ELO_MAX)
    opponent = velmor if against_level else STOCKFISH
    with chess.engine.SimpleEngine.popen_uci(velmor) as v, chess.engine.SimpleEngine.popen_uci(opponent) as s:
        v.configure({"OwnBook": False, "UCI_LimitStrength": True, "UCI_Elo": level, "Random Seed": seed})
        if against_level:
            s.configure({"OwnBook": False, "UCI_LimitStrength": True, "UCI_Elo": against_level, "Random Seed": seed + 1})
        else:
            s.configure({"UCI_LimitStrength": True, "UCI_Elo": sf_elo})
        while not board.is_game_over(claim_draw=True) and board.ply() < PLY_CAP:
            velmor_to_move = board.turn == (chess.WHITE if velmor_white else chess.BLACK)
            engine = v if velmor_to_move else s
            start = time.perf_counter()
            r = engine.play(board, chess.engine.Limit(white_clock=clock[chess.WHITE], black_clock=clock[chess.BLACK],
                                                      white_inc=inc, black_inc=inc))
            clock[board.turn] -= time.perf_counter() - start
            if clock[board.turn] < 0:
                return (0.0 if velmor_to_move else 1.0), ("velmor time" if velmor_to_move else "stockfish time")
            clock[board.turn] += inc
            if r.move is None or r.move not in board.legal_moves:
                return (0.0 if velmor_to_move else 1.0), ("velmor illegal" if velmor_to_move else "stockfish illegal")
            board.push(r.move)
    result = board.result(claim_draw=True)
    if result in ("1/2-1/2", "*"):
        return 0.5, "draw"
    return (1.0 if (result == "1-0") == velmor_white else 0.0), "decided"


def elo(p):
    p = min(max(p, 1e-3), 1 - 1e-3)
    return -400 * math.log10(1 / p - 1)


def summary(entry):
    w, d, l = entry["wins"], entry["draws"], entry["losses"]
    n = w + d + l
    p = (w + d / 2) / n
    var = (w * (1 - p) ** 2 + d * (0.5 - p) ** 2 + l * p ** 2) / n
    se = math.sqrt(var / n)
    base = entry["stockfish_elo"]
    return n, p, base + elo(p), base + elo(p - 1.96 * se), base + elo(p + 1.96 * se)


def play(o):
    results = json.load(open(o.results)) if os.path.exists(o.results) else {}
    base, inc = (float(x) for x in o.tc.split("+"))
    reader = chess.polyglot.open_reader(o.book)
    rng = random.Random(o.seed)
    lock = threading.Lock()
    for level in o.levels:
        key = "%d@%s" % (level, o.tc) + ("/velmor%d" % o.against_level if o.against_level else "")
        base_elo = o.against_elo if o.against_level else min(max(level, STOCKFISH_ELO_MIN), STOCKFISH_ELO_MAX)
        entry = results.setdefault(key, {"level": level, "tc": o.tc, "wins": 0, "draws": 0, "losses": 0,
                                         "velmor_time_losses": 0, "illegal": 0, "stockfish_elo": base_elo,
                                         "opponent": ("Velmor level %d" % o.against_level)
                                         if o.against_level else "Stockfish 15.1",
                                         "against_level": o.against_level})
        jobs = []
        for i in range(o.games // 2):
            moves = book_opening(reader, rng, o.plies).move_stack
            jobs += [(True, moves, rng.randrange(1, 10 ** 9)), (False, moves, rng.randrange(1, 10 ** 9))]
        with cf.ThreadPoolExecutor(o.conc) as pool:
            for score, how in pool.map(lambda j: game(o.velmor, level, j[0], j[1], base, inc, j[2], o.against_level), jobs):
                with lock:
                    entry["wins" if score == 1.0 else ("draws" if score == 0.5 else "losses")] += 1
                    entry["velmor_time_losses"] += how == "velmor time"
                    entry["stockfish_time_losses"] = entry.get("stockfish_time_losses", 0) + (how == "stockfish time")
                    entry["illegal"] += how == "velmor illegal"
        with lock:
            json.dump(results, open(o.results, "w"), indent=1, sort_keys=True)
        n, p, measured, low, high = summary(entry)
        print("level %d at %s: %d games, score %.1f%%, measured %.0f (95%%: %.0f .. %.0f)" % (level, o.tc, n, 100 * p,
                                                                                           measured, low, high), flush=True)


def report(o):
    results = json.load(open(o.results))
    # A level measured against another level takes that level's own
    # measurement against Stockfish, at the same time control, as its base.
    for e in results.values():
        reference = results.get("%d@%s" % (e.get("against_level") or 0, e["tc"]))
        if e.get("against_level") and reference:
            e["stockfish_elo"] = round(summary(reference)[2])
    rows = sorted(results.values(), key=lambda e: (e["tc"], e["level"]))
    lines = ["| UCI_Elo | time control | opponent | games | Velmor W-D-L | score | opponent's Elo | measured Elo (95 %) | within ±100 | time losses Velmor / opponent |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for e in rows:
        n, p, measured, low, high = summary(e)
        inside = low <= e["level"] <= high and abs(measured - e["level"]) <= 100
        lines.append("| %d | %s | %s | %d | %d-%d-%d | %.1f %% | %d | %.0f (%.0f .. %.0f) | %s | %d / %s |" % (
            e["level"], e["tc"], e.get("opponent", "Stockfish 15.1"), n, e["wins"], e["draws"], e["losses"], 100 * p, e["stockfish_elo"], measured, low, high,
            "yes" if inside else "no", e["velmor_time_losses"], e.get("stockfish_time_losses", "?")))
    text = "\n".join(lines) + "\n"
    if o.table:
        open(o.table, "w").write(text)
    print(text)
    if o.plot:
        with tempfile.TemporaryDirectory() as tmp:
            data = os.path.join(tmp, "levels.dat")
            with open(data, "w") as f:
                for e in rows:
                    if e["tc"] != o.plot_tc:
                        continue
                    n, p, measured, low, high = summary(e)
                    f.write("%d %.1f %.1f %.1f\n" % (e["level"], measured, low, high))
            script = f"""
set terminal png size 800,600 noenhanced
set output '{o.plot}'
set title 'Velmor playing levels against Stockfish 15.1 at {o.plot_tc} (95 % intervals)'
set xlabel 'UCI_Elo set'; set ylabel 'Elo measured (Stockfish 15.1 UCI_Elo scale)'
set grid; set key top left
set xrange [900:2400]; set yrange [800:2600]
plot x with lines lc rgb '#888888' title 'ideal', x+100 with lines dt 2 lc rgb '#bbbbbb' title '±100', x-100 with lines dt 2 lc rgb '#bbbbbb' notitle, \\
     '{data}' using 1:2:3:4 with yerrorbars pt 7 ps 1.2 lc rgb '#c03020' title 'measured'
"""
            subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("velmor", nargs="?")
    ap.add_argument("--levels", type=int, nargs="+", default=[1400, 1700, 2000, 2300, 2600])
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--conc", type=int, default=2)
    ap.add_argument("--tc", default="10+0.1")
    ap.add_argument("--book", default="../shared/data/books/performance.bin")
    ap.add_argument("--plies", type=int, default=8)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--results", default="tools/levels/results.json")
    ap.add_argument("--against-level", type=int, help="play Velmor at this level instead of Stockfish (below its range)")
    ap.add_argument("--against-elo", type=int, help="that level's measured rating")
    ap.add_argument("--report", action="store_true")
    ap.add_argument("--table")
    ap.add_argument("--plot")
    ap.add_argument("--plot-tc", default="10+0.1")
    o = ap.parse_args()
    if o.report:
        report(o)
    else:
        play(o)


if __name__ == "__main__":
    main()
