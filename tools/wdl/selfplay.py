#!/usr/bin/env python3
"""Self-play games for the win/draw/loss model.

Velmor plays both sides at a fixed node count a move (drawn per game from
--nodes-min..--nodes-max, so that two games from one opening differ), from
openings drawn from a book. Each searched position is written as one line:

    game ply material score result

material counts pawns 1, knights and bishops 3, rooks 5, queens 9 (both
sides); score is the engine's score in centipawns for the side to move
(positions with a mate score are left out); result is that side's result:
1 win, 0.5 draw, 0 loss. Games are adjudicated only by the rules of chess
(mate, stalemate, repetition, fifty moves, dead material) and by a ply cap
scored as a draw.

usage: PYTHONPATH=../shared/tools/python-chess tools/wdl/selfplay.py build/velmor \\
           --games 3000 --conc 4 --book ../shared/data/books/performance.bin --out games.txt
The same --seed gives the same openings and node counts; the games
themselves repeat exactly only with one thread and a fresh table, as here.
"""
import argparse, concurrent.futures as cf, os, random, sys, threading
import chess, chess.engine, chess.polyglot

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from book_openings import book_opening  # noqa: E402

VALUES = {chess.PAWN: 1, chess.KNIGHT: 3, chess.BISHOP: 3, chess.ROOK: 5, chess.QUEEN: 9}
PLY_CAP = 400


def material(board):
    return sum(VALUES[p.piece_type] for p in board.piece_map().values() if p.piece_type != chess.KING)


def play(engine_path, board, nodes):
    rows = []
    with chess.engine.SimpleEngine.popen_uci(engine_path) as engine:
        engine.configure({"OwnBook": False, "Hash": 16})
        while not board.is_game_over(claim_draw=True) and board.ply() < PLY_CAP:
            result = engine.play(board, chess.engine.Limit(nodes=nodes), info=chess.engine.INFO_SCORE)
            score = result.info.get("score")
            if score is not None and not score.is_mate():
                rows.append((board.ply(), material(board), score.relative.score(), board.turn))
            board.push(result.move)
    outcome = board.outcome(claim_draw=True)
    winner = outcome.winner if outcome is not None else None
    return [(ply, mat, cp, 0.5 if winner is None else (1.0 if winner == turn else 0.0)) for ply, mat, cp, turn in rows]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("engine")
    ap.add_argument("--games", type=int, default=3000)
    ap.add_argument("--conc", type=int, default=4)
    ap.add_argument("--nodes-min", type=int, default=15000)
    ap.add_argument("--nodes-max", type=int, default=25000)
    ap.add_argument("--book", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", required=True)
    o = ap.parse_args()
    rng = random.Random(o.seed)
    reader = chess.polyglot.open_reader(o.book)
    jobs = [(i, book_opening(reader, rng, rng.randint(6, 12)), rng.randint(o.nodes_min, o.nodes_max)) for i in range(o.games)]
    lock = threading.Lock()
    with open(o.out, "w") as out, cf.ThreadPoolExecutor(o.conc) as pool:
        for i, rows in pool.map(lambda job: (job[0], play(o.engine, job[1], job[2])), jobs):
            with lock:
                for ply, mat, cp, res in rows:
                    out.write("%d %d %d %d %g\n" % (i, ply, mat, cp, res))
                out.flush()


if __name__ == "__main__":
    main()
