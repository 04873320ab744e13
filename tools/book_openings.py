"""Openings for the tools' matches: a few plies drawn from an opening book,
each move chosen with the probability its weight gives it."""
import chess


def book_opening(reader, rng, plies):
    """The board after up to plies book moves from the start (fewer where the
    book has no move); reader is a chess.polyglot reader, rng a random.Random."""
    board = chess.Board()
    for _ in range(plies):
        entries = list(reader.find_all(board))
        if not entries:
            break
        total = sum(e.weight for e in entries) or len(entries)
        x = rng.uniform(0, total)
        for e in entries:
            x -= e.weight or 1
            if x <= 0:
                break
        board.push(e.move)
    return board
