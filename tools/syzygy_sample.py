#!/usr/bin/env python3
"""Positions with their Syzygy WDL and DTZ as python-chess reads them.

Writes random legal positions of every material class found in a table
directory (both colourings, both sides to move, and for classes with pawns
on both sides positions where an en-passant capture is available), one per
line as "FEN;WDL;DTZ", the values from python-chess's own reader of the
format. The engine's tests compare its prober with such a file.

The committed sample tests/data/syzygy_sample.txt was made with

    PYTHONPATH=../shared/tools/python-chess tools/syzygy_sample.py \
        --tables ../shared/data/syzygy --per-class 80 --seed 1 \
        > tests/data/syzygy_sample.txt

and thousands more positions can be checked against the engine with

    PYTHONPATH=../shared/tools/python-chess tools/syzygy_sample.py \
        --tables ../shared/data/syzygy --per-class 400 --seed 7 --check build/tests/velmor_search_tests

which writes a fresh sample to a temporary file and runs the oracle test on
it (the test reads the file named by VELMOR_SYZYGY_SAMPLE).
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

import chess
import chess.syzygy

PIECES = {"K": chess.KING, "Q": chess.QUEEN, "R": chess.ROOK, "B": chess.BISHOP, "N": chess.KNIGHT,
          "P": chess.PAWN}


def random_position(rng, name):
    """A legal position of the class, colours drawn at random."""
    strong, weak = name.split("v")
    flip = rng.random() < 0.5
    while True:
        board = chess.Board(None)
        board.turn = rng.random() < 0.5
        squares = rng.sample(range(64), len(strong) + len(weak))
        for letters, colour in ((strong, chess.WHITE ^ flip), (weak, chess.BLACK ^ flip)):
            for letter in letters:
                square = squares.pop()
                board.set_piece_at(square, chess.Piece(PIECES[letter], colour))
        if board.is_valid():
            return board


def en_passant_position(rng, name):
    """A position of a class with pawns on both sides where the side to move
    may take en passant the pawn that has just moved two squares."""
    strong, weak = name.split("v")
    while True:
        board = random_position(rng, name)
        mover = board.turn
        pusher = not mover
        pawns = list(board.pieces(chess.PAWN, pusher))
        takers = list(board.pieces(chess.PAWN, mover))
        if not pawns or not takers:
            return None
        pawn, taker = rng.choice(pawns), rng.choice(takers)
        file = chess.square_file(pawn)
        rank = 3 if pusher == chess.WHITE else 4  # where a double step lands
        side = rng.choice([f for f in (file - 1, file + 1) if 0 <= f < 8])
        target = chess.square(file, rank)
        beside = chess.square(side, rank)
        behind = chess.square(file, rank - 1 if pusher == chess.WHITE else rank + 1)
        start = chess.square(file, rank - 2 if pusher == chess.WHITE else rank + 2)
        occupied = {s for s in chess.SQUARES if board.piece_at(s)} - {pawn, taker}
        if target in occupied or beside in occupied or behind in occupied or start in occupied:
            continue
        board.remove_piece_at(pawn)
        board.remove_piece_at(taker)
        board.set_piece_at(target, chess.Piece(chess.PAWN, pusher))
        board.set_piece_at(beside, chess.Piece(chess.PAWN, mover))
        board.ep_square = behind
        if board.is_valid() and board.has_legal_en_passant():
            return board


def sample(tables, per_class, seed, out):
    rng = random.Random(seed)
    names = sorted(f[:-5] for f in os.listdir(tables) if f.endswith(".rtbw"))
    with chess.syzygy.open_tablebase(tables) as tb:
        for name in names:
            boards = [random_position(rng, name) for _ in range(per_class)]
            strong, weak = name.split("v")
            if "P" in strong and "P" in weak:
                for _ in range(per_class):
                    board = en_passant_position(rng, name)
                    if board is not None:
                        boards.append(board)
            for board in boards:
                out.write("%s;%d;%d\n" % (board.fen(en_passant="fen"), tb.probe_wdl(board), tb.probe_dtz(board)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tables", required=True)
    parser.add_argument("--per-class", type=int, default=80)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--check", metavar="VELMOR_SEARCH_TESTS", help="run the oracle test on a fresh sample")
    args = parser.parse_args()
    if not args.check:
        sample(args.tables, args.per_class, args.seed, sys.stdout)
        return 0
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as out:
        sample(args.tables, args.per_class, args.seed, out)
    env = dict(os.environ, VELMOR_SYZYGY_SAMPLE=out.name)
    status = subprocess.call([args.check, "--gtest_filter=tablebase_oracle*"], env=env)
    os.unlink(out.name)
    return status


if __name__ == "__main__":
    sys.exit(main())
