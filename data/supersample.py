"""Draws a picture given as a colour function into rows of (r, g, b, a) pixels, with 4 x 4
supersampling for smooth edges: the shared rasteriser of the icon scripts in this folder."""

SUB = 4  # subsamples per pixel along each axis


def render(size, colour_at, to_shape):
    """Rows top to bottom of a size x size picture. colour_at(x, y) gives the colour at a point
    of the shape's own coordinates, or None where nothing is drawn; to_shape maps a pixel
    coordinate to them."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    c = colour_at(to_shape(px + (sx + 0.5) / SUB), to_shape(py + (sy + 0.5) / SUB))
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(v / hits) for v in acc) + (round(255 * hits / SUB ** 2),))
        rows.append(row)
    return rows
