#!/usr/bin/env python3
"""Fits the win/draw/loss model to self-play positions (tools/wdl/selfplay.py).

The model, for a score x in centipawns (side to move) and the material m
left on the board (pawns 1, minor pieces 3, rooks 5, queens 9, both sides,
clamped to 10..78 and written t = m / 58):

    win  = 1 / (1 + exp((a(t) - x) / b(t)))
    loss = 1 / (1 + exp((a(t) + x) / b(t)))
    draw = 1 - win - loss,   a(t) = a0 + a1 t + a2 t^2,  b(t) = b0 + b1 t + b2 t^2

a is the score at which a win is as likely as not; b how quickly it gets
likelier. The fit maximises the likelihood of the observed results over the
games with an even number (the games with an odd number are kept for the
check), by a Nelder-Mead search over the six constants. No library beyond
the standard one is needed.

usage: tools/wdl/fit.py tools/wdl/games.txt.gz [--plots docs]
Prints the constants (as the C++ of control/win_draw_loss.cpp takes them) and
the check table: in each score bucket, the results predicted by the model
against those observed in the held-out games. With --plots, writes
wdl-curves.png and wdl-check.png into DIR with gnuplot.
"""
import argparse, gzip, math, os, subprocess, sys, tempfile
from collections import defaultdict

MATERIAL_MIN, MATERIAL_MAX, MATERIAL_NORM = 10, 78, 58.0
SCORE_LIMIT = 1500  # positions beyond are decided: they say nothing of the curve's middle
BUCKET = 10


def model(p, x, m):
    t = min(max(m, MATERIAL_MIN), MATERIAL_MAX) / MATERIAL_NORM
    a = p[0] + p[1] * t + p[2] * t * t
    b = p[3] + p[4] * t + p[5] * t * t
    if b <= 1:
        return None
    def logistic(z):
        return 1.0 / (1.0 + math.exp(max(min(z, 700), -700)))
    w = logistic((a - x) / b)
    l = logistic((a + x) / b)
    return w, 1.0 - w - l, l


def read(path):
    fit, check = defaultdict(lambda: [0, 0, 0]), []
    with (gzip.open(path, 'rt') if path.endswith('.gz') else open(path)) as f:
        for line in f:
            game, ply, mat, cp, res = line.split()
            game, mat, cp, res = int(game), int(mat), int(cp), float(res)
            if abs(cp) > SCORE_LIMIT:
                continue
            k = 0 if res == 1.0 else (1 if res == 0.5 else 2)
            if game % 2 == 0:
                fit[(BUCKET * round(cp / BUCKET), mat)][k] += 1
            else:
                check.append((cp, mat, k))
    return fit, check


def log_likelihood(p, bins):
    total = 0.0
    for (x, m), counts in bins.items():
        r = model(p, x, m)
        if r is None or min(r) <= 1e-9:
            return -1e300
        for n, q in zip(counts, r):
            if n:
                total += n * math.log(q)
    return total


def nelder_mead(f, start, step, iterations=3000):
    n = len(start)
    simplex = [list(start)] + [[start[j] + (step[j] if j == i else 0) for j in range(n)] for i in range(n)]
    values = [f(s) for s in simplex]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: values[i])
        simplex = [simplex[i] for i in order]
        values = [values[i] for i in order]
        centroid = [sum(s[j] for s in simplex[:-1]) / n for j in range(n)]
        def towards(c):
            return [centroid[j] + c * (simplex[-1][j] - centroid[j]) for j in range(n)]
        r = towards(-1.0); fr = f(r)
        if fr < values[0]:
            e = towards(-2.0); fe = f(e)
            simplex[-1], values[-1] = (e, fe) if fe < fr else (r, fr)
        elif fr < values[-2]:
            simplex[-1], values[-1] = r, fr
        else:
            c = towards(0.5); fc = f(c)
            if fc < values[-1]:
                simplex[-1], values[-1] = c, fc
            else:
                simplex = [simplex[0]] + [[simplex[0][j] + 0.5 * (s[j] - simplex[0][j]) for j in range(n)] for s in simplex[1:]]
                values = [values[0]] + [f(s) for s in simplex[1:]]
        if max(values) - min(values) < 1e-7:
            break
    best = min(range(n + 1), key=lambda i: values[i])
    return simplex[best]


def check_table(p, check, width=100):
    rows = defaultdict(lambda: [0, 0.0, 0.0, 0.0, 0, 0, 0])
    for cp, mat, k in check:
        b = width * math.floor(cp / width + 0.5)
        w, d, l = model(p, cp, mat)
        row = rows[b]
        row[0] += 1; row[1] += w; row[2] += d; row[3] += l; row[4 + k] += 1
    table = []
    for b in sorted(rows):
        n, w, d, l, ow, od, ol = rows[b]
        if n >= 50:
            table.append((b, n, w / n, d / n, l / n, ow / n, od / n, ol / n))
    return table


def plots(p, table, directory):
    with tempfile.TemporaryDirectory() as tmp:
        curves = os.path.join(tmp, "curves.dat")
        with open(curves, "w") as f:
            for mat in (16, 32, 48, 62, 78):
                for x in range(-600, 601, 10):
                    w, d, l = model(p, x, mat)
                    f.write("%d %.4f %.4f %.4f\n" % (x, w, d, l))
                f.write("\n\n")
        check = os.path.join(tmp, "check.dat")
        with open(check, "w") as f:
            for b, n, w, d, l, ow, od, ol in table:
                se = lambda q: 1.96 * math.sqrt(max(q * (1 - q), 1e-4) / n)
                f.write("%d %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n" % (b, w, d, l, ow, od, ol, se(ow), se(od), se(ol)))
        script = f"""
set terminal png size 900,560
set output '{os.path.join(directory, "wdl-curves.png")}'
set title 'Velmor win/draw/loss model: expected result for the side to move'
set xlabel 'score (centipawns)'; set ylabel 'probability'; set grid; set key outside right
set yrange [0:1]
plot for [i=0:4] '{curves}' index i using 1:2 with lines lw 2 lc i+1 title sprintf('win, material %d', word('16 32 48 62 78', i+1)+0), \\
     for [i=0:4] '{curves}' index i using 1:3 with lines lw 1 dt 2 lc i+1 title sprintf('draw, material %d', word('16 32 48 62 78', i+1)+0), \\
     for [i=0:4] '{curves}' index i using 1:4 with lines lw 1 dt 3 lc i+1 title sprintf('loss, material %d', word('16 32 48 62 78', i+1)+0)
set output '{os.path.join(directory, "wdl-check.png")}'
set title 'Check on held-out games: model (lines) against observed (points, 95 % intervals)'
set key inside top center
plot '{check}' using 1:2 with lines lw 2 lc 1 title 'win, model', '{check}' using 1:5:8 with yerrorbars pt 7 lc 1 title 'win, observed', \\
     '{check}' using 1:3 with lines lw 2 lc 2 title 'draw, model', '{check}' using 1:6:9 with yerrorbars pt 7 lc 2 title 'draw, observed', \\
     '{check}' using 1:4 with lines lw 2 lc 3 title 'loss, model', '{check}' using 1:7:10 with yerrorbars pt 7 lc 3 title 'loss, observed'
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("--plots")
    o = ap.parse_args()
    bins, check = read(o.data)
    start = [150.0, 0.0, 0.0, 80.0, 0.0, 0.0]
    p = nelder_mead(lambda q: -log_likelihood(q, bins), start, [40, 40, 40, 20, 20, 20])
    p = nelder_mead(lambda q: -log_likelihood(q, bins), p, [10, 10, 10, 5, 5, 5])
    print("constants: a = %.3f %+.3f t %+.3f t^2   b = %.3f %+.3f t %+.3f t^2" % tuple(p))
    print("positions: %d fitted in %d bins, %d held out" % (sum(sum(c) for c in bins.values()), len(bins), len(check)))
    table = check_table(p, check)
    print("| score | positions | win model | win seen | draw model | draw seen | loss model | loss seen |")
    print("|---|---|---|---|---|---|---|---|")
    for b, n, w, d, l, ow, od, ol in table:
        print("| %+d | %d | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f |" % (b, n, w, ow, d, od, l, ol))
    if o.plots:
        plots(p, table, o.plots)


if __name__ == "__main__":
    main()
